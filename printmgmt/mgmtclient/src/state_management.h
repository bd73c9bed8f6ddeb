// The state interface of a device's management service.
#pragma once

#include "NVxmiState.h"
#include "management_base.h"

namespace NVxmi::detail {

class CStateManagement : public IStateManagement, public CManagementBase {
 public:
  // A new object for PARAMETER; null with *RESULT (may be null) on failure.
  static IStateManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CStateManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  long operate_service(long wait_seconds, long operation, IFault** fault) override;
  long is_operating(bool* operating, IFault** fault) override;

  // The service name of the endpoint.
  static constexpr const char kServiceName[] = "ServiceState";

 protected:
  CStateManagement() = default;
  ~CStateManagement() override = default;
};

}  // namespace NVxmi::detail
