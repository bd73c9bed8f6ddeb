// State of a device's services through its management service: put them to
// sleep, wake them, reboot, pause, resume, shut down, power off or on after a
// waiting time, and ask whether they are operating.  Made by
// NVxmi::NCommon::create_state_management; ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives a
// fault object the caller releases; on any other result it is not written,
// nor is any other output.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"

namespace NVxmi {

class IStateManagement {
 public:
  enum EOperation : long {
    kSleep = 0,
    kWakeUp = 1,
    kReboot = 2,
    kPause = 3,
    kResume = 4,
    kShutdown = 5,
    kPowerOff = 6,
    kPowerOn = 7,
  };

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId (0); any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5: OPERATION is one of EOperation; others answer -2 with nothing sent.
  virtual long operate_service(long wait_seconds, long operation, IFault** fault) = 0;
  // 6: asks without credentials (the anonymous endpoint); the object's own
  // credentials stay for its next operations.
  virtual long is_operating(bool* operating, IFault** fault) = 0;

 protected:
  virtual ~IStateManagement() = default;
};

}  // namespace NVxmi
