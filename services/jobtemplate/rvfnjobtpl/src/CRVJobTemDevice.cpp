/*
 * Carries out template, owner, user, mailbox, accounting-mode and scanner requests over one device
 * connection. initialize_IKORRINi has to succeed first, since it supplies the factory and
 * parameter the operations work with. Operations on a single template use the front entry of
 * m_records, which has to be in place before the call and receives the results. The template, user
 * and mailbox listings append to their containers. Operations wrap the lists they get back before
 * testing the return code, so early returns release them, and failed management calls go through
 * record_failure.
 */
#include "CRVJobTemDevice.h"

#include "Module.h"
#include "TempFiles.h"

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/rvfnjobtpl.h>

#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <pmmPlugHost.h>

#include <cstdio>
#include <cstring>
#include <memory>

using qvstd::CQVString;
using rvfnjobtpl::detail::Log;
namespace R = NRVJobTemplateResult;

namespace {

// Written into records by GetJobTemplateOwner and compared again in SetJobTemplateOwner, so both
// directions depend on this one text.
constexpr char kUserOwnerType[] = "UserId";
constexpr char kAccountClass[] = "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration";
constexpr char kOptionCollectionClass[] = "urn:tarnwelby:names:vxm:1.0:management:optionCollection";
constexpr char kOptionClass[] = "urn:tarnwelby:names:vxm:1.0:management:Option";

// Lets unique_ptr hand toolkit objects back through release() instead of delete, which matters for
// the many early returns below.
template <class T>
struct Releaser {
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// Calls VISIT for each entry of LIST, first to last, until it answers false.
template <class T, class Visit>
void walk(IPmcPtrList<T>* list, Visit visit) {
  // A null list is treated as an empty one, so callers can pass an answer list the device never
  // filled.
  if (!list) return;
  IPmcPosition* position = list->create_head_position(nullptr);
  if (!position) return;
  // The loop ends at the first null entry. The step moves the position before reading it again;
  // the other way round, the same entry would be visited twice.
  for (T* entry = list->get_data(position); entry; list->get_next(position), entry = list->get_data(position)) {
    if (!visit(entry)) break;
  }
  // A visitor that stops early leaves the loop by break, not return, so the position is destroyed
  // in that case too.
  list->destroy_position(position);
}

// Gives null for a null or empty list. The entry still belongs to the list, so it may be used only
// while the list is alive.
template <class T>
T* first_entry(IPmcPtrList<T>* list) {
  T* entry = nullptr;
  walk(list, [&](T* e) {
    entry = e;
    return false;
  });
  return entry;
}

}  // namespace

// Only stores its arguments; nothing is opened here. Until initialize_IKORRINi succeeds m_pFactory
// is null and the operations answer kConnectFailed, except GetUserID, which turns that into
// kLimitationFailed.
CRVJobTemDevice::CRVJobTemDevice(CRVDSJTFunctionTarget* owner, const char* address, CQVString account,
                                 CQVString password, int port, CQVString community, CQVString write_community)
    : m_strAccount(account),
      m_strPassword(password),
      m_strCommunity(community),
      m_strWriteCommunity(write_community),
      m_strAddress(address),
      m_port(static_cast<unsigned short>(port)),
      m_pOwner(owner) {}

CRVJobTemDevice::~CRVJobTemDevice() {
  // The order matters: the factory has to go before the device whose add-on holds its code. The
  // pointers are null when no connection was opened, hence the tests.
  if (m_pParameter) m_pParameter->release();
  if (m_pFactory) m_pFactory->destroy();
  if (m_pDevice) m_pDevice->destroy();
  if (m_pPluginManager) m_pPluginManager->destroy();
  m_records.clear();
  m_userIDs.clear();
  m_mailboxIDs.clear();
}

namespace {

// Keeps the outcome of a failed management call in the function target.
// A call that got no answer from a device whose own certificate the HTTP
// layer was left to refuse failed for that reason: the record says which
// setting lets such a device be reached.
void record_failure(CRVDSJTFunctionTarget* owner, long result, NVxmi::IFault*& fault) {
  if (!fault && owner && owner->DeviceCertificateRefused())
    Log().LogWrite(1,
                   "Error: the device was not reached over SSL (err = %ld): its certificate is one it made itself, "
                   "which is accepted only when the machine setting %s is 1",
                   result, CRVCommonFunctionTarget::kAllowDeviceCertificates);
  // The fault is taken by reference, released here and set to null, so the caller neither releases
  // it nor can use it afterwards. This happens even without an owner to record it.
  if (fault) {
    if (owner) owner->SetLastVXMiCode(result, fault->get_code(), fault->get_subcode());
    fault->release();
    fault = nullptr;
  } else if (owner) {
    // Without a fault the result is still recorded, with the "none" codes in place of a fault's
    // code and subcode.
    owner->SetLastVXMiCode(result, NVxmi::IFault::kCodeNone, NVxmi::IFault::kSubCodeNone);
  }
}

}  // namespace

NRVResult::ECode CRVJobTemDevice::initialize_IKORRINi() {
  Log().LogWrite(16, "CRVJobTemDevice::initialize_IKORRINi() In.");
  IPmdDevice* device = nullptr;
  IPmmPluginManager* manager = nullptr;
  IKORRINiManagement* factory = nullptr;
  NVxmi::ISoapParameter* parameter = nullptr;
  // The four results arrive in locals, not members, so a failed attempt leaves a connection opened
  // earlier untouched.
  NRVResult::ECode rc = m_pOwner ? m_pOwner->ConnectManagement(device, manager, factory, parameter) : R::kConnectFailed;
  if (rc != NRVResult::kSuccess) {
    Log().LogWrite(1, "ConnectDevice failed.");
    // A failed connect may already have handed out some of the four objects. Whatever is set is
    // given back here, in the same order as in the destructor.
    if (parameter) parameter->release();
    if (factory) factory->destroy();
    if (device) device->destroy();
    if (manager) manager->destroy();
    return rc;
  }
  // Reached only with a new connection in hand: a second successful call replaces the old objects
  // instead of leaking them.
  if (m_pParameter) m_pParameter->release();
  if (m_pFactory) m_pFactory->destroy();
  if (m_pDevice) m_pDevice->destroy();
  if (m_pPluginManager) m_pPluginManager->destroy();
  m_pFactory = factory;
  m_pParameter = parameter;
  // The factory's code lives in the add-on the device loaded: the device is
  // kept until the factory is gone.
  m_pDevice = device;
  m_pPluginManager = manager;
  // The requests go to the plain management endpoint.
  if (m_pParameter) m_pParameter->set_encryption(false);
  Log().LogWrite(16, "CRVJobTemDevice::initialize_IKORRINi() Out.");
  return NRVResult::kSuccess;
}

bool CRVJobTemDevice::FetchDocument(void* entry, CQVString& base64) {
  // The header passes the entry as void*, so the compiler can't check it; callers must pass an
  // IJobTemplateInfo.
  auto* info = static_cast<NVxmi::IJobTemplateInfo*>(entry);
  // A file of this call's own: no two listings share one, and nothing
  // another user placed is read.
  std::string path = rvfnjobtpl::detail::MakeAnswerFile();
  if (path.empty()) return false;
  if (info->write_document(path.c_str()) != 0) {
    // The file was created by MakeAnswerFile, so a failed write has to remove it or it would stay
    // in the folder.
    std::remove(path.c_str());
    return false;
  }
  if (!CRVDSTLEAccess::encodeFileToBuff(base64, path.c_str())) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

NRVResult::ECode CRVJobTemDevice::GetAllJobTemplate() {
  Log().LogWrite(16, "CRVJobTemDevice::GetAllJobTemplate() in.");
  if (!m_pFactory) return R::kConnectFailed;
  long rc = 0;
  // The factory reports its error through rc, while success is judged by the pointer.
  Owned<NVxmi::IJobTemplateManagement> jt(m_pFactory->create_jobtemplate_management(m_pParameter, &rc));
  if (!jt) {
    Log().LogWrite(1, "Error: get_jobtemplate() failed, errTest = %ld", rc);
    // record_failure takes the fault by reference and so needs a variable, even when there is no
    // fault to pass.
    NVxmi::IFault* none = nullptr;
    record_failure(m_pOwner, rc, none);
    return R::kGetAllFailed;
  }
  IPmcPtrList<NVxmi::IJobTemplateInfo>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  // Neither a machine list nor an identifier is given, unlike in GetJobTemplate, so the request
  // isn't narrowed to one template.
  rc = jt->get_jobtemplate(nullptr, nullptr, nullptr, 1, nullptr, 0, &raw, &fault, nullptr, nullptr, nullptr);
  Owned<IPmcPtrList<NVxmi::IJobTemplateInfo>> answers(raw);
  if (rc != 0) {
    Log().LogWrite(1, "Error: get_jobtemplate() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kGetAllFailed;
  }
  NRVResult::ECode result = NRVResult::kSuccess;
  // The visitor can only say "go on" or "stop", so the error code leaves through result. Records
  // added before a failure stay in m_records: if the third of five entries fails, the first two
  // remain although the call reports an error.
  walk(answers.get(), [&](NVxmi::IJobTemplateInfo* entry) {
    CJTInfo record;
    record.strIdentifier = entry->get_identifier();
    if (!FetchDocument(entry, record.strInstructionFile)) {
      result = R::kNotBase64;
      return false;
    }
    // The owner query gets a second attempt before the whole listing is given up. Each attempt is
    // a full request of its own, with its own interface.
    if (GetJobTemplateOwner(record) != NRVResult::kSuccess) {
      Log().LogWrite(16, "CRVJobTemDevice::GetALLJobTemplate() GetOwner ERROR! ");
      if (GetJobTemplateOwner(record) != NRVResult::kSuccess) {
        Log().LogWrite(16, "CRVJobTemDevice::GetALLJobTemplate() GetOwner ERROR Again! ");
        result = R::kGetAllFailed;
        return false;
      }
    }
    m_records.push_back(record);
    return true;
  });
  if (result != NRVResult::kSuccess) return result;
  Log().LogWrite(16, "CRVJobTemDevice::GetAllJobTemplate() Out.");
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVJobTemDevice::GetJobTemplate() {
  Log().LogWrite(16, "CRVJobTemDevice::GetJobTemplate() in.");
  if (!m_pFactory) return R::kConnectFailed;
  if (m_records.empty()) return R::kGetFailed;
  // A reference, so the document and owner found below land in the caller's record. Its identifier
  // selects the template and must be set beforehand.
  CJTInfo& record = m_records.front();
  long rc = 0;
  Owned<NVxmi::IJobTemplateManagement> jt(m_pFactory->create_jobtemplate_management(m_pParameter, &rc));
  Owned<IPmcPtrList<const char>> machines(m_pFactory->create_const_char_list(nullptr));
  IPmcPtrList<NVxmi::IJobTemplateInfo>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  // If the interface or the list could not be made and the factory left rc at 0, rc is set to -3.
  // Otherwise the test below would take the skipped request for a success.
  if (jt && machines)
    rc = jt->get_jobtemplate(machines.get(), record.strIdentifier.c_str(), nullptr, 1, nullptr, 0, &raw, &fault,
                             nullptr, nullptr, nullptr);
  else if (rc == 0)
    rc = -3;
  Owned<IPmcPtrList<NVxmi::IJobTemplateInfo>> answers(raw);
  if (rc != 0) {
    record_failure(m_pOwner, rc, fault);
    return R::kGetFailed;
  }
  NVxmi::IJobTemplateInfo* entry = first_entry(answers.get());
  // The request itself worked but matched nothing; this is told apart from kGetFailed and records
  // no failure in the owner.
  if (!entry) return NRVResult::kNotFound;
  if (!FetchDocument(entry, record.strInstructionFile)) return R::kNotBase64;
  // The owner is read into a scratch record, so a failed query leaves the old owner fields alone.
  // It starts with the current type and owner because GetJobTemplateOwner leaves them unchanged
  // when the device names no owner.
  CJTInfo owner;
  owner.strIdentifier = entry->get_identifier();
  owner.strOwnerType = record.strOwnerType;
  owner.strOwner = record.strOwner;
  if (GetJobTemplateOwner(owner) != NRVResult::kSuccess) return R::kGetFailed;
  record.strOwnerType = owner.strOwnerType;
  record.strOwner = owner.strOwner;
  Log().LogWrite(16, "CRVJobTemDevice::GetJobTemplate() Out.");
  return NRVResult::kSuccess;
}

// Add and set share every step; the flag picks the management call and the failure codes, and
// decides whether an identifier is sent.
NRVResult::ECode CRVJobTemDevice::StoreJobTemplate(bool add) {
  Log().LogWrite(16, add ? "CRVJobTemDevice::AddJobTemplate() In." : "CRVJobTemDevice::SetJobTemplate() In.");
  if (!m_pFactory) return R::kConnectFailed;
  if (m_records.empty()) return add ? R::kAddFailed : R::kSetFailed;
  CJTInfo& record = m_records.front();
  long rc = 0;
  Owned<NVxmi::IJobTemplateManagement> jt(m_pFactory->create_jobtemplate_management(m_pParameter, &rc));
  if (!jt) {
    NVxmi::IFault* none = nullptr;
    record_failure(m_pOwner, rc, none);
    return add ? R::kAddFailed : R::kSetFailed;
  }
  Owned<IPmcPtrList<NVxmi::IJobTemplate>> list(jt->create_jobtemplate_list(&rc));
  Owned<NVxmi::IJobTemplate> item(jt->create_jobtemplate(&rc));
  if (!list || !item) return add ? R::kAddFailed : R::kSetFailed;
  CQVString path;
  // Creates the temporary file and puts its name in path. Exits above this line have nothing to
  // remove; those below must remove the file.
  if (!CRVDSTLEAccess::DecodeBuffToFile(record.strInstructionFile, path)) return NRVResult::kFailed;
  // Only a set names an existing template; for an add the identifier comes back in the answer.
  if (!add) item->set_identifier(record.strIdentifier.c_str());
  item->set_document_file(path.c_str());
  // On failure the list has not taken the item, so its owning pointer still releases it on return.
  if (list->add_tail(item.get()) != 0) {
    std::remove(path.c_str());
    return add ? R::kAddFailed : R::kSetFailed;
  }
  item.release();  // the list holds it now
  IPmcPtrList<NVxmi::IJobTemplateResult>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  rc = add ? jt->add_jobtemplate(list.get(), &raw, &fault, nullptr) : jt->set_jobtemplate(list.get(), &raw, &fault, nullptr);
  // The item carries only the file's path, so the file has to last until the call returns.
  // Removing it before looking at rc covers success and failure alike.
  std::remove(path.c_str());
  Owned<IPmcPtrList<NVxmi::IJobTemplateResult>> answers(raw);
  if (rc != 0) {
    if (!add) Log().LogWrite(1, "Error: SetJobTemplate() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return add ? R::kAddFailed : R::kSetFailed;
  }
  if (!answers || answers->get_count() == 0) return R::kAddFailed;
  NVxmi::IJobTemplateResult* entry = first_entry(answers.get());
  if (!entry) return add ? R::kAddFailed : R::kSetFailed;
  // Hands the identifier from the answer back through the front record, which is how the caller of
  // an add learns it.
  record.strIdentifier = entry->get_identifier();
  Log().LogWrite(16, add ? "CRVJobTemDevice::AddJobTemplate() Out." : "CRVJobTemDevice::SetJobTemplate() Out.");
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVJobTemDevice::AddJobTemplate() { return StoreJobTemplate(true); }

NRVResult::ECode CRVJobTemDevice::SetJobTemplate() { return StoreJobTemplate(false); }

NRVResult::ECode CRVJobTemDevice::deleteJobTemplate() {
  Log().LogWrite(16, "CRVJobTemDevice::deleteJobTemplate() In.");
  if (!m_pFactory) return R::kConnectFailed;
  if (m_records.empty()) return R::kDeleteFailed;
  // A copy, needed beyond the delete itself: the same identifier is used to ask whether the
  // template still exists.
  const CQVString identifier = m_records.front().strIdentifier;
  long rc = 0;
  Owned<NVxmi::IJobTemplateManagement> jt(m_pFactory->create_jobtemplate_management(m_pParameter, &rc));
  Owned<IPmcPtrList<const char>> ids(m_pFactory->create_const_char_list(nullptr));
  IPmcPtrList<const char>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  // A missing interface, a missing list or an identifier the list refused all skip the request; rc
  // then becomes -3 unless it already holds an error.
  if (jt && ids && ids->add_tail(identifier.c_str()) == 0)
    rc = jt->delete_jobtemplate(ids.get(), &raw, &fault, nullptr);
  else if (rc == 0)
    rc = -3;
  Owned<IPmcPtrList<const char>> deleted(raw);
  if (rc != 0) {
    record_failure(m_pOwner, rc, fault);
    Log().LogWrite(1, "Error: deleteJobTemplate() failed, errTest = %ld", rc);
    return R::kDeleteFailed;
  }
  // A non-empty answer settles it as success. An empty one leads to a second look: template absent
  // gives kSuccess, still present gives kDeleteFailed, and a failed query gives kGetFailed.
  // Deleting a template that was already gone therefore succeeds.
  if (deleted && deleted->get_count() > 0) {
    walk(deleted.get(), [](const char*) { return true; });
    return NRVResult::kSuccess;
  }
  // The device deleted nothing: gone already, or still there.
  Log().LogWrite(16, "Failed to delete, JT id = %s", identifier.c_str());
  Owned<IPmcPtrList<const char>> machines(m_pFactory->create_const_char_list(nullptr));
  IPmcPtrList<NVxmi::IJobTemplateInfo>* again = nullptr;
  // jt can't be null here, since a missing interface would have left rc non-zero above. Only the
  // new list needs a test, and without it rc becomes -3.
  rc = machines ? jt->get_jobtemplate(machines.get(), identifier.c_str(), nullptr, 1, nullptr, 0, &again, &fault,
                                      nullptr, nullptr, nullptr)
                : -3;
  Owned<IPmcPtrList<NVxmi::IJobTemplateInfo>> still(again);
  if (rc != 0) {
    Log().LogWrite(1, "Delete failed reason: Reget failed<%s>", identifier.c_str());
    record_failure(m_pOwner, rc, fault);
    return R::kGetFailed;
  }
  if (!still || still->get_count() == 0) {
    Log().LogWrite(16, "Failed reason: Not Exist!");
    return NRVResult::kSuccess;
  }
  Log().LogWrite(1, "Delete failed reason: Busy etc<%s>", identifier.c_str());
  return R::kDeleteFailed;
}

// Looks up the owner by the record's identifier and fills in type and owner. It works on the
// record it is given rather than on m_records, so the listing can call it for a record not yet
// stored.
NRVResult::ECode CRVJobTemDevice::GetJobTemplateOwner(CJTInfo& record) {
  if (!m_pFactory) return R::kConnectFailed;
  long rc = 0;
  Owned<NVxmi::IJobTemplateOwnerManagement> owners(
      m_pFactory->create_jobtemplate_owner_management(m_pParameter, &rc));
  IPmcPtrList<NVxmi::IJobTemplateOwner>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  if (owners) rc = owners->get_jobtemplate_owner(record.strIdentifier.c_str(), nullptr, nullptr, &raw, &fault);
  Owned<IPmcPtrList<NVxmi::IJobTemplateOwner>> answers(raw);
  // The pointer is tested as well as rc, because rc still holds its initial 0 if the factory gives
  // no interface and sets no error.
  if (!owners || rc != 0) {
    Log().LogWrite(1, "Error: get_jobtemplate_owner() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kGetFailed;
  }
  // An empty answer is no error: the record keeps its type and owner, and the call succeeds.
  if (NVxmi::IJobTemplateOwner* entry = first_entry(answers.get())) {
    // Any owner type other than the mailbox one is recorded as a user.
    bool mailbox = entry->get_owner_type(nullptr) == NVxmi::IJobTemplateOwner::kMailBoxId;
    record.strOwnerType = mailbox ? rvfnjobtpl::detail::MailboxOwnerType() : CQVString(kUserOwnerType);
    record.strOwner = entry->get_owner();
  }
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVJobTemDevice::SetJobTemplateOwner() {
  if (!m_pFactory) return R::kConnectFailed;
  if (m_records.empty()) return R::kSetFailed;
  const CJTInfo& record = m_records.front();
  long rc = 0;
  Owned<NVxmi::IJobTemplateOwnerManagement> owners(
      m_pFactory->create_jobtemplate_owner_management(m_pParameter, &rc));
  if (!owners) {
    NVxmi::IFault* none = nullptr;
    Log().LogWrite(1, "Error: set_jobtemplate_owner() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, none);
    return R::kSetFailed;
  }
  Owned<IPmcPtrList<NVxmi::IJobTemplateOwner>> list(owners->create_jobtemplate_owner_list(&rc));
  Owned<NVxmi::IJobTemplateOwner> item(owners->create_jobtemplate_owner(&rc));
  if (!list || !item) return R::kSetFailed;
  item->set_identifier(record.strIdentifier.c_str());
  // Only the exact text "UserId" selects a user; any other text, an empty one included, is sent as
  // a mailbox.
  item->set_owner_type(record.strOwnerType == kUserOwnerType ? NVxmi::IJobTemplateOwner::kUserId
                                                             : NVxmi::IJobTemplateOwner::kMailBoxId);
  item->set_owner(record.strOwner.c_str());
  if (list->add_tail(item.get()) != 0) return R::kSetFailed;
  // The list now holds the item, so the owning pointer lets go without releasing it; keeping it
  // would release the item twice.
  item.release();
  IPmcPtrList<NVxmi::IJobTemplateOwner>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  rc = owners->set_jobtemplate_owner(list.get(), &raw, &fault, nullptr);
  Owned<IPmcPtrList<NVxmi::IJobTemplateOwner>> answers(raw);
  if (rc != 0) {
    Log().LogWrite(1, "Error: set_jobtemplate_owner() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kSetFailed;
  }
  walk(answers.get(), [](NVxmi::IJobTemplateOwner*) { return true; });
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVJobTemDevice::GetUserID() {
  // Without a connection the accounting-mode read fails, and with it this.
  if (GetTallyonMode() != NRVResult::kSuccess) return R::kLimitationFailed;
  long rc = 0;
  Owned<NVxmi::IUserManagement> users(m_pFactory->create_user_management(m_pParameter, &rc));
  IPmcPtrList<NVxmi::IUserRecord>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  if (users) rc = users->get_user(nullptr, nullptr, nullptr, nullptr, 0, &raw, &fault);
  Owned<IPmcPtrList<NVxmi::IUserRecord>> answers(raw);
  if (!users || rc != 0) {
    Log().LogWrite(1, "Error: GetUserID() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kLimitationFailed;
  }
  walk(answers.get(), [&](NVxmi::IUserRecord* user) {
    // Users without an ID are skipped. The IDs are appended, so calling this twice on one object
    // lists them twice.
    if (const char* id = user->get_user_id()) m_userIDs.emplace_back(id);
    return true;
  });
  Log().LogWrite(16, "CRVJobTemDevice::GetUserID() Out.");
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVJobTemDevice::GetMailBoxID() {
  if (!m_pFactory) return R::kConnectFailed;
  long rc = 0;
  Owned<NVxmi::IMailBoxManagement> boxes(m_pFactory->create_mailbox_management(m_pParameter, &rc));
  IPmcPtrList<NVxmi::IMailBoxRecord>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  if (boxes) rc = boxes->get_mailbox(nullptr, nullptr, nullptr, &raw, &fault);
  Owned<IPmcPtrList<NVxmi::IMailBoxRecord>> answers(raw);
  if (!boxes || rc != 0) {
    Log().LogWrite(1, "Error: GetMailBoxID() failed, errTest = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kLimitationFailed;
  }
  walk(answers.get(), [&](NVxmi::IMailBoxRecord* box) {
    // As with user IDs, entries without an identifier are skipped and the rest are appended to
    // what the vector already holds.
    if (const char* id = box->get_identifier()) m_mailboxIDs.emplace_back(id);
    return true;
  });
  return NRVResult::kSuccess;
}

// Asks for the attributes of the account configuration and looks for "TallyonMode" among them.
// GetUserID runs this first, so TallyonMode() is also up to date after a successful GetUserID.
NRVResult::ECode CRVJobTemDevice::GetTallyonMode() {
  if (!m_pFactory) return R::kConnectFailed;
  long rc = 0;
  Owned<NVxmi::IStatusConfigManagement> config(m_pFactory->create_status_config_management(m_pParameter, &rc));
  if (!config) {
    Log().LogWrite(1, "Get Device Tallyon Information failed, err = %ld", rc);
    NVxmi::IFault* none = nullptr;
    record_failure(m_pOwner, rc, none);
    return R::kLimitationFailed;
  }
  Owned<IPmcPtrList<NVxmi::IStatusObject>> request(config->create_object_list(&rc));
  // Held by a raw pointer, so each exit before the list takes it has to release it by hand.
  NVxmi::IStatusObject* object = config->create_object(&rc);
  if (!request || !object) {
    if (object) object->release();
    return R::kLimitationFailed;
  }
  object->set_name(kAccountClass);
  // From a successful add on, the request list holds the object, and no later exit may release it
  // separately.
  if (request->add_tail(object) != 0) {
    object->release();
    return R::kLimitationFailed;
  }
  IPmcPtrList<NVxmi::IStatusObject>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  rc = config->get_attribute(request.get(), &raw, &fault);
  Owned<IPmcPtrList<NVxmi::IStatusObject>> answers(raw);
  if (rc != 0) {
    Log().LogWrite(1, "Get Device Tallyon Information failed, err = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kLimitationFailed;
  }
  NVxmi::IStatusObject* entry = first_entry(answers.get());
  if (!entry) return R::kLimitationFailed;
  // A status object is itself the list of its attributes, which is why the entry can be walked. It
  // belongs to answers, which must stay alive meanwhile.
  walk(static_cast<IPmcPtrList<NVxmi::IStatusAttribute>*>(entry), [&](NVxmi::IStatusAttribute* pair) {
    const char* name = pair->get_name();
    if (!name || std::strcmp(name, "TallyonMode") != 0) return true;
    const char* value = pair->get_value() ? pair->get_value() : "";
    // The text has to match exactly: "NetworkAccounting" gives 2, for example. A value not listed,
    // or no such attribute at all, leaves m_tallyonMode as it was, and the call still succeeds.
    if (std::strcmp(value, "Off") == 0) m_tallyonMode = 0;
    else if (std::strcmp(value, "Internal Tallyon") == 0) m_tallyonMode = 1;
    else if (std::strcmp(value, "NetworkAccounting") == 0) m_tallyonMode = 2;
    return false;
  });
  return NRVResult::kSuccess;
}

// Works in two requests: the first gets the names of the option instances, the second their
// attributes, among which the SCAN option is sought. present is written only when the call
// succeeds; on failure it keeps the caller's value.
NRVResult::ECode CRVJobTemDevice::GetScannerOption(bool& present) {
  if (!m_pFactory) return R::kConnectFailed;
  long rc = 0;
  Owned<NVxmi::IStatusConfigManagement> config(m_pFactory->create_status_config_management(m_pParameter, &rc));
  if (!config) {
    Log().LogWrite(1, "Error: Get option Collection failed, err = %ld", rc);
    NVxmi::IFault* none = nullptr;
    record_failure(m_pOwner, rc, none);
    return R::kLimitationFailed;
  }
  Owned<IPmcPtrList<NVxmi::IStatusObject>> request(config->create_object_list(&rc));
  Owned<NVxmi::IStatusObject> description(config->create_object(&rc));
  if (!request || !description) return R::kLimitationFailed;
  description->set_name(kOptionCollectionClass);
  IPmcPtrList<NVxmi::IStatusAttribute>* described = nullptr;
  IPmcPtrList<NVxmi::IStatusObject>* raw_instances = nullptr;
  NVxmi::IFault* fault = nullptr;
  rc = config->get_description(description.get(), &described, &raw_instances, &fault);
  // The described attributes aren't read; the pointer exists only so that the list is released.
  Owned<IPmcPtrList<NVxmi::IStatusAttribute>> unused(described);
  Owned<IPmcPtrList<NVxmi::IStatusObject>> instances(raw_instances);
  if (rc != 0) {
    Log().LogWrite(1, "Error: Get option Collection failed, err = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kLimitationFailed;
  }
  // Cleared first, so OptionNames() shows only this device answer even after repeated calls.
  m_optionNames.clear();
  walk(instances.get(), [&](NVxmi::IStatusObject* instance) {
    m_optionNames.emplace_back(instance->get_name());
    return true;
  });
  // Puts all options into one request list, so a single get_attribute call covers them. If an
  // object can't be made or added, the whole query fails rather than going out incomplete.
  for (const CQVString& name : m_optionNames) {
    NVxmi::IStatusObject* object = config->create_object(&rc);
    if (!object) return R::kLimitationFailed;
    object->set_name(name.c_str());
    object->set_identifier(kOptionClass);
    if (request->add_tail(object) != 0) {
      object->release();
      return R::kLimitationFailed;
    }
  }
  IPmcPtrList<NVxmi::IStatusObject>* raw = nullptr;
  rc = config->get_attribute(request.get(), &raw, &fault);
  Owned<IPmcPtrList<NVxmi::IStatusObject>> answers(raw);
  if (rc != 0) {
    Log().LogWrite(1, "Error: pConfig->get_attribute() failed, err = %ld", rc);
    record_failure(m_pOwner, rc, fault);
    return R::kLimitationFailed;
  }
  bool found = false;
  walk(answers.get(), [&](NVxmi::IStatusObject* entry) {
    auto* pairs = static_cast<IPmcPtrList<NVxmi::IStatusAttribute>*>(entry);
    NVxmi::IStatusAttribute* first = nullptr;
    NVxmi::IStatusAttribute* second = nullptr;
    int index = 0;
    walk(pairs, [&](NVxmi::IStatusAttribute* pair) {
      (index++ == 0 ? first : second) = pair;
      return index < 2;
    });
    auto is = [](const char* a, const char* b) { return a && std::strcmp(a, b) == 0; };
    // Order counts: an option is recognised only with "Name" as its first attribute and "Status"
    // as its second. Other entries are passed over and the search goes on.
    if (!first || !is(first->get_name(), "Name") || !is(first->get_value(), "SCAN")) return true;
    if (!second || !is(second->get_name(), "Status")) return true;
    // Any status but "ACTIVE", a missing value included, means no scanner.
    present = is(second->get_value(), "ACTIVE");
    Log().LogWrite(4, present ? "Success: pConfig->get_attribute(), Scan = ACTIVE"
                              : "Success: pConfig->get_attribute(), Scan = NOT ACTIVE");
    found = true;
    return false;
  });
  if (!found) {
    Log().LogWrite(4, "pConfig->get_attribute(), Scan Option= NOT Found!");
    // A device that doesn't list the SCAN option is taken to have a scanner; only an entry with
    // another status makes present false.
    present = true;
  }
  return NRVResult::kSuccess;
}
