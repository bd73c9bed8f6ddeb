/*
 * Runs the job-template service against a device that exists only as a ScriptedDevice struct.
 * ServiceWorld builds a ScriptedService, whose CreateServiceTarget makes ScriptedTargets, and
 * these make ScriptedFunctions; targets and functions hold a pointer to the one device in the
 * service. A command therefore changes state that later commands see, and a test can script or
 * inspect it between calls. Data travels in property maps, which Run reads and fills in place.
 */
#include "jt_support.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMapService.h>

#include <gtest/gtest.h>

namespace K = NRVJobTemplateKey;

namespace jt_test {

CRVPropertyMapListOrStruct* List(CRVDSJTServiceTarget* target) { return target->GetJobTemplateList(); }

CRVPropertyMap* Entry(CRVDSJTServiceTarget* target, unsigned index) {
  CRVPropertyMapListOrStruct* list = List(target);
  return list && index < list->count() ? (*list)[index] : nullptr;
}

// ------------------------------------------------------- scripted device

namespace {

// A key that is absent or does not hold a string is skipped silently, so the entry keeps what it
// had.
void SetText(CRVPropertyMap* entry, const char* key, const std::string& value) {
  if (auto* s = entry->getPropertyMapListOrStruct())
    if (CRVPropertyMap* node = s->find(key); node && node->getPropertyMapString())
      node->getPropertyMapString()->setValue(value.c_str());
}

void FillEntry(CRVPropertyMap* entry, const Template& t) {
  SetText(entry, K::kIdentifier, t.id);
  SetText(entry, K::kName, t.name);
  SetText(entry, K::kOwnerType, t.owner_type);
  SetText(entry, K::kOwner, t.owner);
  SetText(entry, K::kInstructionFile, t.document);
}

Template FromEntry(CRVPropertyMap* entry) {
  // The order must match the member order of Template, since the values are assigned by position.
  return Template{Text(entry, K::kIdentifier), Text(entry, K::kName), Text(entry, K::kOwnerType),
                  Text(entry, K::kOwner), Text(entry, K::kInstructionFile)};
}

}  // namespace

IRVFunctionTarget::EFunctionStatus ScriptedFunction::Run(const char* command, CRVPropertyMap*& map) {
  const std::string name = command;
  // The command is logged before the scripted failure is looked up, so refused commands appear in
  // the list too.
  device_->commands.push_back(name);
  if (auto f = device_->fail.find(name); f != device_->fail.end()) return static_cast<EFunctionStatus>(f->second);
  auto* node = map ? map->getPropertyMapListOrStruct() : nullptr;
  if (!node) return kError;
  auto find = [this](const std::string& id) {
    for (auto it = device_->templates.begin(); it != device_->templates.end(); ++it)
      if (it->id == id) return it;
    return device_->templates.end();
  };
  if (name == "Getlimitation") {
    if (auto* users = node->find(K::kUserIDList) ? node->find(K::kUserIDList)->getPropertyMapListOrStruct() : nullptr) {
      // The list is emptied first, so the answer holds the device's users alone.
      users->clear_all();
      for (const auto& u : device_->users) users->append(new CRVPropertyMapString(K::kUserId, u.c_str()));
    }
    SetText(map, K::kDeviceModel, device_->model);
    if (CRVPropertyMap* s = node->find(K::kScannerOption); s && s->getPropertyMapBool())
      s->getPropertyMapBool()->setValue(device_->scanner);
    if (CRVPropertyMap* t = node->find(K::kTallyonMode); t && t->getPropertyMapNumberUnsigned())
      t->getPropertyMapNumberUnsigned()->setValue(device_->tallyon);
    SetText(map, K::kAdminName, rvdevice_test::kAccount);
    return kSuccess;
  }
  if (name == "GetAllJobTemplate") {
    // The caller passes a list whose first item serves as the pattern for the entries. It is taken
    // out, copied once per template and deleted, so a device without templates leaves no pattern
    // behind. A list without any item is an error.
    CRVPropertyMap* prototype = node->count() ? node->remove(0) : nullptr;
    if (!prototype) return kError;
    for (const Template& t : device_->templates) {
      CRVPropertyMap* copy = nullptr;
      CRVPropertyMapService::CreatePropertyMapCopy(prototype, copy);
      FillEntry(copy, t);
      node->append(copy);
    }
    delete prototype;
    return kSuccess;
  }
  // The commands below work on a single entry, whose identifier selects the template.
  const std::string id = Text(map, K::kIdentifier);
  if (name == "GetJobTemplate") {
    auto it = find(id);
    if (it == device_->templates.end()) return kTargetUnkown;
    FillEntry(map, *it);
    return kSuccess;
  }
  if (name == "AddJobTemplate") {
    Template t = FromEntry(map);
    // The device assigns the identifier and ignores the one sent: with next_id at 100 the first
    // template becomes "jt100" and the next "jt101". It is written back to the map so that the
    // caller learns it.
    t.id = "jt" + std::to_string(device_->next_id++);
    device_->templates.push_back(t);
    SetText(map, K::kIdentifier, t.id);
    return kSuccess;
  }
  if (name == "SetJobTemplate") {
    auto it = find(id);
    if (it == device_->templates.end()) return static_cast<EFunctionStatus>(13);
    *it = FromEntry(map);
    return kSuccess;
  }
  if (name == "Delete") {
    auto it = find(id);
    if (it == device_->templates.end()) return static_cast<EFunctionStatus>(8);
    device_->templates.erase(it);
    return kSuccess;
  }
  return kNotSupported;
}

long ScriptedTarget::ReadDeviceTypeOID(const qvstd::CQVString&, qvstd::CQVString& oid) {
  device_->commands.push_back("TypeOID");
  // A scripted read failure comes first and leaves the output untouched.
  if (device_->type_read_result != 0) return device_->type_read_result;
  if (device_->device_type.empty()) GetDeviceTypeOID(oid);
  else oid = device_->device_type.c_str();
  return 0;
}

NRVResult::ECode ScriptedTarget::RunEditor(JobTemplateAttr&, qvstd::CQVString& document, qvstd::CQVString& out) {
  ++editor_runs;
  editor_document = document.c_str();
  // The edited document is handed over only on success; otherwise the output stays as the caller
  // set it.
  if (editor_result == NRVResult::kSuccess) out = edited.c_str();
  return editor_result;
}

int ScriptedTarget::RunSaveDialog(JobTemplateAttr& attr) {
  save_dialog_names.push_back(attr.strName.c_str());
  save_dialog_attr = attr;
  return save_mode;
}

NRVResult::ECode ScriptedTarget::CreateFunctionTarget(IRVFunctionTarget*& out) {
  // Each function target is new but shares the device, so templates added through one are seen by
  // the next.
  auto* f = new ScriptedFunction(device_);
  f->SetTargetID(m_strTargetID);
  out = f;
  return NRVResult::kSuccess;
}

NRVResult::ECode ScriptedService::CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                                      IRVServiceTarget*& out) {
  auto* target = new ScriptedTarget(&device);
  target->SetPropertyMap(map);
  target->SetTargetID(id);
  const NRVResult::ECode code = target->Initialize(this, m_pEventObserver);
  if (code != NRVResult::kSuccess) {
    // On failure the map is detached before the target is destroyed, so the target does not hold
    // it at that point, and the output pointer is not set.
    target->SetPropertyMap(nullptr);
    target->destroy();
    return code;
  }
  out = target;
  return NRVResult::kSuccess;
}

// ------------------------------------------------------------ the world

ServiceWorld::ServiceWorld(const std::string& host, const char* device_type) : world_(host) {
  // The order matters: the data files are in place before the service initialises over that
  // folder, and the box is set before the target is added.
  app();
  InstallServiceData(world_.folder() + "/");
  service_ = new ScriptedService();
  qvstd::CQVString data = (world_.folder() + "/").c_str();
  EXPECT_EQ(service_->Initialize(data, &events), NRVResult::kSuccess);
  service_->SetServiceMgrProvider(&box);
  const std::string id = world_.AddTarget(device_type);
  IRVServiceTarget* added = nullptr;
  EXPECT_EQ(service_->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false, added), NRVResult::kSuccess);
  // The cast gives null if the target was not added or is of another type. The expectation below
  // records that but does not stop the constructor.
  target_ = dynamic_cast<ScriptedTarget*>(added);
  EXPECT_TRUE(target_);
}

ServiceWorld::~ServiceWorld() {
  // The service was given pointers to events and box, so it is destroyed here, before those
  // members go.
  if (service_) service_->destroy();
}

}  // namespace jt_test
