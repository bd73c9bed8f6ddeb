// One block of a device's system data, fetched into memory or a file.  Made
// by NVxmi::NCommon::create_system_data_management; ended with release().
//
// Results are the client's codes (NVxmiCommon.h) and, for the file form,
// the file codes: -51 too many open files, -52 write failure, -54 disk
// full, -55 no such path, -56 access denied, -57 file busy, -3 out of
// memory, -10 any other failure.  On -601 *FAULT receives a fault object
// the caller releases; on any other failure nothing is handed out.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"

#include <IPmcStringBuffer.h>

namespace NVxmi {

class ISystemDataManagement {
 public:
  // Response types: the data in the SOAP body; 1 (as MIME content) is not
  // supported (-5, nothing sent); any other value asks for "MIMEContent".
  enum EResponseType : long { kSoapBody = 0, kMimeContent = 1 };

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5: the data of DATA_TYPE (the device's own texts) into the file PATH,
  // replaced whole on success; a failed answer or write leaves an earlier
  // file as it was and no partial file.
  virtual long get_system_data(const char* data_type, long response_type, const char* path, IFault** fault) = 0;
  // 6: the same into a new buffer *DATA (the bytes of every answered Data
  // element in order, a zero behind them).  A null DATA is found only
  // after the device has answered (-2).
  virtual long get_system_data(const char* data_type, long response_type, IPmcStringBuffer<char>** data,
                               IFault** fault) = 0;

 protected:
  virtual ~ISystemDataManagement() = default;
};

}  // namespace NVxmi
