/*
 * Works out from an instruction which device models a document may be edited for, then checks and
 * stamps the document header to match. Resolve sorts the instruction into one of eight cases,
 * gathers model entries and target ids, tests them against the adapter's devices, selects the
 * targets and builds the choices. ApplyModelChoice later passes the selected choices to the
 * adapter, and StampHeader writes them as target interpreters. Resolve must run first, because the
 * later calls rely on the case and choices it leaves behind. Refuse pairs an error message with a
 * stored result code.
 */
#include "TLETargetModels.h"

#include "TLEInstructionFile.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLVariant.h>

#include <algorithm>

namespace {

// One device-information record of the adapter, released with the holder.
class DeviceInfo {
 public:
  explicit DeviceInfo(const TLEAdapterCalls& tla) : tla_(tla) {}
  ~DeviceInfo() {
    if (read_) tla_.FreeDeviceInfo(&info_);
  }
  // Two holders of one record would free it twice, so copying is barred.
  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;
  // False (result 111 stored) when the adapter cannot give it.
  bool Read(int index) {
    // A repeated Read frees the earlier record first, which lets one holder serve several indexes.
    if (read_) tla_.FreeDeviceInfo(&info_);
    read_ = tla_.GetDeviceInfo(index, &info_) == 0;
    if (!read_) TLESetLastResult(TLE_NO_MEMORY);
    return read_;
  }
  const TLADeviceInfo& operator*() const { return info_; }
  const TLADeviceInfo* operator->() const { return &info_; }

 private:
  // Held by reference, so the call table must outlive the holder.
  const TLEAdapterCalls& tla_;
  TLADeviceInfo info_{};
  bool read_ = false;
};

int Figures(const std::string& oid) { return TLDevUtil::GetSysOidFigures(oid.c_str()); }

bool InSomeEntry(const std::vector<TLEModelEntry>& models, const std::string& oid, int figures) {
  for (const TLEModelEntry& entry : models)
    if (FindMachineOid(entry, oid.c_str(), figures)) return true;
  return false;
}

// The secure distributions the editor cannot edit: the encrypted mail and
// internet-fax settings of the document library.
constexpr int kMailEncryption = 74004;
constexpr int kEncrypted = 70421;
constexpr int kMailSignature = 74003;
constexpr int kSigned = 70419;
constexpr int kCertificate = 74002;

// True if encryption or signature has its secure value, or if a certificate text is not empty. An
// attribute that cannot be read or is undefined counts as not set.
bool IsSecureDistribution(TLCore::TLServiceItem* item) {
  const auto id = [](int n) { return static_cast<TLCore::TLOIDs>(n); };
  TLCore::TLVariant value;
  if (item->GetAttributeValue(value, id(kMailEncryption), 0) == 0 && !value.IsUndefined() &&
      value == id(kEncrypted))
    return true;
  // Reset before the next query, so that a value left from the previous attribute cannot pass for
  // an answer.
  value = TLCore::TLVariant();
  if (item->GetAttributeValue(value, id(kMailSignature), 0) == 0 && !value.IsUndefined() &&
      value == id(kSigned))
    return true;
  value = TLCore::TLVariant();
  if (item->GetAttributeValue(value, id(kCertificate), 0) == 0 && !value.IsUndefined()) {
    const char* text = static_cast<const char*>(value);
    if (text && *text) return true;
  }
  return false;
}

// Walks the item and all its followers depth first and stops at the first hit. Just mail and
// internet-fax items have their attributes tested, but the followers of other items are searched
// too. A null item counts as not secure.
bool HasSecureItem(TLCore::TLServiceItem* item) {
  if (!item) return false;
  TLCore::TLServiceItemMeta* meta = item->GetMeta();
  const int type = meta ? meta->GetServiceType() : 0;
  if ((type == TLCore::TLServiceItemMeta::eMail || type == TLCore::TLServiceItemMeta::eIFax) &&
      IsSecureDistribution(item))
    return true;
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
    if (HasSecureItem(item->GetNextServiceItem(i))) return true;
  return false;
}

}  // namespace

