// A device within a service: bound to the service's service target, its
// attribute subtree built from a fresh display property map of that target
// and patched in place by the update notifications of its service.
#pragma once

#include "views/CRVPropertyItem.h"

#include <cstdint>
#include <vector>

class CRVDisplayPropertyMap;
class IRVService;
class IRVServiceTarget;

class CRVServiceTargetItem : public CRVPropertyItem {
 public:
  // Target states of a device item.
  enum ETargetState : std::int32_t {
    kStateNew = 0,
    kStateSaved = 0x30,  // saved or retrieved from the device
    kStateImported = 0x40,
    kStateModifying = 0x50,
  };
  // The kinds of update a service reports (IRVEventObserver::EUpdateMode).
  enum EUpdateMode : std::int32_t {
    kUpdateAdd = 0,
    kUpdateModify = 1,
    kUpdateRefresh = 2,
  };

  CRVServiceTargetItem();

  qvstd::CQVString GetLabel() override;  // "Service Target Item"
  // The text of the target state ("New", "Saved/Retrieved", "Imported",
  // "Modifying"), empty for any other state.
  qvstd::CQVString GetStatusText() override;

  void SetServiceTarget(IRVServiceTarget* target) { m_serviceTarget = target; }
  // The same; used where a device's service target is exchanged.
  void ReplaceServiceTarget(IRVServiceTarget* target) { m_serviceTarget = target; }
  IRVServiceTarget* GetServiceTarget() { return m_serviceTarget; }
  // The bound service of the parent service item; null when there is none.
  IRVService* GetService();

  // Rebuilds the attribute subtree from a fresh display map of the bound
  // service target; false, and the old subtree kept, when there is no map.
  bool BuildPropertyTree();
  // Creates the item for NODE with its whole subtree under PARENT, in the
  // order of the node's members; null when either is null.
  CRVItem* CreatePropertyItem(CRVItem* parent, CRVDisplayPropertyMap* node);
  // The name an item of NODE shows: NODE's display name; for an element of
  // a list that its members name with an empty text (a job template pasted
  // or new, whose number the device gives only when it is saved there) the
  // first member value that is not empty, else the attribute's display name.
  static qvstd::CQVString ItemName(CRVDisplayPropertyMap* node);
  // 0 unbound; 0x50 while the target's data is being edited; else 0x30 for
  // data from the device, 0x40 for imported data, 0 otherwise.
  std::int32_t GetTargetState();

  // The device type of the managed target (empty when the target manager has
  // no target of the bound service target's identifier).
  void UpdateDeviceType();
  const qvstd::CQVString& GetDeviceType() const { return m_deviceType; }
  void UpdateTargetID();
  const qvstd::CQVString& GetTargetID() const { return m_targetID; }
  // The address of the managed target; empty when there is none.
  qvstd::CQVString GetAddress();

  // Applies one change reported for the attribute at PATH ("/"-separated,
  // from the root node's name) with MODE (add, modify, refresh); a path of
  // one part rebuilds the whole subtree.  False when nothing was changed.
  bool ApplyUpdate(const qvstd::CQVString& path, std::int32_t mode);

  // What the last successful update changed, for the panes.
  bool IsUpdated() const { return m_updated; }
  std::int32_t GetUpdateMode() const { return m_updateMode; }
  // The item modified or refreshed, the list that received an element, or
  // this item after a rebuild.
  CRVItem* GetUpdatedItem() const { return m_updatedItem; }
  // The item an add created; null otherwise.
  CRVItem* GetNewItem() const { return m_newItem; }

  // The steps of ApplyUpdate.
  void SplitPath(const qvstd::CQVString& path);
  // All path parts joined by "/" (modify, refresh), or the parts but the last
  // joined and the last as NAME (add).
  void JoinPathParts(std::int32_t mode, qvstd::CQVString& path, qvstd::CQVString& name);
  // The item matched by path parts 1 .. DEPTH below this item; null when a
  // level has no match.
  CRVItem* FindItemByPath(int depth);
  bool AddListElement(CRVItem* list, const qvstd::CQVString& list_path, const qvstd::CQVString& element,
                      CRVItem*& created);
  bool ModifyItem(CRVItem* item, const qvstd::CQVString& path);
  bool RefreshItem(CRVItem* item, const qvstd::CQVString& path);
  // Changes ITEM's subtree in place from NODE, pairing children with members
  // by position; creates and deletes nothing.
  void UpdateItemFromNode(CRVItem* item, CRVDisplayPropertyMap* node);
  CRVItem* CreatePropertyItemAt(CRVItem* parent, CRVDisplayPropertyMap* node);

 private:
  // Gives every item above ITEM the edit state of the node above NODE.
  static void PropagateStates(CRVItem* item, CRVDisplayPropertyMap* node);
  // No item for the node at NODE_PATH: rebuilds the whole device when the map
  // holds that node.
  bool RebuildWhenMapHolds(const qvstd::CQVString& node_path, std::int32_t mode);
  void SetUpdateRecord(std::int32_t mode, CRVItem* updated, CRVItem* created);

  bool m_updated = false;
  std::int32_t m_updateMode = 0;
  CRVItem* m_updatedItem = nullptr;
  CRVItem* m_newItem = nullptr;
  std::vector<qvstd::CQVString> m_pathParts;
  qvstd::CQVString m_deviceType;
  IRVServiceTarget* m_serviceTarget = nullptr;
  qvstd::CQVString m_targetID;
};
