// CRVDSJTServiceTarget: the checks and helpers the commands share: the
// device's type, owner limits and scanner, status translation, the managed
// target's facts, header fields of an entry, new entries, the language
// check, the private-box link target, device-type compatibility and the
// temporary job-template files.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/IRVPrivateBoxTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/IRVServiceMgrProvider.h>
#include <rvcommon/IRVServiceProvider.h>

#include <BlLogging.h>

#include <fd/paths.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

using namespace rvuijobtpl;
namespace K = NRVJobTemplateKey;

namespace {

// Accepts null and nodes without children, so calls can be nested: in Child(Child(map, a), b) a
// gap at either level simply gives null.
CRVPropertyMap* Child(CRVPropertyMap* node, const char* name) {
  auto* s = node ? node->getPropertyMapListOrStruct() : nullptr;
  return s ? s->find(name) : nullptr;
}

// A missing node gives an empty string, so callers can't tell a missing field from an empty one.
qvstd::CQVString StringOf(CRVPropertyMap* entry, const char* key) {
  qvstd::CQVString value;
  CRVPropertyMapService::getValueString(Child(entry, key), value);
  return value;
}

// Sets the value together with the node's change state. A field that the entry lacks, or that is
// not a string, is skipped without an error.
void SetString(CRVPropertyMap* entry, const char* key, const qvstd::CQVString& value) {
  if (auto* s = Child(entry, key) ? Child(entry, key)->getPropertyMapString() : nullptr)
    s->setValueAndMaintenanceState(value);
}

// Compares case-sensitively: "en-US" begins with "en", but "en" does not begin with "en-US". An
// empty start matches any text, so callers for which that matters have to test for it first.
bool BeginsWith(const qvstd::CQVString& text, const qvstd::CQVString& start) {
  return std::strncmp(text.c_str(), start.c_str(), start.length()) == 0;
}

}  // namespace

// ------------------------------------------------------ limits and checks

NRVResult::ECode CRVDSJTServiceTarget::GetLimitation(CRVPropertyMap*& out) {
  out = Child(m_pPropertyMap, K::kLimitation);
  return out ? NRVResult::kSuccess : NRVResult::kFailed;
}

// Joins two halves: ReadOwnerLimitation runs the function and records nothing,
// OwnerLimitationResult turns the status into a code and a setting result. Code that calls the
// halves one by one has to pass the status on, otherwise a failure leaves no trace.
NRVResult::ECode CRVDSJTServiceTarget::GetOwnerLimitation(CRVPropertyMap*& out) {
  return OwnerLimitationResult(ReadOwnerLimitation(out));
}

// The function gets its own pointer variable, so out keeps pointing at the map's node even if the
// run changes that variable. Without a function target or a limitation node the status is kError.
IRVFunctionTarget::EFunctionStatus CRVDSJTServiceTarget::ReadOwnerLimitation(CRVPropertyMap*& out) {
  GetLimitation(out);
  CRVPropertyMap* node = out;
  return m_pFunctionTarget && node ? m_pFunctionTarget->Run("Getlimitation", node) : IRVFunctionTarget::kError;
}

NRVResult::ECode CRVDSJTServiceTarget::OwnerLimitationResult(IRVFunctionTarget::EFunctionStatus status) {
  if (status == IRVFunctionTarget::kSuccess) return NRVResult::kSuccess;
  Log().LogWrite(1, "CRVDSJTServiceTarget::GetOwnerLimitation Error.");
  return TranslateStatus(status, m_pPropertyMap);
}

// Compares the type stored for the target with the OID that the device itself reports. They must
// be equal in full here, which is stricter than the prefix comparison in IsCompatibleType. A
// nonzero answer of ReadDeviceTypeOID, including its -1 for a missing function target, counts as
// no connection.
NRVResult::ECode CRVDSJTServiceTarget::CheckDeviceType() {
  qvstd::CQVString device_type, address;
  if (GetDeviceTypeAndAddress(device_type, address) != NRVResult::kSuccess) return NJTResult::kNoTargetInfo;
  qvstd::CQVString oid;
  if (ReadDeviceTypeOID(address, oid) != 0) return NJTResult::kNoConnection;
  return oid == device_type ? NRVResult::kSuccess : NJTResult::kWrongDeviceType;
}