const TLEAdapterCalls& TLELinkedAdapter() {
  // Built on first use and shared from then on. The entries are positional, so their order must
  // match the fields of TLEAdapterCalls.
  static const TLEAdapterCalls calls = {
      &TLA_GetDeviceCount, &TLA_GetDeviceInfo,     &TLA_FreeDeviceInfo,
      &TLA_FindDevice,     &TLA_SelectDevice,      &TLA_IsSupportedVersion,
      &TLA_GetSupportedVersion, &TLA_GetSupportedService, &TLA_Update,
      &IsDMPQCommonDevice,
  };
  return calls;
}

// Numbers the eight combinations of present parts: a missing model list adds 4, a missing machine
// id 2, a missing target list 1. Models and targets without a machine id give 1 + 0 + 2 + 0 = 3;
// an instruction with none of them gives 1 + 4 + 2 + 1 = 8.
int TLETargetCase(const TLEInstructionInfo& info) {
  const bool m = !info.ModelList.empty();
  const bool o = !info.MachineOID.empty();
  const bool t = !info.TargetModelList.empty();
  return 1 + (m ? 0 : 4) + (o ? 0 : 2) + (t ? 0 : 1);
}

// Cases 2 and 6 have a machine id and no target list, so the device is fixed and no model is left
// to choose.
bool TLEModelChoiceAllowed(int target_case) { return target_case != 2 && target_case != 6; }

// Lenient by default: with no flag set at all, or a type outside 1 to 10, the answer is true.
// Otherwise the flag must be exactly 1.
bool TLEIsServiceSupported(const TLEServiceFlags& flags, int editor_type) {
  if (!TLEAnyServiceFlagSet(flags)) return true;
  if (editor_type < 1 || editor_type > 10) return true;
  return TLEServiceFlagOf(flags, editor_type) == 1;
}

TLETargetModels::TLETargetModels(const TLEAdapterCalls& adapter) : tla_(adapter) {}

// The result is false in every case, so callers can return the call itself. A result of 0 shows
// the message but leaves the stored code alone, which CheckModelLists uses because its caller
// stores the code.
bool TLETargetModels::Refuse(unsigned message, int result, const std::string& insertion,
                             bool with_insertion) const {
  if (with_insertion) {
    TLEMessageBox(TLEInsertTexts(TLELoadString(message), {insertion}), fd::ui::MB_ICONERROR);
  } else {
    TLEMessageBox(message, fd::ui::MB_ICONERROR);
  }
  if (result != 0) TLESetLastResult(result);
  return false;
}

