/*
 * Maps a reported object identifier to a known device type and looks up its display name.
 */
#include "deviceops/CRVSearchTarget.h"

#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>

void CRVSearchTarget::SetDeviceType(qvstd::CQVString oid) {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (types == nullptr) return;
  qvstd::CQVString compatible;
  // An identifier with no compatible type gets the default one; without a type manager the old
  // type stays.
  if (types->GetCompatibleDeviceType(oid, compatible) == NRVResult::kSuccess)
    m_strDeviceType = compatible;
  else
    m_strDeviceType = CRVDeviceTypeMgr::m_strDefaultOID;
}

void CRVSearchTarget::UpdateDeviceTypeName() {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  if (types != nullptr && types->GetDeviceTypeByID(m_strDeviceType, type) == NRVResult::kSuccess)
    m_strDeviceTypeName = type.GetDeviceTypeName();
}
