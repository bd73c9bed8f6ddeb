// The streaming writer.
#include <fd/xml/writer.h>

#include "tree.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

namespace fd::xml {

using namespace detail;

namespace {

std::string normalized(std::string_view enc) {
  std::string e;
  for (char c : enc)
    if (c != '-' && c != '_') e += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

// Ignores case, hyphens and underscores, so "utf-8" and "UTF8" are the same; write uses it to skip
// conversion.
bool is_utf8(std::string_view enc) { return normalized(enc) == "UTF8"; }

// Decodes one UTF-8 sequence at P (for the character reference of a
// character the target encoding lacks); advances P.
unsigned decode_utf8(const char*& p, const char* end) {
  auto b = static_cast<unsigned char>(*p++);
  // The lead byte gives the number of continuation bytes. E2 82 AC has two: 2, then 130, then
  // 8364, the number written in the reference. The first byte is always consumed, so convert moves
  // on, and the loop stops at end if the sequence is cut short.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  unsigned cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
  for (int i = 0; i < extra && p < end; ++i) cp = (cp << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
  return cp;
}

// Converts UTF-8 text to ENCODING; characters the encoding cannot hold become
// character references.
std::string convert(std::string_view utf8, const std::string& encoding) {
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) raise(kInvalidArg, "Unsupported encoding: " + encoding);
  std::string out;
  const char* in = utf8.data();
  const char* end = in + utf8.size();
  char buf[4096];
  while (in < end) {
    // iconv takes a non-const pointer to its input and moves it past what it converted.
    char* inp = const_cast<char*>(in);
    size_t inLeft = static_cast<size_t>(end - in);
    char* outp = buf;
    size_t outLeft = sizeof buf;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // Output is kept before the result is looked at, because a failing call may already have
    // converted part of the text.
    out.append(buf, static_cast<size_t>(outp - buf));
    in = inp;
    if (r == static_cast<size_t>(-1)) {
      // Only the buffer was full; the next round goes on from where iconv stopped.
      if (errno == E2BIG) continue;
      // Unconvertible or broken sequence: write a reference instead.
      unsigned cp = decode_utf8(in, end);
      out += "&#" + std::to_string(cp) + ";";
    }
  }
  iconv_close(cd);
  return out;
}

std::string escape_text(std::string_view text) {
  std::string replaced;
  text = carriable(text, replaced);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// own_ exists from the start because reset and output dereference it even when a sink is set.
MxWriter::MxWriter() : own_(std::make_shared<std::string>()) {}

void MxWriter::putEncoding(std::string_view encoding) {
  std::string enc(encoding);
  // Opening a converter and closing it again makes an unsupported name fail here, with the
  // previous encoding kept, rather than at the first write.
  if (!is_utf8(enc)) {
    iconv_t cd = iconv_open(enc.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) raise(kInvalidArg, "Unsupported encoding: " + enc);
    iconv_close(cd);
  }
  encoding_ = enc;
}

// Starts the writer's state afresh but leaves the new sink's content alone. With a null pointer,
// text goes to the internal string again.
void MxWriter::putOutput(std::shared_ptr<std::string> sink) {
  sink_ = std::move(sink);
  reset();
}

// Holds only what was written while no sink was set.
std::string MxWriter::output() const { return *own_; }

void MxWriter::reset() {
  own_->clear();
  pendingPrefixes_.clear();
  open_.clear();
  startTagOpen_ = false;
  inCData_ = false;
  wroteSomething_ = false;
}

// The single way out for markup and text, apart from the byte order mark. Callers pass UTF-8 and
// conversion happens here.
void MxWriter::write(std::string_view utf8) {
  std::string& target = sink_ ? *sink_ : *own_;
  if (is_utf8(encoding_))
    target.append(utf8);
  else
    target += convert(utf8, encoding_);
  wroteSomething_ = true;
}

// A start tag is left without its closing bracket until something follows, so that endElement can
// still turn it into an empty-element tag. Whatever writes content calls this first.
void MxWriter::close_start_tag() {
  if (startTagOpen_) {
    write(">");
    startTagOpen_ = false;
  }
}

void MxWriter::new_line() {
  if (!indent_ || !wroteSomething_) return;
  if (!open_.empty() && open_.back().hasText) return;  // never change mixed content
  std::string line = "\r\n";
  // One tab for each open element. startElement calls this before pushing and endElement after
  // popping, so a start tag and its end tag line up.
  line.append(open_.size(), '\t');
  write(line);
}

void MxWriter::startDocument() {
  if (byteOrderMark_ && is_utf8(encoding_)) {
    std::string& target = sink_ ? *sink_ : *own_;
    // Written past write(), so wroteSomething_ stays false and a first element without a
    // declaration before it gets no line break.
    target += "\xEF\xBB\xBF";
  }
  if (omitDeclaration_) return;
  write("<?xml version=\"" + version_ + "\" encoding=\"" + encoding_ + "\" standalone=\"" +
        (standalone_ ? "yes" : "no") + "\"?>");
}

void MxWriter::endDocument() {
  close_start_tag();
}

void MxWriter::startPrefixMapping(std::string_view prefix, std::string_view uri) {
  // Kept until the next startElement, which writes the mappings into its tag and clears the list;
  // the call must therefore precede that element.
  pendingPrefixes_.emplace_back(std::string(prefix), std::string(uri));
}

void MxWriter::startElement(std::string_view, std::string_view, std::string_view qName,
                            const SaxAttributes& attributes) {
  if (qName.empty()) raise(kInvalidArg, "An element needs a name.");
  // The order matters: the parent's tag is completed first, then the line break is written while
  // open_ still holds only the ancestors.
  close_start_tag();
  new_line();
  if (!open_.empty()) open_.back().hasChildMarkup = true;
  std::string tag = "<" + std::string(qName);
  // Tells whether a pending mapping already yields this xmlns attribute. Callers may pass the
  // declaration as an attribute as well, and writing it twice would make the tag ill-formed.
  auto declared = [&](const std::string& name) {
    for (auto& [p, u] : pendingPrefixes_)
      if ((p.empty() ? "xmlns" : "xmlns:" + p) == name) return true;
    return false;
  };
  for (auto& [p, u] : pendingPrefixes_)
    tag += (p.empty() ? " xmlns" : " xmlns:" + p) + "=\"" + escape_attribute(u) + "\"";
  for (const SaxAttribute& a : attributes.items()) {
    if (declared(a.qName)) continue;
    tag += " " + a.qName + "=\"" + escape_attribute(a.value) + "\"";
  }
  pendingPrefixes_.clear();
  write(tag);
  startTagOpen_ = true;
  open_.push_back({});
}

void MxWriter::endElement(std::string_view, std::string_view, std::string_view qName) {
  if (open_.empty()) raise(kUnexpected, "No element is open.");
  // A copy, since the flags are needed after the entry is popped.
  Open closing = open_.back();
  open_.pop_back();
  // Nothing came after the start tag. Even an empty characters call would have completed it and
  // led to a separate end tag.
  if (startTagOpen_) {
    write("/>");
    startTagOpen_ = false;
    return;
  }
  // The end tag gets its own line only after child markup without text; an added break would
  // otherwise become part of the element's text.
  if (closing.hasChildMarkup && !closing.hasText) new_line();
  write("</" + std::string(qName) + ">");
}

void MxWriter::characters(std::string_view text) {
  close_start_tag();
  if (!open_.empty()) open_.back().hasText = true;
  // References are not recognized inside a CDATA section, so text there is not escaped; only
  // characters XML cannot carry are replaced.
  write(inCData_ ? carriable(text) : escape_text(text));
}

// Counts as text, so it also turns off indentation within the current element.
void MxWriter::ignorableWhitespace(std::string_view text) { characters(text); }

void MxWriter::processingInstruction(std::string_view target, std::string_view data) {
  close_start_tag();
  new_line();
  if (!open_.empty()) open_.back().hasChildMarkup = true;
  // The separating space is written only when there is data.
  write("<?" + std::string(target) + (data.empty() ? "" : " " + carriable(data)) + "?>");
}

void MxWriter::comment(std::string_view text) {
  close_start_tag();
  new_line();
  if (!open_.empty()) open_.back().hasChildMarkup = true;
  write("<!--" + carriable(text) + "-->");
}

void MxWriter::startCDATA() {
  close_start_tag();
  // A CDATA section counts as text for indentation, even if it stays empty.
  if (!open_.empty()) open_.back().hasText = true;
  write("<![CDATA[");
  inCData_ = true;
}

void MxWriter::endCDATA() {
  write("]]>");
  inCData_ = false;
}

}  // namespace fd::xml
