// The text a document was loaded from, kept so that a header rewrite changes
// nothing but the header: the rewritten soapENV:Header elements are spliced
// into the original text, and everything else (line ends, quoting, empty
// element forms, comments) stays byte for byte as it was.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlu {

using Span = std::pair<size_t, size_t>;  // [begin, end) in bytes

// Byte ranges of the soapENV:Header elements that are children of the root
// element, in document order.  TEXT must be well-formed XML.
std::vector<Span> HeaderSpans(std::string_view text);

// Replaces the header ranges of SOURCE by those of REWRITTEN (the same
// document serialised after the header rewrite).  False when the two do not
// hold the same number of headers.  Line breaks of a replaced header take the
// form (CR LF or LF) the original header used.
bool SpliceHeaders(std::string& source, std::string_view rewritten);

// True when the text's XML declaration names no encoding or UTF-8, so that
// the loaded bytes are the UTF-8 text of the document.
bool IsUtf8Declared(std::string_view text);

// True when markup characters ('<', '>', quotes, line breaks) stand in the
// bytes as single ASCII bytes, as in UTF-8, the ISO-8859 family, EUC and
// Shift_JIS (whose second bytes never fall below 0x40), but not in UTF-16/32.
bool IsAsciiCompatible(std::string_view bytes);

// True when every line break of TEXT is CR LF (and there is at least one).
bool UsesCrLf(std::string_view text);
// LF -> CR LF.
std::string ToCrLf(std::string_view text);

// The declaration "<?xml version="1.0" encoding="UTF-8"?>" followed by TEXT
// without its own XML declaration, up to its last '>'.
std::string WithUtf8Declaration(std::string_view text);

// Reads a whole file; on failure returns false with errno set.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// Replaces PATH with BYTES through a temporary file in the same folder, so
// that a failed write never leaves a half-written document; on failure
// returns false with errno set.
bool WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace tlu
