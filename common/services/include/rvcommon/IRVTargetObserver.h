// IRVTargetObserver: what the application implements to follow changes of
// the managed targets: a changed address or device type, a changed name
// style, and the question whether a device moves to a newer device type.
// The slot order is part of the contract: the three operations, then the
// destructor.
#pragma once

#include <qvstd/CQVString.h>

class CRVCommonTarget;

class IRVTargetObserver {
 public:
  // When the device-type question arises.
  enum EUpgradeType : int {
    kUpgradeOnLoad = 0,    // while the stored targets are loaded
    kUpgradeOnImport = 1,  // while device settings are imported
  };

  // The address or device type of a target changed; SUPPRESS non-zero: the
  // services are not to be told.  The result is not used.
  virtual int NotifyTargetChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target,
                                  int suppress) = 0;
  // The device-name style changed.  The result is not used.
  virtual int NotifyNameStyleChanged() = 0;
  // 0 with CHOSEN set when the user picked a newer device type for the
  // device at ADDRESS of type OID; -19 when the user cancelled or nobody
  // can be asked.
  virtual int SelectUpgradeDeviceType(const qvstd::CQVString& oid, const qvstd::CQVString& address,
                                      EUpgradeType type, qvstd::CQVString& chosen) = 0;

 protected:
  virtual ~IRVTargetObserver() = default;
};
