// CRVSimpleAdjustContext: the adjust context the service base hands to a
// service target's property-map adjustment: why the map is adjusted, the
// file version of stored data, and whether passwords are to be cleared.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVAdjustContext.h>

#include <qvstd/CQVString.h>

class RVCOMMON_EXPORT CRVSimpleAdjustContext : public CRVAdjustContext {
 public:
  enum EOperation : int {
    kNone = 0,
    kDeviceTypeChanged = 1,  // the clear-password flag tells whether passwords go
    kPasted = 3,
    kUpgradeStoredData = 4,  // the file version is that of the stored data
  };

  CRVSimpleAdjustContext() = default;
  CRVSimpleAdjustContext(const CRVSimpleAdjustContext&) = default;
  CRVSimpleAdjustContext& operator=(const CRVSimpleAdjustContext&) = default;
  ~CRVSimpleAdjustContext() override;
  const CRVRuntimeClass* GetRuntimeClass() const override;

  EOperation GetOperation() const { return m_eOperation; }
  void SetOperation(EOperation operation) { m_eOperation = operation; }
  const qvstd::CQVString& GetFileVersion() const { return m_strFileVersion; }
  void SetFileVersion(const qvstd::CQVString& version) { m_strFileVersion = version; }
  const bool& GetClearPasswordStatus() const { return m_bClearPassword; }
  void SetClearPasswordStatus(const bool& clear) { m_bClearPassword = clear; }

  static const CRVRuntimeClass* _GetBaseClass();
  static const CRVRuntimeClass classCRVSimpleAdjustContext;

 private:
  EOperation m_eOperation = kNone;
  qvstd::CQVString m_strFileVersion;
  bool m_bClearPassword = false;
};
