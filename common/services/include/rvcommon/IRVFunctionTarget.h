// IRVFunctionTarget: the object through which a service target runs
// operations against its device.  CRVCommonFunctionTarget is its base
// implementation; every concrete function target derives from it.
//
// The order of the virtual operations is part of the plug-in contract.  An
// object is released with destroy(), never with delete.
#pragma once

#include <rvcommon_export.h>

#include <NVxmiFault.h>

class CRVPropertyMap;

class RVCOMMON_EXPORT IRVFunctionTarget {
 public:
  // The status of function-target operations.  A function module adds its
  // own values for its commands.
  enum EFunctionStatus : int {
    kSuccess = 0,
    kTargetUnkown = 1,     // the managed target is not known
    kInvalidArgument = 2,  // a required interface pointer was null
    kNotSupported = 3,     // the function is not run
    kError = 4,            // the management-service request failed
    kInvalidAddress = 6,   // the target's address could not be resolved
    kConnectFailed = 7,    // the device's management service could not be reached
    kSSLModeFailed = 18,
    kRebootFailed = 19,
  };
  // The kind of address a target's address turned out to be.
  enum EConnectionType : int {
    kConnectIP = 0,
    kConnectIPX = 1,
  };
  enum ETargetStatus : int {
    kTargetStatusNone = 0,
  };
  // Function kinds of concrete function targets; the base keeps none.
  enum EFunctionType : int {
    kFunctionTypeNone = 0,
  };

  // 1
  virtual void destroy() = 0;
  // 2: runs FUNCTION on MAP.
  virtual EFunctionStatus Run(const char* function, CRVPropertyMap*& map) = 0;
  // 3
  virtual EFunctionStatus CreateThreadToRun(const char* function, CRVPropertyMap*& map) = 0;
  // 4: the name of the concrete function target.
  virtual const char* GetTargetFunctionName() = 0;
  // 5
  virtual ETargetStatus TargetStatus() = 0;
  // 6: keeps the outcome of the last management-service call.
  virtual void SetLastVXMiCode(long result, NVxmi::IFault::ECode fault, NVxmi::IFault::ESubCode subcode) = 0;
  // 7
  virtual void ResetAllVXMiCode() = 0;
  // 8
  virtual long GetLastVXMiResultCode() = 0;
  // 9
  virtual NVxmi::IFault::ECode GetLastVXMiFaultCode() = 0;
  // 10
  virtual NVxmi::IFault::ESubCode GetLastVXMiFaultSubCode() = 0;

 protected:
  ~IRVFunctionTarget() = default;
};
