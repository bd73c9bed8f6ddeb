// A service of the plug-in list in the item tree, with the entry it was
// made from, its device items and the attribute columns the right pane
// shows for them.
#pragma once

#include "views/CRVItem.h"

#include <cstdint>
#include <vector>

class CRVServiceTargetItem;
class IRVService;
class IRVServiceTarget;

// One column of a service's attribute listing.
struct CRVAttributeColumn {
  qvstd::CQVString attrName;
  qvstd::CQVString displayName;
  std::int32_t width = 0;      // in characters
  std::int32_t alignment = 0;  // 0 left, 1 right, 2 centre
  std::int32_t priority = 0;

  // Equal in priority, attribute name and display name.
  bool operator==(const CRVAttributeColumn& other) const;
  // By ascending priority.
  bool operator<(const CRVAttributeColumn& other) const { return priority < other.priority; }
};

class CRVServiceItem : public CRVItem {
 public:
  CRVServiceItem();

  qvstd::CQVString GetLabel() override;  // its name

  // The image of the service's normal icon; the changed icon is the next.
  void SetImage(std::int32_t index) { m_image = index; }
  std::int32_t GetImage() const { return m_image; }

  // The strings of the service's plug-in list entry.
  void SetServicePluginID(const qvstd::CQVString& text) { m_pluginID = text; }
  void SetServiceFunctionType(const qvstd::CQVString& text) { m_functionType = text; }
  void SetServiceTargetType(const qvstd::CQVString& text) { m_targetType = text; }
  void SetServiceVisibility(const qvstd::CQVString& text) { m_visibility = text; }
  void SetServicePriority(const qvstd::CQVString& text) { m_priority = text; }
  void SetServiceFileName(const qvstd::CQVString& text) { m_fileName = text; }
  void SetServiceIconFileName(const qvstd::CQVString& text) { m_iconFileName = text; }
  void GetServicePluginID(qvstd::CQVString& out) const { out = m_pluginID; }
  void GetServiceFunctionType(qvstd::CQVString& out) const { out = m_functionType; }
  void GetServiceTargetType(qvstd::CQVString& out) const { out = m_targetType; }
  void GetServiceVisibility(qvstd::CQVString& out) const { out = m_visibility; }
  void GetServicePriority(qvstd::CQVString& out) const { out = m_priority; }
  void GetServiceFileName(qvstd::CQVString& out) const { out = m_fileName; }
  void GetServiceIconFileName(qvstd::CQVString& out) const { out = m_iconFileName; }
  qvstd::CQVString GetServiceID() const { return m_pluginID; }

  // The loaded plug-in's service (not owned); null when none is bound.
  void SetService(IRVService* service) { m_service = service; }
  IRVService* GetService() const { return m_service; }
  // 0 loaded, 1 loading failed.
  void SetLoadError(std::int32_t error) { m_loadError = error; }
  std::int32_t GetLoadError() const { return m_loadError; }

  // Replaces the device items by one per service target of the bound
  // service; a target whose attributes cannot be built is left out.  Nothing
  // happens without a bound service.
  void LoadTargetItems();
  // The first device item bound to a service target whose identifier is ID;
  // null when none.
  CRVServiceTargetItem* FindTargetItemByID(const qvstd::CQVString& id);
  // The first device item bound to TARGET; null for none or null.
  CRVServiceTargetItem* FindTargetItemByServiceTarget(IRVServiceTarget* target);
  // Whether some device item's address names the same host as ADDRESS.
  bool FindTargetItemByAddress(const qvstd::CQVString& address);
  // Appends one column per distinct attribute shown directly below the
  // devices (COLUMNS is not emptied first), then sorts all by priority.
  void CollectAttributeColumns(std::vector<CRVAttributeColumn>& columns);

 private:
  std::int32_t m_image = 0;
  qvstd::CQVString m_pluginID;
  qvstd::CQVString m_functionType;
  qvstd::CQVString m_targetType;
  qvstd::CQVString m_visibility;
  qvstd::CQVString m_priority;
  qvstd::CQVString m_fileName;
  qvstd::CQVString m_iconFileName;
  std::int32_t m_loadError = 0;
  IRVService* m_service = nullptr;
};
