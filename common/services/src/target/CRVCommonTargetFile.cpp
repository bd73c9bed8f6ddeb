// The common target file of CRVCommonTargetMgr: reading (with the migration
// of older files) and writing.
#include "rvcommon/CRVCommonTargetMgr.h"

#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVSecretText.h"
#include "rvcommon/CRVXMLReader.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include <fd/log.h>
#include <fd/xml/error.h>
#include <fd/xml/stream.h>
#include <fd/xml/text.h>

#include <fd/paths.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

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

constexpr int kCredentials = CRVCommonTarget::kPrivPasswordCredential + 1;

// How a credential of an older file is stored when it is not protected.
enum class OldForm { Clear, Base64 };

// Reads a stored credential.  A protected value is unprotected.  Only files
// older than "3.0.3" may hold the older forms; in a newer file, and for a
// protected value that does not unprotect, the credential stays empty and a
// warning names the target and the element (never the value).  A protected
// value that does not unprotect (another administrator's own key) is handed
// to UNREADABLE, so that the next save can write it back unchanged.
CQVString read_credential(const CQVString& stored, bool current_file, OldForm old_form, const CQVString& id,
                          const CQVString& element, CQVString& unreadable) {
  unreadable = "";
  if (stored.empty()) return CQVString();
  CQVString plain;
  if (CRVSecretText::IsProtected(stored)) {
    if (CRVSecretText::Reveal(stored, plain)) return plain;
    unreadable = stored;
  } else if (!current_file) {
    if (old_form == OldForm::Clear) return stored;
    CRVPropertyMapReader::Base64Decode(stored, plain);
    return plain;
  }
  log()->LogWrite(2, "CRVCommonTargetMgr:Stored credential not readable, left empty:%s %s", id.c_str(),
                  element.c_str());
  return CQVString();
}

// What the loader takes from a target file, read without building a tree:
// the root element's "commonTargetType" and "version", and for every
// CommonTarget entry (a child element of the root of that name in no
// namespace) the first child element of each field name in no namespace,
// with its first text and, for Address and DeviceType, its "isAsIdentity".
// That is what the lookups by name in a loaded tree found.  Texts are kept
// in one block, each closed by a NUL.
class TargetFileContent : public fd::xml::StreamHandler {
  static constexpr std::size_t kCount = 18;

 public:
  TargetFileContent() { m_texts += '\0'; }  // offset 0: the empty text

  struct Text {
    std::uint32_t offset = 0;
    bool present = false;
  };
  struct Entry {
    Text fields[kCount];
    Text show_address, show_device_type;  // isAsIdentity of Address and DeviceType
  };

  void startElement(std::string_view local, std::string_view prefix, std::string_view uri,
                    const fd::xml::StreamAttribute* attributes, std::size_t count) override {
    ++m_depth;
    const bool plain = prefix.empty() && uri.empty();
    const Names& names = Names::Get();
    if (m_depth == 1) {
      m_root_type = Attribute(attributes, count, names.type);
      m_root_version = Attribute(attributes, count, names.version);
    } else if (m_depth == 2) {
      m_field = nullptr;
      m_in_entry = plain && local == names.entry;
      if (m_in_entry) m_entries.emplace_back();
    } else if (m_depth == 3) {
      m_field = nullptr;
      if (!m_in_entry || !plain) return;
      Entry& entry = m_entries.back();
      for (std::size_t i = 0; i < kCount; ++i) {
        if (local != names.fields[i]) continue;
        if (entry.fields[i].present) return;
        m_field = &entry.fields[i];
        m_field->present = true;
        m_field->offset = 0;  // no text child: the value is empty
        m_text_taken = false;
        if (kNames[i] == &Mgr::m_strPathAddress)
          entry.show_address = Attribute(attributes, count, names.identity);
        else if (kNames[i] == &Mgr::m_strPathDeviceType)
          entry.show_device_type = Attribute(attributes, count, names.identity);
        return;
      }
    }
  }
  void endElement() override { --m_depth; }
  void text(std::string_view content) override {
    if (m_depth != 3 || !m_field || m_text_taken) return;
    m_field->offset = Keep(content);
    m_text_taken = true;
  }

