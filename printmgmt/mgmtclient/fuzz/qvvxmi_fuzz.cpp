// Outside input into the client: response bodies into the fault readers and
// the state answers, texts into the endpoint parser.  Bad input must give a
// client code and leave the caller's outputs unwritten; nothing may crash.
#include "NVxmiCommon.h"
#include "endpoint.h"
#include "fake_connector.h"
#include "fault.h"

#include <NSoapToolKit.h>
#include <pmxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void fault_of_response(const std::string& text) {
  NVxmi::detail::ReaderPtr reader = NSoapToolKit::create_soap_reader();
  try {
    reader->Load(text.c_str(), nullptr);
  } catch (const NSoapToolKit::CSoapError&) {
    return;
  }
  long result = 1;
  NVxmi::IFault* fault = NVxmi::detail::create_fault(reader, &result);
  check((fault != nullptr) == (result == 0));
  if (fault) {
    (void)fault->get_reason();
    (void)fault->get_detail();
    fault->release();
  }
}

void fault_detail_of(const std::string& text) {
  fd::xml::Document document = NXMLUtility::create_dom_document();
  document.setProperty("SelectionLanguage", "XPath");
  document.setProperty("SelectionNamespaces", "xmlns:mgt='urn:mgt'");
  if (!document.loadXML(text)) return;
  fd::xml::Node element = document.documentElement();
  long result = 1;
  NVxmi::IFaultDetail* detail = NVxmi::detail::create_fault_detail(element, "mgt", &result);
  check((detail != nullptr) == (result == 0));
  if (detail) detail->release();
}

void state_answer(const std::string& text, bool operate) {
  NVxmi::ISoapParameter* parameter = NVxmi::NCommon::create_soap_parameter(nullptr);
  parameter->set_host("printer");
  qvvxmi_test::Script script;
  script.answers.push_back(qvvxmi_test::Answer{text.size() % 2 ? 0L : -901L, 200, text, false});
  qvvxmi_test::TestState state(*parameter, script);
  parameter->release();
  NVxmi::IFault* fault = nullptr;
  long result;
  if (operate) {
    result = state.operate_service(1, 0, &fault);
  } else {
    bool operating = false;
    bool* out = &operating;
    result = state.is_operating(out, &fault);
    if (result != 0) check(!operating);
  }
  check(result <= 0);
  check((fault != nullptr) == (result == -601));
  if (fault) fault->release();
}

void endpoint_text(const std::string& text) {
  NVxmi::detail::CEndpointUrl url;
  NVxmi::detail::split_endpoint_url(text, url);
  if (!url.scheme.empty()) check(url.scheme.size() <= 5);
  NVxmi::detail::CEndpointParameter parameter;
  if (parameter.set_end_point_url(text.c_str()) == 0) {
    check(parameter.build_endpoint_url(&url) == 0 && url.full == text.c_str());
  } else {
    check(parameter.get_end_point_url() == nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: fault_of_response(text); break;
    case 1: fault_detail_of(text); break;
    case 2: state_answer(text, true); break;
    case 3: state_answer(text, false); break;
    default: endpoint_text(text); break;
  }
  return 0;
}
