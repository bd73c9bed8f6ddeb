// The common target file of CRVCommonTargetMgr: reading (with the migration
// of older files) and writing.
#include "rvcommon/CRVCommonTargetMgr.h"

#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVSecretText.h"
#include "rvcommon/CRVXMLReader.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>

using qvstd::CQVString;
using NRVResult::ECode;
using Mgr = CRVCommonTargetMgr;
using CVI = CRVXMLValueInterpreter;

const char* const Mgr::STR_PATH_SEPERATOR = "/";
const CQVString Mgr::m_strTargetPath = "Target/";
const CQVString Mgr::m_strDevicePath = "Device/";
const CQVString Mgr::m_strPCPath = "PC/";
const CQVString Mgr::m_strServicePath = "Service/";
const CQVString Mgr::STR_DEVICE_TARGET_FILENAME = "BLRVCommonTarget.xml";
const CQVString Mgr::STR_PC_TARGET_FILENAME = "BLRVCommonTargetPC.xml";
const CQVString Mgr::STR_SERVICE_TARGET_FILENAME = "BLRVCommonTargetService.xml";
const CQVString Mgr::STR_CURRENT_VERSION = "3.0.3";

const CQVString Mgr::m_strPathRoot = "CommonTargetList";
const CQVString Mgr::m_strPathServiceTargetType = "commonTargetType";
const CQVString Mgr::m_strServiceTargetTypeDevice = "Device";
const CQVString Mgr::m_strServiceTargetTypePC = "Host";
const CQVString Mgr::m_strServiceTargetTypeService = "Service";
const CQVString Mgr::m_strPathVersion = "version";
const CQVString Mgr::m_strPathCommonTarget = "CommonTarget";
const CQVString Mgr::m_strPathCommonTargetID = "CommonTargetID";
const CQVString Mgr::m_strPathAddress = "Address";
const CQVString Mgr::m_strPathIsAsIdentity = "isAsIdentity";
const CQVString Mgr::m_strPathDeviceType = "DeviceType";
const CQVString Mgr::m_strPathAccountName = "UserName";
const CQVString Mgr::m_strPathPassword = "Password";
const CQVString Mgr::m_strPathSNMPMode = "SNMPMode";
const CQVString Mgr::m_strPathCommunity = "Community";
const CQVString Mgr::m_strPathWriteCommunity = "WriteCommunity";
const CQVString Mgr::m_strPathSecurityName = "SecurityName";
const CQVString Mgr::m_strPathSecurityLevel = "SecurityLevel";
const CQVString Mgr::m_strPathAuthProtocol = "AuthProtocol";
const CQVString Mgr::m_strPathAuthPassword = "AuthPassword";
const CQVString Mgr::m_strPathPrivProtocol = "PrivProtocol";
const CQVString Mgr::m_strPathPrivPassword = "PrivPassword";
const CQVString Mgr::m_strPathKorrinPort = "KorrinPort";
const CQVString Mgr::m_strPathSNMPPort = "SNMPPort";
const CQVString Mgr::m_strPathHTTPPort = "HTTPPort";
const CQVString Mgr::m_strPathJTIdInit = "JTIdInit";

namespace {

BlLogging* log() { return GetCommonLogger(); }

// How a credential of an older file is stored when it is not protected.
enum class OldForm { Clear, Base64 };

// Reads a stored credential.  A protected value is unprotected.  Only files
// older than "3.0.3" may hold the older forms; in a newer file, and for a
// protected value that does not unprotect, the credential stays empty and a
// warning names the target and the element (never the value).
CQVString read_credential(const CQVString& stored, bool current_file, OldForm old_form, const CQVString& id,
                          const CQVString& element) {
  if (stored.empty()) return CQVString();
  CQVString plain;
  if (CRVSecretText::IsProtected(stored)) {
    if (CRVSecretText::Reveal(stored, plain)) return plain;
  } else if (!current_file) {
    if (old_form == OldForm::Clear) return stored;
    CRVPropertyMapReader::Base64Decode(stored, plain);
    return plain;
  }
  log()->LogWrite(2, "CRVCommonTargetMgr:Stored credential not readable, left empty:%s %s", id.c_str(),
                  element.c_str());
  return CQVString();
}

unsigned int port_of(const CQVString& text) { return static_cast<unsigned int>(std::strtol(text.c_str(), nullptr, 10)); }

bool type_text(CRVCommonTarget::ETargetType type, CQVString& text) {
  switch (type) {
    case CRVCommonTarget::kDevice: text = Mgr::m_strServiceTargetTypeDevice; return true;
    case CRVCommonTarget::kHost: text = Mgr::m_strServiceTargetTypePC; return true;
    case CRVCommonTarget::kService: text = Mgr::m_strServiceTargetTypeService; return true;
  }
  return false;
}

}  // namespace

