/*
 * Builds the service tree from two XML files. ImportPropertyTree loads the classification file,
 * lets createMapTable fill m_plugins from the plug-in list, and hands the nodes to BuildNode,
 * which makes categories or service items and loads the services through CRVServiceMgr. Init has
 * to run first, since it supplies the category icons that BuildNode matches by label. When the
 * nodes are done, load failures are reported and CRVServiceMgr::CheckBundleTree prunes what does
 * not belong in the bundle.
 */
#include "shell/CRVTreeGateway.h"

#include "shell/CRVScopeTrace.h"
#include "shell/CRVServiceMgr.h"
#include "shell/CRVUIMgr.h"
#include "shell/LogSession.h"

#include <views/CRVServiceItem.h>
#include <views/CRVTreeMgr.h>
#include <views/FrameStrings.h>

#include <rvcommon/CRVXMLReader.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <memory>
#include <string>

namespace {

CRVTreeGateway* g_instance = nullptr;

constexpr const char kBundlePluginKey[] = "DeviceSettingJobTemplate";
constexpr const char kClassificationName[] = "ServiceClassificationDisplayName";
constexpr unsigned kSettingsCategory = 61571;
constexpr unsigned kRootLabel = 62001;

// The plug-in list's value elements, in the order they are read.
struct Field {
  const char* element;
  // A pointer to member lets createMapTable fill the different strings of an entry in one loop.
  qvstd::CQVString CRVTreeGateway::PluginEntry::*member;
};
// The plug-in ID has to stay first: createMapTable filters on it and then skips the remaining
// values of a foreign plug-in.
constexpr Field kFields[] = {
    {"ServicePluginID", &CRVTreeGateway::PluginEntry::pluginID},
    {"ServiceDisplayName", &CRVTreeGateway::PluginEntry::displayName},
    {"ServiceFunctionType", &CRVTreeGateway::PluginEntry::functionType},
    {"ServiceTargetType", &CRVTreeGateway::PluginEntry::targetType},
    {"ServiceVisibility", &CRVTreeGateway::PluginEntry::visibility},
    {"ServicePriority", &CRVTreeGateway::PluginEntry::priority},
    {"ServiceFileName", &CRVTreeGateway::PluginEntry::fileName},
    {"ServiceIconFileName", &CRVTreeGateway::PluginEntry::iconFileName},
};

bool Contains(const qvstd::CQVString& text, const char* part) {
  return std::string(text.c_str()).find(part) != std::string::npos;
}

// Loads PATH into READER, logging a failure (and an exception with
// EXCEPTION_FORMAT, which each file's log line words its own way).
bool LoadLogged(CRVXMLReader& reader, const qvstd::CQVString& path, BlLogging* log, const char* exception_format) {
  try {
    if (!reader.LoadFile(path)) {
      log->LogWrite(1, "Failed to load file %s", path.c_str());
      return false;
    }
  } catch (...) {
    log->LogWrite(1, exception_format, path.c_str());
    return false;
  }
  return true;
}

}  // namespace

CRVTreeGateway::CRVTreeGateway() = default;

CRVTreeGateway::~CRVTreeGateway() = default;

CRVTreeGateway* CRVTreeGateway::GetInstance() {
  if (!g_instance) g_instance = new CRVTreeGateway();
  return g_instance;
}

void CRVTreeGateway::Init() {
  CRVUIMgr* ui = CRVUIMgr::GetInstance();
  // Clearing first keeps a repeated Init from doubling the entry.
  m_classifications.clear();
  m_classifications.push_back(Classification{tleframe::FrameString(kSettingsCategory),
                                             ui->GetIconIndex(CRVUIMgr::kIconCategory),
                                             ui->GetIconIndex(CRVUIMgr::kIconCategoryChanged)});
}

bool CRVTreeGateway::createMapTable(const qvstd::CQVString& folder) {
  BlLogging* log = GetLogSession();
  CRVScopeTrace trace(log, this, "CRVTreeGateway::createMapTable()");
  qvstd::CQVString path = folder;
  // The file name is appended directly, so the folder must already end with a separator.
  path += kPluginListFile;
  CRVXMLReader reader;
  if (!LoadLogged(reader, path, log, "Exception occurs when loading file %s")) return false;
  IXMLDOMElement root;
  IXMLDOMNodeList children;
  if (!reader.GetRootNode(&root) || !root || !reader.GetChildrenList(&root, &children)) return false;
  long count = 0;
  reader.GetListLength(&children, &count);
  for (long i = 0; i < count; ++i) {
    IXMLDOMNode node;
    if (!reader.GetNodeAt(&children, static_cast<int>(i), &node) || !node) return false;
    auto entry = std::make_unique<PluginEntry>();
    bool skip = false;
    for (const Field& field : kFields) {
      qvstd::CQVString& value = (*entry).*(field.member);
      reader.GetChildNodeValue(&node, field.element, value);
      // One empty value makes the whole import fail, not just this entry. Entries stored before it
      // stay in m_plugins.
      if (value.empty()) return false;
      // Plug-ins outside the bundle are dropped without an error. As the loop breaks here, their
      // other values may be missing without harm.
      if (field.member == &PluginEntry::pluginID && !Contains(value, kBundlePluginKey)) {
        skip = true;
        break;
      }
    }
    if (!skip) m_plugins.push_back(std::move(entry));
  }
  return true;
}

qvstd::CQVString CRVTreeGateway::GetDisplayNameByFileName(const qvstd::CQVString& file_name) const {
  for (const auto& entry : m_plugins)
    if (entry->fileName == file_name) return entry->displayName;
  return {};
}

