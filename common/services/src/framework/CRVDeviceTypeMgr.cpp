/*
 * Loads device types from an XML file below a data folder and answers questions about them by OID,
 * mainly which known types are ancestors or descendants of a given one. Initialize settles the
 * path, renews the file from the installation, parses it through LoadFile and then collects the
 * plug-ins' product IDs. The manager owns the records in one vector, and a map from ID to
 * positions in that vector serves the lookups, so the two must change together. A static pointer
 * names the current manager, and a static cleaner deletes it when the program ends.
 */
#include "rvcommon/CRVDeviceTypeMgr.h"

#include "rvcommon/CRVXMLReader.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include <pmmPlugHost.h>

#include <fd/paths.h>
#include <fd/xml/error.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

using qvstd::CQVString;
using NRVResult::ECode;
using Mgr = CRVDeviceTypeMgr;
using CVI = CRVXMLValueInterpreter;
namespace fs = std::filesystem;

// Set by the constructor rather than by GetDeviceTypeMgr, and cleared by the destructor of the
// object it names.
CRVDeviceTypeMgr* Mgr::m_pDeviceTypeMgr = nullptr;
// Defined ahead of the strings below and therefore destroyed after them, so the manager's
// destructor, which the cleaner runs, must not use those strings.
CRVDeviceTypeMgrCleaner Mgr::m_MgrCleaner;

const CQVString Mgr::STR_DEVICETYPE_FILENAME = "BLRVDeviceType.xml";
// IsSupportedByHarrow accepts this OID even when no plug-in reports it.
const CQVString Mgr::m_strDefaultOID = "0.0.0.0.0.0.0.0.0.0.0.0.0";
const CQVString Mgr::m_strPathDeviceType = "DeviceType";
const CQVString Mgr::m_strPathID = "OID";
const CQVString Mgr::m_strPathName = "Name";
const CQVString Mgr::m_strPathIsSupportKorrin = "IsSupportKorrin";
const CQVString Mgr::m_strPathIsSupportSNMP = "IsSupportSNMP";
const CQVString Mgr::m_strPathIsSupportHTTP = "IsSupportHTTP";
const CQVString Mgr::m_strPathRebootMode = "RebootMode";
const CQVString Mgr::m_strPathKOMode = "KOMode";
const CQVString Mgr::m_strPathIsSupportSMIME = "IsSupportSMIME";
const CQVString Mgr::m_strPathIsSupportIFAXSMIME = "IsSupportIFAXSMIME";
const CQVString Mgr::m_strPathDeviceVersion = "DeviceVersion";
const CQVString Mgr::m_strPathDeviceVersionName = "DeviceVersionName";
const CQVString Mgr::m_strPathSoftwareVersion = "SoftwareVersion";
const CQVString Mgr::m_strPathSoftwareVersionName = "SoftwareVersionName";
const CQVString Mgr::m_strPathIconID = "IconID";
const CQVString Mgr::m_strPathCIV = "CIV";
const CQVString Mgr::m_strPathSMBLoginNameLength = "SMBLoginNameLength";

