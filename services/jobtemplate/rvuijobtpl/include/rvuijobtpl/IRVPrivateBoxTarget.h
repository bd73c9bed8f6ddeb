// IRVPrivateBoxTarget: what the job-template service calls on a device's
// target of the private-box link service ("DeviceSettingPrivateBox"), a
// separate plug-in that keeps links between job templates and private boxes.
// The job-template target reaches it as that service's target provider
// (IRVServiceProvider::GetServiceTarget) and tells it of every change of the
// device's job templates; when the service is absent nothing else changes.
//
// The order of the virtual operations is part of the contract: two the
// job-template service never calls, then the six it does.
#pragma once

class CRVTasklineKey;
class CRVTasklineKeyList;

class IRVPrivateBoxTarget {
 public:
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  // A stored template changed its key (edited, or added again by the device).
  virtual int UpdateModifiedJTData(CRVTasklineKey& old_key, CRVTasklineKey& new_key) = 0;
  // The device's templates were dropped (device-type change).
  virtual int ClearAllLinkJT() = 0;
  virtual int ClearLinkJTList(CRVTasklineKeyList& keys) = 0;
  virtual int ClearLinkJT(CRVTasklineKey& key) = 0;
  // All templates of the device were read anew.
  virtual int UpdateAll() = 0;
  // The device deleted one template; non-zero is a failure (logged only).
  virtual int OnDeviceTasklineDeleted(CRVTasklineKey& key) = 0;

 protected:
  ~IRVPrivateBoxTarget() = default;
};
