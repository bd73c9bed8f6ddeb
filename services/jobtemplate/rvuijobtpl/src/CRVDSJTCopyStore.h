// CRVDSJTCopyStore: the job-template clipboard of the job-template service.
//
// It holds deep copies of "JobTemplate" entries taken from one service
// target's property map, in copy order, and the device-type OID of the
// device they came from.  Copies are never attached to a tree; pasting
// builds fresh entries from the target device's default entry and leaves
// the store as it is, so one copy can be pasted into several devices.
//
// The free functions below fill the store (copy) and turn its contents into
// new entries of a target (paste); they show no messages: the command
// handlers turn their codes into messages.  Codes: 0 success, -2 bad
// argument, -1 missing node or failed copy or append, -5 an entry that is
// not named "JobTemplate", -13 from building one pasted entry skips that
// entry; others are passed through from the target manager, the default
// property manager and the function target.
#pragma once

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVCommonService;
class CRVCommonServiceTarget;
class CRVPropertyMap;
class CRVQVStringList;

class CRVDSJTCopyStore {
 public:
  CRVDSJTCopyStore() = default;
  CRVDSJTCopyStore(const CRVDSJTCopyStore&) = delete;
  CRVDSJTCopyStore& operator=(const CRVDSJTCopyStore&) = delete;
  virtual ~CRVDSJTCopyStore();

  unsigned GetCount() const { return static_cast<unsigned>(m_items.size()); }
  // The copy at INDEX, still owned by the store; false past the end.
  bool GetItem(unsigned index, CRVPropertyMap*& item) const;
  // Appends a deep copy of ENTRY named as ENTRY without its list number;
  // false for a null entry or when it cannot be copied.
  bool Add(CRVPropertyMap* entry);
  // Deletes every copy; the device type stays.
  void Clear();

  const qvstd::CQVString& GetDeviceType() const { return m_strDeviceType; }
  void SetDeviceType(const qvstd::CQVString& oid) { m_strDeviceType = oid; }

 private:
  std::vector<CRVPropertyMap*> m_items;
  qvstd::CQVString m_strDeviceType;
};

// The Copy command on the entries at PATHS of TARGET's map.
NRVResult::ECode CopySelectedJobTemplates(CRVDSJTCopyStore* store, CRVCommonServiceTarget* target,
                                          CRVQVStringList* paths);
// The Copy command on TARGET's whole "JobTemplateList".
NRVResult::ECode CopyAllJobTemplates(CRVDSJTCopyStore* store, CRVCommonServiceTarget* target);
// The Paste command: new entries of TARGET from every stored copy.
NRVResult::ECode PasteJobTemplates(CRVDSJTCopyStore* store, CRVCommonService* service,
                                   CRVCommonServiceTarget* target);

// The steps of pasting, public for the command handlers and the tests.
NRVResult::ECode PasteOneJobTemplate(CRVCommonServiceTarget* target, CRVPropertyMap* default_entry,
                                     CRVPropertyMap* copy);
NRVResult::ECode AppendPastedJobTemplate(CRVCommonServiceTarget* target, CRVPropertyMap* entry, bool adjust);
// The default "JobTemplate" entry of TARGET's device type (borrowed from the
// service's default property manager).
NRVResult::ECode GetDefaultJobTemplate(CRVCommonService* service, CRVCommonServiceTarget* target,
                                       CRVPropertyMap*& out);
// Every leaf's origin value becomes its current value.
NRVResult::ECode CommitOriginValues(CRVPropertyMap* node);
// Makes ENTRY a new template of TARGET's device: no identifier, an owner the
// device's limitation allows.
NRVResult::ECode AdjustPastedJobTemplate(CRVCommonServiceTarget* target, CRVPropertyMap* entry);
