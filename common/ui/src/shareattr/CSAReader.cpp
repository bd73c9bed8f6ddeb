/*
 * Reads the shared attributes of a target into a tree of typed values. A reader loads an XML
 * definition, builds a schema tree from it and ties it to the property map of one target.
 * SetTarget, called directly or through the address or ID lookup, must succeed before SuckData,
 * which clones the schema and fills the clone. The schema is kept from target to target, and its
 * path mapping is redone when the device type changes. The service that lists the targets comes
 * from the shared CSAProvider, so it has to be registered there first.
 */
#include "rvcommonui/CSAReader.h"

#include "XPathText.h"
#include "common/UiResources.h"
#include "rvcommonui/CShareAttrib.h"

#include <fd/hive.h>
#include <fd/registry.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <exception>

using rvcommonui::UiLogger;

CSAProvider* CSAProvider::getInstance() {
  static CSAProvider instance;
  return &instance;
}

CSAProvider::~CSAProvider() = default;

long CSAProvider::RegisterSA(const qvstd::CQVString& name, CRVCommonService* service) {
  // A name can be registered once; a second attempt is refused and the first service stays in
  // place.
  for (const auto& entry : m_entries)
    if (entry.first == name) return NSAResult::kAlreadyExists;
  m_entries.emplace_back(name, service);
  return NSAResult::kSuccess;
}

CRVCommonService* CSAProvider::getProvider(const qvstd::CQVString& name) const {
  for (const auto& entry : m_entries)
    if (entry.first == name) return entry.second;
  return nullptr;
}

CSAReader::CSAReader(const qvstd::CQVString& name) : m_strName(name) {}

CSAReader::~CSAReader() { DropSchema(); }

void CSAReader::DropSchema() {
  CShareAttrib::Release(m_pSchema);
  // The pointer is cleared so that a second call, such as the one from the destructor, does not
  // release the schema again.
  m_pSchema = nullptr;
  // Forgetting the device type makes SetTarget map the paths anew for the next schema.
  m_strDeviceType = "";
}

qvstd::CQVString CSAReader::SchemaPath(const qvstd::CQVString& name) {
  fd::registry::Key key;
  std::string folder;
  if (!key.open(HKEY_LOCAL_MACHINE, rvcommonui::LoadUiString(6015)) || !key.get_string("DataDir", folder) ||
      folder.empty())
    return "";
  // A missing slash is added, so "/data" and "/data/" both lead to "/data/Attr/" plus the name. A
  // lone "/" is left alone.
  if (folder.size() > 1 && folder.back() != '/') folder += '/';
  return (folder + "Attr/" + name.c_str()).c_str();
}

long CSAReader::SetTargetByAddr(const qvstd::CQVString& address) {
  CRVCommonTargetMgr* manager = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  CRVCommonTarget target;
  // A missing manager and an unknown address both give kNotFound, and a target selected earlier
  // stays selected, because SetTarget is not reached.
  if (!manager || !manager->IsTargetAddressExist(address, target)) return NSAResult::kNotFound;
  return SetTarget(target);
}

long CSAReader::SetTargetByID(const qvstd::CQVString& id) {
  CRVCommonTargetMgr* manager = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  CRVCommonTarget target;
  // This lookup reports success as 0, the reverse of the true that IsTargetAddressExist gives.
  if (!manager || manager->GetTargetByID(id, target) != 0) return NSAResult::kNotFound;
  return SetTarget(target);
}