namespace {

// The parts of the device-type file's path below the data folder.
constexpr const char* kPathSeparator = "/";
constexpr const char* kTargetPath = "Target/";
constexpr const char* kDevicePath = "Device/";

BlLogging* log() { return GetCommonLogger(); }

// True when ID names OID or an ancestor of it by whole components.
bool continues(std::string_view oid, std::string_view id) {
  // For the id "1.2" the oid "1.2.3" passes, since a dot follows the prefix, while "1.23" fails.
  // An id "1.2." passes for "1.2.3" because the dot is its own last character.
  if (id.empty() || oid.size() < id.size() || oid.compare(0, id.size(), id) != 0) return false;
  return oid.size() == id.size() || id.back() == '.' || oid[id.size()] == '.';
}

// The C library's decimal reading (no digits: 0), as an unsigned value.
unsigned int decimal(const CQVString& text) {
  // Reading stops at the first character that is not a digit, so "12abc" gives 12.
  return static_cast<unsigned int>(std::strtol(text.c_str(), nullptr, 10));
}

// Copies the installed device-type file to TARGET when TARGET is missing or
// older than it.  Failures leave TARGET as it was; the read reports them.
// The data folder may be shared by a group of administrators: its folder is
// made for that group (fd::paths::ensure_shared_dir), and the copy replaces
// TARGET rather than writing into it, so that another administrator's copy
// is renewed too.
void refresh_from_installation(const std::string& target) {
  // The installed file sits below the share directory in the same subfolders that Initialize uses
  // below the data folder.
  const fs::path installed = fs::path(fd::paths::share_dir()) / kTargetPath / kDevicePath /
                             Mgr::STR_DEVICETYPE_FILENAME.c_str();
  std::error_code ec;
  const auto installed_time = fs::last_write_time(installed, ec);
  // Without a time for the installed file there is nothing to copy from, so the target stays as it
  // is.
  if (ec) return;
  const auto target_time = fs::last_write_time(target, ec);
  // An error here, such as a missing target, goes on to the copy. Equal times count as up to date.
  if (!ec && target_time >= installed_time) return;
  if (!fd::paths::ensure_shared_dir(fs::path(target).parent_path().string())) return;
  std::string content;
  if (!fd::paths::read_file(installed.string(), content)) return;
  fd::paths::write_file_atomic(target, content, 0644);
}

// The values of one entry's fields: for each name, the first child element
// of that name (without namespace), found in one pass over the entry's
// children rather than one search per field.
class EntryFields {
 public:
  // The values index the three arrays at the end of the class. A new field goes before kCount,
  // with its name at the same place in the constructor's list; a shift in one of the two would
  // file one element's text under another field.
  enum Field { ID, Name, Korrin, SNMP, HTTP, Reboot, KO, SMIME, IFaxSMIME, DeviceVersion, DeviceVersionName,
               SoftwareVersion, SoftwareVersionName, Icon, CIV, SMBLength, kCount };

  EntryFields() : m_names{&Mgr::m_strPathID, &Mgr::m_strPathName, &Mgr::m_strPathIsSupportKorrin,
                          &Mgr::m_strPathIsSupportSNMP, &Mgr::m_strPathIsSupportHTTP, &Mgr::m_strPathRebootMode,
                          &Mgr::m_strPathKOMode, &Mgr::m_strPathIsSupportSMIME, &Mgr::m_strPathIsSupportIFAXSMIME,
                          &Mgr::m_strPathDeviceVersion, &Mgr::m_strPathDeviceVersionName,
                          &Mgr::m_strPathSoftwareVersion, &Mgr::m_strPathSoftwareVersionName,
                          &Mgr::m_strPathIconID, &Mgr::m_strPathCIV, &Mgr::m_strPathSMBLoginNameLength} {}

  // False when the walk over the children fails (out of memory is passed on,
  // as the reader does).
  bool Read(CRVXMLReader& reader, const IXMLDOMNode& entry) {
    // LoadFile uses one object for all entries, so the flags must be reset: a leftover one would
    // make Walk skip the field and Get return the text of the entry before. The values need no
    // reset, as Get ignores them while the flag is false.
    for (bool& found : m_found) found = false;
    try {
      Walk(reader, entry);
    } catch (const fd::xml::ComError& e) {
      if (e.Error() == fd::xml::kOutOfMemory) throw;
      return false;
    }
    return true;
  }
  // The field's text; false (TEXT emptied) when the entry has none.
  bool Get(Field field, CQVString& text) const {
    text = m_found[field] ? m_values[field] : CQVString();
    return m_found[field];
  }
  const CQVString& NameOf(Field field) const { return *m_names[field]; }

 private:
  void Walk(CRVXMLReader& reader, const IXMLDOMNode& entry) {
    for (IXMLDOMNode child = entry.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
      for (int field = 0; field < kCount; ++field) {
        if (m_found[field]) continue;
        const CQVString& name = *m_names[field];
        if (!child.hasName(std::string_view(name.c_str(), name.length())) || !child.namespaceURI().empty()) continue;
        // When GetNodeValue returns 0 the field stays unfound, and a later child of the same name
        // gets another try.
        m_found[field] = reader.GetNodeValue(&child, m_values[field]) != 0;
        break;
      }
    }
  }