// Runs the checks before a write in a fixed order: device type, owner limits, scanner. The first
// failure ends it, and report receives the setting result number, for example 17 for no
// connection. The caller decides through report where that number goes. Failures without a number
// here are returned without calling report.
NRVResult::ECode CRVDSJTServiceTarget::CheckBeforeDeviceWrite(CRVPropertyMap*& limitation,
                                                              const std::function<void(int)>& report,
                                                              bool stop_on_scanner_error) {
  const NRVResult::ECode type = CheckDeviceType();
  if (type == NJTResult::kNoConnection) report(17);
  else if (type == NJTResult::kWrongDeviceType) report(18);
  else if (type == NJTResult::kNoTargetInfo) report(3);
  if (type != NRVResult::kSuccess) return type;
  const NRVResult::ECode limits = GetOwnerLimitation(limitation);
  if (limits == NJTResult::kLimitationFailed) report(27);
  else if (limits == NJTResult::kNoManagementService) report(44);
  if (limits != NRVResult::kSuccess) return limits;
  // Comes after the limits on purpose, because the scanner check reads its flags from the
  // limitation node that GetOwnerLimitation works on.
  const NRVResult::ECode scanner = CheckScannerOption();
  if (scanner == NJTResult::kNoScanner) {
    report(26);
    return scanner;
  }
  return stop_on_scanner_error ? scanner : NRVResult::kSuccess;
}

// Gives -1 if the function target is missing or of another class, otherwise the function's own
// return value; callers take 0 as success.
long CRVDSJTServiceTarget::ReadDeviceTypeOID(const qvstd::CQVString& address, qvstd::CQVString& oid) {
  auto* function = dynamic_cast<CRVCommonFunctionTarget*>(m_pFunctionTarget);
  if (!function) return -1;
  return function->GetTypeOIDFromDevice(address, oid);
}

// Reports kNoScanner under two conditions together: the device model equals m_strModel and the
// scanner flag is false. Another model passes even with a false flag.
NRVResult::ECode CRVDSJTServiceTarget::CheckScannerOption() {
  CRVPropertyMap* limitation = Child(m_pPropertyMap, K::kLimitation);
  // Starts as true, so a map without the flag is treated as having a scanner.
  bool scanner = true;
  CRVPropertyMapService::getValueBool(Child(limitation, K::kScannerOption), scanner);
  if (StringOf(limitation, K::kDeviceModel) == CRVDSJTFunctionTarget::m_strModel && !scanner)
    return NJTResult::kNoScanner;
  return NRVResult::kSuccess;
}

// Like CheckScannerOption, but a missing scanner is also recorded as result 26 and shown at once.
// Text 20388 is the one that the service's table gives for result 26. Callers return the code
// without another dialog.
NRVResult::ECode CRVDSJTServiceTarget::CheckScannerOptionAndReport(long title_id) {
  const NRVResult::ECode code = CheckScannerOption();
  if (code == NJTResult::kNoScanner) {
    SetResult(m_pPropertyMap, 26);
    ShowMessage(title_id, 20388, CRVDSJTService::kFailure);
  }
  return code;
}

// Turns a function status into a result code and, where the row has one, a setting result on the
// node. Status 7 records 17 and returns code -61; status 1 returns -12 and records nothing.
NRVResult::ECode CRVDSJTServiceTarget::TranslateStatus(IRVFunctionTarget::EFunctionStatus status,
                                                       CRVPropertyMap* node) {
  struct Row {
    int status, code, result;
  };
  // result 0: no setting result.
  static constexpr Row kTable[] = {
      {0, 0, 0},     {1, -12, 0},   {6, -62, 16},  {7, -61, 17},  {8, -64, 11},  {9, -65, 7},  {10, -66, 5},
      {11, -63, 24}, {12, -67, 12}, {13, -68, 9},  {17, -71, 26}, {18, -73, 27}, {25, -84, 44},
  };
  for (const Row& row : kTable) {
    if (row.status != static_cast<int>(status)) continue;
    if (row.result) SetResult(node, row.result);
    return NJTResult::Code(row.code);
  }
  // A status without a row is recorded as the general result 3 and returned as kFailed, so a new
  // status needs a row of its own to be told apart.
  SetResult(node, 3);
  return NRVResult::kFailed;
}

