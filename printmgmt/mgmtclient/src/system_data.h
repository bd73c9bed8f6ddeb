// The system-data interface: a device's data block into memory or a file.
#pragma once

#include "NVxmiSystemData.h"
#include "management_base.h"

namespace NVxmi::detail {

// The client's code of a failed file operation's errno: ENOENT, ENOTDIR,
// ENAMETOOLONG -55; EMFILE, ENFILE -51; EACCES, EPERM, EROFS -56; ENOMEM -3;
// EIO -52; ENOSPC, EDQUOT -54; EBUSY, ETXTBSY -57; 0 for 0; any other -10.
long file_error_code(int error);

class CSystemDataManagement : public ISystemDataManagement, public CManagementBase {
 public:
  static ISystemDataManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CSystemDataManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  long get_system_data(const char* data_type, long response_type, const char* path, IFault** fault) override;
  long get_system_data(const char* data_type, long response_type, IPmcStringBuffer<char>** data,
                       IFault** fault) override;

  static constexpr const char kServiceName[] = "SystemData";

 protected:
  CSystemDataManagement() = default;
  ~CSystemDataManagement() override = default;
};

}  // namespace NVxmi::detail
