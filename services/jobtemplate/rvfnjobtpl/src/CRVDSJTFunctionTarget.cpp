/*
 * Carries out job-template commands on one managed device, with a property map as both input and
 * result. Run looks up the target, keeps its account and password in members and picks a handler
 * by the command's name. The handlers open the device through OpenConnection, which passes those
 * members on, so they must be set first. Handlers that act on a single template put its record at
 * the front of the device's list before calling the device. Result codes become function statuses
 * in StatusOf and FormatErrorCode.
 */
#include "rvfnjobtpl/CRVDSJTFunctionTarget.h"

#include "CRVJobTemDevice.h"
#include "MapAccess.h"
#include "Module.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVPropertyMapService.h>

#include <mfcstd/CString.h>

#include <cstring>
#include <memory>

using qvstd::CQVString;
using namespace rvfnjobtpl::detail;
namespace K = NRVJobTemplateKey;
namespace R = NRVJobTemplateResult;
namespace S = NRVJobTemplateStatus;

// The one device model for which GetOwnerLimitation asks the device about its scanner; it is
// compared with the DeviceModel text in the caller's map.
const CQVString CRVDSJTFunctionTarget::m_strModel = "r-model";

CRVDSJTFunctionTarget::CRVDSJTFunctionTarget() = default;
CRVDSJTFunctionTarget::CRVDSJTFunctionTarget(const CRVDSJTFunctionTarget& other) = default;
CRVDSJTFunctionTarget& CRVDSJTFunctionTarget::operator=(const CRVDSJTFunctionTarget& other) = default;
CRVDSJTFunctionTarget::~CRVDSJTFunctionTarget() = default;

// Deletes the object itself, so it must have come from new and must not be touched afterwards.
void CRVDSJTFunctionTarget::destroy() { delete this; }

const char* CRVDSJTFunctionTarget::GetTargetFunctionName() { return CSTR_RVFNJOBTPL; }

// Runs the command on the calling thread and returns only when it has finished. The status of Run
// is dropped and kNotHandled is answered for every command; a caller that needs the outcome has to
// call Run.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::CreateThreadToRun(const char* command,
                                                                               CRVPropertyMap*& map) {
  Run(command, map);
  return S::kNotHandled;
}

CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::Run(const char* command, CRVPropertyMap*& map) {
  Log().LogWrite(16, "CRVDSJTFunctionTarget::Run() In.");
  CQVString device_type, address, account, password;
  // The target is looked up before the command is compared, so an unknown target answers kError
  // even for a command that no handler takes.
  if (GetTargetInfo(device_type, address, account, password) != NRVResult::kSuccess) return S::kError;
  // OpenConnection hands both members to the device object, and AddJobTemplate compares the
  // account name with the wanted owner. They are refreshed on each Run, so a changed login takes
  // effect with the next command.
  m_strAccountName = account;
  m_strPassword = password;

  // Names must match exactly, including case: "Getlimitation" is taken, "GetLimitation" is not. A
  // null command matches nothing and ends in kNotHandled.
  auto is = [command](const char* name) { return command && std::strcmp(command, name) == 0; };
  if (is("Delete")) return DeleteJobTemplate(map, address);
  if (is("Getlimitation")) return GetOwnerLimitation(map, address);
  if (is("SetJTOwner")) return SetJTOwner(map, address);
  if (is("GetJobTemplate")) return GetJobTemplate(map, address);
  if (is("GetAllJobTemplate")) return GetAllJobTemplate(map, address);
  if (is("AddJobTemplate")) return AddJobTemplate(map, address);
  if (is("SetJobTemplate")) return SetJobTemplate(map, address);
  if (is("ConnectKorrinDevice")) return ConnectKorrinDevice(address);
  Log().LogWrite(16, "CRVDSJTFunctionTarget::Run() Out.");
  return S::kNotHandled;
}

// ------------------------------------------------------------ the target

