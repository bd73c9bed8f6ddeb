// The model behind the mapping of services to devices: one row per managed
// device, one item per loaded service.  An item is supported (the service
// can hold the device), checked (what the grid shows) and enabled (the
// service holds a service target of the device); it is changed while
// checked and enabled differ.  Apply adds and removes service targets for
// the changed items; every addition and removal is recorded with the tree
// pane (through the change recorder), which puts it into the tree after the
// dialog has closed.
#pragma once

#include <rvcommon/CRVCommonTarget.h>

#include <climits>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class CRVLeftView;
class CRVServiceMgr;
class CRVSTMappingRow;
class IRVService;
class IRVServiceTarget;

// Records one change (ADD 1: SERVICE got TARGET; 0: lost it).
using CRVSTMappingRecorder = std::function<void(IRVService* service, IRVServiceTarget* target, int add)>;
// The recorder that hands each change to TREE's AddMappingChange.
CRVSTMappingRecorder MakeLeftViewRecorder(CRVLeftView* tree);

// One walk over a service's targets by index, kept so that each cell finds
// its device's target by identifier instead of walking again: the first
// target of each identifier with its position, and where the walk stopped
// (a failed look-up or a null target) with the code a cell then answers.
struct CRVSTMappingServiceIndex {
  explicit CRVSTMappingServiceIndex(IRVService* service);
  std::unordered_map<std::string, std::pair<unsigned, IRVServiceTarget*>> first;
  unsigned stop = UINT_MAX;
  int stopCode = 0;
};

class CRVSTMappingItem {
 public:
  CRVSTMappingItem(CRVSTMappingRow* row, IRVService* service);
  virtual ~CRVSTMappingItem();

  // Finds the device's service target in the service: 0, -2 without service
  // or row, -1 without device or for a null service target, else the
  // service's lookup code.
  // With INDEX (the service's, from the same walk) the answer is the same
  // without walking the targets again.
  int Init(CRVServiceMgr* service_mgr, CRVLeftView* tree, const CRVSTMappingServiceIndex* index = nullptr);
  // Adds the device to the service: -7 unsupported or already enabled.
  int Add();
  // Removes the device's service target: -7 unsupported or not enabled.
  int Remove();
  // Add or Remove for a supported, changed item; 0 otherwise.
  int Apply();

  bool IsSupported() const { return m_supported; }
  bool IsChecked() const { return m_checked; }
  void SetChecked(bool checked) { m_checked = checked; }
  bool IsEnabled() const { return m_enabled; }
  bool IsApplied() const { return m_applied; }
  bool IsChanged() const { return m_checked != m_enabled; }
  IRVService* GetService() const { return m_service; }
  IRVServiceTarget* GetServiceTarget() const { return m_serviceTarget; }
  CRVSTMappingRow* GetRow() const { return m_row; }

 private:
  CRVSTMappingRow* m_row;
  IRVService* m_service;
  IRVServiceTarget* m_serviceTarget = nullptr;
  CRVServiceMgr* m_serviceMgr = nullptr;
  CRVLeftView* m_tree = nullptr;
  bool m_supported = false;
  bool m_checked = false;
  bool m_enabled = false;
  bool m_applied = false;
};

class CRVSTMappingRow {
 public:
  CRVSTMappingRow(CRVCommonTarget* target, CRVServiceMgr* service_mgr, CRVLeftView* tree,
                  const CRVSTMappingRecorder* recorder);
  virtual ~CRVSTMappingRow();

  CRVSTMappingItem* AddItem(IRVService* service);
  CRVSTMappingItem* GetItem(int index) const;
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  CRVCommonTarget* GetTarget() const { return m_target; }
  // Whether an enabled item's service target has unsaved edits.
  bool HasEdits() const;
  // Removes the device from every service in which it is enabled.
  int RemoveFromAllServices();
  int Apply();
  void Record(IRVService* service, IRVServiceTarget* target, int add) const;

 private:
  std::vector<CRVSTMappingItem*> m_items;
  CRVCommonTarget* m_target;
  CRVServiceMgr* m_serviceMgr;
  CRVLeftView* m_tree;
  const CRVSTMappingRecorder* m_recorder;
};

class CRVSTMapping {
 public:
  CRVSTMapping(int service_count, CRVServiceMgr* service_mgr, CRVLeftView* tree,
               const CRVSTMappingRecorder* recorder);
  virtual ~CRVSTMapping();

  CRVSTMappingRow* AddRow(CRVCommonTarget* target);
  CRVSTMappingRow* GetRow(int index) const;
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  // The row of the device with TARGET's identifier; -1 when none.
  int FindRow(const CRVCommonTarget* target) const;
  int DeleteRowAt(int index);
  int Apply();

 private:
  int m_serviceCount;
  std::vector<CRVSTMappingRow*> m_rows;
  CRVServiceMgr* m_serviceMgr;
  CRVLeftView* m_tree;
  const CRVSTMappingRecorder* m_recorder;
};

class CRVSTMappingMgr {
 public:
  CRVSTMappingMgr();
  virtual ~CRVSTMappingMgr();
  CRVSTMappingMgr(const CRVSTMappingMgr&) = delete;
  CRVSTMappingMgr& operator=(const CRVSTMappingMgr&) = delete;

  // Where additions and removals are recorded (set before Build).
  void SetRecorder(CRVSTMappingRecorder recorder) { m_recorder = std::move(recorder); }
  // Copies every managed target, takes every loaded service and builds one
  // row per device with one initialised item per service.
  int Build(CRVServiceMgr* service_mgr, CRVLeftView* tree);
  int GetServiceCount() const { return static_cast<int>(m_services.size()); }
  IRVService* GetService(int index) const;
  CRVSTMapping* GetMapping() const { return m_mapping; }
  // Whether the device has an enabled item whose service target has unsaved
  // edits.
  bool IsDeviceEdited(const CRVCommonTarget* target) const;
  // Removes the device from every service that holds it, deletes the
  // managed target and the row; at once, whatever the dialog ends with.
  int DeleteDevice(const CRVCommonTarget* target);
  int Apply();

 private:
  std::vector<IRVService*> m_services;
  std::vector<CRVCommonTarget*> m_targets;
  CRVSTMapping* m_mapping = nullptr;
  CRVServiceMgr* m_serviceMgr = nullptr;
  CRVLeftView* m_tree = nullptr;
  CRVSTMappingRecorder m_recorder;
};
