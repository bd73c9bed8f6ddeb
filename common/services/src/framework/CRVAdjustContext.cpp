/*
 * Links the context classes into a chain of static class records that can be queried at run time.
 * GetRuntimeClass hands out a class's own record, and IsDerivedFrom climbs from a record through
 * the base pointers to the root.
 */
#include "rvcommon/CRVAdjustContext.h"

namespace {
// The root of the class records (no dynamic creation: schema 0xFFFF).
const CRVRuntimeClass kObjectClass{"CObject", nullptr, 0xFFFF};
}  // namespace

bool CRVRuntimeClass::IsDerivedFrom(const CRVRuntimeClass* base) const {
  // Records are compared by address, not by name. A class counts as derived from itself, and a
  // null base gives false.
  for (const CRVRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
    if (cls == base) return true;
  return false;
}

const CRVRuntimeClass CRVAdjustContext::classCRVAdjustContext{"CRVAdjustContext", &kObjectClass, 0xFFFF};
const CRVRuntimeClass CRVImportAdjustContext::classCRVImportAdjustContext{
    "CRVImportAdjustContext", &CRVAdjustContext::classCRVAdjustContext, 0xFFFF};

const CRVRuntimeClass* CRVAdjustContext::GetRuntimeClass() const { return &classCRVAdjustContext; }
const CRVRuntimeClass* CRVAdjustContext::_GetBaseClass() { return &kObjectClass; }
CRVAdjustContext::~CRVAdjustContext() = default;

const CRVRuntimeClass* CRVImportAdjustContext::GetRuntimeClass() const { return &classCRVImportAdjustContext; }
const CRVRuntimeClass* CRVImportAdjustContext::_GetBaseClass() { return &CRVAdjustContext::classCRVAdjustContext; }
CRVImportAdjustContext::~CRVImportAdjustContext() = default;