  const CQVString* m_names[kCount];
  CQVString m_values[kCount];
  bool m_found[kCount] = {};
};

// Says what an absent element means to read_flag: a failure logged at level 1, or a line at level
// 2 and the caller's default.
enum class Need { Required, Warned };

// Reads the boolean FIELD of an entry into VALUE.  A required element that
// is absent fails; a warned one keeps VALUE.  A text other than "true" or
// "false" fails.
ECode read_flag(const EntryFields& fields, EntryFields::Field field, Need need, int index, bool& value) {
  CQVString text;
  const CQVString& name = fields.NameOf(field);
  if (!fields.Get(field, text)) {
    log()->LogWrite(need == Need::Required ? 1 : 2, "CRVDeviceTypeMgr:XML node failed:%s index=%d", name.c_str(),
                    index);
    return need == Need::Required ? NRVResult::kFailed : NRVResult::kSuccess;
  }
  if (CVI::GetBoolValueFromString(text, value)) return NRVResult::kSuccess;
  log()->LogWrite(1, "CRVDeviceTypeMgr:XML value failed:%s %s index=%d", name.c_str(), text.c_str(), index);
  return NRVResult::kFailed;
}

}  // namespace

// Deleting the current manager calls Set(nullptr) on m_MgrCleaner from the manager's destructor,
// so that call arrives while this destructor is still running. With no manager, the delete does
// nothing.
CRVDeviceTypeMgrCleaner::~CRVDeviceTypeMgrCleaner() {
  delete m_pMgr;
  m_pMgr = nullptr;
}

// The first call that brings a folder creates the manager. Later calls ignore the folder and
// return the same object, and a null folder before that gives null. The result of new is not kept
// here because the constructor stores it. The object is returned even when loading failed, so
// callers that depend on the data ask GetInitializeState.
CRVDeviceTypeMgr* Mgr::GetDeviceTypeMgr(const CQVString* data_folder) {
  if (!m_pDeviceTypeMgr && data_folder) new CRVDeviceTypeMgr(*data_folder);
  return m_pDeviceTypeMgr;
}

// Construction alone makes the object the current manager, both for GetDeviceTypeMgr and for the
// cleaner.
CRVDeviceTypeMgr::CRVDeviceTypeMgr() {
  m_pDeviceTypeMgr = this;
  m_MgrCleaner.Set(this);
}

// The object is already registered when Initialize runs. A constructor cannot return the result
// code, so GetInitializeState is the way to learn of a failure.
CRVDeviceTypeMgr::CRVDeviceTypeMgr(const CQVString& data_folder) : CRVDeviceTypeMgr() { Initialize(data_folder); }

CRVDeviceTypeMgr::~CRVDeviceTypeMgr() {
  for (CRVDeviceType* type : m_deviceTypes) delete type;
  m_deviceTypes.clear();
  m_index.clear();
  // Only the current manager unregisters itself, so destroying one that has been replaced leaves
  // its successor in place.
  if (m_pDeviceTypeMgr == this) {
    m_pDeviceTypeMgr = nullptr;
    m_MgrCleaner.Set(nullptr);
  }
}

// An empty folder is allowed: the path is then the relative "Target/Device/BLRVDeviceType.xml",
// and no renewal from the installation is tried.
ECode Mgr::Initialize(const CQVString& data_folder) {
  CQVString folder = data_folder;
  if (!folder.empty()) {
    const std::string_view text(folder.c_str(), folder.size());
    if (text.back() != kPathSeparator[0]) folder += kPathSeparator;
    // The length is tested after the separator is added: "a" becomes "a/" and is refused, as is
    // "/" alone, while "/a" becomes "/a/" and passes.
    if (folder.size() < 3) return NRVResult::kInvalidArgument;
  }
  m_strDataFolder = folder;
  const CQVString path = folder + kTargetPath + kDevicePath + STR_DEVICETYPE_FILENAME;
  // This has to come before LoadFile so that the load sees the renewed file. It returns nothing;
  // if it fails, the load goes on with whatever file is there.
  if (!folder.empty()) refresh_from_installation(path.c_str());
  ECode rc = LoadFile(path);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVDeviceTypeMgr:Load file failed:%s", path.c_str());
    return rc;
  }
  rc = LoadPluginIDs();
  if (rc != NRVResult::kSuccess) return rc;
  // Set after both loads, so that on a new object a failure in either one leaves
  // GetInitializeState reporting failure.
  m_bInitialized = true;
  return NRVResult::kSuccess;
}

