// CRVTreeGateway: builds the item tree of the main window from the two
// configuration files of the installation and loads the service plug-ins on
// the way.
//
//  * "BLRVServicePluginList.xml": a root element whose every child is one
//    plug-in with the child elements ServicePluginID, ServiceDisplayName,
//    ServiceFunctionType, ServiceTargetType, ServiceVisibility,
//    ServicePriority, ServiceFileName and ServiceIconFileName (all required,
//    none empty).  Only plug-ins whose identifier contains
//    "DeviceSettingJobTemplate" are taken.
//  * "BLRVServiceClassification.xml": a root element whose children are
//    categories (an element with a non-empty ServiceClassificationDisplayName
//    attribute, holding services) or services (the text is a plug-in
//    identifier of the list).
//
// Each service node is loaded at once through the service manager; its
// devices become device items with their attributes.
#pragma once

#include <qvstd/CQVString.h>

#include <memory>
#include <vector>

class CRVItem;
class CRVServiceItem;
class CRVXMLReader;

namespace fd::xml {
class Node;
}

class CRVTreeGateway {
 public:
  static constexpr const char kPluginListFile[] = "BLRVServicePluginList.xml";
  static constexpr const char kClassificationFile[] = "BLRVServiceClassification.xml";

  // One accepted entry of the plug-in list.
  struct PluginEntry {
    qvstd::CQVString pluginID;
    qvstd::CQVString displayName;
    qvstd::CQVString functionType;
    qvstd::CQVString targetType;
    qvstd::CQVString visibility;
    qvstd::CQVString priority;
    qvstd::CQVString fileName;
    qvstd::CQVString iconFileName;
    CRVServiceItem* item = nullptr;  // not owned; null until the classification names it
  };
  // A category name and its two images.
  struct Classification {
    qvstd::CQVString name;
    int image = 0;
    int changedImage = 0;
  };

  // The single gateway, created on the first call.
  static CRVTreeGateway* GetInstance();
  CRVTreeGateway(const CRVTreeGateway&) = delete;
  CRVTreeGateway& operator=(const CRVTreeGateway&) = delete;
  virtual ~CRVTreeGateway();

  // Fills the classification table: the "Settings" category with the UI
  // manager's two category images.
  void Init();
  // Reads both files from FOLDER (ending in "/"), builds the tree below a
  // new root item given to the tree manager and loads the plug-ins; false
  // when a file or a node cannot be read, or a plug-in refused the start-up.
  bool ImportPropertyTree(const qvstd::CQVString& folder);
  // Reads the plug-in list of FOLDER into the table; false on a missing or
  // unreadable file or an entry with an empty value (entries read before it
  // stay).
  bool createMapTable(const qvstd::CQVString& folder);
  // The display name of the first entry loading FILE_NAME; empty when none.
  qvstd::CQVString GetDisplayNameByFileName(const qvstd::CQVString& file_name) const;
  const std::vector<std::unique_ptr<PluginEntry>>& GetPluginEntries() const { return m_plugins; }
  const std::vector<Classification>& GetClassifications() const { return m_classifications; }
  // Deletes the entries and the gateway; a later GetInstance makes a new one.
  void destroy();

 private:
  CRVTreeGateway();
  bool BuildNode(CRVXMLReader& reader, const fd::xml::Node& node, CRVItem* parent);
  bool LoadService(CRVServiceItem* item);

  std::vector<std::unique_ptr<PluginEntry>> m_plugins;
  std::vector<Classification> m_classifications;
};
