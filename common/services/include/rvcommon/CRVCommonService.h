// CRVCommonService: the base of every service plug-in's service.
//
// Declared here with the two hooks through which a service reads and writes
// Structure values of its property maps itself; the service framework adds
// the plug-in contract (its IRVService base, fields and other operations).
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/NRVResult.h>

class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVCommonService {
 public:
  CRVCommonService();
  virtual ~CRVCommonService();

  // Reads the value of the Structure NODE from its "AttributeValue" ELEMENT.
  // The base answers -5: the property-map reader then reads it the standard
  // way; any other answer is the reading's result.
  virtual NRVResult::ECode LoadCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                          CRVPropertyMapListOrStruct* node);
  // The writing twin of LoadCustomized; the base answers -5.
  virtual NRVResult::ECode SaveCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                          CRVPropertyMapListOrStruct* node);
};
