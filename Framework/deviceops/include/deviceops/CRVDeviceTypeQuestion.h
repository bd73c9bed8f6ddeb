// CRVDeviceSpecifyDlg (the device-type question): which newer device type a managed device
// takes, asked while the managed devices are loaded or device settings are
// imported.  So far it offers only the device's current type: the user
// confirms it or cancels.
#pragma once

#include <qvstd/CQVString.h>

class CRVDeviceSpecifyDlg {
 public:
  // Asks about the device at ADDRESS of type DEVICE_TYPE (UPGRADE_TYPE 0
  // while loading, 1 while importing): 1 with CHOSEN set after OK, 2 after
  // Cancel, -1 when the dialog ends any other way.
  static int AskDeviceType(const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                           int upgrade_type, qvstd::CQVString& chosen);
};
