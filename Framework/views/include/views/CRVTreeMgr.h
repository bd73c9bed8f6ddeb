// The owner of the item tree and the application's listener for changes
// from below: services report changed attributes of a device (the event
// observer), the common target manager reports changed devices and asks for
// newer device types (the target observer).  Each report patches the item
// tree at once and records which device items changed; after a command the
// panes read those lists, refresh their nodes and rows, and clear them.
//
// Slot orders: CRVTreeMgr's first base is IRVEventObserver (NotifyEvent,
// UpdateNotify), its second CRVTargetObserver (NotifyTargetChanged,
// NotifyNameStyleChanged, SelectUpgradeDeviceType, destructor).
#pragma once

#include <rvcommon/IRVEventObserver.h>
#include <rvcommon/IRVTargetObserver.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVItem;
class CRVPrgBar4RW;
class CRVServiceTargetItem;

class CRVTargetObserver : public IRVTargetObserver {
 public:
  CRVTargetObserver();
  ~CRVTargetObserver() override;
  CRVTargetObserver(const CRVTargetObserver&) = delete;
  CRVTargetObserver& operator=(const CRVTargetObserver&) = delete;

  // Rebuilds (or, when the service refuses the change, marks for removal)
  // the device's item under every service, and lists each as modified.
  // Always 0.
  int NotifyTargetChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target,
                          int do_not_ask) override;
  // 0; nothing to do.
  int NotifyNameStyleChanged() override;
  // Takes the progress window down, asks the user, and puts a new one up
  // with the stored text; 0 when a type was chosen, else -19.
  int SelectUpgradeDeviceType(const qvstd::CQVString& device_type, const qvstd::CQVString& text,
                              EUpgradeType upgrade_type, qvstd::CQVString& chosen) override;

  int GetModifiedItemCount() const { return static_cast<int>(m_modifiedItems.size()); }
  // Null for an index below 0 or not below the count.
  CRVServiceTargetItem* GetModifiedItem(int index) const;
  void ClearModifiedItems() { m_modifiedItems.clear(); }
  // The collected items, each once in the order first listed (one device
  // item may be listed more than once), and the list cleared.
  std::vector<CRVServiceTargetItem*> TakeModifiedItems();

  // The progress window of a running long operation (not owned); replaced by
  // a new one when a device-type question takes it down.
  void SetProgressBar(CRVPrgBar4RW* dialog) { m_progressBar = dialog; }
  CRVPrgBar4RW* GetProgressBar() const { return m_progressBar; }
  void SetProgressText(const qvstd::CQVString& text) { m_progressText = text; }

 private:
  std::vector<CRVServiceTargetItem*> m_modifiedItems;
  CRVPrgBar4RW* m_progressBar = nullptr;
  qvstd::CQVString m_progressText;
};

class CRVTreeMgr : public IRVEventObserver, public CRVTargetObserver {
 public:
  // The single tree manager, made on the first call; null when it cannot be
  // allocated (the next call tries again).
  static CRVTreeMgr* GetInstance();

  // -6; nothing to do.
  NRVResult::ECode NotifyEvent() override;
  // Applies the change at PATH with MODE to TARGET's device item and lists
  // the item as updated when that succeeded; -1 for a null target or one
  // without a device item, else 0.
  NRVResult::ECode UpdateNotify(int mode, IRVServiceTarget* target, qvstd::CQVString path) override;

  // True.
  bool Initialize();
  // Stores the root (owned from now on) and gives back the previous one.
  CRVItem* SetTopItem(CRVItem* item);
  CRVItem* GetTopItem() const { return m_topItem; }
  // Deletes ITEM and its subtree when it belongs to this tree and has a
  // parent; false otherwise and for null.
  bool DeleteItem(CRVItem* item);

  int GetUpdatedItemCount() const { return static_cast<int>(m_updatedItems.size()); }
  // Null for an index below 0 or not below the count.
  CRVServiceTargetItem* GetUpdatedItem(int index) const;
  void ClearUpdatedItems() { m_updatedItems.clear(); }

  // Deletes the tree and the manager; a later GetInstance makes a new one.
  void Destroy();

 private:
  CRVTreeMgr();
  ~CRVTreeMgr() override;

  CRVItem* m_topItem = nullptr;
  std::vector<CRVServiceTargetItem*> m_updatedItems;
};

// An observer of the item tree, declared for the panes; nothing derives from
// it yet.
class CRVTreeObserver : public IRVEventObserver {
 public:
  NRVResult::ECode NotifyEvent() override = 0;
  NRVResult::ECode UpdateNotify(int mode, IRVServiceTarget* target, qvstd::CQVString path) override = 0;
  virtual ~CRVTreeObserver() = default;
};