  const Text& RootType() const { return m_root_type; }
  const Text& RootVersion() const { return m_root_version; }
  const std::vector<Entry>& Entries() const { return m_entries; }
  // Room for the texts of a file of BYTES bytes (they are fewer), so that
  // the block is not moved while it fills.
  void Reserve(std::uintmax_t bytes) { m_texts.reserve(static_cast<std::size_t>(bytes)); }
  // The field NAME of ENTRY, or null when the entry has none.
  const Text* Find(const Entry& entry, const CQVString& name) const {
    for (std::size_t i = 0; i < kCount; ++i)
      if (kNames[i] == &name) return entry.fields[i].present ? &entry.fields[i] : nullptr;
    return nullptr;
  }
  // VALUE = TEXT when present; false (VALUE empty) when not.
  bool Value(const Text* text, CQVString& value) const {
    if (!text || !text->present) {
      value = "";
      return false;
    }
    value = m_texts.data() + text->offset;
    return true;
  }
  bool Value(const Entry& entry, const CQVString& name, CQVString& value) const {
    return Value(Find(entry, name), value);
  }

 private:
  static std::string_view View(const CQVString& name) { return std::string_view(name.c_str(), name.length()); }
  std::uint32_t Keep(std::string_view text) {
    const auto offset = static_cast<std::uint32_t>(m_texts.size());
    m_texts.append(text);
    m_texts += '\0';
    return offset;
  }
  // The attribute NAME without prefix (the one a lookup by that name finds).
  Text Attribute(const fd::xml::StreamAttribute* attributes, std::size_t count, std::string_view name) {
    for (std::size_t i = 0; i < count; ++i)
      if (attributes[i].prefix.empty() && attributes[i].localName == name)
        return Text{Keep(attributes[i].value), true};
    return Text{};
  }

  static inline const CQVString* const kNames[kCount] = {
      &Mgr::m_strPathCommonTargetID, &Mgr::m_strPathAddress,        &Mgr::m_strPathDeviceType,
      &Mgr::m_strPathAccountName,    &Mgr::m_strPathPassword,       &Mgr::m_strPathSNMPMode,
      &Mgr::m_strPathCommunity,      &Mgr::m_strPathWriteCommunity, &Mgr::m_strPathSecurityName,
      &Mgr::m_strPathSecurityLevel,  &Mgr::m_strPathAuthProtocol,   &Mgr::m_strPathAuthPassword,
      &Mgr::m_strPathPrivProtocol,   &Mgr::m_strPathPrivPassword,   &Mgr::m_strPathKorrinPort,
      &Mgr::m_strPathSNMPPort,       &Mgr::m_strPathHTTPPort,       &Mgr::m_strPathJTIdInit};
  // The names compared for every element, as views made once.
  struct Names {
    std::string_view type = View(Mgr::m_strPathServiceTargetType), version = View(Mgr::m_strPathVersion),
                     entry = View(Mgr::m_strPathCommonTarget), identity = View(Mgr::m_strPathIsAsIdentity);
    std::string_view fields[kCount];
    Names() {
      for (std::size_t i = 0; i < kCount; ++i) fields[i] = View(*kNames[i]);
    }
    static const Names& Get() {
      static const Names names;
      return names;
    }
  };

  int m_depth = 0;
  bool m_in_entry = false;
  Text* m_field = nullptr;  // the field element open at depth 3, if it is one the loader takes
  bool m_text_taken = false;
  Text m_root_type, m_root_version;
  std::vector<Entry> m_entries;
  std::string m_texts;
};

unsigned int port_of(const CQVString& text) { return static_cast<unsigned int>(std::strtol(text.c_str(), nullptr, 10)); }

void append_name(std::string& out, const CQVString& name) { out.append(name.c_str(), name.length()); }