// Fills two holders with the same IDs: a list in the order the plug-ins report them, and a map
// that IsSupportedByHarrow asks. Each exit after the plug-in manager is created also destroys it.
ECode Mgr::LoadPluginIDs() {
  IPmmPluginManager* plugins = pmd_create_plugin_manager(nullptr);
  if (!plugins) return NRVResult::kFailed;
  IPmcPtrList<char>* ids = nullptr;
  if (plugins->load() != 0 || plugins->get_supported_product_ids(&ids) != 0 || !ids) {
    plugins->destroy();
    return NRVResult::kFailed;
  }
  if (IPmcPosition* at = ids->create_head_position(nullptr)) {
    // Null data marks the end of the list, so the position is moved on first and then read again.
    for (char* id = ids->get_data(at); id; ids->get_next(at), id = ids->get_data(at)) {
      m_pluginOIDs.Append(id);
      // The stored value carries no meaning; the lookup asks just whether the key is present.
      m_pluginIndex.emplace(id, true);
    }
    ids->destroy_position(at);
  }
  // The list is released before the plug-in manager that handed it out is destroyed; keep this
  // order.
  ids->release();
  plugins->destroy();
  return NRVResult::kSuccess;
}

ECode Mgr::GetInitializeState() const { return m_bInitialized ? NRVResult::kSuccess : NRVResult::kFailed; }

// Changes the flag and nothing else: the records stay, and the queries go on answering until the
// object is deleted. A second call fails.
ECode Mgr::Finalize() {
  if (!m_bInitialized) return NRVResult::kFailed;
  m_bInitialized = false;
  return NRVResult::kSuccess;
}

