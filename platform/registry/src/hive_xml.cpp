// The hive file format:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <hive version="1">
//     <key name="Software">
//       <value name="Count" type="dword">12</value>
//       <value name="Dir" type="string">/opt/x</value>
//       <value name="List" type="multi"><s>a</s><s>b</s></value>
//       <value name="Blob" type="binary">00ff</value>
//       <key name="Sub">...</key>
//     </key>
//   </hive>
//
// Texts that XML cannot carry unchanged (control characters, which XML
// forbids or normalises, and bytes that are not UTF-8) are written as hex
// with enc="hex" (for names: hexname="...").
#include "model.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fd::registry::detail {
namespace {

bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte; a text that ends inside a sequence fails
    // here, before any read past its end.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The smallest code point that needs this many following bytes; anything lower is an overlong
    // form.
    static const std::uint32_t min_of[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_of[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
        cp == 0xFFFE || cp == 0xFFFF)
      return false;
    i += extra + 1;
  }
  return true;
}

// True when S survives as XML character data or an attribute value unchanged.
bool xml_safe(const std::string& s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    // Tab and line breaks count as unsafe too: a parser turns a raw tab in an attribute into a
    // space, so the name would not come back the same.
    if (u < 0x20 || u == 0x7F) return false;
  }
  return valid_utf8(s);
}

// Serves both element text and attributes in double quotes, hence the quote among the
// replacements. It expects a text that passed xml_safe, since control characters go through
// untouched.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string to_hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : s) {
    // Without the cast a byte from 0x80 up could be negative and index before the digit table.
    unsigned char u = static_cast<unsigned char>(c);
    out += digits[u >> 4];
    out += digits[u & 15];
  }
  return out;
}

// Reverses to_hex and also takes capital digits: "2f" gives 2 * 16 + 15 = 47. An empty text gives
// empty bytes. After a bad digit OUT holds the bytes decoded so far, so callers must not use it on
// failure.
bool from_hex(const std::string& hex, std::string& out) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::string name_attr(const std::string& name) {
  return xml_safe(name) ? " name=\"" + escape(name) + "\"" : " hexname=\"" + to_hex(name) + "\"";
}

// Element content for a text: returns the enc attribute (or "") and the text.
std::pair<std::string, std::string> text_content(const std::string& s) {
  if (xml_safe(s)) return {"", escape(s)};
  return {" enc=\"hex\"", to_hex(s)};
}

const char* type_name(Type t) {
  switch (t) {
    case Type::Dword: return "dword";
    case Type::Qword: return "qword";
    case Type::String: return "string";
    case Type::MultiString: return "multi";
    case Type::Binary: return "binary";
    case Type::None: break;
  }
  return "none";
}

// Writes the contents of NODE, values first and then subkeys by recursion. The element around them
// is the caller's work, so the root's own name does not reach the file.
void write_node(const Node& node, int depth, std::string& out) {
  std::string indent(depth * 2, ' ');
  for (const auto& [key, v] : node.values) {
    out += indent + "<value" + name_attr(key) + " type=\"" + type_name(v.type) + "\"";
    switch (v.type) {
      case Type::Dword:
      case Type::Qword:
        out += ">" + std::to_string(v.number) + "</value>\n";
        break;
      case Type::String: {
        auto [enc, text] = text_content(v.bytes);
        out += enc + ">" + text + "</value>\n";
        break;
      }
      case Type::Binary:
        out += ">" + to_hex(v.bytes) + "</value>\n";
        break;
      case Type::MultiString:
        // Each text gets its own <s>, so order and empty texts survive, and one text may be hex
        // while its neighbour is plain. An empty list is an element without children.
        out += ">";
        for (const auto& s : v.strings) {
          auto [enc, text] = text_content(s);
          out += "<s" + enc + ">" + text + "</s>";
        }
        out += "</value>\n";
        break;
      case Type::None:
        out += "/>\n";
        break;
    }
  }
  for (const auto& [key, child] : node.children) {
    out += indent + "<key" + name_attr(child->name) + ">\n";
    write_node(*child, depth + 1, out);
    out += indent + "</key>\n";
  }
}

// ------------------------------------------------------------------ reading

