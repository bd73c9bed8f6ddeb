// XPath questions on a recorded request or answer body.
#pragma once

#include <fd/xml/dom.h>

#include <string>
#include <utility>
#include <vector>

namespace qvvxmi_test {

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
