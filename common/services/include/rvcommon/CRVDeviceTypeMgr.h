// CRVDeviceTypeMgr: the process-wide registry of the known device types,
// reached through its static getter.
//
// Declared here with the lookup the display maps use; the service framework
// adds reading the device-type file and the rest of the manager.  The
// instance registers itself as the one instance when constructed and
// unregisters when destroyed.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class RVCOMMON_EXPORT CRVDeviceTypeMgr {
 public:
  // The instance whatever DATA_FOLDER is; when there is none, null for a
  // null DATA_FOLDER, else a new instance.
  static CRVDeviceTypeMgr* GetDeviceTypeMgr(const qvstd::CQVString* data_folder);
  CRVDeviceTypeMgr(const CRVDeviceTypeMgr&) = delete;
  CRVDeviceTypeMgr& operator=(const CRVDeviceTypeMgr&) = delete;
  virtual ~CRVDeviceTypeMgr();

  // A copy of the first type whose ID equals OID exactly; -12 (OUT
  // unchanged) when there is none.
  NRVResult::ECode GetDeviceTypeByID(const qvstd::CQVString& oid, CRVDeviceType& out);

  static CRVDeviceTypeMgr* m_pDeviceTypeMgr;

 protected:
  CRVDeviceTypeMgr();

  // The known types in file order, owned.
  std::vector<CRVDeviceType*> m_deviceTypes;
};