NRVResult::ECode CRVDSJTFunctionTarget::GetTargetInfo(CQVString& device_type, CQVString& address,
                                                      CQVString& account, CQVString& password) {
  CRVCommonTargetMgr* manager = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!manager) return NRVResult::kFailed;
  CRVCommonTarget target;
  NRVResult::ECode rc = manager->GetTargetByID(GetTargetID(), target);
  if (rc != NRVResult::kSuccess) return rc;
  device_type = target.GetDeviceType();
  address = target.GetAddress();
  account = target.GetAccountName();
  password = target.GetPassword();
  return NRVResult::kSuccess;
}

// On failure port is left untouched, which is why OpenConnection sets it to 0 before the call.
NRVResult::ECode CRVDSJTFunctionTarget::GetKorrinPortInfo(int& port) {
  CRVCommonTargetMgr* manager = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!manager) return NRVResult::kFailed;
  CRVCommonTarget target;
  NRVResult::ECode rc = manager->GetTargetByID(GetTargetID(), target);
  if (rc != NRVResult::kSuccess) return rc;
  port = static_cast<int>(target.GetKorrinPort());
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVDSJTFunctionTarget::ConnectManagement(IPmdDevice*& device, IPmmPluginManager*& manager,
                                                          IKORRINiManagement*& factory,
                                                          NVxmi::ISoapParameter*& parameter) {
  return ConnectDevice(device, manager, factory, parameter);
}

// Resolves the target's address with GetIPAddress. The connection type it also gives is not passed
// on, and resolved is written only on success.
bool CRVDSJTFunctionTarget::ResolveAddress(const CQVString& address, CQVString& resolved) {
  mfcstd::CString ip;
  EConnectionType type = kConnectIP;
  if (!GetIPAddress(mfcstd::CString(address.c_str()), ip, type)) return false;
  resolved = ip.GetString();
  return true;
}

// Makes a connected device object for the target. On success the caller owns it; on any failure
// device is null, so handlers can put it into a unique_ptr before they look at the status. A
// non-null adjust_entry is a template entry whose document must first be pointed at this device.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::OpenConnection(const CQVString& address,
                                                                            CRVJobTemDevice*& device,
                                                                            CRVPropertyMap* adjust_entry) {
  device = nullptr;
  CQVString resolved;
  if (!ResolveAddress(address, resolved)) return S::kInvalidAddress;
  int port = 0;
  GetKorrinPortInfo(port);
  CRVCommonTargetMgr* manager = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  CRVCommonTarget target;
  if (!manager || manager->GetTargetByID(GetTargetID(), target) != NRVResult::kSuccess) return S::kError;
  // Adjusting comes before the device object is made, so a document that cannot be adjusted ends
  // the command with nothing sent. The nodes of the entry are changed in place; callers that pass
  // one must therefore read the document from the map after this function returns, not before.
  if (adjust_entry && AdjustOIDwithJobtemplate(adjust_entry) != NRVResult::kSuccess) return S::kError;
  auto made = std::make_unique<CRVJobTemDevice>(this, resolved.c_str(), m_strAccountName, m_strPassword, port,
                                                target.GetCommunity(), target.GetWriteCommunity());
  // Until this succeeds made still owns the object, so a failed connection deletes it on return.
  NRVResult::ECode rc = made->initialize_IKORRINi();
  if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);
  device = made.release();
  return S::kSuccess;
}

// ------------------------------------------------------------ the commands

CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::DeleteJobTemplate(CRVPropertyMap*& map,
                                                                               CQVString address) {
  const CQVString identifier = string_value(map, K::kIdentifier);
  const CQVString document = string_value(map, K::kInstructionFile);
  // Without an identifier there is nothing to delete on the device, so this counts as success and
  // no connection is opened. The other commands for an existing template answer kTargetUnkown in
  // this case.
  if (identifier.empty()) return S::kSuccess;
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;
  device->Records().push_front({identifier, document, "", ""});
  return StatusOf(device->deleteJobTemplate());
}