// A null header stands for a new document and skips the checks that read version and targets from
// it. Cases 2 and 6 succeed at once with no choices, and just 3 and 8 run the full course. The
// members are overwritten at the start, so a failed call does not bring back the earlier state.
bool TLETargetModels::Resolve(const TLEInstructionInfo& info, TLCore::TLHeaderInfo* header) {
  const bool new_document = header == nullptr;
  const std::string& file = info.InstructionFile;
  case_ = TLETargetCase(info);
  choice_allowed_ = TLEModelChoiceAllowed(case_);
  models_ = info.ModelList;
  targets_ = info.TargetModelList;
  choices_.clear();
  if (case_ == 2) models_.clear();

  if (!new_document) {
    const char* version = header->GetVersion();
    if (!version || !*version) return Refuse(1012, TLE_INVALID_FILE_FORMAT, file, true);
  }
  switch (case_) {
    case 1:
    case 5:
      return false;
    case 2:
    case 6:
      return true;
    case 4:  // a model list without a device or target models names no model to edit for
    case 7:
      return Refuse(1000, TLE_INVALID_ARG);
    default:  // 3 and 8 go on
      break;
  }

  // Without a model list every pooled model of the map may be chosen.
  if (case_ == 8 && models_.empty()) {
    const int count = tla_.GetDeviceCount();
    for (int i = 0; i < count; ++i) {
      DeviceInfo device(tla_);
      if (!device.Read(i)) return false;
      if (!device->poolService) continue;
      TLEModelEntry entry;
      entry.seriesName = device->name ? device->name : "";
      // Ends at the count or at the first null entry, whichever comes first.
      for (int k = 0; k < device->oidCount && device->oids && device->oids[k]; ++k)
        entry.machineOids.push_back(device->oids[k]);
      models_.push_back(std::move(entry));
    }
  }

  if (case_ == 3) {
    // Common devices must not mix with others, neither inside an entry nor across the list. An
    // entry with 1 common id of 2 is refused; one with 2 of 2 raises entries_all_first, and then
    // all the other entries must be common throughout as well.
    int entries_all_first = 0;
    for (const TLEModelEntry& entry : models_) {
      int first = 0;
      for (const std::string& oid : entry.machineOids) {
        const bool common = tla_.IsCommonDevice(oid.c_str());
        if (Figures(oid) != 15 && !common) return Refuse(1000, TLE_INVALID_ARG);
        if (common) ++first;
      }
      if (first != 0 && first != static_cast<int>(entry.machineOids.size()))
        return Refuse(1036, TLE_MIXED_GENERATIONS);
      if (first != 0) ++entries_all_first;
    }
    if (entries_all_first != 0 && entries_all_first != static_cast<int>(models_.size()))
      return Refuse(1036, TLE_MIXED_GENERATIONS);
    for (const std::string& oid : targets_)
      if (Figures(oid) != 15 && !tla_.IsCommonDevice(oid.c_str()))
        return Refuse(1000, TLE_INVALID_ARG);
  }
  // An existing document names its targets in its own header. 14 figures are enough here, while
  // the ids of an instruction need 15 unless they are common devices.
  if ((case_ == 4 || case_ == 8) && !new_document) {
    targets_.clear();
    for (int i = 0; i < header->GetTargetInterpreterCount(); ++i) {
      const char* oid = header->GetTargetInterpreter(i);
      const std::string text = oid ? oid : "";
      if (Figures(text) < 14 && !tla_.IsCommonDevice(text.c_str()))
        return Refuse(1012, TLE_INVALID_FILE_FORMAT, file, true);
      targets_.push_back(text);
    }
  }

  // The check has already shown its message and hands back just the code, so storing it is left to
  // this place.
  if (const int refused = CheckModelLists(new_document, case_, models_, targets_, file)) {
    TLESetLastResult(refused);
    return false;
  }
  if (!SelectTargets(info)) return false;

  // Update follows the device selection here as it does in ApplyModelChoice; a nonzero return is
  // treated as failure.
  if (tla_.Update() != 0) {
    TLESetLastResult(TLE_NO_MEMORY);
    return false;
  }
  if (!new_document && !CheckVersion(header->GetVersion(), file)) return false;

  // BuildChoices copies the series name into the choice and uses it to name unknown models in its
  // warning, so an empty one is refused first.
  for (const TLEModelEntry& entry : models_)
    if (entry.seriesName.empty()) return Refuse(1000, TLE_INVALID_ARG);
  return BuildChoices();
}