std::string prop(xmlNode* n, const char* name, bool* present = nullptr) {
  // xmlGetProp returns null for an absent attribute but an empty text for name="". PRESENT passes
  // that difference on, since an empty value name is legal and a missing one is not. The result is
  // a copy that must go back through xmlFree.
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (present) *present = v != nullptr;
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

std::string content(xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

bool is(xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// hexname wins if both attributes are there. In the returns, the comma operator stores the message
// and then yields false.
bool read_name(xmlNode* n, std::string& name, std::string& error) {
  bool has_plain = false, has_hex = false;
  name = prop(n, "name", &has_plain);
  std::string hex = prop(n, "hexname", &has_hex);
  if (has_hex) {
    if (!from_hex(hex, name)) return error = "bad hexname", false;
  } else if (!has_plain) {
    return error = "element without a name", false;
  }
  return true;
}

bool read_text(xmlNode* n, std::string& out, std::string& error) {
  bool has_enc = false;
  std::string enc = prop(n, "enc", &has_enc);
  std::string text = content(n);
  if (!has_enc) {
    out = text;
    return true;
  }
  // A present enc must be exactly "hex"; an unknown encoding fails the read instead of passing as
  // plain text.
  if (enc != "hex" || !from_hex(text, out)) return error = "bad encoded text", false;
  return true;
}

bool read_number(const std::string& text, std::uint64_t max, std::uint64_t& out) {
  // Digits only, because strtoull itself would skip spaces and accept a sign, turning "-1" into a
  // huge number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but does not clear it, so an old error would look like a bad
  // number. A dword of 4294967296 parses but then exceeds MAX.
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno || *end || v > max) return false;
  out = v;
  return true;
}

bool read_value(xmlNode* n, Value& v, std::string& error) {
  std::string type = prop(n, "type");
  if (type == "dword" || type == "qword") {
    v.type = type == "dword" ? Type::Dword : Type::Qword;
    std::uint64_t max = type == "dword" ? 0xFFFFFFFFull : ~0ull;
    if (!read_number(content(n), max, v.number)) return error = "bad number", false;
  } else if (type == "string") {
    v.type = Type::String;
    if (!read_text(n, v.bytes, error)) return false;
  } else if (type == "binary") {
    v.type = Type::Binary;
    if (!from_hex(content(n), v.bytes)) return error = "bad binary value", false;
  } else if (type == "multi") {
    v.type = Type::MultiString;
    for (xmlNode* c = n->children; c; c = c->next) {
      // Skips the white space and comments that may stand between the <s> elements.
      if (c->type != XML_ELEMENT_NODE) continue;
      if (!is(c, "s")) return error = "unexpected element in a multi-string", false;
      std::string s;
      if (!read_text(c, s, error)) return false;
      v.strings.push_back(std::move(s));
    }
  } else {
    return error = "unknown value type '" + type + "'", false;
  }
  return true;
}

// Fills NODE from the children of ELEMENT and calls itself for nested keys. The first bad entry
// ends the whole read with false, up through every level, so one damaged value makes the hive
// unreadable rather than silently shorter.
bool read_node(xmlNode* element, Node& node, std::string& error) {
  for (xmlNode* c = element->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    std::string name;
    if (!read_name(c, name, error)) return false;
    if (is(c, "value")) {
      Value v;
      if (!read_value(c, v, error)) return false;
      node.values[name] = std::move(v);
    } else if (is(c, "key")) {
      // A backslash separates the parts of a key path, so a name containing one could not be
      // addressed. Only values may have an empty name.
      if (name.empty() || name.find('\\') != std::string::npos)
        return error = "bad key name", false;
      Node* child = node.find_or_create({name});
      if (!read_node(c, *child, error)) return false;
    } else {
      return error = "unexpected element", false;
    }
  }
  return true;
}

}  // namespace

std::string serialize(const Node& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hive version=\"1\">\n";
  write_node(root, 1, out);
  out += "</hive>\n";
  return out;
}

std::unique_ptr<Node> parse(const std::string& text, std::string& error) {
  // xmlReadMemory takes the size as an int; a larger text would overflow the cast below.
  if (text.size() > 0x7FFFFFFF) return error = "hive too large", nullptr;
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "hive", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    error = "not well-formed XML";
    return nullptr;
  }
  std::unique_ptr<Node> root;
  xmlNode* top = xmlDocGetRootElement(doc);
  // Refusing any document type declaration also rules out entities defined inside the file.
  if (doc->intSubset) {
    error = "a document type declaration is not allowed";
  } else if (!top || !is(top, "hive")) {
    error = "the root element is not <hive>";
  } else {
    root = std::make_unique<Node>();
    // A failed read drops the half-filled tree, so the caller gets either a complete hive or null
    // with ERROR set.
    if (!read_node(top, *root, error)) root.reset();
  }
  // Names and values were copied into the nodes, so the document can go; both success and failure
  // after parsing pass through here.
  xmlFreeDoc(doc);
  return root;
}

}  // namespace fd::registry::detail