// Fills the map with the device's owner limits. Single values are written as they arrive, so the
// scanner, tally-on and administrator nodes may already be changed when a later query fails; the
// two ID lists are replaced only after both have been read.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::GetOwnerLimitation(CRVPropertyMap*& map,
                                                                                CQVString address) {
  Log().LogWrite(16, "CRVDSJTFunctionTarget::GetOwnerLimitation() In.");
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;

  bool scanner = true;
  // For other models the device is not asked and the ScannerOption node keeps the value the caller
  // gave it.
  if (string_value(map, K::kDeviceModel) == m_strModel) {
    NRVResult::ECode rc = device->GetScannerOption(scanner);
    if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);
    if (CRVPropertyMapBool* node = bool_child(map, K::kScannerOption)) node->setValue(scanner);
  }
  NRVResult::ECode rc = device->GetUserID();
  if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);
  if (CRVPropertyMapNumberUnsigned* node = unsigned_child(map, K::kTallyonMode))
    node->setValue(static_cast<unsigned long>(device->TallyonMode()));
  if (CRVPropertyMapString* node = string_child(map, K::kAdminName)) node->setValue(m_strAccountName);
  rc = device->GetMailBoxID();
  if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);

  // Replaces the whole content of a list node; a missing list is skipped. An empty values leaves
  // the list empty, so entries from an earlier call do not survive.
  auto refill = [](CRVPropertyMap* list_node, const char* item_name, const std::vector<CQVString>& values) {
    CRVPropertyMapListOrStruct* list = container(list_node);
    if (!list) return;
    while (list->count() > 0) {
      CRVPropertyMap* last = (*list)[list->count() - 1];
      // An entry is removed by its name where it has a node, and by its index when that gives
      // nothing. Removing only detaches the node, so it is deleted here.
      CRVPropertyMap* removed = last ? list->findAndRemove(last->getAttrName()) : list->remove(list->count() - 1);
      if (!removed) removed = list->remove(list->count() - 1);
      delete removed;
    }
    for (const CQVString& value : values) list->append(new CRVPropertyMapString(item_name, value));
  };
  refill(child(map, K::kUserIDList), K::kUserId, device->UserIDs());
  refill(child(map, K::kMailBoxIDList), K::kMailBoxId, device->MailBoxIDs());
  Log().LogWrite(16, "CRVDSJTFunctionTarget::GetOwnerLimitation() Out.");
  return S::kSuccess;
}

CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::SetJTOwner(CRVPropertyMap*& map, CQVString address) {
  const CQVString identifier = string_value(map, K::kIdentifier);
  if (identifier.empty()) return S::kTargetUnkown;
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;
  // Only the owner is to change, so the record's document is left empty.
  device->Records().push_front({identifier, "", string_value(map, K::kOwnerType), string_value(map, K::kOwner)});
  return StatusOf(device->SetJobTemplateOwner());
}

CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::GetJobTemplate(CRVPropertyMap*& map,
                                                                            CQVString address) {
  const CQVString identifier = string_value(map, K::kIdentifier);
  const CQVString document = string_value(map, K::kInstructionFile);
  if (identifier.empty()) return S::kTargetUnkown;
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;
  device->Records().push_front({identifier, document, "", ""});
  NRVResult::ECode rc = device->GetJobTemplate();
  // The map is filled only after a successful read; on failure the entry keeps its old values.
  if (rc == NRVResult::kSuccess) ItemToPropertyMap(map, *device);
  return StatusOf(rc);
}