// Selects in the adapter the device of each target that also appears in a model entry, comparing
// ids at 14 figures. The selection is changed along the way, so it may be left partly made when
// the method fails.
bool TLETargetModels::SelectTargets(const TLEInstructionInfo& info) {
  tla_.SelectDevice(-1, 0);
  bool unknown = false;
  std::size_t first_generation = 0;
  for (const std::string& oid : targets_) {
    const int index = tla_.FindDevice(oid.c_str(), 14);
    if (index == -1) {
      unknown = true;
      break;
    }
    DeviceInfo device(tla_);
    if (!device.Read(index)) return false;
    // A target without pool service is just noted and the loop goes on, so that the generation
    // count still covers the targets after it.
    if (!device->poolService) unknown = true;
    if (tla_.IsCommonDevice(oid.c_str())) ++first_generation;
    for (const TLEModelEntry& entry : models_) {
      if (FindMachineOid(entry, oid.c_str(), 14)) {
        tla_.SelectDevice(index, 1);
        break;
      }
    }
  }
  const bool by_document = case_ == 4 || case_ == 8;
  // Either all targets are common devices or none is: 0 of 3 and 3 of 3 pass, 1 of 3 fails. This
  // is tested before the unknown flag, so it decides which message appears.
  if (first_generation != 0 && first_generation != targets_.size()) {
    if (by_document) Refuse(1030, TLE_INVALID_FILE_FORMAT, info.InstructionFile, true);
    return false;
  }
  if (unknown) {
    if (by_document) return Refuse(1039, TLE_TARGETS_NOT_OFFERED, info.InstructionFile, true);
    return Refuse(1037, TLE_TARGET_NOT_POOLED);
  }
  return true;
}

// Turns each model entry into a choice that keeps just the ids the adapter can find. The last id
// found supplies modelIndex, and that device gives version and generation. Entries with no id
// found are left out and named together in one warning at the end; they do not make the method
// fail.
bool TLETargetModels::BuildChoices() {
  std::string unknown;
  for (const TLEModelEntry& entry : models_) {
    TLEModelChoice choice;
    choice.seriesName = entry.seriesName;
    for (const std::string& oid : entry.machineOids) {
      const int index = tla_.FindDevice(oid.c_str(), 0);
      if (index == -1) continue;
      choice.machineOids.push_back(oid);
      choice.modelIndex = index;
    }
    if (choice.modelIndex == -1) {
      unknown += TLEInsertTexts(TLELoadString(1043), {entry.seriesName});
      continue;
    }
    DeviceInfo device(tla_);
    if (!device.Read(choice.modelIndex)) return false;
    choice.version = device->version ? device->version : "";
    choice.firstGeneration =
        device->oidCount > 0 && device->oids && tla_.IsCommonDevice(device->oids[0]);
    if (choice.version.empty()) return Refuse(1000, TLE_INVALID_ARG);
    choices_.push_back(std::move(choice));
  }
  if (!unknown.empty())
    TLEMessageBox(TLEInsertTexts(TLELoadString(1042), {unknown}), fd::ui::MB_ICONEXCLAMATION);
  // Preselects the choices that cover a target. Ids are compared at 14 figures, so one matching id
  // is enough even if the full texts differ.
  for (TLEModelChoice& choice : choices_) {
    for (const std::string& oid : choice.machineOids) {
      for (const std::string& target : targets_) {
        if (TLDevUtil::IsEqualSysOid(oid.c_str(), target.c_str(), 14)) choice.selected = true;
      }
    }
  }
  return true;
}