// Adds one record for each DeviceType node found from the root, in file order. A bad entry ends
// the load, but the entries before it are already stored and remain: if the third is bad, two
// records have been added.
ECode Mgr::LoadFile(CQVString path) {
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVDeviceTypeMgr:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root)) return NRVResult::kFailed;
  IXMLDOMNodeList entries;
  long count = 0;
  if (!reader.GetListByPath(&root, m_strPathDeviceType, &entries) || !reader.GetListLength(&entries, &count))
    return NRVResult::kFailed;
  // Made once outside the loop so that its arrays of strings are reused from entry to entry.
  EntryFields fields;
  using F = EntryFields;
  for (int i = 0; i < count; ++i) {
    IXMLDOMNode entry;
    if (!reader.GetNodeAt(&entries, i, &entry)) return NRVResult::kFailed;
    if (!fields.Read(reader, entry)) return NRVResult::kFailed;
    // Every optional value starts from its default for each entry, the
    // icon and device version as well, so that an entry never inherits
    // them from the one before.
    CQVString id, name, text;
    bool korrin = false, snmp = false, http = false, ko = false, smime = false, ifax_smime = false;
    CRVDeviceType::ERebootMode reboot = CRVDeviceType::SNMPMode;
    CQVString device_version, device_version_name, software_version, software_version_name;
    unsigned int icon = 0, smb_length = 0;
    CRVDMPVersion civ{mfcstd::CString("0")};

    // OID and Name have no default, so an entry that lacks either ends the whole load instead of
    // being skipped.
    for (F::Field field : {F::ID, F::Name}) {
      if (!fields.Get(field, field == F::ID ? id : name)) {
        log()->LogWrite(1, "CRVDeviceTypeMgr:XML node failed:%s index=%d", fields.NameOf(field).c_str(), i);
        return NRVResult::kFailed;
      }
    }
    ECode rc = read_flag(fields, F::Korrin, Need::Required, i, korrin);
    // Each read runs only while those before it succeeded, so the log names the first bad field
    // and rc keeps its code.
    if (rc == NRVResult::kSuccess) rc = read_flag(fields, F::SNMP, Need::Required, i, snmp);
    if (rc == NRVResult::kSuccess) rc = read_flag(fields, F::HTTP, Need::Required, i, http);
    if (rc != NRVResult::kSuccess) return rc;
    // An absent RebootMode keeps SNMPMode and is merely logged, whereas a text that cannot be
    // interpreted fails the load.
    if (!fields.Get(F::Reboot, text)) {
      log()->LogWrite(2, "CRVDeviceTypeMgr:XML node failed:%s index=%d", m_strPathRebootMode.c_str(), i);
    } else if (!CVI::GetRebootModeFromString(text, reboot)) {
      log()->LogWrite(1, "CRVDeviceTypeMgr:XML value failed:%s %s index=%d", m_strPathRebootMode.c_str(),
                      text.c_str(), i);
      return NRVResult::kFailed;
    }
    rc = read_flag(fields, F::KO, Need::Warned, i, ko);
    if (rc == NRVResult::kSuccess) rc = read_flag(fields, F::SMIME, Need::Warned, i, smime);
    if (rc == NRVResult::kSuccess) rc = read_flag(fields, F::IFaxSMIME, Need::Warned, i, ifax_smime);
    if (rc != NRVResult::kSuccess) return rc;
    // Get empties the text when the element is absent, so these four need neither a check nor a
    // default of their own.
    fields.Get(F::DeviceVersion, device_version);
    fields.Get(F::DeviceVersionName, device_version_name);
    fields.Get(F::SoftwareVersion, software_version);
    fields.Get(F::SoftwareVersionName, software_version_name);
    // A text without digits gives 0, the same as an absent element.
    if (fields.Get(F::Icon, text)) icon = decimal(text);
    if (fields.Get(F::CIV, text)) civ = mfcstd::CString(text.c_str());
    if (fields.Get(F::SMBLength, text)) smb_length = decimal(text);

    CRVDeviceType* type = nullptr;
    // The record is added after all fields have been read and checked, so a failing entry leaves
    // no half-filled record behind. AddDeviceType hands back the stored object itself, and the
    // setters below write straight into it.
    rc = AddDeviceType(id, name, korrin, type);
    if (rc != NRVResult::kSuccess) return rc;
    type->SetSupportSNMP(snmp);
    type->SetSupportHTTP(http);
    type->SetIconID(icon);
    type->SetCIV(civ);
    type->SetRebootMode(reboot);
    type->SetKOMode(ko);
    type->SetSupportSMIME(smime);
    type->SetSupportIFAXSMIME(ifax_smime);
    type->SetDeviceVersion(device_version);
    type->SetDeviceVersionName(device_version_name);
    type->SetSoftwareVersion(software_version);
    type->SetSoftwareVersionName(software_version_name);
    type->SetSMBLoginNameLength(smb_length);
  }
  return NRVResult::kSuccess;
}

ECode Mgr::AddDeviceType(const CQVString& id, const CQVString& name, bool korrin) {
  CRVDeviceType* created = nullptr;
  return AddDeviceType(id, name, korrin, created);
}

// The vector takes ownership, and CREATED points at the stored object, which is good until that
// record is deleted. Duplicate IDs are accepted: they share one index entry that lists their
// positions in rising order, and a lookup by ID takes the first.
ECode Mgr::AddDeviceType(const CQVString& id, const CQVString& name, bool korrin, CRVDeviceType*& created) {
  created = new CRVDeviceType(id, name, korrin);
  m_deviceTypes.push_back(created);
  m_index[id.c_str()].push_back(static_cast<unsigned int>(m_deviceTypes.size() - 1));
  return NRVResult::kSuccess;
}

