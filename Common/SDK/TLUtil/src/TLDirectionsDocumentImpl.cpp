/*
 * Loads one XML document into a single shared object, keeps it as a DOM and, where its encoding
 * allows, also as the bytes it came from, and saves it with the header fields written back. A
 * factory call resets the header, builds a DOM, parses into it and lets the reader fill header_.
 * The plain Write and GetBuff go through Rewrite, which carries header changes into the DOM and
 * the kept bytes alike; the passcode export works on a copy of the DOM instead. A failed parse or
 * header read ends in Release.
 */
#include "TLDirectionsDocumentImpl.h"

#include "TLDirectionsDocumentReader.h"
#include "TLDirectionsDocumentWriter.h"
#include "TLLock.h"
#include "TLLog.h"
#include "TLSourceText.h"
#include "TLXmlError.h"

#include <cerrno>
#include <cstring>

namespace TLU {

TLDirectionsDocument::TLDirectionsDocument() = default;
TLDirectionsDocument::TLDirectionsDocument(const TLDirectionsDocument&) {}
TLDirectionsDocument& TLDirectionsDocument::operator=(const TLDirectionsDocument&) { return *this; }
TLDirectionsDocument::~TLDirectionsDocument() = default;

namespace {

// Header fields and the GetBuff text are cleared before the arguments are checked, so even a call
// refused with TLR_INVALID_ARG wipes them, while a DOM loaded earlier then stays in place.
TLResult Create(bool fromFile, const char* argument, TLDirectionsDocument** document) {
  TLU_GUARD();
  tlu::TLDirectionsDocumentImpl& impl = tlu::TLDirectionsDocumentImpl::Instance();
  impl.Reset();
  if (!argument || !document) return TLR_INVALID_ARG;
  TLResult result = fromFile ? impl.LoadFile(argument) : impl.LoadBuffer(argument);
  if (result != TLR_OK) return result;
  *document = &impl;
  return TLR_OK;
}

}  // namespace

TLResult TLDirectionsDocument::CreateInstance(const char* path, TLDirectionsDocument** document) {
  return Create(true, path, document);
}

TLResult TLDirectionsDocument::CreateInstanceEx(const char* text, TLDirectionsDocument** document) {
  return Create(false, text, document);
}

}  // namespace TLU

namespace tlu {
namespace {

using TLU::TLResult;

constexpr size_t kMaxPasscode = 64;
// Names no encoding, so the text that LoadBuffer puts behind it is read as UTF-8, the XML default.
constexpr const char* kDeclaration = "<?xml version=\"1.0\"?>";

// The one document object, made when the library is loaded and destroyed
// when it is unloaded.
TLDirectionsDocumentImpl gDocument;

}  // namespace

TLDirectionsDocumentImpl& TLDirectionsDocumentImpl::Instance() { return gDocument; }

TLDirectionsDocumentImpl::~TLDirectionsDocumentImpl() {
  TLU_GUARD();
  Reset();
  Release();
  CloseLog();
}

void TLDirectionsDocumentImpl::Reset() {
  TLU_GUARD();
  header_.Reset();
  std::string().swap(buff_);
}

TLU::TLHeaderInfo* TLDirectionsDocumentImpl::GetHeaderInfo() { return &header_; }

// The flags describe source_ and go back to false with it, so Rewrite has nothing to splice
// afterwards. buff_ and language_ are untouched: texts already returned by GetBuff and ToString
// outlive this call.
void TLDirectionsDocumentImpl::Release() {
  TLU_GUARD();
  dom_.reset();
  std::string().swap(source_);
  spliceable_ = false;
  utf8_ = false;
  crlf_ = false;
}

bool TLDirectionsDocumentImpl::NewDom() {
  try {
    dom_.reset();
    dom_.emplace();
    dom_->setAsync(false);
    dom_->setValidateOnParse(false);
    // Layout text between elements is kept so that a saved document differs
    // from the loaded one only in its header.
    dom_->setPreserveWhiteSpace(true);
    return true;
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentImpl::LoadFile()", CurrentXmlError());
    dom_.reset();
    return false;
  }
}

TLResult TLDirectionsDocumentImpl::LoadFile(const char* path) {
  TLU_GUARD();
  if (!NewDom()) return TLU::TLR_NO_DOCUMENT;
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    // errno is turned into an error object before anything else runs, since logging or Release
    // could overwrite it.
    fd::xml::ComError error(fd::xml::hresult_from_errno(errno));
    TLU_LOG_XML("TLDirectionsDocumentReader::Read()", error);
    Release();
    return MapXmlError(error.Error(), TLU::TLR_LOAD_FAILED, TLU::TLR_ACCESS_DENIED);
  }
  return Parse(std::move(bytes), true, path);
}

