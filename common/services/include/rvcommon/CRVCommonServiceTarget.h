// CRVCommonServiceTarget: the base of every service plug-in's service target.
//
// Declared here with the operation the list CSV importer calls; the service
// framework adds its fields and the rest of the interface.
#pragma once

#include <rvcommon/IRVServiceTarget.h>

class CRVCommonServiceTarget : public IRVServiceTarget {
 public:
  virtual ~CRVCommonServiceTarget() = default;
};
