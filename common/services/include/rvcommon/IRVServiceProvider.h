// IRVServiceProvider: the read-only view of a service that other services
// reach through the application's service-manager provider.
// IRVServiceTargetProvider, the matching view of one service target, is
// defined by the plug-ins that hand one out; the framework only passes it on.
//
// The order of the virtual operations is part of the plug-in contract.
#pragma once

#include <rvcommon_export.h>

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class IRVServiceTargetProvider;

class RVCOMMON_EXPORT IRVServiceProvider {
 public:
  virtual qvstd::CQVString GetServiceName() const = 0;
  virtual unsigned int GetServiceTargetCount() = 0;
  // The view of the service target at INDEX; the service's code on failure.
  virtual NRVResult::ECode GetServiceTarget(unsigned int index, IRVServiceTargetProvider*& out) = 0;
  // The view of the service target of the managed target ID.
  virtual NRVResult::ECode GetServiceTarget(const qvstd::CQVString& id, IRVServiceTargetProvider*& out) = 0;

 protected:
  ~IRVServiceProvider() = default;
};