// Shows the message itself and returns the code, or 0 if the lists are in order. Up to three
// groups of tests run in turn, chosen by case: the model list against the adapter, the targets
// against adapter and list, and the targets of an existing document. Resolve calls it with case 3
// or 8. An exception is turned into TLE_NO_MEMORY.
int TLETargetModels::CheckModelLists(bool new_document, int target_case,
                                     const std::vector<TLEModelEntry>& models,
                                     const std::vector<std::string>& targets,
                                     const std::string& instruction_file) const {
  try {
    if (target_case == 1 || target_case == 3 || target_case == 4) {
      bool any_known = false;
      for (const TLEModelEntry& entry : models) {
        std::size_t known = 0;
        for (const std::string& oid : entry.machineOids) {
          const int index = tla_.FindDevice(oid.c_str(), 0);
          if (index == -1) continue;
          ++known;
          DeviceInfo device(tla_);
          if (!device.Read(index) || !device->poolService) {
            Refuse(1036, 0);
            return TLE_MODEL_NOT_POOLED;
          }
        }
        if (known != 0) any_known = true;
        // The ids of an entry must be known all together or not at all: 1 of 2 is a mismatch,
        // while 0 of 2 passes as long as another entry is known.
        if (entry.machineOids.size() > 1 && known != 0 && known != entry.machineOids.size()) {
          Refuse(1036, 0);
          return TLE_MODEL_MAP_MISMATCH;
        }
      }
      if (!any_known) {
        Refuse(1036, 0);
        return TLE_MODEL_MAP_MISMATCH;
      }
    }
    if (target_case == 1 || target_case == 3 || target_case == 5 || target_case == 7) {
      for (const std::string& oid : targets) {
        const int index = tla_.FindDevice(oid.c_str(), 15);
        DeviceInfo device(tla_);
        if (index == -1 || !device.Read(index)) {
          Refuse(1037, 0);
          return TLE_TARGET_UNKNOWN;
        }
        if (!device->poolService) {
          Refuse(1037, 0);
          return TLE_TARGET_NOT_POOLED;
        }
        if (!InSomeEntry(models, oid, 15)) {
          Refuse(1038, 0);
          return TLE_TARGET_NOT_IN_LIST;
        }
      }
    }
    if (target_case == 4 || target_case == 8) {
      if (new_document) return 0;
      // Starts as false for an empty list, so an existing document without targets is refused.
      bool offered = !targets.empty();
      for (const std::string& oid : targets) {
        if (!offered) break;
        const int index = tla_.FindDevice(oid.c_str(), 14);
        DeviceInfo device(tla_);
        // The order matters: the index is tested before Read uses it, and the record is read
        // before poolService is looked at.
        offered = InSomeEntry(models, oid, 14) && index != -1 && device.Read(index) &&
                  device->poolService;
      }
      if (!offered) {
        Refuse(1039, 0, instruction_file, true);
        return TLE_TARGETS_NOT_OFFERED;
      }
    }
    return 0;
  } catch (...) {
    return TLE_NO_MEMORY;
  }
}

// An id of more than 13 figures is accepted without asking the adapter; a shorter one must be
// found there.
bool TLETargetModels::IsDeviceModelOid(const std::string& oid) const {
  return Figures(oid) > 13 || (!oid.empty() && tla_.FindDevice(oid.c_str(), 0) != -1);
}

// A null or empty version gives false with no message or code. Resolve has refused that with
// message 1012 before it gets here.
bool TLETargetModels::CheckVersion(const char* version, const std::string& instruction_file) const {
  if (!version || !*version) return false;
  if (tla_.IsSupportedVersion(version)) return true;
  TLEMessageBox(TLEInsertTexts(TLELoadString(1029), {version, instruction_file}),
                fd::ui::MB_ICONERROR);
  TLESetLastResult(TLE_VERSION_NOT_SUPPORTED);
  return false;
}

// An empty id is passed on as null. If the adapter has no version to give, the header keeps the
// one it has.
void TLETargetModels::SetDocumentVersion(TLCore::TLHeaderInfo* header, const char* sysoid) const {
  if (!header) return;
  const char* version = tla_.GetSupportedVersion(sysoid && *sysoid ? sysoid : nullptr);
  if (version) header->SetVersion(version);
}

void TLETargetModels::LoadSupportedServices(const char* sysoid, TLEServiceFlags& flags) const {
  const char* device = sysoid && *sysoid ? sysoid : nullptr;
  // The adapter takes an integer argument that carries the pointer, so the text must stay alive
  // during the call; an empty id travels as null.
  TLESetServiceFlagsFromBits(flags, tla_.GetSupportedService(reinterpret_cast<std::intptr_t>(device)));
}

// Uses the selected flags in choices_ as they stand at the time of the call, so changes to them
// must be made beforehand. Update runs even when nothing is selected.
bool TLETargetModels::ApplyModelChoice() const {
  tla_.SelectDevice(-1, 0);
  for (const TLEModelChoice& choice : choices_)
    if (choice.selected) tla_.SelectDevice(choice.modelIndex, 1);
  if (tla_.Update() != 0) {
    TLESetLastResult(TLE_NO_MEMORY);
    return false;
  }
  return true;
}

