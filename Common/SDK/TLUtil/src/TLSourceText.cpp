/*
 * Separates a document's text into the soapENV:Header children of the root and everything else, so
 * that a rewritten header can go into the original bytes. HeaderSpans finds the ranges by scanning
 * tags without building a tree; SpliceHeaders runs it over the original and the rewritten text and
 * pairs the ranges by position. The encoding checks, line-end helpers and declaration helper work
 * on the raw bytes of a text. The two file functions move whole files in and out and report
 * failures through errno. No state is kept between calls.
 */
#include "TLSourceText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlu {
namespace {

constexpr std::string_view kHeaderName = "soapENV:Header";
constexpr std::string_view kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Position just after TERMINATOR, searched from FROM; npos when absent.
size_t After(std::string_view text, size_t from, std::string_view terminator) {
  size_t at = text.find(terminator, from);
  return at == std::string_view::npos ? at : at + terminator.size();
}

// Position just after the '>' that ends the tag starting at FROM, skipping
// quoted attribute values.
size_t TagEnd(std::string_view text, size_t from) {
  // Holds the quote that is open, or 0 outside a value. In an attribute b="x>y" the '>' is passed
  // over, and an apostrophe inside double quotes does not close the value.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

bool IsNameEnd(char c) { return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

std::vector<Span> HeaderSpans(std::string_view text) {
  std::vector<Span> spans;
  size_t depth = 0;      // open elements
  size_t open = std::string_view::npos;  // start of the header being read
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    std::string_view rest = text.substr(pos);
    size_t next;
    if (rest.starts_with("<?")) {
      next = After(text, pos, "?>");
    } else if (rest.starts_with("<!--")) {
      // Comments and CDATA must be tested before the plain "<!" case, which would match them too
      // and stop at their first '>'. Header-like text inside them then touches neither depth nor
      // spans.
      next = After(text, pos, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      next = After(text, pos, "]]>");
    } else if (rest.starts_with("<!")) {
      next = TagEnd(text, pos);
    } else if (rest.starts_with("</")) {
      next = TagEnd(text, pos);
      // The depth drops first, so a header opened at depth 1 is closed when the count is back at
      // 1. An end tag inside the header leaves the depth at 2 or more and does not match.
      if (depth > 0) --depth;
      if (depth == 1 && open != std::string_view::npos && next != std::string_view::npos) {
        spans.emplace_back(open, next);
        open = std::string_view::npos;
      }
    } else {
      next = TagEnd(text, pos);
      if (next == std::string_view::npos) break;
      size_t nameEnd = pos + 1;
      while (nameEnd < text.size() && !IsNameEnd(text[nameEnd])) ++nameEnd;
      // TagEnd gives the position after '>', so next - 2 is the character before it. An empty
      // element opens nothing: the depth stays, and an empty header is a finished span at once.
      bool empty = text[next - 2] == '/';
      bool header = depth == 1 && text.substr(pos + 1, nameEnd - pos - 1) == kHeaderName;
      if (header && empty) {
        spans.emplace_back(pos, next);
      } else if (!empty) {
        if (header) open = pos;
        ++depth;
      }
    }
    if (next == std::string_view::npos) break;
    pos = next;
  }
  return spans;
}

bool SpliceHeaders(std::string& source, std::string_view rewritten) {
  std::vector<Span> from = HeaderSpans(source);
  std::vector<Span> to = HeaderSpans(rewritten);
  // Ranges are paired by index, so unequal counts cannot be matched; the source is still untouched
  // here.
  if (from.size() != to.size()) return false;
  std::string out;
  out.reserve(source.size() + 256);
  size_t copied = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    // With one header at [100, 300) this copies bytes 0 to 99, the new header follows, copied
    // becomes 300, and the append after the loop adds the rest.
    out.append(source, copied, from[i].first - copied);
    std::string_view old(source.data() + from[i].first, from[i].second - from[i].first);
    std::string_view replacement = rewritten.substr(to[i].first, to[i].second - to[i].first);
    if (old.find("\r\n") != std::string_view::npos) {
      out += ToCrLf(replacement);
    } else {
      out += replacement;
    }
    copied = from[i].second;
  }
  out.append(source, copied, std::string::npos);
  source = std::move(out);
  return true;
}

bool IsUtf8Declared(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!text.starts_with("<?xml")) return true;
  std::string_view decl = text.substr(0, text.find("?>"));
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return true;
  size_t quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return false;
  size_t close = decl.find(decl[quote], quote + 1);
  if (close == std::string_view::npos) return false;
  std::string name(decl.substr(quote + 1, close - quote - 1));
  // Upper-casing lets "utf-8" match as well.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "UTF-8" || name == "UTF8";
}

bool IsAsciiCompatible(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  // FF FE is also how the little-endian UTF-32 mark begins, so this test covers both.
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) return false;
  // Without a byte order mark, UTF-16 and UTF-32 put zero bytes around the first '<'.
  return bytes.substr(0, 4).find('\0') == std::string_view::npos;
}

bool UsesCrLf(std::string_view text) {
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (i == 0 || text[i - 1] != '\r') return false;
      any = true;
    }
  }
  return any;
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // An LF that already follows a CR is left alone, so "a\nb\r\n" becomes "a\r\nb\r\n" and a
    // second conversion changes nothing.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string WithUtf8Declaration(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (text.starts_with("<?xml")) {
    size_t end = text.find('>');
    // A line break after the old declaration stays and so follows the new one.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  size_t last = text.rfind('>');
  text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  std::string out;
  out.reserve(kUtf8Declaration.size() + text.size());
  out += kUtf8Declaration;
  out += text;
  return out;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  bool ok = !std::ferror(f);
  // Saved before fclose, which may overwrite errno.
  int error = errno;
  std::fclose(f);
  errno = ok ? 0 : (error ? error : EIO);
  return ok;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::string folder = ".";
  size_t slash = path.rfind('/');
  // "out.xml" gives ".", "/out.xml" gives "/" and "/a/out.xml" gives "/a". The temporary file has
  // to be there because rename cannot cross file systems.
  if (slash != std::string::npos) folder = slash == 0 ? "/" : path.substr(0, slash);
  // A file that may not be written is refused, as writing it in place would be.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return false;
  std::string temp = folder + "/.tlutil-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // A replaced file keeps its permissions; a new one gets the usual 0644.
  struct stat st{};
  // mkstemp creates its file with mode 0600, so without this step a replaced document would lose
  // its permissions.
  mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Flushing before the rename lets a late disk error show up while the old file is still in
  // place.
  ok = ok && ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error ? error : EIO;
  }
  return ok;
}

}  // namespace tlu
