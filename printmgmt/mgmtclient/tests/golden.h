// Requests compared as canonical XML (xmllint --c14n): prefixes, where the
// namespace declarations stand and element order count; attribute order
// and the form of empty elements do not.
#pragma once

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qvvxmi_test {

// XML in canonical form (EXCLUSIVE: declarations moved to where they are
// used); a test failure when xmllint refuses it.
inline std::string c14n(const std::string& xml, bool exclusive = false) {
  fd::test::TempDir dir("qvvxmi-c14n");
  fd::test::write_text(dir.file("in.xml"), xml);
  const std::string command =
      std::string("xmllint ") + (exclusive ? "--exc-c14n" : "--c14n") + " '" + dir.file("in.xml") + "' 2>/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  }
  if (!pipe || ::pclose(pipe) != 0 || out.empty()) {
    ADD_FAILURE() << "not XML: " << xml;
    return "<not XML>";
  }
  return out;
}

// The request the road writes for OPERATION in NS with PREFIX holding
// CONTENT, in canonical form: the toolkit's envelope, and the declarations
// of PREFIX (and of "mgt" when MGT) on the Body, where the toolkit puts
// them; HEADER, when not empty, is the content of a Header before the Body.
inline std::string golden_request(const std::string& prefix, const std::string& ns, const std::string& operation,
                                  const std::string& content, bool mgt, const std::string& mgt_ns,
                                  const std::string& header = "") {
  std::string body = header.empty() ? "" : "<soapEnv:Header>" + header + "</soapEnv:Header>";
  body += "<soapEnv:Body xmlns:" + prefix + "=\"" + ns + "\"";
  if (mgt) body += " xmlns:mgt=\"" + mgt_ns + "\"";
  return c14n("<soapEnv:Envelope xmlns:SOAPSDK1=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:SOAPSDK2=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:SOAPSDK3=\"http://schemas.xmlsoap.org/soap/encoding/\" "
              "xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\">" +
              body + "><" + prefix + ":" + operation + ">" + content + "</" + prefix + ":" + operation +
              "></soapEnv:Body></soapEnv:Envelope>");
}

// A response envelope whose Body holds CONTENT.
inline std::string soap_response(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope "
         "xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>" + content + "</env:Body></env:Envelope>";
}

}  // namespace qvvxmi_test