// The header must have service kind 0 or 1 at all, and then each kind it has among types 1 to 10
// must be supported. Types with a negative header index are skipped.
bool TLETargetModels::AreDocumentServicesSupported(TLCore::TLHeaderInfo* header,
                                                   const TLEServiceFlags& flags) {
  if (!header || (!header->HasServiceKind(0) && !header->HasServiceKind(1))) return false;
  for (int type = 1; type <= 10; ++type) {
    const int index = TLEHeaderServiceIndex(type);
    if (index >= 0 && header->HasServiceKind(index) && !TLEIsServiceSupported(flags, type))
      return false;
  }
  return true;
}

bool TLETargetModels::CheckDocument(TLCore::TLDirectionsDocument* document,
                                    const TLEServiceFlags& flags,
                                    const std::string& instruction_file) const {
  TLCore::TLHeaderInfo* header = document ? document->GetHeaderInfo() : nullptr;
  // Profile 2 is the value StampHeader writes.
  if (!header || header->GetProfile() != 2)
    return Refuse(1030, TLE_INVALID_FILE_FORMAT, instruction_file, true);
  if (TLEIsDeviceCase(case_)) {
    // In a device case the record at index 0 decides by its class whether the document's services
    // are compared with the flags.
    DeviceInfo device(tla_);
    if (!device.Read(0)) return false;
    if (device->deviceClass == TLA_CLASS_R_MODEL && !AreDocumentServicesSupported(header, flags))
      return Refuse(1030, TLE_INVALID_FILE_FORMAT, instruction_file, true);
  }
  for (int i = 0; i < header->GetExecutionHintCount(); ++i) {
    const std::string hint = header->GetExecutionHint(i) ? header->GetExecutionHint(i) : "";
    if (hint == "ExecutionWithoutDocument")
      return Refuse(1030, TLE_INVALID_FILE_FORMAT, instruction_file, true);
    if (hint == "Distribute/SMTP/Secure" || hint == "Distribute/IFax/Secure")
      return Refuse(1031, TLE_INVALID_FILE_FORMAT);
  }
  // The hints alone do not settle it: the item tree is searched as well, for secure settings that
  // no hint mentions. A document without a process has no items to search.
  TLCore::TLDocumentProcess* process = document->GetDocumentProcess();
  for (int i = 0; process && i < process->GetNextServiceItemCount(); ++i)
    if (HasSecureItem(process->GetNextServiceItem(i))) return Refuse(1031, TLE_INVALID_FILE_FORMAT);
  return true;
}

void TLETargetModels::StampHeader(TLCore::TLHeaderInfo* header, const TLEInstructionInfo& info,
                                  std::time_t now) const {
  if (!header) return;
  header->SetModificationDateTime(now);
  header->SetProfile(2);
  TLEAttsInfo row{};
  if (TLEFindAttsInfo(TLE_SVC_HEADER, 76009, row)) header->SetCreatorIdentifier(1);
  // The targets are rebuilt from nothing, so those from an earlier save do not linger. A device
  // case writes just the machine id; otherwise the ids of the selected choices are written.
  header->RemoveAllTargetInterpreters();
  if (TLEIsDeviceCase(case_)) {
    header->AddTargetInterpreter(info.MachineOID.c_str());
    return;
  }
  for (const TLEModelChoice& choice : choices_) {
    if (!choice.selected) continue;
    // Cutting can make different ids equal, so the cut texts are remembered per choice: two ids
    // that differ just beyond the cut are written once.
    std::vector<std::string> added;
    for (const std::string& oid : choice.machineOids) {
      std::string cut;
      TLECutSysOid(cut, oid.c_str(), info.EffectiveNumberOfTrees);
      if (std::find(added.begin(), added.end(), cut) != added.end()) continue;
      added.push_back(cut);
      header->AddTargetInterpreter(cut.c_str());
    }
  }
}
