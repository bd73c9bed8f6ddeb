// The encrypted values of "Encrypted*" attributes on their way back to a
// device.  A caller holds such a value as the Base64 text of the device's
// xenc:EncryptedData element (what extract_encrypted_data hands out); a
// request carries the decoded element as XML.  Because those bytes go into
// the request unescaped, they are accepted only when they are exactly one
// well-formed EncryptedData element in the XML Encryption namespace, so no
// caller text can add or close elements of the request.
#pragma once

#include <cstddef>
#include <string>

namespace NVxmi::detail {

// 0 when the COUNT bytes at BYTES are exactly one well-formed element
// EncryptedData in the XML Encryption namespace (blanks around it allowed;
// no XML declaration, DOCTYPE, comment, processing instruction, further
// element or text, zero byte, or undeclared prefix); -2 otherwise, -3 when
// memory runs out.
long check_encrypted_data(const char* bytes, std::size_t count);

// TEXT, the Base64 text of an encrypted value, decoded into XML: 0 with XML
// the checked element, or empty for an empty TEXT (nothing to send); the
// decoder's code for text that cannot be decoded; -2 when the bytes are not
// one EncryptedData element (XML left empty).
long decode_encrypted_value(const char* text, std::string& xml);

}  // namespace NVxmi::detail