bool CRVTreeGateway::ImportPropertyTree(const qvstd::CQVString& folder) {
  BlLogging* log = GetLogSession();
  CRVScopeTrace trace(log, this, "CRVTreeGateway::ImportPropertyTree()");
  qvstd::CQVString path = folder;
  path += kClassificationFile;
  CRVXMLReader reader;
  if (!LoadLogged(reader, path, log, "Exception occured when loading file %s")) return false;
  // The table must be filled before any node is built: BuildNode looks up plug-ins in it, and
  // CRVServiceMgr::LoadServiceByName takes the display name from it.
  if (!createMapTable(folder)) return false;

  auto top = std::make_unique<CRVTopItem>();
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root) || !root) return false;
  qvstd::CQVString unused;
  reader.GetAttributeValue(&root, kClassificationName, unused);
  top->SetName(tleframe::FrameString(kRootLabel));
  CRVTreeMgr* tree = CRVTreeMgr::GetInstance();
  if (!tree) return false;
  // Up to here an early return frees the top item. From now on the tree manager has it, so a later
  // failure leaves a partly built tree there.
  CRVItem* top_item = top.release();
  tree->SetTopItem(top_item);

  IXMLDOMNodeList children;
  if (!reader.GetChildrenList(&root, &children)) return false;
  long count = 0;
  reader.GetListLength(&children, &count);
  for (long i = 0; i < count; ++i) {
    IXMLDOMNode node;
    if (!reader.GetNodeAt(&children, static_cast<int>(i), &node) || !node) return false;
    if (!BuildNode(reader, node, top_item)) return false;
  }
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  if (!CRVServiceMgr::IsStartupAborted()) services->ReportLoadFailures();
  // Runs after all nodes are built, because it counts the loaded services and releases the
  // unwanted ones.
  services->CheckBundleTree(top_item);
  return true;
}

// A node with a classification label becomes a category and its children are built recursively; a
// node without one is a service whose text is the plug-in ID. False stops the whole build, since
// each level passes it up.
bool CRVTreeGateway::BuildNode(CRVXMLReader& reader, const fd::xml::Node& node, CRVItem* parent) {
  qvstd::CQVString label;
  reader.GetAttributeValue(&node, kClassificationName, label);
  if (!label.empty()) {
    auto* category = new CRVCategoryItem();
    category->SetName(label);
    category->SetParent(parent);
    parent->AddChild(category);
    for (const Classification& entry : m_classifications) {
      // The label from the file has to equal the frame string stored by Init; with no match the
      // category gets no image here.
      if (entry.name == label) {
        category->SetImage(entry.image);
        category->SetChangedImage(entry.changedImage);
        break;
      }
    }
    IXMLDOMNodeList children;
    if (!reader.GetChildrenList(&node, &children)) return false;
    long count = 0;
    reader.GetListLength(&children, &count);
    for (long i = 0; i < count; ++i) {
      IXMLDOMNode child;
      if (!reader.GetNodeAt(&children, static_cast<int>(i), &child) || !child) return false;
      if (!BuildNode(reader, child, category)) return false;
    }
    return true;
  }

  qvstd::CQVString id;
  reader.GetNodeValue(&node, id);
  auto* item = new CRVServiceItem();
  parent->AddChild(item);
  item->SetParent(parent);
  PluginEntry* found = nullptr;
  for (const auto& entry : m_plugins) {
    if (entry->pluginID == id) {
      found = entry.get();
      break;
    }
  }
  // An ID missing from the table, for example one that createMapTable filtered out, removes the
  // item again and counts as success, so its siblings are still built.
  if (!found) {
    parent->RemoveChild(item);
    return true;
  }
  item->SetServiceFileName(found->fileName);
  item->SetServiceFunctionType(found->functionType);
  item->SetServiceIconFileName(found->iconFileName);
  item->SetName(found->displayName);
  item->SetServicePriority(found->priority);
  item->SetServicePluginID(found->pluginID);
  item->SetServiceTargetType(found->targetType);
  item->SetServiceVisibility(found->visibility);
  found->item = item;
  // A service that fails to load keeps its item, marked with error 1, and the build goes on. Only
  // a cancelled start-up, checked next, ends it.
  item->SetLoadError(LoadService(item) ? 0 : 1);
  if (CRVServiceMgr::IsStartupAborted()) return false;
  // The service's pictures are the GUI thread's (the tree is built on the
  // start-up's worker).
  fd::ui::run_on_gui_thread([item] { CRVUIMgr::GetInstance()->AddServiceIcons(item); });
  return true;
}

bool CRVTreeGateway::LoadService(CRVServiceItem* item) {
  qvstd::CQVString file_name;
  item->GetServiceFileName(file_name);
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  IRVService* service = services->LoadServiceByName(file_name);
  if (!service) {
    item->SetService(nullptr);
    return false;
  }
  // The item must know its service, and the manager its item, before the targets are loaded.
  // SetServiceItem works because LoadServiceByName has just added the entry.
  item->SetService(service);
  services->SetServiceItem(item, service);
  // One device item per service target with its attribute items; a target
  // without a display map is left out.
  item->LoadTargetItems();
  return true;
}

void CRVTreeGateway::destroy() {
  try {
    m_plugins.clear();
  } catch (...) {
    GetLogSession()->LogWrite(1, "Exception occurs in CRVTreeGateway::destroy()");
  }
  // As in CRVServiceMgr::destroy, the global is reset before the object deletes itself, so a later
  // GetInstance starts afresh.
  if (g_instance == this) g_instance = nullptr;
  delete this;
}