// Sets result 37 if the function target's last call ended with a nonzero code and fault sub-code
// 7. It looks at the last call, so it has to run before the function target is used for anything
// else.
void CRVDSJTServiceTarget::CheckDeviceBusy(CRVPropertyMap* node) {
  if (!m_pFunctionTarget) return;
  if (m_pFunctionTarget->GetLastVXMiResultCode() != 0 && static_cast<int>(m_pFunctionTarget->GetLastVXMiFaultSubCode()) == 7)
    SetResult(node, 37);
}

// --------------------------------------------------- the managed target

NRVResult::ECode CRVDSJTServiceTarget::GetDeviceTypeAndAddress(qvstd::CQVString& device_type,
                                                               qvstd::CQVString& address) {
  CRVCommonTargetMgr* mgr = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!mgr) return NRVResult::kFailed;
  CRVCommonTarget target;
  const NRVResult::ECode code = mgr->GetTargetByID(m_strTargetID, target);
  if (code != NRVResult::kSuccess) return code;
  device_type = target.GetDeviceType();
  address = target.GetAddress();
  return NRVResult::kSuccess;
}

// Fails if the device type is not known to the type manager, although the address has been filled
// in by then. GetTargetInfo is more lenient on this point.
NRVResult::ECode CRVDSJTServiceTarget::GetTypeNameAndAddress(qvstd::CQVString& type_name, qvstd::CQVString& address) {
  qvstd::CQVString device_type;
  const NRVResult::ECode code = GetDeviceTypeAndAddress(device_type, address);
  if (code != NRVResult::kSuccess) return code;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (!types) return NRVResult::kFailed;
  CRVDeviceType type;
  const NRVResult::ECode found = types->GetDeviceTypeByID(device_type, type);
  if (found != NRVResult::kSuccess) return found;
  type_name = type.GetDeviceTypeName();
  return NRVResult::kSuccess;
}

// Gives the type stored for the target, without contacting the device. ReadDeviceTypeOID is the
// one that asks the device itself.
bool CRVDSJTServiceTarget::GetDeviceTypeOID(qvstd::CQVString& device_type) {
  qvstd::CQVString address;
  return GetDeviceTypeAndAddress(device_type, address) == NRVResult::kSuccess;
}

// Collects what is needed to reach the device, including the account and password. The log lines
// name just the step, never the values, and additions should keep to that.
NRVResult::ECode CRVDSJTServiceTarget::GetTargetInfo(qvstd::CQVString& device_type, qvstd::CQVString& address,
                                                     qvstd::CQVString& type_name, qvstd::CQVString& account,
                                                     qvstd::CQVString& password) {
  Log().LogWrite(16, "CRVDSJTServiceTarget GetTargetInfo() In.");
  CRVCommonTargetMgr* mgr = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!mgr) {
    Log().LogWrite(1, "CRVDSJTServiceTarget GetTargetInfo() CRVCommonTargetMgr::GetTargetMgr() failed!");
    return NRVResult::kFailed;
  }
  CRVCommonTarget target;
  const NRVResult::ECode code = mgr->GetTargetByID(m_strTargetID, target);
  if (code != NRVResult::kSuccess) {
    Log().LogWrite(1, "CRVDSJTServiceTarget GetTargetInfo() CRVCommonTargetMgr::GetTargetByID() failed!");
    return code;
  }
  device_type = target.GetDeviceType();
  address = target.GetAddress();
  account = target.GetAccountName();
  password = target.GetPassword();
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  // The type, address, account and password are already set when this returns, so kFailed does not
  // mean that the outputs are empty.
  if (!types) return NRVResult::kFailed;
  CRVDeviceType type;
  // An unknown device type is no failure here: type_name keeps the value that the caller passed
  // in.
  if (types->GetDeviceTypeByID(device_type, type) == NRVResult::kSuccess) type_name = type.GetDeviceTypeName();
  Log().LogWrite(16, "CRVDSJTServiceTarget GetTargetInfo() Out.");
  return NRVResult::kSuccess;
}

// ----------------------------------------------------- entries and fields