int Mgr::CheckFileExist(CQVString path) { return CRVCommonUtility::CheckFileExist(path); }

ECode Mgr::Initialize(const CQVString& data_path) {
  CQVString path = data_path;
  if (!path.empty()) {
    if (path.c_str()[path.length() - 1] != STR_PATH_SEPERATOR[0]) path += STR_PATH_SEPERATOR;
    if (path.length() < 3) return NRVResult::kInvalidArgument;
  }
  {
    std::unique_lock guard(m_lock);
    m_strDataPath = path;
  }
  const CQVString file = path + m_strTargetPath + m_strDevicePath + STR_DEVICE_TARGET_FILENAME;
  const int exists = CheckFileExist(file);
  if (exists < 0) return NRVResult::kFailed;
  if (exists == 0) return NRVResult::kSuccess;
  const ECode rc = LoadFile(file);
  if (rc != NRVResult::kSuccess) log()->LogWrite(1, "CRVCommonTargetMgr:Load file failed:code=%d %s", rc, file.c_str());
  return rc;
}

ECode Mgr::LoadFile(CQVString path) {
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root)) return NRVResult::kFailed;
  CQVString text;
  if (!reader.GetAttributeValue(&root, m_strPathServiceTargetType, text)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:XML node failed:%s", m_strPathServiceTargetType.c_str());
    return NRVResult::kFailed;
  }
  CRVCommonTarget::ETargetType type;
  if (text == m_strServiceTargetTypeDevice) type = CRVCommonTarget::kDevice;
  else if (text == m_strServiceTargetTypePC) type = CRVCommonTarget::kHost;
  else if (text == m_strServiceTargetTypeService) type = CRVCommonTarget::kService;
  else {
    log()->LogWrite(1, "CRVCommonTargetMgr:XML value failed:%s", m_strPathServiceTargetType.c_str());
    return NRVResult::kFailed;
  }
  CQVString version;
  reader.GetAttributeValue(&root, m_strPathVersion, version);
  {
    std::unique_lock guard(m_lock);
    m_strFileVersion = version;
  }
  const bool old_file = CRVCommonUtility::IsOldVersion(STR_CURRENT_VERSION, version) != 0;
  // Passwords of "3.0.2" and later (as text) are Base64; earlier ones clear.
  const OldForm password_form = std::strcmp(version.c_str(), "3.0.2") >= 0 ? OldForm::Base64 : OldForm::Clear;

  IXMLDOMNodeList entries;
  long count = 0;
  if (!reader.GetListByPath(&root, m_strPathCommonTarget, &entries) || !reader.GetListLength(&entries, &count))
    return NRVResult::kFailed;
  for (int i = 0; i < count; ++i) {
    IXMLDOMNode entry;
    if (!reader.GetNodeAt(&entries, i, &entry)) return NRVResult::kFailed;
    CRVCommonTarget read;  // the defaults of every field not stored
    CQVString id, address, device_type;
    IXMLDOMNode node;
    for (auto [name, value] : {std::pair{&m_strPathCommonTargetID, &id}, std::pair{&m_strPathAddress, &address},
                               std::pair{&m_strPathDeviceType, &device_type}}) {
      if (!reader.GetChildNodeValue(&entry, *name, *value)) {
        log()->LogWrite(1, "CRVCommonTargetMgr:XML node failed:%s", name->c_str());
        return NRVResult::kFailed;
      }
    }
    bool show_address = false, show_device_type = true;
    if (reader.GetChildNode(&entry, m_strPathAddress, &node) &&
        reader.GetAttributeValue(&node, m_strPathIsAsIdentity, text))
      CVI::GetBoolValueFromString(text, show_address);
    if (reader.GetChildNode(&entry, m_strPathDeviceType, &node) &&
        reader.GetAttributeValue(&node, m_strPathIsAsIdentity, text))
      CVI::GetBoolValueFromString(text, show_device_type);

    auto child = [&](const CQVString& name, CQVString& value) {
      value = "";
      return reader.GetChildNodeValue(&entry, name, value) != 0;
    };
    const bool current = !old_file;
    CQVString account, password, community, write_community;
    child(m_strPathAccountName, account);
    child(m_strPathPassword, text);
    password = read_credential(text, current, password_form, id, m_strPathPassword);
    child(m_strPathCommunity, text);
    community = read_credential(text, current, OldForm::Clear, id, m_strPathCommunity);
    child(m_strPathWriteCommunity, text);
    write_community = read_credential(text, current, OldForm::Clear, id, m_strPathWriteCommunity);
    CRVSNMPContext::RVSNMPMode snmp_mode = CRVSNMPContext::SNMPV1;
    if (child(m_strPathSNMPMode, text)) CVI::GetSNMPModeFromString(text, snmp_mode);
    CQVString security_name = read.GetSecurityName();
    CQVString auth_password = read.GetAuthPassword(), priv_password = read.GetPrivPassword();
    for (auto [name, value] : {std::pair{&m_strPathSecurityName, &security_name},
                               std::pair{&m_strPathAuthPassword, &auth_password},
                               std::pair{&m_strPathPrivPassword, &priv_password}}) {
      if (!child(*name, text)) {
        log()->LogWrite(16, "Node %s not found in BLRVCommonTarget.xml, use default value", name->c_str());
        continue;
      }
      *value = name == &m_strPathSecurityName ? text : read_credential(text, current, OldForm::Base64, id, *name);
    }
    NPmsSnmpPacket::ESecurityLevel level = NPmsSnmpPacket::AuthPriv;
    if (child(m_strPathSecurityLevel, text)) CVI::GetSecurityLevelFromString(text, level);
    NPmsSnmpPacket::EAuthProtocol auth_protocol = NPmsSnmpPacket::MD5;
    if (child(m_strPathAuthProtocol, text)) CVI::GetAuthProtocolFromString(text, auth_protocol);
    NPmsSnmpPacket::EPrivProtocol priv_protocol = NPmsSnmpPacket::CBC_DES;
    if (child(m_strPathPrivProtocol, text)) CVI::GetPrivProtocolFromString(text, priv_protocol);
    unsigned int korrin_port = 0, snmp_port = 0, http_port = 0;
    if (child(m_strPathKorrinPort, text)) korrin_port = port_of(text);
    if (child(m_strPathSNMPPort, text)) snmp_port = port_of(text);
    if (child(m_strPathHTTPPort, text)) http_port = port_of(text);
    bool jt_id_init = false;
    if (child(m_strPathJTIdInit, text)) CVI::GetBoolValueFromString(text, jt_id_init);

    CRVCommonTarget::EUpgradeState upgrade = CRVCommonTarget::kUpgradeNone;
    if (old_file) {
      CQVString chosen;
      const ECode rc = CheckDeviceTypeUpgradeNeeded(device_type, address, IRVTargetObserver::kUpgradeOnLoad, chosen);
      if (rc == NRVResult::kUpgradeChosen) {
        device_type = chosen;
        upgrade = CRVCommonTarget::kUpgraded;
      } else if (rc == NRVResult::kCancelled) {
        return rc;
      } else if (rc != NRVResult::kSuccess) {
        log()->LogWrite(1, "CRVCommonTargetMgr:CheckDeviceTypeUpgradeNeeded failed:code=%d ", rc);
        return rc;
      }
    }

    std::unique_lock guard(m_lock);
    CRVCommonTarget* stored = nullptr;
    ECode rc = NRVResult::kFailed;
    if (id.empty()) rc = NRVResult::kFailed;
    else if (FindByID(std::string(id.c_str(), id.length()))) rc = NRVResult::kAlreadyExists;
    else rc = AddTarget(id, type, device_type, address, &stored);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVCommonTargetMgr:Add target failed:code=%d ", rc);
      return rc;
    }
    stored->SetUpgradeState(upgrade);
    stored->SetAccountName(account);
    stored->SetPassword(password);
    stored->SetCommunity(community);
    stored->SetWriteCommunity(write_community);
    stored->SetKorrinPort(korrin_port);
    stored->SetSNMPPort(snmp_port);
    stored->SetHTTPPort(http_port);
    stored->SetSNMPMode(snmp_mode);
    stored->SetAuthPassword(auth_password);
    stored->SetPrivPassword(priv_password);
    stored->SetAuthProtocol(auth_protocol);
    stored->SetPrivProtocol(priv_protocol);
    stored->SetSecurityName(security_name);
    stored->SetSecurityLevel(level);
    stored->SetJTIdInit(jt_id_init);
    stored->SetNameStyle(show_device_type, show_address);
  }
  return NRVResult::kSuccess;
}

