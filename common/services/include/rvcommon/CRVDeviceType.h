// CRVDeviceType: one device type of the device-type list.
// Declared here with the reboot mode that the files record; the service
// framework adds the record's fields and accessors.
#pragma once

class CRVDeviceType {
 public:
  // How a device of the type is rebooted.
  enum ERebootMode : int {
    SoapMode = 0,  // through the management service
    SNMPMode = 1,
  };
};