NRVResult::ECode CRVDSJTServiceTarget::CreateDefaultJobTemplate(CRVPropertyMap*& out) {
  qvstd::CQVString device_type;
  GetDeviceTypeOID(device_type);
  qvstd::CQVString item_name = K::kJobTemplate;
  CRVPropertyMap* item = nullptr;
  const NRVResult::ECode code = GetPropertyMapListDefault(item, device_type, item_name);
  if (code != NRVResult::kSuccess) return code;
  CRVPropertyMap* copy = nullptr;
  if (!CRVPropertyMapService::CreatePropertyMapCopy(item, copy) || !copy) return NJTResult::Code(-3);
  out = copy;
  return NRVResult::kSuccess;
}

// Fills the attributes from an entry. The device type and address come from the managed target,
// not from the entry. Missing text fields become empty strings.
void CRVDSJTServiceTarget::GetJTAttrFromEntry(CRVPropertyMap* entry, JobTemplateAttr& attr) {
  GetDeviceTypeAndAddress(attr.strDeviceType, attr.strAddress);
  attr.strIdentifier = StringOf(entry, K::kIdentifier);
  attr.strName = StringOf(entry, K::kName);
  attr.strDescription = StringOf(entry, K::kDescription);
  attr.strOwnerType = StringOf(entry, K::kOwnerType);
  attr.strOwner = StringOf(entry, K::kOwner);
  attr.strCreationTime = StringOf(entry, K::kCreationDateTime);
  attr.strModificationTime = StringOf(entry, K::kModifiedDateTime);
  // An entry without the mailbox field counts as false, whereas CreateNewJTAttr starts a new
  // template with true.
  bool mailbox = false;
  CRVPropertyMapService::getValueBool(Child(entry, K::kMailboxIn), mailbox);
  attr.bMailboxIn = mailbox;
  attr.strInstructionFile = StringOf(entry, K::kInstructionFile);
  attr.strSpare = "";
}

// Writes the attributes into the entry and keeps the change states up to date, so an altered field
// shows as a change. The device type, address and spare field have no place in the entry and are
// left out. Fields that the entry lacks are skipped, and the call still succeeds.
NRVResult::ECode CRVDSJTServiceTarget::SetJTAttrToEntry(CRVPropertyMap* entry, const JobTemplateAttr& attr) {
  SetString(entry, K::kIdentifier, attr.strIdentifier);
  SetString(entry, K::kName, attr.strName);
  SetString(entry, K::kOwnerType, attr.strOwnerType);
  SetString(entry, K::kOwner, attr.strOwner);
  SetString(entry, K::kCreationDateTime, attr.strCreationTime);
  SetString(entry, K::kModifiedDateTime, attr.strModificationTime);
  SetString(entry, K::kInstructionFile, attr.strInstructionFile);
  SetString(entry, K::kDescription, attr.strDescription);
  if (auto* b = Child(entry, K::kMailboxIn) ? Child(entry, K::kMailboxIn)->getPropertyMapBool() : nullptr)
    b->setValueAndMaintenanceState(attr.bMailboxIn);
  SetString(entry, K::kRelationID, attr.strRelationID);
  return NRVResult::kSuccess;
}

// Creates an entry, fills it and appends it to the template list. Until the append succeeds the
// entry belongs to this method and is deleted on failure; afterwards the list owns it and out
// merely points to it.
NRVResult::ECode CRVDSJTServiceTarget::AddJobTemplateEntry(CRVPropertyMap*& out, JobTemplateAttr& attr) {
  CRVPropertyMap* entry = nullptr;
  if (CreateDefaultJobTemplate(entry) != NRVResult::kSuccess || !entry) {
    delete entry;
    return NRVResult::kFailed;
  }
  CRVPropertyMap* limitation = Child(m_pPropertyMap, K::kLimitation);
  std::uint32_t tallyon = 0;
  // With a nonzero mode number the owner in attr is replaced by the administrator name from the
  // limits. The attributes come in by reference, so the caller sees the new owner as well. A
  // missing number counts as mode 0.
  if (CRVPropertyMapService::getValueNumberUnsigned(Child(limitation, K::kTallyonMode), tallyon) && tallyon != 0) {
    attr.strOwnerType = K::kUserId;
    attr.strOwner = StringOf(limitation, K::kAdminName);
  }
  SetJTAttrToEntry(entry, attr);
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  // Covers both a missing list and a refused append; in either case nobody else owns the entry
  // yet.
  if (!list || !list->append(entry)) {
    delete entry;
    return NRVResult::kFailed;
  }
  // Set after the fields have been written, because writing a field adjusts its state too and
  // would undo an earlier mark. The fields are marked along with the entry, and the root is
  // refreshed last so that it reflects the addition.
  entry->setState(CRVPropertyMap::Added);
  if (auto* s = entry->getPropertyMapListOrStruct())
    for (unsigned i = 0; i < s->count(); ++i) (*s)[i]->setState(CRVPropertyMap::Added);
  if (auto* root = m_pPropertyMap->getPropertyMapListOrStruct()) root->refreshState();
  out = entry;
  return NRVResult::kSuccess;
}