TLResult TLDirectionsDocumentImpl::LoadBuffer(const char* text) {
  TLU_GUARD();
  if (!NewDom()) return TLU::TLR_NO_DOCUMENT;
  // The text's own declaration is replaced (its encoding no longer applies)
  // and whatever follows the last '>' is dropped.
  std::string_view all(text);
  size_t first = all.find('>');
  size_t last = all.rfind('>');
  std::string cut = kDeclaration;
  // With the first '>' at index 20 and the last at 99, the 79 characters from index 21 to 99 are
  // kept. Everything up to the first '>' goes, so the text has to open with a declaration. With
  // fewer than two '>' only kDeclaration is parsed, which has no root element and fails to load.
  if (first != std::string_view::npos && last > first) cut += all.substr(first + 1, last - first);
  return Parse(std::move(cut), false, nullptr);
}

TLResult TLDirectionsDocumentImpl::Parse(std::string text, bool fromFile, const char* path) {
  try {
    bool loaded = fromFile ? dom_->loadBytes(text, path) : dom_->loadXML(text);
    if (!loaded) {
      // The error may refer into the DOM, so it is logged before Release destroys that DOM.
      const fd::xml::ParseError& error = dom_->parseError();
      TLU_LOGF(eLogError, "TLDirectionsDocumentReader::Read()", "%s (line %ld, column %ld)",
               error.reason.c_str(), error.line, error.linepos);
      Release();
      return TLU::TLR_LOAD_FAILED;
    }
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentReader::Read()", error);
    Release();
    return MapXmlError(error.Error(), TLU::TLR_LOAD_FAILED, TLU::TLR_ACCESS_DENIED);
  }
  // A text handed over in memory is UTF-8 whatever its declaration said.
  utf8_ = !fromFile || IsUtf8Declared(text);
  spliceable_ = IsAsciiCompatible(text);
  crlf_ = spliceable_ && UsesCrLf(text);
  // Moved only now, because the encoding and line-break tests above still read text.
  if (spliceable_) source_ = std::move(text);
  TLResult result = TLDirectionsDocumentReader::GetDocument(&*dom_, header_);
  if (result != TLU::TLR_OK) Release();
  return result;
}

// Relies on UpdateHeader refusing a null document, since Write uses *dom_ unchecked after TLR_OK.
// When no header part changed, source_ is left alone byte for byte.
TLResult TLDirectionsDocumentImpl::Rewrite() {
  bool changed = false;
  TLResult result =
      TLDirectionsDocumentWriter::UpdateHeader(header_, dom_ ? &*dom_ : nullptr, &changed);
  if (changed && spliceable_) {
    // Splice the rewritten headers into the kept text; when that cannot be
    // done the text is given up and the DOM is saved as a whole from now on.
    try {
      // An update that failed midway may have altered the DOM already, so source_ may no longer
      // match it and is given up without trying to splice.
      if (result != TLU::TLR_OK || !SpliceHeaders(source_, dom_->saveToBytes())) {
        spliceable_ = false;
      }
    } catch (...) {
      TLU_LOG_XML("TLDirectionsDocumentWriter::Write()", CurrentXmlError());
      spliceable_ = false;
    }
    if (!spliceable_) std::string().swap(source_);
  }
  return result;
}

std::string TLDirectionsDocumentImpl::DocumentBytes(const fd::xml::Document& document) const {
  std::string bytes = document.saveToBytes();
  // The parser reads CR LF as LF; a document written with CR LF keeps them.
  if (crlf_ && IsAsciiCompatible(bytes)) bytes = ToCrLf(bytes);
  return bytes;
}