long CSAReader::SetTarget(const CRVCommonTarget& target) {
  // A failure leaves no target selected, and the next call starts over from
  // whatever step failed (schema, mapping), so no stale paths or map remain.
  m_pPropertyMap = nullptr;
  if (!m_pSchema) {
    const long loaded = LoadSchema(m_strName);
    if (loaded != 0) return loaded;
  }
  // The mapping depends on the device type alone, so a further target of the same type skips the
  // XML search.
  if (target.GetDeviceType() != m_strDeviceType) {
    // The type is cleared first and stored again only after setPMPath succeeds. If a step between
    // fails, the next call does not mistake a partial mapping for a finished one.
    m_strDeviceType = "";
    IXMLDOMElement root;
    if (!m_xml.GetRootNode(&root) || !root) {
      UiLogger()->LogWrite(1, "CSAReader::SetTarget: GetRootNode failed at %s.", m_strName.c_str());
      return NSAResult::kBadFormat;
    }
    // The query finds the DeviceTypeID element whose text is this device type; finding none means
    // the schema does not support it.
    const std::string query = "//SAPathMapping/Mapping4DeviceType/DeviceTypeIDList/DeviceTypeID[. = " +
                              rvcommonui::detail::XPathLiteral(target.GetDeviceType().c_str()) + "]";
    IXMLDOMNode id_node;
    if (!m_xml.GetChildNode(&root, query.c_str(), &id_node) || !id_node) {
      UiLogger()->LogWrite(1, "CSAReader::SetTarget: Unsupported device type: %s.", target.GetDeviceType().c_str());
      return NSAResult::kNotSupported;
    }
    IXMLDOMNode list, mapping;
    // Two steps up lead from DeviceTypeID through DeviceTypeIDList to Mapping4DeviceType, the
    // element setPMPath reads.
    if (!m_xml.GetParentNode(&id_node, &list) || !list || !m_xml.GetParentNode(&list, &mapping) || !mapping) {
      UiLogger()->LogWrite(1, "CSAReader::SetTarget: GetParentNode failed at %s.", m_strName.c_str());
      return NSAResult::kBadFormat;
    }
    const long mapped = m_pSchema->setPMPath(this, mapping);
    if (mapped != 0) {
      UiLogger()->LogWrite(1, "CSAReader::SetTarget: Fail to extract PropertyMap Mapping info from %s.",
                           m_strName.c_str());
      return mapped;
    }
    m_strDeviceType = target.GetDeviceType();
  }
  // The key is the reader's own name, the one the XML file is loaded by, and not the
  // OfferServiceName read from that file.
  CRVCommonService* provider = CSAProvider::getInstance()->getProvider(m_strName);
  if (!provider) {
    UiLogger()->LogWrite(1, "CSAReader::SetTarget: Can not find a Share attribute provider for %s.",
                         m_strName.c_str());
    return NSAResult::kNotFound;
  }
  CRVServiceTargetList targets;
  const long listed = provider->GetServiceTargetList(targets);
  if (listed != 0) {
    UiLogger()->LogWrite(1, "CSAReader::SetTarget: GetServiceTargetList failed for service %s .",
                         provider->GetServiceName().c_str());
    return listed;
  }
  for (unsigned i = 0; i < targets.GetItemCount(); ++i) {
    auto* service_target = dynamic_cast<CRVCommonServiceTarget*>(targets.GetItem(i));
    // Items of another class or with another ID are passed over. The first match decides: if it
    // has no property map, the search ends with kNotFound.
    if (!service_target || service_target->GetTargetID() != target.GetTargetID()) continue;
    m_pPropertyMap = service_target->GetPropertyMap();
    if (m_pPropertyMap) return NSAResult::kSuccess;
    UiLogger()->LogWrite(1, "CSAReader::SetTarget: Fail to locate PropertyMap for ServiceTarget with targetID = %s.",
                         target.GetTargetID().c_str());
    return NSAResult::kNotFound;
  }
  UiLogger()->LogWrite(1, "CSAReader::SetTarget: Can not find ServiceTarget with targetID = %s .",
                       target.GetTargetID().c_str());
  return NSAResult::kNotFound;
}