// Prepares the attributes of a new template: user ID as owner type, mailbox access on, and a name
// for a temporary file. Fails if no name could be found; the attributes are reset and partly
// filled in that case too.
NRVResult::ECode CRVDSJTServiceTarget::CreateNewJTAttr(JobTemplateAttr& attr) {
  attr = JobTemplateAttr();
  GetDeviceTypeAndAddress(attr.strDeviceType, attr.strAddress);
  attr.strOwnerType = K::kUserId;
  attr.bMailboxIn = true;
  qvstd::CQVString path;
  GenerateTempFileName(path);
  // Every name of this second may be taken: wait for the next one.  Bounded,
  // so that an unusable temporary folder never hangs the command.
  for (int tries = 0; path.empty() && tries < 5; ++tries) {
    // Blocks the calling thread. With five rounds of 1000 ms the method gives up after about five
    // seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    GenerateTempFileName(path);
  }
  // Creating the file is what reserves the name; only the name is wanted
  // (nothing writes to it), so the empty file goes at once and never stays
  // behind in the private temporary folder.
  if (!path.empty()) std::remove(path.c_str());
  // The path is kept in the attributes and in the target. Both are empty when the method fails.
  attr.strSpare = path;
  m_strTempFile = path;
  return path.empty() ? NRVResult::kFailed : NRVResult::kSuccess;
}

// Makes the current value the original one, so that the node no longer differs from its baseline.
// The three kinds are tried in turn; other nodes, such as nested lists, and null give false and
// stay unchanged.
bool CRVDSJTServiceTarget::CommitOriginValue(CRVPropertyMap* node) {
  if (!node) return false;
  if (auto* s = node->getPropertyMapString()) {
    s->setValueOrigin(s->getValue());
    return true;
  }
  if (auto* b = node->getPropertyMapBool()) {
    b->setValueOrigin(b->getValue());
    return true;
  }
  if (auto* n = node->getPropertyMapNumberUnsigned()) {
    n->setValueOrigin(n->getValue());
    return true;
  }
  return false;
}

// Marks an entry and its direct fields as unchanged. It goes one level deep: the content of a
// nested list is not committed. Used after reading, when the local values are those of the device.
void CRVDSJTServiceTarget::CommitEntry(CRVPropertyMap* entry) {
  if (!entry) return;
  if (auto* s = entry->getPropertyMapListOrStruct())
    for (unsigned i = 0; i < s->count(); ++i) {
      (*s)[i]->setState(CRVPropertyMap::Origin);
      CommitOriginValue((*s)[i]);
    }
  entry->setState(CRVPropertyMap::Origin);
}

// Changes the owner of the selected entries. The type and the name belong together, so an entry
// that lacks either field is skipped and never gets just one of them. A path that can't be
// resolved ends in the same check, since Child accepts null.
void CRVDSJTServiceTarget::SetOwnerOfSelection(CRVQVStringList& paths, const qvstd::CQVString& owner_type,
                                               const qvstd::CQVString& owner) {
  for (unsigned i = 0; i < paths.GetItemCount(); ++i) {
    qvstd::CQVString path;
    paths.GetItem(i, path);
    CRVPropertyMap* entry = CRVPropertyMapService::getNodeByPath(m_pPropertyMap, path);
    if (!Child(entry, K::kOwnerType) || !Child(entry, K::kOwner)) continue;
    SetString(entry, K::kOwnerType, owner_type);
    SetString(entry, K::kOwner, owner);
  }
}

