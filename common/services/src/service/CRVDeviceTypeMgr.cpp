/*
 * Holds the single device type manager and copies a device type out by its ID. The constructor
 * registers the instance in the static pointer and the destructor clears it.
 */
#include "rvcommon/CRVDeviceTypeMgr.h"

using qvstd::CQVString;

CRVDeviceTypeMgr* CRVDeviceTypeMgr::m_pDeviceTypeMgr = nullptr;

CRVDeviceTypeMgr* CRVDeviceTypeMgr::GetDeviceTypeMgr(const CQVString* data_folder) {
  // A null DATA_FOLDER only asks for an existing manager and may yield null.
  if (!m_pDeviceTypeMgr && data_folder) new CRVDeviceTypeMgr();
  return m_pDeviceTypeMgr;
}

CRVDeviceTypeMgr::CRVDeviceTypeMgr() { m_pDeviceTypeMgr = this; }

CRVDeviceTypeMgr::~CRVDeviceTypeMgr() {
  for (CRVDeviceType* type : m_deviceTypes) delete type;
  m_deviceTypes.clear();
  if (m_pDeviceTypeMgr == this) m_pDeviceTypeMgr = nullptr;
}

NRVResult::ECode CRVDeviceTypeMgr::GetDeviceTypeByID(const CQVString& oid, CRVDeviceType& out) {
  for (const CRVDeviceType* type : m_deviceTypes) {
    if (type->GetDeviceTypeID() == oid) {
      out = *type;
      return NRVResult::kSuccess;
    }
  }
  return NRVResult::kNotFound;
}