// Deletes just the first record with this ID; if there is a duplicate, the next lookup finds that
// one.
ECode Mgr::DeleteDeviceType(const CQVString& id) {
  const std::vector<unsigned int>* found = TypesWithID(id.c_str());
  if (!found) return NRVResult::kNotFound;
  // The position is passed by value, which matters because Reindex destroys the vector that FOUND
  // points to.
  return DeleteDeviceType(found->front());
}

ECode Mgr::DeleteDeviceType(unsigned int index) {
  if (index >= m_deviceTypes.size()) return NRVResult::kInvalidArgument;
  delete m_deviceTypes[index];
  m_deviceTypes.erase(m_deviceTypes.begin() + index);
  // Erasing moves the later records down one place, so the positions noted for them are wrong
  // until the index is rebuilt: after record 1 of 0 to 3 is deleted, the one from 3 sits at 2.
  Reindex();
  return NRVResult::kSuccess;
}

// Walks from the front, so that the positions under one ID come out in rising order, just as
// AddDeviceType leaves them.
void Mgr::Reindex() {
  m_index.clear();
  for (unsigned int i = 0; i < m_deviceTypes.size(); ++i) m_index[m_deviceTypes[i]->GetDeviceTypeID().c_str()].push_back(i);
}

// The pointer leads into m_index and is good only until the index next changes. A result that is
// not null has at least one position, because an entry is made together with its first one;
// callers rely on this when they use front() unchecked.
const std::vector<unsigned int>* Mgr::TypesWithID(const std::string& oid) const {
  auto it = m_index.find(oid);
  return it == m_index.end() ? nullptr : &it->second;
}

ECode Mgr::GetDeviceTypeByIndex(unsigned int index, CRVDeviceType& out) const {
  if (index >= m_deviceTypes.size()) return NRVResult::kInvalidArgument;
  out = *m_deviceTypes[index];
  return NRVResult::kSuccess;
}

ECode Mgr::GetDeviceTypeByID(const CQVString& oid, CRVDeviceType& out) const {
  const std::vector<unsigned int>* found = TypesWithID(oid.c_str());
  if (!found) return NRVResult::kNotFound;
  out = *m_deviceTypes[found->front()];
  return NRVResult::kSuccess;
}

// Unknown IDs are passed over without an error, so the result can be shorter than the request. OUT
// is not cleared first, unlike in GetDeviceTypeList; the records go after what it already holds.
ECode Mgr::GetDeviceTypeByID(const CRVQVStringList& oids, CRVDeviceTypeList& out) const {
  CQVString oid;
  for (unsigned int i = 0; i < oids.GetItemCount(); ++i) {
    if (!oids.GetItem(i, oid)) return NRVResult::kInvalidArgument;
    if (const std::vector<unsigned int>* found = TypesWithID(oid.c_str())) out.Append(*m_deviceTypes[found->front()]);
  }
  return NRVResult::kSuccess;
}

ECode Mgr::GetDeviceTypeList(CRVDeviceTypeList& out) const {
  out.RemoveAll();
  for (const CRVDeviceType* type : m_deviceTypes) out.Append(*type);
  return NRVResult::kSuccess;
}

// The order of the arguments matters: the oid "1.2.3" is compatible with the type "1.2", but not
// the other way round.
bool Mgr::IsCompatibleDeviceType(const CQVString& oid, const CQVString& type_id) {
  if (oid.empty() || type_id.empty()) return false;
  return continues({oid.c_str(), oid.size()}, {type_id.c_str(), type_id.size()});
}