// The same for a whole list, without a look at the entries' states, so entries marked deleted are
// changed too.
void CRVDSJTServiceTarget::SetOwnerOfAll(CRVPropertyMap* list, const qvstd::CQVString& owner_type,
                                         const qvstd::CQVString& owner) {
  auto* s = list ? list->getPropertyMapListOrStruct() : nullptr;
  if (!s) return;
  for (unsigned i = 0; i < s->count(); ++i) {
    CRVPropertyMap* entry = (*s)[i];
    if (!Child(entry, K::kOwnerType) || !Child(entry, K::kOwner)) continue;
    SetString(entry, K::kOwnerType, owner_type);
    SetString(entry, K::kOwner, owner);
  }
}

// Undoes the map from its root, not just the template list. Views are not told here; the service's
// undo command notifies the observer afterwards.
NRVResult::ECode CRVDSJTServiceTarget::UndoChanges() {
  auto* root = m_pPropertyMap ? m_pPropertyMap->getPropertyMapListOrStruct() : nullptr;
  if (!root || !CRVPropertyMapService::undoList(*root)) return NRVResult::kFailed;
  return NRVResult::kSuccess;
}

// ------------------------------------------------------------- language

namespace {

// The code page the user's locale stands for: 936 simplified Chinese, 949
// Korean, 950 traditional Chinese, 932 Japanese, else 1252.
unsigned LocaleCodePage() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset. With LC_ALL empty, LC_CTYPE unset and LANG
    // "ko_KR.UTF-8", the search ends at LANG and the result is 949.
    if (value && *value) {
      locale = value;
      break;
    }
  }
  const std::string text = locale ? locale : "";
  // rfind with position 0 can match at the very start only, which makes it a prefix test.
  auto starts = [&text](const char* prefix) { return text.rfind(prefix, 0) == 0; };
  // Chinese needs the region to choose between simplified and traditional; a bare "zh" matches
  // none of these and ends up at 1252.
  if (starts("zh_CN") || starts("zh_SG")) return 936;
  if (starts("zh_TW") || starts("zh_HK")) return 950;
  if (starts("ko")) return 949;
  if (starts("ja")) return 932;
  return 1252;
}

}  // namespace

// Compares the template's language with the one expected for the user's locale. Under zh_TW the
// code page is 950 and "zh-TW" is expected, so a template in "en-US" is refused, while under 1252
// "en-US" passes because it begins with "en". A template without a language is accepted.
bool CRVDSJTServiceTarget::IsLanguageEditable(const qvstd::CQVString& language) {
  if (language.empty()) {
    Log().LogWrite(16, "Target JobTemplate doesn't have lang attribute.");
    return true;
  }
  const unsigned code_page = LocaleCodePage();
  Log().LogWrite(16, "Target JobTemplate lang attributes is %s", language.c_str());
  Log().LogWrite(16, "Current ACP is %u", code_page);
  // Stays in force for each code page without a branch below, so a Japanese locale (932) expects
  // "en" as well.
  const char* expected = "en";
  if (code_page == 936) expected = "zh-CN";
  else if (code_page == 949) expected = "ko";
  else if (code_page == 950) expected = "zh-TW";
  return BeginsWith(language, expected);
}

// ------------------------------------------------------ private-box links

IRVPrivateBoxTarget* CRVDSJTServiceTarget::GetPrivateBoxTarget() {
  auto* service = dynamic_cast<CRVCommonService*>(m_pService);
  IRVServiceMgrProvider* manager = service ? service->GetServiceMgrProvider() : nullptr;
  IRVServiceProvider* provider = manager ? manager->GetServiceProvider(kPrivateBoxService) : nullptr;
  if (!provider) return nullptr;
  IRVServiceTargetProvider* target = nullptr;
  if (provider->GetServiceTarget(m_strTargetID, target) != NRVResult::kSuccess || !target) return nullptr;
  // The private-box service hands out its target in its own interface.
  return reinterpret_cast<IRVPrivateBoxTarget*>(target);
}

// --------------------------------------------------------- compatibility

bool CRVDSJTServiceTarget::IsSupportedOID(const qvstd::CQVString& type_oid) {
  if (type_oid.empty()) return false;
  CRVPropertyMap* list = Child(Child(m_pPropertyMap, K::kLimitation), K::kSupportOIDList);
  auto* s = list ? list->getPropertyMapListOrStruct() : nullptr;
  if (!s) return false;
  for (unsigned i = 0; i < s->count(); ++i) {
    qvstd::CQVString value;
    if (CRVPropertyMapService::getValueString((*s)[i], value) && BeginsWith(value, type_oid)) return true;
  }
  return false;
}

