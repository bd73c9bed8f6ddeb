// Request bodies for tests: what a writer puts inside one operation element,
// serialized as the road does, and XPath questions on a recorded body.
#pragma once

#include "logged_serializer.h"

#include <NHttp.h>
#include <NSoapToolKit.h>
#include <fd/xml/dom.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qvvxmi_test {

// The envelope the road writes around BODY's output, with the operation
// element "Op" in NS with PREFIX.
inline std::string written(const std::string& ns, const std::string& prefix,
                           const std::function<void(NVxmi::detail::CLoggedSerializer&)>& body) {
  NHttp::IHttpBuffer* buffer = NHttp::create_http_buffer(true);
  {
    NVxmi::detail::SerializerPtr serializer = NSoapToolKit::create_soap_serializer();
    serializer->Init(buffer);
    NVxmi::detail::CLoggedSerializer out(serializer);
    out.StartEnvelope("soapEnv", "NONE", "");
    out.StartBody("NONE");
    out.SoapNamespace(prefix.c_str(), ns.c_str());
    out.StartElement("Op", ns.c_str(), "NONE", prefix.c_str());
    body(out);
    out.EndElement();
    out.EndBody();
    out.EndEnvelope();
  }
  std::string text(buffer->data() ? buffer->data() : "", buffer->length());
  buffer->destroy();
  return text;
}

// A loaded body with the prefixes of BINDINGS (prefix, URI) for its XPath
// questions; "soapEnv" is bound to the SOAP 1.1 envelope.
class Body {
 public:
  Body(const std::string& text, const std::vector<std::pair<std::string, std::string>>& bindings) {
    std::string selection = "xmlns:soapEnv='http://schemas.xmlsoap.org/soap/envelope/'";
    for (const auto& [prefix, uri] : bindings) selection += " xmlns:" + prefix + "='" + uri + "'";
    document_.setProperty("SelectionLanguage", "XPath");
    document_.setProperty("SelectionNamespaces", selection);
    loaded_ = document_.loadXML(text);
  }
  bool loaded() const { return loaded_; }
  // The text XPATH selects, "<absent>" when nothing.
  std::string text(const std::string& xpath) const {
    fd::xml::Node node = loaded_ ? document_.selectSingleNode(xpath) : fd::xml::Node();
    return node ? node.text() : "<absent>";
  }
  long count(const std::string& xpath) const { return loaded_ ? document_.selectNodes(xpath).length() : -1; }
  fd::xml::Node node(const std::string& xpath) const {
    return loaded_ ? document_.selectSingleNode(xpath) : fd::xml::Node();
  }

 private:
  fd::xml::Document document_;
  bool loaded_ = false;
};

}  // namespace qvvxmi_test
