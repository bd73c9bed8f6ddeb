// CRVServiceMgr: the process-wide registry of the loaded service plug-ins,
// one entry per service (the service, its library, its tree item) in load
// order, and the lookups the views, the frame commands and the device
// operations make on it.
//
// A service plug-in is a module exporting CreateRVService.  Modules are
// loaded only from the service plug-in folder (PluginFolder); a file name
// that tries to leave it ("/" or "..") is refused.  A module stays loaded
// until the process ends, unless its plug-in fails to load or start.
#pragma once

#include <fd/dynlib.h>

#include <qvstd/CQVString.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceMgrProvider.h>

#include <functional>
#include <memory>
#include <vector>

class CRVItem;
class CRVServiceItem;
class CRVServiceMgr;

// What the manager hands each started service: the way to reach the other
// loaded services.
class CRVServiceMgrProvider : public IRVServiceMgrProvider {
 public:
  explicit CRVServiceMgrProvider(CRVServiceMgr* mgr) : m_pMgr(mgr) {}
  CRVServiceMgrProvider(const CRVServiceMgrProvider&) = delete;
  CRVServiceMgrProvider& operator=(const CRVServiceMgrProvider&) = delete;

  int GetServiceCount() override;
  IRVServiceProvider* GetServiceProvider(const qvstd::CQVString& name) override;
  IRVServiceProvider* GetServiceProvider(int index) override;
  IRVService* GetService(const qvstd::CQVString& name) override;
  virtual ~CRVServiceMgrProvider();

 private:
  CRVServiceMgr* m_pMgr;
};

class CRVServiceMgr {
 public:
  // The single manager, created on the first call.
  static CRVServiceMgr* GetInstance();
  // Deletes the manager without touching the services; a later GetInstance
  // makes a new one.
  static void DestroyInstance();
  CRVServiceMgr(const CRVServiceMgr&) = delete;
  CRVServiceMgr& operator=(const CRVServiceMgr&) = delete;
  virtual ~CRVServiceMgr();

  // The folder service plug-ins are loaded from: $FLEETDESK_SERVICEDIR, else
  // the product's library folder.
  static std::string PluginFolder();

  // Set once a plug-in refused the start-up (its Initialize answered -19);
  // the start-up then ends.  Process-wide; ClearStartupAbort is for a new
  // start-up in the same process (tests).
  static bool IsStartupAborted();
  static void ClearStartupAbort();

  // Stores both folders and lets LoadServiceByName work.
  void Init(const qvstd::CQVString& install_dir, const qvstd::CQVString& data_dir);
  bool IsInitialized() const { return m_bInitialized; }
  const qvstd::CQVString& GetDataDir() const { return m_strDataDir; }
  const qvstd::CQVString& GetInstallDir() const { return m_strInstallDir; }

  // Loads the plug-in FILE_NAME, creates and starts its service and
  // registers it (no tree item yet); null when any step fails (the plug-in's
  // display name is then kept for ReportLoadFailures).
  IRVService* LoadServiceByName(const qvstd::CQVString& file_name);
  // Adds the entry of a created and started SERVICE loaded from MODULE (may
  // be null), without a tree item; false for null or a service already held.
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

  // The service of the service item that holds the tree pane's selection;
  // null when nothing is selected or no tree pane was given.
  IRVService* GetActiveService() const;
  // The main frame points this at its tree pane (its GetSelectedServiceItem)
  // once the pane exists; an empty function forgets it.
  void SetSelectedServiceItemSource(std::function<CRVServiceItem*()> source);

  // Orders the entries by the numeric value of their items' priority texts
  // (leading sign and digits; none counts as 0), ascending, and answers the
  // first entry's item; null (nothing sorted) with fewer than two entries.
  CRVServiceItem* SortServices();
  // Empties NAMES, then appends the display name of every entry with an item.
  void GetAllServiceNames(std::vector<qvstd::CQVString>& names) const;
  // The display name of the first entry whose item's plug-in identifier
  // contains TEXT; empty when none.
  qvstd::CQVString FindServiceDisplayName(const qvstd::CQVString& text) const;
  // Whether the active service's display name contains string 61600.
  bool IsActiveServiceTallyonData() const;
  // Whether some service item has a device item with target identifier ID
  // that is bound to a service target.
  bool IsTargetUsed(const qvstd::CQVString& id) const;
  // Empties ITEMS, then appends every device item of every service other
  // than SERVICE_ITEM's whose address equals ADDRESS.
  void FindTargetItemsInOtherServices(CRVServiceItem* service_item, const qvstd::CQVString& address,
                                      std::vector<CRVItem*>& items) const;
  // For every service in entry order, appends the first device item with
  // the same target identifier as ITEM; how many were appended (0 for null).
  int FindTargetItems(CRVItem* item, std::vector<CRVItem*>& items) const;
  // Moves every bound device item of OLD_ID to NEW_ID (appending the items
  // changed to ITEMS), tells each service concerned, and deletes the managed
  // target OLD_ID.  Equal identifiers change and delete nothing.
  void ReplaceTarget(const qvstd::CQVString& old_id, const qvstd::CQVString& new_id,
                     std::vector<CRVItem*>& items);

  // Shows message 61569 with the display names of the plug-ins that could
  // not be loaded or started, when there are any.
  void ReportLoadFailures();
  const std::vector<qvstd::CQVString>& GetLoadFailures() const { return m_failedPlugins; }

  // Removes from the item tree below ROOT what the bundle does not allow (a
  // category below a category, empty categories, services of other kinds)
  // and logs when not exactly one service is loaded.  Services whose items
  // are removed are destroyed and unregistered.
  void CheckBundleTree(CRVItem* root);

  IRVServiceMgrProvider* GetServiceMgrProvider();

  // Finalises every service in order.  A service answering -26 (disk full)
  // puts itself and every later service into DISK_FULL and stops; any other
  // non-zero answer puts it into SAVE_FAILURES.  0 when both lists stay
  // empty, else -1.
  int Finalize(IRVService::EFinalizeMode mode, std::vector<qvstd::CQVString>& save_failures,
               std::vector<qvstd::CQVString>& disk_full);
  // Destroys every service in entry order, then the manager itself (the
  // modules stay loaded).
  void destroy();

 private:
  CRVServiceMgr();

  struct Entry {
    IRVService* service = nullptr;
    fd::dynlib::Handle module = nullptr;
    CRVServiceItem* item = nullptr;
  };
  Entry* Find(IRVService* service);
  const Entry* Find(IRVService* service) const;
  // Unregisters and destroys the services of every service item in the
  // subtree of ITEM (before the subtree is deleted).
  void ReleaseServicesBelow(CRVItem* item);

  std::vector<Entry> m_entries;
  std::vector<qvstd::CQVString> m_failedPlugins;
  qvstd::CQVString m_strDataDir;
  qvstd::CQVString m_strInstallDir;
  bool m_bInitialized = false;
  std::unique_ptr<CRVServiceMgrProvider> m_pProvider;
  std::function<CRVServiceItem*()> m_selectionSource;
};