bool CRVDSJTServiceTarget::IsCompatibleType(const qvstd::CQVString& stored_type, const qvstd::CQVString& new_type) {
  if (BeginsWith(stored_type, new_type)) return true;
  CRVPropertyMap* defaults = nullptr;
  qvstd::CQVString type = new_type;
  // The list comes from the new type's defaults and not from the target's map, which holds the
  // limits of the present device. Defaults that can't be loaded count as not compatible.
  if (GetPropertyMapDefault(defaults, type) != NRVResult::kSuccess || !defaults) return false;
  if (defaults->getType() != CRVPropertyMap::Structure) return false;
  CRVPropertyMap* list = Child(Child(defaults, K::kLimitation), K::kSupportOIDList);
  auto* s = list ? list->getPropertyMapListOrStruct() : nullptr;
  if (!s) return false;
  for (unsigned i = 0; i < s->count(); ++i) {
    qvstd::CQVString value;
    if (CRVPropertyMapService::getValueString((*s)[i], value) && BeginsWith(value, stored_type)) return true;
  }
  return false;
}

// Takes the stored type from the target manager, so it has to be asked before the change is made
// there. If that type can't be read, the answer is no.
bool CRVDSJTServiceTarget::IsDeviceTypeCompatible(const qvstd::CQVString& new_type) {
  qvstd::CQVString stored;
  if (!GetDeviceTypeOID(stored)) return false;
  return IsCompatibleType(stored, new_type);
}

// Reads the machine OIDs from the template's header and compares them with the device's supported
// list. An unreadable header gives kFailed, which callers can tell apart from kUnsupportedDevice.
NRVResult::ECode CRVDSJTServiceTarget::IsJobTemplateSupported(CRVPropertyMap* entry) {
  JobTemplateAttr attr;
  GetJTAttrFromEntry(entry, attr);
  CRVDSTLEAccess access;
  if (access.JTHeaderReader(&attr) != NRVResult::kSuccess) return NRVResult::kFailed;
  return IsAnyMachineOIDSupported(access.GetSupportedMachineOIDs()) ? NRVResult::kSuccess
                                                                     : NJTResult::kUnsupportedDevice;
}

// One supported OID is enough; an empty list gives false. Each OID is first replaced by its
// compatible device type, if the type manager knows one. The loop variable is a copy, so the
// caller's list is not altered.
bool CRVDSJTServiceTarget::IsAnyMachineOIDSupported(const std::vector<qvstd::CQVString>& oids) {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  for (qvstd::CQVString oid : oids) {
    qvstd::CQVString compatible;
    if (types && types->GetCompatibleDeviceType(oid, compatible) == NRVResult::kSuccess && !compatible.empty())
      oid = compatible;
    if (IsSupportedOID(oid)) return true;
  }
  return false;
}

// ----------------------------------------------------- temporary files

void CRVDSJTServiceTarget::GenerateTempFileName(qvstd::CQVString& path) {
  path = "";
  const std::string folder = fd::paths::private_temp_dir();
  if (folder.empty()) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The stamp is "JT" plus 14 digits, 17 bytes with the terminator, so it fits the buffer. It
  // changes once a second, which is why CreateNewJTAttr waits that long before it tries again.
  std::strftime(stamp, sizeof stamp, "JT%Y%m%d%H%M%S", &local);
  // The plain name, then with "A".."Z": the name is taken by creating the
  // file (mode 0600, nothing followed), so no other caller gets it.
  for (int letter = -1; letter < 26; ++letter) {
    // Round -1 uses the plain stamp and rounds 0 to 25 add "A" to "Z", which makes 27 possible
    // names per second.
    std::string name = folder + "/" + stamp;
    if (letter >= 0) name += static_cast<char>('A' + letter);
    name += ".xml";
    // A failed creation leads on to the next letter whatever its cause, so an unwritable folder
    // also runs through the 27 names and leaves the path empty.
    if (fd::paths::create_exclusive(name)) {
      path = name.c_str();
      return;
    }
  }
}
