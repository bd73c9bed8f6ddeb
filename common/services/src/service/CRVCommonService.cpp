#include "rvcommon/CRVCommonService.h"

CRVCommonService::CRVCommonService() = default;
CRVCommonService::~CRVCommonService() = default;

NRVResult::ECode CRVCommonService::LoadCustomized(CRVXMLReader*, const IXMLDOMNode*, CRVPropertyMapListOrStruct*) {
  return NRVResult::kNotSupported;
}

NRVResult::ECode CRVCommonService::SaveCustomized(CRVXMLReader*, const IXMLDOMNode*, CRVPropertyMapListOrStruct*) {
  return NRVResult::kNotSupported;
}