// Escapes as the XML layer's writer does: markup characters and carriage
// returns (kept apart from a line break); other characters as they are.  In
// an attribute value, quotes and white space too.  A byte that XML cannot
// carry at all (a control character, invalid UTF-8) becomes U+FFFD, as in
// every file of the system: written raw it would make the whole file
// unreadable at the next start and every target in it would be lost.
void append_escaped(std::string& out, const CQVString& value, bool attribute = false) {
  std::string replaced;
  const std::string_view text = fd::xml::carriable(std::string_view(value.c_str(), value.length()), replaced);
  const char* p = text.data();
  const char* end = p + text.size();
  const char* plain = p;
  while (p < end) {
    const char* entity;
    switch (*p) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '\r': entity = "&#13;"; break;
      case '"': if (!attribute) { ++p; continue; } entity = "&quot;"; break;
      case '\n': if (!attribute) { ++p; continue; } entity = "&#10;"; break;
      case '\t': if (!attribute) { ++p; continue; } entity = "&#9;"; break;
      default: ++p; continue;
    }
    out.append(plain, static_cast<std::size_t>(p - plain));
    out += entity;
    plain = ++p;
  }
  out.append(plain, static_cast<std::size_t>(end - plain));
}

// <NAME>VALUE</NAME>: an element holding one text node, empty or not.
void append_element(std::string& out, const CQVString& name, const CQVString& value) {
  out += '<';
  append_name(out, name);
  out += '>';
  append_escaped(out, value);
  out += "</";
  append_name(out, name);
  out += '>';
}