ECode Mgr::SaveFile() {
  CQVString path;
  {
    std::shared_lock guard(m_lock);
    path = m_strDataPath + m_strTargetPath + m_strDevicePath + STR_DEVICE_TARGET_FILENAME;
  }
  return SaveFile(CRVCommonTarget::kDevice, path);
}

ECode Mgr::SaveFile(CRVCommonTarget::ETargetType type, CQVString path) {
  CRVXMLReader reader;
  IXMLDOMElement root;
  if (!reader.CreateDocument() || !reader.CreateRootNode(m_strPathRoot) || !reader.GetRootNode(&root))
    return NRVResult::kFailed;
  CQVString type_name;
  if (!type_text(type, type_name)) return NRVResult::kInvalidArgument;
  reader.AddAttribute(&root, m_strPathServiceTargetType, type_name);
  reader.AddAttribute(&root, m_strPathVersion, STR_CURRENT_VERSION);
  {
    std::shared_lock guard(m_lock);
    for (const Entry& e : m_targets) {
      if (e.target->GetTargetType() != type) continue;
      if (AddTargetNode(e.target, &reader, &root) != NRVResult::kSuccess) {
        log()->LogWrite(1, "CRVCommonTargetMgr:Add target node failed");
        return NRVResult::kFailed;
      }
    }
  }
  const int saved = reader.SaveFile(path);
  if (saved != 0) log()->LogWrite(1, "CRVCommonTargetMgr:Save XML file failed:%s", path.c_str());
  return NRVResult::FromSaveResult(saved);
}