// Replaces the prototype in the list by one entry for each template on the device. With a list
// holding only the prototype and three records, it grows to four entries and ends with three. If
// the device cannot be read, the list is returned unchanged, prototype included.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::GetAllJobTemplate(CRVPropertyMap*& map,
                                                                               CQVString address) {
  CRVPropertyMapListOrStruct* list = container(map);
  // The entries are copies of the prototype the service puts first.
  if (!list || list->count() == 0 || !(*list)[0]) return S::kError;
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;
  NRVResult::ECode rc = device->GetAllJobTemplate();
  if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);

  CRVPropertyMap* prototype = (*list)[0];
  for (const CRVJobTemDevice::CJTInfo& record : device->Records()) {
    CRVPropertyMap* copy = nullptr;
    if (!CRVPropertyMapService::CreatePropertyMapCopy(prototype, copy) || !copy) continue;
    // The copy is appended even when the record's document has no readable header; it then still
    // shows the prototype's values.
    SetJTAttrToPropertyMap(copy, record.strIdentifier, record.strInstructionFile, record.strOwnerType,
                           record.strOwner);
    if (!list->append(copy)) delete copy;
  }
  // The prototype can go only now, since each copy above was made from it. Removing index 0 relies
  // on the new entries having been appended behind it.
  delete list->remove(0);
  // Comes last so that the state also covers the entries just added and the values just written
  // into them.
  list->setAllNodeState(CRVPropertyMap::Origin);
  return S::kSuccess;
}

CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::AddJobTemplate(CRVPropertyMap*& map,
                                                                            CQVString address) {
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw, map);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;
  // Read after OpenConnection on purpose: by now the map holds the document adjusted to this
  // device, and the record must carry that one.
  device->Records().push_front(
      {string_value(map, K::kIdentifier), string_value(map, K::kInstructionFile), "", ""});
  NRVResult::ECode rc = device->AddJobTemplate();
  if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);
  CRVJobTemDevice::CJTInfo& record = device->Records().front();
  // The owner is filled in only after the add, ready for SetJobTemplateOwner and for the map. The
  // record is taken by reference, so this changes the device's own list.
  record.strOwnerType = string_value(map, K::kOwnerType);
  record.strOwner = string_value(map, K::kOwner);
  // A new template is the login account's already.
  if (!(record.strOwner == m_strAccountName && record.strOwnerType == K::kUserId)) {
    rc = device->SetJobTemplateOwner();
    if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);
  }
  ItemToPropertyMap(map, *device);
  return S::kSuccess;
}

CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::SetJobTemplate(CRVPropertyMap*& map,
                                                                            CQVString address) {
  const CQVString identifier = string_value(map, K::kIdentifier);
  if (identifier.empty()) return S::kTargetUnkown;
  CRVJobTemDevice* raw = nullptr;
  // Passing the map adjusts its document to this device; the record below is built afterwards so
  // that it holds the adjusted text.
  EFunctionStatus status = OpenConnection(address, raw, map);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  if (status != S::kSuccess) return status;
  device->Records().push_front({identifier, string_value(map, K::kInstructionFile), string_value(map, K::kOwnerType),
                                string_value(map, K::kOwner)});
  NRVResult::ECode rc = device->SetJobTemplate();
  if (rc != NRVResult::kSuccess) return FormatErrorCode(rc);
  // The owner is set only once the document has been stored, and, unlike in AddJobTemplate, also
  // when it is the login account. A failure here leaves the new document in place.
  return StatusOf(device->SetJobTemplateOwner());
}

// Tests whether the device can be reached with the target's login: the connection is opened,
// closed again when the unique_ptr goes, and only the status is kept.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::ConnectKorrinDevice(CQVString address) {
  CRVJobTemDevice* raw = nullptr;
  EFunctionStatus status = OpenConnection(address, raw);
  std::unique_ptr<CRVJobTemDevice> device(raw);
  return status;
}

// ------------------------------------------------------------ map and records

void CRVDSJTFunctionTarget::ItemToPropertyMap(CRVPropertyMap*& map, CRVJobTemDevice& device) {
  if (device.Records().size() != 1) return;
  const CRVJobTemDevice::CJTInfo& record = device.Records().front();
  SetJTAttrToPropertyMap(map, record.strIdentifier, record.strInstructionFile, record.strOwnerType, record.strOwner);
}