// Writes DOCUMENT over PATH with the results of CRVXMLReader::SaveFile: 0,
// 112 when the folder has less room than a save needs (nothing written),
// the system error of a failed write (112 for a full disk), -1 when the
// free space cannot be told.  A temporary file renamed over the old one
// keeps the earlier file whole when the save fails.
int write_document(const std::string& path, const std::string& document) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  const int space = CRVCommonUtility::CheckDiskSpace(folder.c_str(), CRVXMLReader::kSaveSpaceNeeded);
  if (space < 0) return -1;
  if (space == 0) return 112;
  errno = 0;
  if (fd::paths::write_file_atomic(path, document)) return 0;
  switch (errno) {
    case ENOSPC: case EDQUOT: return 112;
    case ENOENT: case ENOTDIR: return 3;
    case EACCES: case EPERM: case EROFS: return 5;
    default: return -1;
  }
}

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
  // Reading a large file writes records in bursts (trace records for every
  // target): they go to the log together.
  fd::log::Batch log_batch;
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
  // The whole file is read (and checked) first: a file that turns out to be
  // broken further down adds nothing.
  TargetFileContent content;
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path.c_str(), size_error);
  if (!size_error && size < (std::uintmax_t{1} << 31)) content.Reserve(size);
  bool loaded = false;
  try {
    fd::xml::StreamReader reader;
    loaded = reader.read(std::string_view(path.c_str(), path.length()), content);
  } catch (const fd::xml::ComError& e) {
    if (e.Error() == fd::xml::kOutOfMemory) throw;
  }
  if (!loaded) {
    log()->LogWrite(1, "CRVCommonTargetMgr:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  CQVString text;
  if (!content.Value(&content.RootType(), text)) {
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
  content.Value(&content.RootVersion(), version);
  {
    std::unique_lock guard(m_lock);
    m_strFileVersion = version;
  }
  const bool old_file = CRVCommonUtility::IsOldVersion(STR_CURRENT_VERSION, version) != 0;
  // Passwords of "3.0.2" and later (as text) are Base64; earlier ones clear.
  const OldForm password_form = std::strcmp(version.c_str(), "3.0.2") >= 0 ? OldForm::Base64 : OldForm::Clear;

  for (const TargetFileContent::Entry& fields : content.Entries()) {
    CRVCommonTarget read;  // the defaults of every field not stored
    CQVString id, address, device_type;
    for (auto [name, value] : {std::pair{&m_strPathCommonTargetID, &id}, std::pair{&m_strPathAddress, &address},
                               std::pair{&m_strPathDeviceType, &device_type}}) {
      if (!content.Value(fields, *name, *value)) {
        log()->LogWrite(1, "CRVCommonTargetMgr:XML node failed:%s", name->c_str());
        return NRVResult::kFailed;
      }
    }
    bool show_address = false, show_device_type = true;
    if (content.Value(&fields.show_address, text)) CVI::GetBoolValueFromString(text, show_address);
    if (content.Value(&fields.show_device_type, text)) CVI::GetBoolValueFromString(text, show_device_type);

    auto child = [&](const CQVString& name, CQVString& value) { return content.Value(fields, name, value); };
    const bool current = !old_file;
    CQVString account, password, community, write_community;
    CQVString unreadable[kCredentials];  // by CRVCommonTarget::ECredential
    child(m_strPathAccountName, account);
    child(m_strPathPassword, text);
    password = read_credential(text, current, password_form, id, m_strPathPassword,
                               unreadable[CRVCommonTarget::kPasswordCredential]);
    child(m_strPathCommunity, text);
    community = read_credential(text, current, OldForm::Clear, id, m_strPathCommunity,
                                unreadable[CRVCommonTarget::kCommunityCredential]);
    child(m_strPathWriteCommunity, text);
    write_community = read_credential(text, current, OldForm::Clear, id, m_strPathWriteCommunity,
                                      unreadable[CRVCommonTarget::kWriteCommunityCredential]);
    CRVSNMPContext::RVSNMPMode snmp_mode = CRVSNMPContext::SNMPV1;
    if (child(m_strPathSNMPMode, text)) CVI::GetSNMPModeFromString(text, snmp_mode);
    CQVString security_name = read.GetSecurityName();
    CQVString auth_password = read.GetAuthPassword(), priv_password = read.GetPrivPassword();
    for (auto [name, value, kept] :
         {std::tuple{&m_strPathSecurityName, &security_name, static_cast<CQVString*>(nullptr)},
          std::tuple{&m_strPathAuthPassword, &auth_password, &unreadable[CRVCommonTarget::kAuthPasswordCredential]},
          std::tuple{&m_strPathPrivPassword, &priv_password, &unreadable[CRVCommonTarget::kPrivPasswordCredential]}}) {
      if (!child(*name, text)) {
        log()->LogWrite(16, "Node %s not found in BLRVCommonTarget.xml, use default value", name->c_str());
        continue;
      }
      *value = kept ? read_credential(text, current, OldForm::Base64, id, *name, *kept) : text;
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
    for (int which = 0; which < kCredentials; ++which)
      if (!unreadable[which].empty())
        stored->KeepUnreadable(static_cast<CRVCommonTarget::ECredential>(which), unreadable[which]);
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
  fd::log::Batch log_batch;  // four trace records per target
  CQVString type_name;
  if (!type_text(type, type_name)) return NRVResult::kInvalidArgument;
  // The file is written as text, byte for byte what the XML layer would
  // write for the same tree (declaration, no indentation, CR LF after each
  // top-level node): building a tree of 19 nodes per target first cost more
  // than the rest of the save.
  std::string document = "<?xml version='1.0' encoding='utf-8' ?>\r\n<";
  append_name(document, m_strPathRoot);
  document += ' ';
  append_name(document, m_strPathServiceTargetType);
  document += "=\"";
  append_escaped(document, type_name, true);
  document += "\" ";
  append_name(document, m_strPathVersion);
  document += "=\"";
  append_escaped(document, STR_CURRENT_VERSION, true);
  document += '"';
  const std::size_t open_end = document.size();
  document += '>';
  {
    std::shared_lock guard(m_lock);
    document.reserve(document.size() + m_targets.size() * 1024);
    for (const Entry& e : m_targets) {
      if (e.target->GetTargetType() != type) continue;
      if (AddTargetNode(e.target, document) != NRVResult::kSuccess) {
        log()->LogWrite(1, "CRVCommonTargetMgr:Add target node failed");
        return NRVResult::kFailed;
      }
    }
  }
  if (document.size() == open_end + 1) {
    document.resize(open_end);  // a list without targets is an empty-element tag
    document += "/>";
  } else {
    document += "</";
    append_name(document, m_strPathRoot);
    document += '>';
  }
  document += "\r\n";
  const int saved = write_document(std::string(path.c_str(), path.length()), document);
  if (saved != 0) log()->LogWrite(1, "CRVCommonTargetMgr:Save XML file failed:%s", path.c_str());
  return NRVResult::FromSaveResult(saved);
}

ECode Mgr::AddTargetNode(CRVCommonTarget* target, std::string& document) {
  if (!target) return NRVResult::kInvalidArgument;
  const std::size_t start = document.size();
  auto add = [&](const CQVString& name, const CQVString& value) { append_element(document, name, value); };
  // STORED = what the file keeps of credential WHICH: the text it was read
  // from when that did not unprotect and the credential is still empty, else
  // VALUE protected anew.
  auto stored_form = [&](CRVCommonTarget::ECredential which, const CQVString& value, CQVString& stored) {
    const CQVString& kept = target->GetUnreadable(which);
    if (value.empty() && !kept.empty()) {
      stored = kept;
      return true;
    }
    return CRVSecretText::Protect(value, stored);
  };
  auto add_secret = [&](const CQVString& name, CRVCommonTarget::ECredential which, const CQVString& value) {
    CQVString stored;
    if (!stored_form(which, value, stored)) {
      log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode , Base64Encode failed");
      document.resize(start);
      return false;
    }
    add(name, stored);
    return true;
  };
  auto fail = [&](const char* what) {
    log()->LogWrite(1, "CRVCommonTargetMgr:AddTargetNode, %s failed", what);
    document.resize(start);
    return NRVResult::kFailed;
  };
  document += '<';
  append_name(document, m_strPathCommonTarget);
  document += '>';
  add(m_strPathCommonTargetID, target->GetTargetID());
  add(m_strPathAddress, target->GetAddress());
  add(m_strPathDeviceType, target->GetDeviceType());
  add(m_strPathAccountName, target->GetAccountName());
  CQVString text;
  if (!stored_form(CRVCommonTarget::kPasswordCredential, target->GetPassword(), text)) {
    document.resize(start);
    return NRVResult::kFailed;
  }
  add(m_strPathPassword, text);
  if (!CVI::GetStringFromSNMPMode(target->GetSNMPMode(), text)) return fail("GetStringFromSNMPMode");
  add(m_strPathSNMPMode, text);
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV1 node begin");
  if (!add_secret(m_strPathCommunity, CRVCommonTarget::kCommunityCredential, target->GetCommunity()) ||
      !add_secret(m_strPathWriteCommunity, CRVCommonTarget::kWriteCommunityCredential, target->GetWriteCommunity()))
    return NRVResult::kFailed;
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV1 node end");
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV3 node begin");
  add(m_strPathSecurityName, target->GetSecurityName());
  if (!CVI::GetStringFromSecurityLevel(target->GetSecurityLevel(), text)) return fail("GetStringFromSecurityLevel");
  add(m_strPathSecurityLevel, text);
  if (!CVI::GetStringFromAuthProtocol(target->GetAuthProtocol(), text)) return fail("GetStringFromAuthProtocol");
  add(m_strPathAuthProtocol, text);
  if (!add_secret(m_strPathAuthPassword, CRVCommonTarget::kAuthPasswordCredential, target->GetAuthPassword()))
    return NRVResult::kFailed;
  if (!CVI::GetStringFromPrivProtocol(target->GetPrivProtocol(), text)) return fail("GetStringFromPrivProtocol");
  add(m_strPathPrivProtocol, text);
  if (!add_secret(m_strPathPrivPassword, CRVCommonTarget::kPrivPasswordCredential, target->GetPrivPassword()))
    return NRVResult::kFailed;
  log()->LogWrite(16, "CRVCommonTargetMgr:AddTargetNode , add SNMPV3 node end");
  for (auto [name, port] : {std::pair{&m_strPathKorrinPort, target->GetKorrinPort()},
                            std::pair{&m_strPathSNMPPort, target->GetSNMPPort()},
                            std::pair{&m_strPathHTTPPort, target->GetHTTPPort()}}) {
    if (!CVI::GetStringFromInteger(static_cast<int>(port), text)) text = "";
    add(*name, text);
  }
  CVI::GetBoolStringFromValue(target->GetJTIdInit(), text);
  add(m_strPathJTIdInit, text);
  document += "</";
  append_name(document, m_strPathCommonTarget);
  document += '>';
  return NRVResult::kSuccess;
}