TLResult TLDirectionsDocumentImpl::Save(const char* path, const std::string& bytes) {
  if (WriteFileBytes(path, bytes)) return TLU::TLR_OK;
  fd::xml::ComError error(fd::xml::hresult_from_errno(errno));
  TLU_LOG_XML("TLDirectionsDocumentWriter::Write()", error);
  return MapXmlError(error.Error(), TLU::TLR_SAVE_FAILED, TLU::TLR_ACCESS_DENIED);
}

TLResult TLDirectionsDocumentImpl::Write(const char* path) {
  TLU_GUARD();
  if (!path) return TLU::TLR_INVALID_ARG;
  TLResult result = Rewrite();
  if (result != TLU::TLR_OK) return result;
  try {
    return Save(path, spliceable_ ? source_ : DocumentBytes(*dom_));
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentWriter::Write()", error);
    return MapXmlError(error.Error(), TLU::TLR_SAVE_FAILED, TLU::TLR_ACCESS_DENIED);
  }
}

// Serialises the copy and not source_, because source_ still holds the original passwords. Each
// step has to succeed before the next one runs, and path is touched only by the final Save, so an
// earlier error leaves an existing file as it was.
TLResult TLDirectionsDocumentImpl::Write(const char* path, const char* passcode) {
  TLU_GUARD();
  if (!path) return TLU::TLR_INVALID_ARG;
  // strlen counts bytes: 64 pass and 65 are refused, so 16 UTF-8 characters of four bytes each
  // already fill the limit.
  if (passcode && std::strlen(passcode) > kMaxPasscode) return TLU::TLR_INVALID_ARG;
  if (!dom_) return TLU::TLR_NO_DOCUMENT;
  std::optional<fd::xml::Document> copy;
  fd::xml::Node root;
  try {
    copy.emplace();
    dom_->save(*copy);
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentReader::GetDocument()", error);
    return error.Error() == fd::xml::kOutOfMemory ? TLU::TLR_OUT_OF_MEMORY : TLU::TLR_NO_DOCUMENT;
  }
  try {
    root = copy->documentElement();
    if (!root) return TLU::TLR_NO_HEADER;
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentReader::GetDocument()", error);
    return MapXmlError(error.Error(), TLU::TLR_NO_HEADER, TLU::TLR_NO_HEADER);
  }
  // A copy with a password left in it is never written: a failed walk fails
  // the export.
  try {
    TLDirectionsDocumentWriter::ReplacePasswords(root, passcode);
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentReader::FindNode()", error);
    return MapXmlError(error.Error(), TLU::TLR_NO_HEADER, TLU::TLR_NO_HEADER);
  }
  TLResult result = TLDirectionsDocumentWriter::UpdateHeader(header_, &*copy);
  if (result != TLU::TLR_OK) return result;
  try {
    return Save(path, DocumentBytes(*copy));
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentWriter::Write()", error);
    return MapXmlError(error.Error(), TLU::TLR_SAVE_FAILED, TLU::TLR_ACCESS_DENIED);
  }
}

const char* TLDirectionsDocumentImpl::GetBuff() {
  TLU_GUARD();
  if (!dom_) return nullptr;
  if (Rewrite() != TLU::TLR_OK) return nullptr;
  try {
    // A file in an ASCII-based encoding such as ISO-8859-1 can be spliceable without being UTF-8;
    // its bytes cannot be returned as they stand, so the text then comes from the DOM.
    if (spliceable_ && utf8_) {
      buff_ = WithUtf8Declaration(source_);
    } else {
      std::string text = dom_->xml();
      if (text.empty()) return nullptr;
      buff_ = WithUtf8Declaration(crlf_ ? ToCrLf(text) : text);
    }
    return buff_.c_str();
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentImpl::GetBuff()", CurrentXmlError());
    return nullptr;
  }
}

const char* TLDirectionsDocumentImpl::ToString() {
  TLU_GUARD();
  language_.clear();
  if (!dom_) return nullptr;
  try {
    fd::xml::Node root = dom_->documentElement();
    if (!root) return nullptr;
    for (fd::xml::Node attribute : root.attributes()) {
      if (attribute.nodeName() == "xml:lang") {
        // Copied into a member so that the text lives on after the attribute node; an empty
        // attribute yields an empty text, not null.
        language_ = attribute.nodeValue();
        return language_.c_str();
      }
    }
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentImpl::ToString()", CurrentXmlError());
  }
  return nullptr;
}

}  // namespace tlu
