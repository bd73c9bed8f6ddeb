/*
 * Decodes the Base64 text of an encrypted value and lets the result through only when it parses as
 * a single EncryptedData element. Decoding goes into a temporary buffer, the check parses those
 * bytes into a DOM document, and the caller's string is filled last. Errors travel back as
 * negative codes, and an empty value counts as success.
 */
#include "encrypted_value.h"

#include "base64.h"
#include "frame_types.h"
#include "string_buffer.h"

#include <fd/xml/error.h>
#include <pmxml.h>

#include <cstring>

namespace NVxmi::detail {
namespace {

constexpr const char kEncryptionNamespace[] = "http://www.w3.org/2001/04/xmlenc#";

// True when every element and attribute below NODE whose name carries a
// prefix has that prefix bound to a namespace.
bool prefixes_bound(const fd::xml::Node& node) {
  // Looks at the children of the given node, not at the node itself, and descends through elements
  // only. The first unbound prefix ends the whole walk.
  for (fd::xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
    if (child.nodeName().find(':') != std::string::npos && child.namespaceURI().empty()) return false;
    fd::xml::NamedNodeMap attributes = child.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
      fd::xml::Node a = attributes.item(i);
      std::string name = a.nodeName();
      // Attributes starting with "xmlns:" are skipped because they declare prefixes and do not use
      // one; rfind with position 0 tests just the start of the name.
      if (name.find(':') != std::string::npos && name.rfind("xmlns:", 0) != 0 && a.namespaceURI().empty())
        return false;
    }
    if (!prefixes_bound(child)) return false;
  }
  return true;
}

}  // namespace

long check_encrypted_data(const char* bytes, std::size_t count) {
  // A zero byte is not a legal XML character, and it would also end the text early for code that
  // reads it as a C string.
  if (!bytes || count == 0 || std::memchr(bytes, 0, count)) return -2;
  try {
    fd::xml::Document document = NXMLUtility::create_dom_document();
    if (!document.loadXML(std::string_view(bytes, count))) return -2;
    // The document holds the element alone: a declaration, comment or
    // processing instruction would be a node of its own.
    fd::xml::Node root = document.firstChild();
    if (!root || root.nextSibling() || root.nodeType() != fd::xml::NODE_ELEMENT) return -2;
    if (root.localName() != "EncryptedData" || root.namespaceURI() != kEncryptionNamespace) return -2;
    // Passes the document and not the root, since the walk starts at children and would otherwise
    // miss the prefix of the root element itself.
    return prefixes_bound(document) ? 0 : -2;
  } catch (const fd::xml::ComError& error) {
    return error.Error() == fd::xml::kOutOfMemory ? -3 : -2;
  } catch (...) {
    return -2;
  }
}

long decode_encrypted_value(const char* text, std::string& xml) {
  // Cleared first so that each early return below leaves no old content behind.
  xml.clear();
  CAutoRelease<IPmcStringBuffer<char>> bytes(create_string_buffer());
  if (!bytes) return -3;
  if (long r = decode_base64_text(text, bytes.get()); r != 0) return r;
  // Has to come before the check, which answers -2 for zero bytes; here empty means there is
  // nothing to send.
  if (bytes->length() == 0) return 0;
  if (long r = check_encrypted_data(bytes->c_str(), bytes->length()); r != 0) return r;
  xml.assign(bytes->c_str(), bytes->length());
  return 0;
}

}  // namespace NVxmi::detail