// Fills an entry from a template's identifier, owner and document. Name, description, times,
// mailbox flag and relation ID are not passed in: JTHeaderReader takes them from the document
// itself. An empty document counts as unreadable.
void CRVDSJTFunctionTarget::SetJTAttrToPropertyMap(CRVPropertyMap*& map, const CQVString& identifier,
                                                   const CQVString& instruction_file, const CQVString& owner_type,
                                                   const CQVString& owner) {
  CQVString device_type, address, account, password;
  GetTargetInfo(device_type, address, account, password);
  JobTemplateAttr attr;
  attr.strAddress = address;
  attr.strDeviceType = device_type;
  attr.strIdentifier = identifier;
  attr.strOwnerType = owner_type;
  attr.strOwner = owner;
  attr.strInstructionFile = instruction_file;
  CRVDSTLEAccess access;
  // A document whose header cannot be read leaves the entry as it was.
  if (access.JTHeaderReader(&attr) != NRVResult::kSuccess) return;
  // Only nodes already in the entry are written; none is created, so the caller's entry decides
  // which attributes come back.
  auto set = [&](const char* key, const CQVString& value) {
    if (CRVPropertyMapString* node = string_child(map, key)) node->setValue(value);
  };
  set(K::kIdentifier, attr.strIdentifier);
  set(K::kName, attr.strName);
  set(K::kDescription, attr.strDescription);
  set(K::kOwnerType, attr.strOwnerType);
  set(K::kOwner, attr.strOwner);
  set(K::kCreationDateTime, attr.strCreationTime);
  set(K::kModifiedDateTime, attr.strModificationTime);
  set(K::kInstructionFile, attr.strInstructionFile);
  if (CRVPropertyMapBool* node = bool_child(map, K::kMailboxIn)) node->setValue(attr.bMailboxIn);
  set(K::kRelationID, attr.strRelationID);
}

// Collects an entry into attr, taking address and device type from the target, not from the map.
// The device type matters most: JTAdjustOID writes it into the document as its target. The
// relation ID is not read from the map.
void CRVDSJTFunctionTarget::GetJTAttrFromPropertyMap(CRVPropertyMap* jobTemplate, JobTemplateAttr* attr) {
  if (!attr) return;
  CQVString account, password;
  GetTargetInfo(attr->strDeviceType, attr->strAddress, account, password);
  attr->strIdentifier = string_value(jobTemplate, K::kIdentifier);
  attr->strName = string_value(jobTemplate, K::kName);
  attr->strDescription = string_value(jobTemplate, K::kDescription);
  attr->strOwnerType = string_value(jobTemplate, K::kOwnerType);
  attr->strOwner = string_value(jobTemplate, K::kOwner);
  attr->strCreationTime = string_value(jobTemplate, K::kCreationDateTime);
  attr->strModificationTime = string_value(jobTemplate, K::kModifiedDateTime);
  attr->strInstructionFile = string_value(jobTemplate, K::kInstructionFile);
  attr->strSpare = "";
  CRVPropertyMapBool* mailbox = bool_child(jobTemplate, K::kMailboxIn);
  attr->bMailboxIn = mailbox ? mailbox->getValue() : false;
}

// Writes attr back into the nodes the entry has. Owner type and relation ID are not written, so
// those nodes keep their values. A null attr changes nothing and counts as success.
NRVResult::ECode CRVDSJTFunctionTarget::SetToPropertyMap(CRVPropertyMap*& jobTemplate, JobTemplateAttr* attr) {
  if (!attr) return NRVResult::kSuccess;
  auto set = [&](const char* key, const CQVString& value) {
    if (CRVPropertyMapString* node = string_child(jobTemplate, key)) node->setValue(value);
  };
  set(K::kIdentifier, attr->strIdentifier);
  set(K::kName, attr->strName);
  set(K::kDescription, attr->strDescription);
  set(K::kOwner, attr->strOwner);
  set(K::kCreationDateTime, attr->strCreationTime);
  set(K::kModifiedDateTime, attr->strModificationTime);
  set(K::kInstructionFile, attr->strInstructionFile);
  if (CRVPropertyMapBool* node = bool_child(jobTemplate, K::kMailboxIn)) node->setValue(attr->bMailboxIn);
  return NRVResult::kSuccess;
}