ECode Mgr::AddTargetNode(CRVCommonTarget* target, CRVXMLReader* reader, fd::xml::Node* parent) {
  if (!target || !reader || !parent) return NRVResult::kInvalidArgument;
  IXMLDOMElement element;
  if (!reader->AddNewNode(&element, parent, m_strPathCommonTarget, "")) return NRVResult::kFailed;
  reader->AddNewNode(&element, m_strPathCommonTargetID, target->GetTargetID());
  if (!reader->AddNewNode(&element, m_strPathAddress, target->GetAddress()) ||
      !reader->AddNewNode(&element, m_strPathDeviceType, target->GetDeviceType()))
    return NRVResult::kFailed;
  reader->AddNewNode(&element, m_strPathAccountName, target->GetAccountName());
  CQVString text;
  if (!CRVSecretText::Protect(target->GetPassword(), text) || !reader->AddNewNode(&element, m_strPathPassword, text))
    return NRVResult::kFailed;
  if (!CVI::GetStringFromSNMPMode(target->GetSNMPMode(), text)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode, GetStringFromSNMPMode failed");
    return NRVResult::kFailed;
  }
  if (!reader->AddNewNode(&element, m_strPathSNMPMode, text)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode failed");
    return NRVResult::kFailed;
  }
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV1 node begin");
  for (auto [name, value] : {std::pair{&m_strPathCommunity, &target->GetCommunity()},
                             std::pair{&m_strPathWriteCommunity, &target->GetWriteCommunity()}}) {
    if (!CRVSecretText::Protect(*value, text)) {
      log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode , Base64Encode failed");
      return NRVResult::kFailed;
    }
    reader->AddNewNode(&element, *name, text);
  }
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV1 node end");
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV3 node begin");
  auto add = [&](const CQVString& name, const CQVString& value) {
    if (reader->AddNewNode(&element, name, value)) return true;
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode failed");
    return false;
  };
  auto add_secret = [&](const CQVString& name, const CQVString& value) {
    CQVString stored;
    if (!CRVSecretText::Protect(value, stored)) {
      log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode , Base64Encode failed");
      return false;
    }
    return add(name, stored);
  };
  if (!add(m_strPathSecurityName, target->GetSecurityName())) return NRVResult::kFailed;
  if (!CVI::GetStringFromSecurityLevel(target->GetSecurityLevel(), text)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode, GetStringFromSecurityLevel failed");
    return NRVResult::kFailed;
  }
  if (!add(m_strPathSecurityLevel, text)) return NRVResult::kFailed;
  if (!CVI::GetStringFromAuthProtocol(target->GetAuthProtocol(), text)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode, GetStringFromAuthProtocol failed");
    return NRVResult::kFailed;
  }
  if (!add(m_strPathAuthProtocol, text) || !add_secret(m_strPathAuthPassword, target->GetAuthPassword()))
    return NRVResult::kFailed;
  if (!CVI::GetStringFromPrivProtocol(target->GetPrivProtocol(), text)) {
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode, GetStringFromPrivProtocol failed");
    return NRVResult::kFailed;
  }
  if (!add(m_strPathPrivProtocol, text) || !add_secret(m_strPathPrivPassword, target->GetPrivPassword()))
    return NRVResult::kFailed;
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV3 node end");
  for (auto [name, port] : {std::pair{&m_strPathKorrinPort, target->GetKorrinPort()},
                            std::pair{&m_strPathSNMPPort, target->GetSNMPPort()},
                            std::pair{&m_strPathHTTPPort, target->GetHTTPPort()}}) {
    if (!CVI::GetStringFromInteger(static_cast<int>(port), text)) text = "";
    reader->AddNewNode(&element, *name, text);
  }
  CVI::GetBoolStringFromValue(target->GetJTIdInit(), text);
  reader->AddNewNode(&element, m_strPathJTIdInit, text);
  return NRVResult::kSuccess;
}
