// IRVServiceMgrProvider: what the application gives each service after its
// start-up, so that a service can reach the other loaded services.  The
// application implements it; the framework only stores it.
//
// The order of the virtual operations is part of the plug-in contract.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

class IRVService;
class IRVServiceProvider;

class RVCOMMON_EXPORT IRVServiceMgrProvider {
 public:
  virtual int GetServiceCount() = 0;
  // The view of the first service named NAME (exact comparison); null when none.
  virtual IRVServiceProvider* GetServiceProvider(const qvstd::CQVString& name) = 0;
  // The view of the service at INDEX; null when out of range.
  virtual IRVServiceProvider* GetServiceProvider(int index) = 0;
  // The first service named NAME; null when none.
  virtual IRVService* GetService(const qvstd::CQVString& name) = 0;

 protected:
  ~IRVServiceMgrProvider() = default;
};
