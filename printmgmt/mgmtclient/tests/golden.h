// Requests compared as canonical XML (xmllint --c14n): prefixes, where the
// namespace declarations stand and element order count; attribute order
// and the form of empty elements do not.
#pragma once

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <string>

namespace qvvxmi_test {

// XML in canonical form; a test failure when xmllint refuses it.
inline std::string c14n(const std::string& xml) {
  fd::test::TempDir dir("qvvxmi-c14n");
  fd::test::write_text(dir.file("in.xml"), xml);
  std::string out;
  if (fd::test::run({"xmllint", "--c14n", dir.file("in.xml")}, &out) != 0) {
    ADD_FAILURE() << "not XML: " << xml;
    return "<not XML>";
  }
  return out;
}

// The request the road writes around BODY: the SOAP 1.1 envelope, the Body,
// and BODY as the body's content.
inline std::string soap_request(const std::string& body) {
  return "<soapEnv:Envelope xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapEnv:Body>" + body +
         "</soapEnv:Body></soapEnv:Envelope>";
}

// A response envelope whose Body holds CONTENT.
inline std::string soap_response(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope "
         "xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>" + content + "</env:Body></env:Envelope>";
}

}  // namespace qvvxmi_test