// Points the entry's document at this device: the entry is read into attr, JTAdjustOID rewrites
// the document and reloads the header fields, and the result goes back into the same nodes. If the
// adjustment fails, nothing is written back.
NRVResult::ECode CRVDSJTFunctionTarget::AdjustOIDwithJobtemplate(CRVPropertyMap*& jobTemplate) {
  JobTemplateAttr attr;
  GetJTAttrFromPropertyMap(jobTemplate, &attr);
  CRVDSTLEAccess access;
  if (access.JTAdjustOID(&attr) != NRVResult::kSuccess) return NRVResult::kFailed;
  SetToPropertyMap(jobTemplate, &attr);
  return NRVResult::kSuccess;
}

// ------------------------------------------------------------ statuses

// Only a failure is mapped (and logged as one): a success is no error.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::StatusOf(NRVResult::ECode code) {
  return code == NRVResult::kSuccess ? S::kSuccess : FormatErrorCode(code);
}

// Turns a result code into a status and logs it at level 1 before looking it up, which is why
// StatusOf keeps successes away from it.
CRVDSJTFunctionTarget::EFunctionStatus CRVDSJTFunctionTarget::FormatErrorCode(NRVResult::ECode code) {
  Log().LogWrite(1, "CRVDSJTFunctionTarget::FormatErrorCode() ErrorCode = %d", static_cast<int>(code));
  struct Row {
    int code;
    EFunctionStatus status;
    const char* line;
  };
  // The codes are the plain numbers of NRVJobTemplateResult and must follow any change there. For
  // example, -64 gives kDeleteFailed (8). Codes without a row, such as -52 and -56, fall through
  // to kError (4).
  static constexpr Row kRows[] = {
      {0, S::kSuccess, "CRVDSJTFunctionTarget FormatErrorCode() kSuccess."},
      {-12, S::kTargetUnkown, "CRVDSJTFunctionTarget FormatErrorCode() kTargetUnkown."},
      {-62, S::kInvalidAddress, "CRVDSJTFunctionTarget FormatErrorCode() kInvalidAddress."},
      {-61, S::kConnectFailed, "CRVDSJTFunctionTarget FormatErrorCode() kConnectFailed."},
      {-64, S::kDeleteFailed, "CRVDSJTFunctionTarget FormatErrorCode() kDeleteFailed."},
      {-65, S::kGetFailed, "CRVDSJTFunctionTarget FormatErrorCode() kGetFailed."},
      {-66, S::kSetFailed, "CRVDSJTFunctionTarget FormatErrorCode() kSetFailed."},
      {-63, S::kGetLimitationFailed, "CRVDSJTFunctionTarget FormatErrorCode() kGetLimitationFailed."},
      {-67, S::kGetAllFailed, "CRVDSJTFunctionTarget FormatErrorCode() kGetAllFailed."},
      {-68, S::kAddFailed, "CRVDSJTFunctionTarget FormatErrorCode() kAddFailed."},
      {-71, S::kScannerNotExistError, "CRVDSJTFunctionTarget FormatErrorCode() kScannerNotExistError."},
      {-73, S::kStatus18, nullptr},
      {-84, S::kStatus25, nullptr},
  };
  for (const Row& row : kRows) {
    if (row.code != static_cast<int>(code)) continue;
    // Rows without a text are mapped silently; their number is already in the log from the first
    // line.
    if (row.line) Log().LogWrite(16, "%s", row.line);
    return row.status;
  }
  Log().LogWrite(16, "CRVDSJTFunctionTarget FormatErrorCode() kError.");
  return S::kError;
}
