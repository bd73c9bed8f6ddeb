// The exported functions of the client.
#include "NVxmiCommon.h"

#include "soap_parameter.h"
#include "state_management.h"

#include <pmxml.h>

namespace NVxmi::NCommon {

ISoapParameter* create_soap_parameter(long* result) {
  ISoapParameter* parameter = detail::create_parameter_object();
  if (result) *result = parameter ? 0 : -3;
  return parameter;
}

IStateManagement* create_state_management(const ISoapParameter* parameter, long* result) {
  return detail::CStateManagement::create(parameter, result);
}

bool is_korrin_available() {
  try {
    fd::xml::Document document = NXMLUtility::create_dom_document();
    return !document.isNull();
  } catch (...) {
    return false;
  }
}

}  // namespace NVxmi::NCommon