ECode Mgr::GetCompatibleDeviceType(const CQVString& oid, CRVQVStringList& out) const {
  out.RemoveAll();
  // The compatible IDs are OID itself and its ancestors by whole
  // components: look each up in the index, then report them in the
  // manager's order.
  std::vector<unsigned int> hits;
  const std::string_view text(oid.c_str(), oid.size());
  // For "1.2.3" the ends are 1, 3 and 5, and the texts looked up are "1", "1.", "1.2", "1.2." and
  // "1.2.3". The forms with a final dot are needed because IsCompatibleDeviceType accepts such IDs
  // as well.
  for (std::size_t end = 0; end <= text.size(); ++end) {
    if (end != text.size() && text[end] != '.') continue;
    for (std::size_t cut : {end, end + 1}) {
      // A cut of 0 would look up the empty text, which counts as no ancestor; it comes up when OID
      // is empty or starts with a dot. At the end of the text there is no dot left to include.
      if (cut == 0 || cut > text.size() || (cut == end + 1 && end == text.size())) continue;
      if (const std::vector<unsigned int>* found = TypesWithID(std::string(text.substr(0, cut))))
        hits.insert(hits.end(), found->begin(), found->end());
    }
  }
  // The hits arrive grouped by prefix length; rising positions are the order of the records in
  // m_deviceTypes.
  std::sort(hits.begin(), hits.end());
  for (unsigned int i : hits) out.Append(m_deviceTypes[i]->GetDeviceTypeID());
  return NRVResult::kSuccess;
}

namespace {

// The longest text of LIST, the first of equal length; false when LIST is
// empty or that text is.
bool longest(const CRVQVStringList& list, CQVString& out) {
  CQVString best, item;
  bool any = false;
  for (unsigned int i = 0; i < list.GetItemCount(); ++i) {
    list.GetItem(i, item);
    if (!any || item.size() > best.size()) best = item;
    any = true;
  }
  if (!any || best.empty()) return false;
  out = best;
  return true;
}

}  // namespace

ECode Mgr::GetCompatibleDeviceType(const CQVString& oid, CQVString& out) const {
  CRVQVStringList compatible;
  GetCompatibleDeviceType(oid, compatible);
  return longest(compatible, out) ? NRVResult::kSuccess : NRVResult::kNoCompatibleDeviceType;
}

// Finds the nearest ancestor that both OIDs share: with the types "1" and "1.2", the OIDs "1.2.3"
// and "1.2.4" both match the two, and "1.2" is returned.
ECode Mgr::GetCompatibleDeviceType(const CQVString& first, const CQVString& second, CQVString& out) const {
  CRVQVStringList a, b, both;
  GetCompatibleDeviceType(first, a);
  GetCompatibleDeviceType(second, b);
  MatchDeviceTypeList(a, b, both);
  return longest(both, out) ? NRVResult::kSuccess : NRVResult::kNoCompatibleDeviceType;
}

// Compares each pair and keeps the order of FIRST. An ID is reported once per matching pair, so
// two copies in each list give four. OUT is cleared before the lists are read and must not be one
// of them.
ECode Mgr::MatchDeviceTypeList(const CRVQVStringList& first, const CRVQVStringList& second, CRVQVStringList& out) {
  out.RemoveAll();
  CQVString a, b;
  for (unsigned int i = 0; i < first.GetItemCount(); ++i) {
    first.GetItem(i, a);
    for (unsigned int j = 0; j < second.GetItemCount(); ++j) {
      second.GetItem(j, b);
      if (a == b) out.Append(a);
    }
  }
  return NRVResult::kSuccess;
}

bool Mgr::IsSupportedByHarrow(const CQVString& oid) const {
  return oid == m_strDefaultOID || m_pluginIndex.count(oid.c_str()) != 0;
}

ECode Mgr::GetFutureCompatibleDeviceTypes(const CQVString& oid, CRVQVStringList& out) const {
  // An empty OID is refused before OUT is cleared, so the caller's list keeps its content.
  if (oid.empty()) return NRVResult::kInvalidArgument;
  out.RemoveAll();
  for (const CRVDeviceType* type : m_deviceTypes) {
    const CQVString& id = type->GetDeviceTypeID();
    if (id != oid && IsCompatibleDeviceType(id, oid)) out.Append(id);
  }
  return NRVResult::kSuccess;
}

// Uses the same test as GetFutureCompatibleDeviceTypes but stops at the first hit. Keep the two
// conditions alike, so that true here means a list there that is not empty.
bool Mgr::IsUpgradableOID(const CQVString& oid) const {
  if (oid.empty()) return false;
  for (const CRVDeviceType* type : m_deviceTypes) {
    const CQVString& id = type->GetDeviceTypeID();
    if (id != oid && IsCompatibleDeviceType(id, oid)) return true;
  }
  return false;
}
