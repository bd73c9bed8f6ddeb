// CRVAdjustContext: the base of the contexts a caller hands to a service
// target's property-map adjustment to say why the map is adjusted.  Targets
// tell the kinds apart by their run-time class record: a name, the base
// class's record and a kind-of test.
#pragma once

#include <rvcommon_export.h>

// The run-time class of a context: its name and its base (null at the root).
struct RVCOMMON_EXPORT CRVRuntimeClass {
  const char* m_lpszClassName;
  const CRVRuntimeClass* m_pBaseClass;
  unsigned int m_wSchema;
  // True when this class is BASE or derives from it.
  bool IsDerivedFrom(const CRVRuntimeClass* base) const;
};

class RVCOMMON_EXPORT CRVAdjustContext {
 public:
  CRVAdjustContext() = default;
  CRVAdjustContext(const CRVAdjustContext&) = default;
  CRVAdjustContext& operator=(const CRVAdjustContext&) = default;
  virtual const CRVRuntimeClass* GetRuntimeClass() const;
  virtual ~CRVAdjustContext();

  // True when this object's class is CLASS or derives from it.
  bool IsKindOf(const CRVRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static const CRVRuntimeClass* _GetBaseClass();
  static const CRVRuntimeClass classCRVAdjustContext;
};

// The context of adjusting imported data: whether the imported job
// templates are cleared (set in a new context).
class RVCOMMON_EXPORT CRVImportAdjustContext : public CRVAdjustContext {
 public:
  CRVImportAdjustContext() = default;
  CRVImportAdjustContext(const CRVImportAdjustContext&) = default;
  CRVImportAdjustContext& operator=(const CRVImportAdjustContext&) = default;
  const CRVRuntimeClass* GetRuntimeClass() const override;
  ~CRVImportAdjustContext() override;

  int IsClearJobTemplate() const { return m_nClearJobTemplate; }
  void SetClearJobTemplate(int clear) { m_nClearJobTemplate = clear; }

  static const CRVRuntimeClass* _GetBaseClass();
  static const CRVRuntimeClass classCRVImportAdjustContext;

 private:
  int m_nClearJobTemplate = 1;
};
