// CRVServiceMgr: the process-wide registry of the loaded service plug-ins,
// one entry per service (the service, its library, its tree item) in load
// order, and the lookups the views and commands make on it.
#pragma once

#include <fd/dynlib.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVItem;
class CRVServiceItem;
class IRVService;

class CRVServiceMgr {
 public:
  // The single manager, created on the first call.
  static CRVServiceMgr* GetInstance();
  // Deletes the manager; a later GetInstance makes a new one.  The services
  // are not touched here.
  static void DestroyInstance();
  CRVServiceMgr(const CRVServiceMgr&) = delete;
  CRVServiceMgr& operator=(const CRVServiceMgr&) = delete;
  virtual ~CRVServiceMgr();

  // Adds the entry of a created and initialised SERVICE loaded from MODULE
  // (may be null), without a tree item yet; false for null or a service
  // already held.
  bool AppendService(IRVService* service, fd::dynlib::Handle module);

  int GetServiceCount() const;
  // Null when INDEX is below 0 or not below the count.
  IRVService* GetService(int index) const;
  // The tree item of SERVICE's entry; null for null or an unknown service.
  CRVServiceItem* GetServiceItem(IRVService* service) const;
  // Stores ITEM in SERVICE's entry; nothing for an unknown service.
  void SetServiceItem(CRVServiceItem* item, IRVService* service);
  // The name of SERVICE's tree item; empty when it has none.
  qvstd::CQVString GetServiceDisplayName(IRVService* service) const;
  // For every service in entry order, appends the first device item with
  // the same target identifier as ITEM; how many were appended (0 for null).
  int FindTargetItems(CRVItem* item, std::vector<CRVItem*>& items) const;

 private:
  CRVServiceMgr();

  struct Entry {
    IRVService* service = nullptr;
    fd::dynlib::Handle module = nullptr;
    CRVServiceItem* item = nullptr;
  };
  const Entry* Find(IRVService* service) const;

  std::vector<Entry> m_entries;
};
