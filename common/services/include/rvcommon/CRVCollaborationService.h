// CRVCollaborationService: the service built into the library that keeps,
// for each managed target, data several services share about it.
//
// Its service target (CRVCollaborationServiceTarget) stores the data in its
// property map: the direct children of the root are the shared items, named
// by a path; inside a List an item is found by the value of a key member.
// A service stores data with Update / UpdateItem, reads it with Retrieve and
// removes it with RemoveItem / RemoveList.
//
// The service is one instance per process, made by the first
// GetCollaborationService that passes a data path and initialised from
// <data path>Plugin/DeviceCollaborationService/ like any service.  The
// target manager adds and deletes the service target of each managed target
// it adds or deletes, but never creates the service: a process where nobody
// creates it runs without shared data and the target manager's helpers
// answer -8 or do nothing.
//
// Nothing here locks or logs: the store is used from one thread at a time.
// Every operation reports through its result code (-7: the addressed node
// is not of the kind the operation needs, -12: nothing found).
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class CRVCollaborationServiceTarget;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVCollaborationService : public CRVCommonService {
 public:
  // Destroys the instance when the library unloads.
  class RVCOMMON_EXPORT CRVCollaborationServiceCleaner {
   public:
    CRVCollaborationServiceCleaner() = default;
    ~CRVCollaborationServiceCleaner();
    CRVCollaborationServiceCleaner(const CRVCollaborationServiceCleaner&) = delete;
    CRVCollaborationServiceCleaner& operator=(const CRVCollaborationServiceCleaner&) = delete;
    void Set(CRVCollaborationService* service) { m_pService = service; }

   private:
    CRVCollaborationService* m_pService = nullptr;
  };

  // The instance whatever the arguments; without one, null for an empty
  // DATA_PATH, else a new instance initialised from DATA_PATH (destroyed
  // again, and null answered, when Initialize fails).
  static CRVCollaborationService* GetCollaborationService(const qvstd::CQVString& data_path,
                                                          IRVEventObserver* observer);
  // The service target of managed target ID; null for an empty ID, without
  // an instance or when the instance holds none.
  static CRVCollaborationServiceTarget* GetCollaborationServiceTarget(const qvstd::CQVString& id);

  CRVCollaborationService();

  void destroy() override;
  qvstd::CQVString GetServiceName() const override;           // "DeviceCollaborationService"
  EServiceTargetType GetServiceTargetType() override;         // device targets
  NRVResult::ECode CopyServiceTarget(IRVServiceTarget* source, IRVServiceTarget*& out) override;  // -5
  using CRVCommonService::PasteServiceTarget;
  // Added after the base's operations: always -5.
  virtual NRVResult::ECode PasteServiceTarget(IRVServiceTarget* source, IRVServiceTarget*& out);

  ~CRVCollaborationService() override;

 protected:
  NRVResult::ECode CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                       IRVServiceTarget*& out) override;

 private:
  static CRVCollaborationService* m_pCollaborationService;
  static CRVCollaborationServiceCleaner m_CollaborationServiceCleaner;
};

// The function target of a collaboration service target: runs nothing of
// its own.
class RVCOMMON_EXPORT CRVCollaborationFunctionTarget : public CRVCommonFunctionTarget {
 public:
  const char* GetTargetFunctionName() override;  // "CollaborationFunctionTarget"
};

class RVCOMMON_EXPORT CRVCollaborationServiceTarget : public CRVCommonServiceTarget {
 public:
  CRVCollaborationServiceTarget();

  void destroy() override;

  // Copies SOURCE into the node named PATH below the root (a List with
  // REPLACE rebuilt from SOURCE's items, without REPLACE updated item by
  // item through KEY_PATH).
  virtual NRVResult::ECode Update(const qvstd::CQVString& path, CRVPropertyMap* source,
                                  const qvstd::CQVString& key_path, int replace);
  // Updates one ITEM of the List named PATH (found through KEY_PATH;
  // appended when missing and INSERT is set), or the node itself when it
  // is no List.
  virtual NRVResult::ECode UpdateItem(const qvstd::CQVString& path, CRVPropertyMap* item,
                                      const qvstd::CQVString& key_path, int insert);
  // Empties the List named PATH.
  virtual NRVResult::ECode RemoveList(const qvstd::CQVString& path);
  // Removes from the List named PATH the item whose member named by ITEM's
  // name equals ITEM (a scalar list: the item equal to ITEM).
  virtual NRVResult::ECode RemoveItem(const qvstd::CQVString& path, CRVPropertyMap* item);
  // Removes the item whose KEY_PATH member equals ITEM's.
  virtual NRVResult::ECode RemoveItem(const qvstd::CQVString& path, CRVPropertyMap* item,
                                      const qvstd::CQVString& key_path);
  // The stored node named PATH itself (owned by the store; invalid once it
  // is removed or its list rebuilt).
  virtual NRVResult::ECode Retrieve(const qvstd::CQVString& path, CRVPropertyMap** out);

  ~CRVCollaborationServiceTarget() override;

 protected:
  // A new CRVCollaborationFunctionTarget with this target's ID.
  NRVResult::ECode CreateFunctionTarget(IRVFunctionTarget*& out) override;

  NRVResult::ECode GetData(const qvstd::CQVString& path, CRVPropertyMap*& out);
  NRVResult::ECode GetDeviceTypeID(qvstd::CQVString& out);
  NRVResult::ECode Update(CRVPropertyMap* destination, CRVPropertyMap* source, const qvstd::CQVString& key_path,
                          int replace);
  NRVResult::ECode UpdateItem(CRVPropertyMap* destination, CRVPropertyMap* item, const qvstd::CQVString& key_path,
                              int insert);
  NRVResult::ECode UpdateValue(CRVPropertyMap* destination, CRVPropertyMap* source);
  NRVResult::ECode UpdateList(CRVPropertyMapListOrStruct* destination, CRVPropertyMapListOrStruct* source,
                              const qvstd::CQVString& key_path, int replace);
  NRVResult::ECode InsertItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item);
  NRVResult::ECode UpdateItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item,
                              const qvstd::CQVString& key_path, int insert);
  NRVResult::ECode DeleteItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item,
                              const qvstd::CQVString& key_path);
  NRVResult::ECode DeleteItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item);
  NRVResult::ECode GetItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item, const qvstd::CQVString& key_path,
                           CRVPropertyMap** out);
  NRVResult::ECode GetItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item, CRVPropertyMap** out);
  NRVResult::ECode CheckSameItem(CRVPropertyMap* a, CRVPropertyMap* b, const qvstd::CQVString& key_path);
  NRVResult::ECode CheckSameItem(CRVPropertyMap* a, CRVPropertyMap* b);
  NRVResult::ECode CheckSameValue(CRVPropertyMap* a, CRVPropertyMap* b);

 private:
  // A copy of the device type's default item named like ITEM (without its
  // number), filled from ITEM by the node update or, with BY_VALUE, the
  // value update.
  NRVResult::ECode MakeItem(CRVPropertyMap* item, bool by_value, CRVPropertyMap*& out);
};
