/*
 * Builds a request envelope as a DOM tree and, when the envelope closes, saves the tree and
 * appends the bytes to the buffer given to Init. A cursor marks the open element: the Start calls
 * append a child and move into it, the End calls move back to its parent, and the text, fragment
 * and attribute calls work on it in place. A list of declared namespaces runs alongside the tree,
 * so that elements can reuse a prefix already bound to their URI. Errors leave through fail, which
 * throws: -2 for a null argument, -930 for a call that does not fit the cursor, -1 when a step
 * itself fails. Init may come at any time before EndEnvelope.
 */
#include "serializer.h"

#include "pmxml.h"

#include <new>

namespace NSoapToolKit::detail {
namespace {

constexpr const char kXsd[] = "http://www.w3.org/2001/XMLSchema";
constexpr const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char kSoapEncoding[] = "http://schemas.xmlsoap.org/soap/encoding/";
// The SOAP 1.1 envelope namespace, the same one the reader binds to "env" for its queries.
constexpr const char kSoapEnvelope[] = "http://schemas.xmlsoap.org/soap/envelope/";


}  // namespace

// The nothrow form covers the allocation, which then yields null. An exception from the
// constructor, which creates the DOM document, still reaches the caller.
CSoapSerializer* CSoapSerializer::create_instance() {
  OpLog log("CSoapSerializer::create_instance()");
  return new (std::nothrow) CSoapSerializer();
}

// The declaration goes in first because the document is saved in child order and XML allows it
// nowhere but at the start.
CSoapSerializer::CSoapSerializer() : document_(NXMLUtility::create_dom_document()) {
  document_.appendChild(
      document_.createProcessingInstruction("xml", "version='1.0' encoding='UTF-8' standalone='no'"));
}

// Keeps the pointer without taking ownership, so the buffer must live until EndEnvelope has
// written to it. A null is accepted here and reported there.
long CSoapSerializer::Init(NHttp::IHttpBuffer* output) {
  OpLog log("CSoapSerializer::Init()");
  output_ = output;
  return 0;
}

// True from StartEnvelope until the envelope closes. The envelope itself qualifies, since its
// parent is the document node.
bool CSoapSerializer::has_open_parent() const { return current_ && current_.parentNode(); }

// Three cases: "NONE" writes no attribute, "STANDARD" writes the SOAP encoding URI, and any other
// value is written as given, the empty string included. The attribute name uses the envelope's
// prefix, so StartEnvelope sets that prefix before calling this.
void CSoapSerializer::set_encoding_style(const fd::xml::Node& element, const std::string& style) {
  if (style == "NONE") return;
  element.setAttribute(envelope_prefix_ + ":encodingStyle", style == "STANDARD" ? kSoapEncoding : style);
}

// The encoding must not be null but has no effect on the output: the declaration made in the
// constructor already says UTF-8.
long CSoapSerializer::StartEnvelope(const char* prefix, const char* encoding_style, const char* encoding) {
  OpLog log("CSoapSerializer::StartEnvelope()");
  if (!prefix || !encoding_style || !encoding)
    fail(-2, 200, "failed to StartEnvelope(%p, %p, %p) - InvalidParam", static_cast<const void*>(prefix),
         static_cast<const void*>(encoding_style), static_cast<const void*>(encoding));
  if (current_) fail(-930, 200, "failed to StartEnvelope(%s, %s, %s) - XML Syntax Error", prefix, encoding_style, encoding);
  // An empty prefix becomes "SOAP-ENV", giving "SOAP-ENV:Envelope". Header, Body and the SOAP
  // attributes take their prefix from here, so they stay bound by the declaration below.
  envelope_prefix_ = *prefix ? prefix : "SOAP-ENV";
  std::string name = envelope_prefix_ + ":Envelope";
  fd::xml::Node envelope = document_.createElement(name);
  if (!envelope) fail(-1, 200, "failed to createElement(GetLastError = %d)", 0);
  set_encoding_style(envelope, encoding_style);
  envelope.setAttribute("xmlns:SOAPSDK1", kXsd);
  envelope.setAttribute("xmlns:SOAPSDK2", kXsi);
  envelope.setAttribute("xmlns:SOAPSDK3", kSoapEncoding);
  envelope.setAttribute("xmlns:" + envelope_prefix_, kSoapEnvelope);
  // The list repeats the four attributes just set, because lookups go to it and not to the DOM. An
  // element with the XMLSchema URI and no prefix thus gets SOAPSDK1 without a second declaration.
  namespaces_.AddNameSpace(name, "SOAPSDK1", kXsd);
  namespaces_.AddNameSpace(name, "SOAPSDK2", kXsi);
  namespaces_.AddNameSpace(name, "SOAPSDK3", kSoapEncoding);
  namespaces_.AddNameSpace(name, envelope_prefix_, kSoapEnvelope);
  // SOAPSDK1 to SOAPSDK3 are taken, so the first invented prefix is SOAPSDK4.
  prefix_counter_ = 3;
  current_ = document_.appendChild(envelope);
  return 0;
}

long CSoapSerializer::StartHeader(const char* encoding_style) {
  OpLog log("CSoapSerializer::StartHeader()");
  if (!encoding_style) fail(-2, 200, "failed to StartHeader(%p) - InvalidParam", static_cast<const void*>(encoding_style));
  if (!has_open_parent()) fail(-930, 200, "failed to StartHeader(%s) - XML Syntax Error", encoding_style);
  std::string name = envelope_prefix_ + ":Header";
  // One header per parent. The children are compared by qualified name, so a header that has
  // already been closed still counts and a second one is refused.
  for (fd::xml::Node child = current_.firstChild(); child; child = child.nextSibling())
    if (child.nodeType() == fd::xml::NODE_ELEMENT && child.nodeName() == name)
      fail(-1, 200, "failed to createElement(already created header element)");
  fd::xml::Node header = document_.createElement(name);
  set_encoding_style(header, encoding_style);
  current_ = current_.appendChild(header);
  return 0;
}

// Adds nothing to the namespace list: the body uses the envelope's prefix, whose entry is filed
// under the envelope's name and stays until that element closes.
long CSoapSerializer::StartBody(const char* encoding_style) {
  OpLog log("CSoapSerializer::StartBody()");
  if (!encoding_style) fail(-2, 200, "failed to StartBody(%p) - InvalidParam", static_cast<const void*>(encoding_style));
  if (!has_open_parent()) fail(-930, 200, "failed to StartBody(%s) - XML Syntax Error", encoding_style);
  fd::xml::Node body = document_.createElement(envelope_prefix_ + ":Body");
  set_encoding_style(body, encoding_style);
  current_ = current_.appendChild(body);
  return 0;
}

// Settles the prefix first and declares it second. A given prefix is used as it is; without one,
// the list is searched for the URI, and if that fails a prefix is invented. For example "Session"
// in "urn:session" with no prefix becomes "SOAPSDK4:Session" with its own declaration, while
// "Item" in "urn:device" becomes "m:Item" when "m" is already listed for that URI. With an empty
// URI nothing is searched or declared.
fd::xml::Node CSoapSerializer::make_element(const std::string& name, const std::string& uri,
                                            const std::string& prefix, bool search_with_used_prefix) {
  std::string used = prefix;
  bool invented = false;
  if (used.empty() && !uri.empty()) {
    // The empty prefix matches every entry, so the oldest one listed for this URI wins.
    int found = namespaces_.SrchNameSpace("", uri);
    if (found >= 0) {
      used = namespaces_.GetNameSpace(found)->prefix;
    } else {
      used = invent_prefix();
      invented = true;
    }
  }
  std::string qualified = used.empty() ? name : used + ":" + name;
  if (qualified.empty()) fail(-1, 200, "failed : no TagName(GetLastError = %d)", 0);
  fd::xml::Node element = document_.createElement(qualified);
  if (!element) fail(-1, 200, "failed to createElement(GetLastError = %d)", 0);
  if (!uri.empty()) {
    // Both searches give the same answer: a given prefix is the used one, a found prefix comes
    // from an entry that matches either way, and an invented one belongs to a URI that has no
    // entry. A given prefix is looked up together with its URI, so a known URI under a new prefix
    // is declared again.
    const std::string& search = search_with_used_prefix ? used : prefix;
    if (namespaces_.SrchNameSpace(search, uri) < 0) {
      // A found prefix does not get this far, as its entry satisfies the search above; what is
      // declared is either given or invented.
      const std::string& declared = invented ? used : prefix;
      element.setAttribute("xmlns:" + declared, uri);
      // Filed under the qualified name, because close_current removes entries by the name of the
      // element it closes.
      namespaces_.AddNameSpace(qualified, declared, uri);
    }
  }
  return element;
}

// Empty strings are valid where null is not: an empty uri leaves the name without a declaration,
// and an empty prefix lets make_element choose one.
long CSoapSerializer::StartElement(const char* name, const char* uri, const char* encoding_style, const char* prefix) {
  OpLog log("CSoapSerializer::StartElement()");
  if (!name || !uri || !encoding_style || !prefix)
    fail(-2, 200, "failed to StartElement(%p, %p, %p, %p) - InvalidParam", static_cast<const void*>(name),
         static_cast<const void*>(uri), static_cast<const void*>(encoding_style), static_cast<const void*>(prefix));
  if (!has_open_parent())
    fail(-930, 200, "failed to StartElement(%s, %s, %s, %s) - XML Syntax Error", name, uri, encoding_style, prefix);
  fd::xml::Node element = make_element(name, uri, prefix, false);
  set_encoding_style(element, encoding_style);
  current_ = current_.appendChild(element);
  return 0;
}

long CSoapSerializer::StartHeaderElement(const char* name, const char* uri, int must_understand, const char* actor,
                                         const char* encoding_style, const char* prefix) {
  OpLog log("CSoapSerializer::StartHeaderElement()");
  if (!name || !uri || !actor || !encoding_style || !prefix)
    fail(-2, 200, "failed to StartHeaderElement(%p, %p, [int]%d, %p, %p, %p) - InvalidParam",
         static_cast<const void*>(name), static_cast<const void*>(uri), must_understand, static_cast<const void*>(actor),
         static_cast<const void*>(encoding_style), static_cast<const void*>(prefix));
  if (!has_open_parent())
    fail(-930, 200, "failed to StartHeaderElement(%s, %s, %d, %s, %s, %s) - XML Syntax Error", name, uri,
         must_understand, actor, encoding_style, prefix);
  fd::xml::Node element = make_element(name, uri, prefix, true);
  set_encoding_style(element, encoding_style);
  // Written for the value 1 alone; with any other value the attribute is left out. It and the
  // actor carry the envelope's prefix because SOAP 1.1 defines both in the envelope namespace.
  if (must_understand == 1) element.setAttribute(envelope_prefix_ + ":mustUnderstand", "1");
  if (*actor) element.setAttribute(envelope_prefix_ + ":actor", actor);
  current_ = current_.appendChild(element);
  return 0;
}

// Declares on the open element without searching the list first. Elements started before it closes
// can then find the URI and reuse this prefix.
long CSoapSerializer::SoapNamespace(const char* prefix, const char* uri) {
  OpLog log("CSoapSerializer::SoapNamespace()");
  if (!prefix || !uri)
    fail(-2, 200, "failed to SoapNamespace(%p, %p) - InvalidParam", static_cast<const void*>(prefix),
         static_cast<const void*>(uri));
  if (!current_) fail(-930, 200, "failed to SoapNamespace(%s, %s) - XML Syntax Error", prefix, uri);
  current_.setAttribute(std::string("xmlns:") + prefix, uri);
  namespaces_.AddNameSpace(current_.nodeName(), prefix, uri);
  return 0;
}

long CSoapSerializer::SoapAttribute(const char* name, const char* uri, const char* value, const char* prefix) {
  OpLog log("CSoapSerializer::SoapAttribute()");
  if (!name || !uri || !value || !prefix)
    fail(-2, 200, "failed to SoapAttribute(%p, %p, %p, %p) - InvalidParam", static_cast<const void*>(name),
         static_cast<const void*>(uri), static_cast<const void*>(value), static_cast<const void*>(prefix));
  if (!current_) fail(-930, 200, "failed to SoapAttribute(%s, %s, %s, %s) - XML Syntax Error", name, uri, value, prefix);
  std::string used = prefix;
  // An empty uri skips the declaration. For "detail" in "urn:extra" with no prefix and a counter
  // at 4, this declares SOAPSDK5 on the open element and the attribute is written as
  // "SOAPSDK5:detail".
  if (*uri && namespaces_.SrchNameSpace(prefix, uri) < 0) {
    if (used.empty()) used = invent_prefix();
    try {
      current_.setAttribute("xmlns:" + used, uri);
      // Follows setAttribute so that a declaration the DOM refuses is logged but not listed.
      namespaces_.AddNameSpace(current_.nodeName(), used, uri);
    } catch (const fd::xml::ComError& e) {
      pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed to setAttribute(GetLastError = %d)", e.Error());
    }
  }
  std::string qualified = used.empty() ? std::string(name) : used + ":" + name;
  try {
    current_.setAttribute(qualified, value);
  } catch (const fd::xml::ComError& e) {
    fail(-1, 200, "failed to setAttribute(GetLastError = %d)", e.Error());
  }
  return 0;
}

// Takes raw text: markup characters are escaped when the tree is saved, so "toner & drum" goes out
// with "&amp;". A caller that escapes first would have it done twice.
long CSoapSerializer::WriteString(const char* text) {
  OpLog log("CSoapSerializer::WriteString()");
  if (!text) fail(-2, 200, "failed to WriteString(%p) - InvalidParam", static_cast<const void*>(text));
  if (!current_) fail(-930, 200, "failed to WriteString(%s) - XML Syntax Error", text);
  current_.appendChild(document_.createTextNode(text));
  return 0;
}

// Parses the text in a document of its own and moves just the root element under the cursor, so a
// declaration or comment outside that root is left behind. The cursor stays where it was.
long CSoapSerializer::WriteXml(const char* xml) {
  OpLog log("CSoapSerializer::WriteXml()");
  if (!xml) fail(-2, 200, "failed to WriteXml(%p) - InvalidParam", static_cast<const void*>(xml));
  if (!current_) fail(-930, 200, "failed to WriteXml(%s) - XML Syntax Error", xml);
  fd::xml::Document fragment;
  try {
    fragment = NXMLUtility::create_dom_document();
  } catch (const fd::xml::ComError& e) {
    fail(-1, 200, "failed to IXMLDOMDocument2Ptr::CreateInstance(GetLastError = %d)", e.Error());
  }
  // Text that does not parse, or gives no root, is not an error: "a < b" goes through WriteString
  // and arrives as escaped character data.
  fd::xml::Node root = fragment.loadXML(xml) ? fragment.documentElement() : fd::xml::Node();
  if (!root) {
    pmc_log_write(kCategory, NPmcJournal::LOG_INFO, "invalid param(fault XML data) - call WriteString");
    return WriteString(xml);
  }
  current_.appendChild(root);
  return 0;
}

// Shared by all the End methods, which differ in their failure text. The name of the element being
// closed is not compared with the method called, so pairing Start and End calls is up to the
// caller.
void CSoapSerializer::close_current(const char* failure_text) {
  if (!has_open_parent()) fail(-930, 200, "%s", failure_text);
  // Must come before the cursor moves, while current_ still names the element whose entries are to
  // go.
  namespaces_.DelNameSpace(current_.nodeName());
  fd::xml::Node parent = current_.parentNode();
  // The envelope's parent is the document, not an element, so closing it leaves the cursor null;
  // the calls that need an open element then fail with -930.
  current_ = parent.nodeType() == fd::xml::NODE_ELEMENT ? parent : fd::xml::Node();
}

long CSoapSerializer::EndElement() {
  OpLog log("CSoapSerializer::EndElement()");
  close_current("failed to EndElement - XML Syntax Error");
  return 0;
}

long CSoapSerializer::EndBody() {
  OpLog log("CSoapSerializer::EndBody()");
  close_current("failed to EndBody - XML Syntax Error");
  return 0;
}

long CSoapSerializer::EndHeader() {
  OpLog log("CSoapSerializer::EndHeader()");
  close_current("failed to EndHeader() - XML Syntax Error");
  return 0;
}

long CSoapSerializer::EndHeaderElement() {
  OpLog log("CSoapSerializer::EndHeaderElement()");
  close_current("failed to EndHeaderElement() - XML Syntax Error");
  return 0;
}

// Closes before it checks the buffer, so a missing buffer is reported with the cursor already
// moved.
long CSoapSerializer::EndEnvelope() {
  OpLog log("CSoapSerializer::EndEnvelope()");
  close_current("failed to EndEnvelope - XML Syntax Error");
  if (!output_) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed : Member Failed(DOM = %p, InputBuffer = %p)",
                  static_cast<const void*>(&document_), static_cast<const void*>(output_));
    fail(-1, 200, "failed to CreateXml(ErrorCode = %d)", -1);
  }
  // Saves the whole document, declaration included, and appends it: anything already in the buffer
  // stays in front.
  std::string bytes = document_.saveToBytes();
  if (output_->append(bytes.c_str()) != 0) fail(-1, 200, "failed to CreateXml(ErrorCode = %d)", -1);
  return 0;
}

long CSoapSerializer::Reset() {
  OpLog log("CSoapSerializer::Reset()");
  // Takes the first child afresh on each pass, so removing a node cannot make the loop skip its
  // neighbour.
  while (fd::xml::Node child = document_.firstChild()) {
    pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "CSoapSerializer::DeleteElement()");
    document_.removeChild(child);
  }
  return 0;
}

}  // namespace NSoapToolKit::detail
