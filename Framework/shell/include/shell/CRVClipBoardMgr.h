// CRVClipBoardMgr: the program's own clipboard of devices (the system
// clipboard is not used).  Copying a device takes a copy of its service
// target from every loaded service that holds it, so that a paste can make
// the device again in the service it was copied from and, on request, in
// the other services that held it.
#pragma once

#include <qvstd/CQVString.h>

#include <vector>

class IRVService;
class IRVServiceTarget;

// One copied service target: the device's identifier and device type when
// it was copied, and the copy its service made (owned by the clipboard;
// copies of this record share it).
class CRVServiceTargetCopyItem {
 public:
  CRVServiceTargetCopyItem(const qvstd::CQVString& id, const qvstd::CQVString& device_type, IRVServiceTarget* copy)
      : m_strTargetID(id), m_strDeviceType(device_type), m_pCopy(copy) {}
  virtual ~CRVServiceTargetCopyItem() = default;

  const qvstd::CQVString& GetTargetID() const { return m_strTargetID; }
  const qvstd::CQVString& GetDeviceType() const { return m_strDeviceType; }
  IRVServiceTarget* GetCopy() const { return m_pCopy; }

 private:
  qvstd::CQVString m_strTargetID;
  qvstd::CQVString m_strDeviceType;
  IRVServiceTarget* m_pCopy;
};

class CRVClipBoardMgr {
 public:
  // The single clipboard, made on first use; deleted when the program ends.
  static CRVClipBoardMgr* GetInstance();
  CRVClipBoardMgr(const CRVClipBoardMgr&) = delete;
  CRVClipBoardMgr& operator=(const CRVClipBoardMgr&) = delete;
  virtual ~CRVClipBoardMgr();

  void SetService(IRVService* service) { m_pService = service; }
  IRVService* GetService() const { return m_pService; }

  // Adds the copies of TARGET's device from every loaded service holding
  // it; false for a null target, a device the target manager does not know,
  // or a service failing to find or copy it (copies made so far stay).
  bool Copy(IRVServiceTarget* target);
  // Pastes every copied device (only into the source service when
  // SOURCE_ONLY) and writes the report: per device a line naming it, then a
  // line per service.  False without a source service, when a paste fails
  // (what was pasted stays) or when nothing was pasted.
  bool Paste(bool source_only, qvstd::CQVString& report);
  // Destroys the copies and forgets the source service.
  void Clear();
  // True when every copy belongs to the source service (also when empty).
  bool IsFromSourceOnly() const;
  const std::vector<IRVServiceTarget*>& GetPastedTargets() const { return m_pastedTargets; }
  const std::vector<CRVServiceTargetCopyItem>& GetCopyItems() const { return m_copyItems; }

 private:
  CRVClipBoardMgr() = default;
  bool PasteDevice(const qvstd::CQVString& id, bool source_only, qvstd::CQVString& report);
  qvstd::CQVString DeviceText(const CRVServiceTargetCopyItem& item) const;

  IRVService* m_pService = nullptr;
  std::vector<CRVServiceTargetCopyItem> m_copyItems;
  std::vector<IRVServiceTarget*> m_pastedTargets;

  friend class CClipBoardMgrCleaner;
};