long CSAReader::LoadSchema(const qvstd::CQVString& name) {
  const qvstd::CQVString path = SchemaPath(name);
  if (path.empty()) {
    UiLogger()->LogWrite(1, "CSAReader::LoadSchema : Fail to get the install path of %s from system registry.",
                         name.c_str());
    return NSAResult::kBadEnvironment;
  }
  bool loaded = false;
  // An exception from the XML loader is treated like a failed load, so callers see a result code
  // in both cases.
  try {
    loaded = m_xml.LoadFile(path) != 0;
  } catch (const std::exception&) {
    loaded = false;
  }
  if (!loaded) {
    UiLogger()->LogWrite(1, "CSAReader::LoadSchema : Fail to load XML file: %s.", path.c_str());
    return NSAResult::kReadFault;
  }
  IXMLDOMElement root;
  if (!m_xml.GetRootNode(&root) || !root) {
    UiLogger()->LogWrite(1, "CSAReader::LoadSchema : GetRootNode failed at %s.", name.c_str());
    return NSAResult::kBadFormat;
  }
  // The result of the attribute read is not checked, so the old value is cleared first and cannot
  // outlast a reload.
  m_strOfferService = "";
  m_xml.GetAttributeValue(&root, "OfferServiceName", m_strOfferService);
  IXMLDOMNode top;
  if (!m_xml.GetChildNode(&root, "ShareAttribute", &top) || !top) {
    UiLogger()->LogWrite(1, "CSAReader::LoadSchema : GetChildNode(\"ShareAttribute\") failed at %s.", name.c_str());
    return NSAResult::kBadFormat;
  }
  m_pSchema = CreateSAFrmNode(top);
  if (!m_pSchema) {
    UiLogger()->LogWrite(1, "CSAReader::LoadSchema : CreateSAFrmNode failed at %s.", name.c_str());
    return NSAResult::kBadFormat;
  }
  // CreateSAFrmNode has made just the top object of the right class; its definition is filled in
  // here.
  const long defined = m_pSchema->loadDefinition(this, top, nullptr);
  if (defined != 0) {
    UiLogger()->LogWrite(1, "CSAReader::LoadSchema : loadDefinition failed at %s.", name.c_str());
    // A half-built schema is dropped so that the next call loads it afresh.
    DropSchema();
    return defined;
  }
  return NSAResult::kSuccess;
}

// On success the caller takes over the new tree; on failure *out is left untouched.
long CSAReader::SuckData(CShareAttrib** out) {
  if (!out) return NSAResult::kInvalidParameter;
  // A failed SetTarget leaves the property map null, so it leads to kNotReady here and not to
  // values of the previous target.
  if (!m_pSchema || !m_pPropertyMap) return NSAResult::kNotReady;
  // The values go into a clone, which keeps the schema free of them and ready for the next read.
  CShareAttrib* copy = m_pSchema->CloneDefinition(nullptr);
  if (!copy) {
    UiLogger()->LogWrite(1, "CSAReader::SuckData: CloneDefinition failed.");
    return NSAResult::kNotEnoughMemory;
  }
  const long loaded = copy->loadValue(this);
  if (loaded != 0) {
    UiLogger()->LogWrite(1, "CSAReader::SuckData: loadValue  failed(retcode = %d).", static_cast<int>(loaded));
    // A tree filled only in part is released here and not handed out.
    CShareAttrib::Release(copy);
    return loaded;
  }
  *out = copy;
  return NSAResult::kSuccess;
}

// The class is chosen by the text of the node's Type child. A missing or unknown type is logged
// and gives null; otherwise the caller receives a new object.
CShareAttrib* CSAReader::CreateSAFrmNode(const fd::xml::Node& node) {
  qvstd::CQVString type;
  IXMLDOMNode type_node;
  if (!m_xml.GetChildNode(&node, "Type", &type_node) || !type_node || !m_xml.GetNodeValue(&type_node, type)) {
    UiLogger()->LogWrite(1, "CSAReader::CreateSAFrmNode : GetChildNodeValue(\"Type\") failed.");
    return nullptr;
  }
  if (type == "List") return new CShareAttribList;
  if (type == "Structure") return new CShareAttribStruct;
  if (type == "String") return new CShareAttribString;
  if (type == "Long") return new CShareAttribLong;
  if (type == "Bool") return new CShareAttribBool;
  UiLogger()->LogWrite(1, "CSAReader::CreateSAFrmNode : Unsupported SA type :%s.", type.c_str());
  return nullptr;
}

// The name serves twice: as the file looked up under "Attr/" and as the key the provider must be
// registered with.
CSAUserInfo::CSAUserInfo() : CSAReader("UserInfo.xml") {}
