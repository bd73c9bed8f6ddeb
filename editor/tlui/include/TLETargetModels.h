// Which device models an editing session targets, decided when the document
// is opened: from the instruction record's model and target lists, from the
// document header's target interpreters, or from the device being edited;
// checked against the capability adapter's model map and selected there, so
// that the editor offers only what those models support.  Also the checks
// that refuse documents the editor cannot handle and the header stamp made
// before each save.  Every refusal shows its message and stores the
// session's result; no window is needed.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <tldevadapter.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace TLCore {
class TLDirectionsDocument;
class TLHeaderInfo;
}  // namespace TLCore

// The adapter functions the target-model logic calls.  The session uses the
// linked adapter; tests point them at a private copy with its own model map.
struct TLEAdapterCalls {
  int (*GetDeviceCount)();
  int (*GetDeviceInfo)(int index, TLADeviceInfo* info);
  void (*FreeDeviceInfo)(TLADeviceInfo* info);
  int (*FindDevice)(const char* oid, int figures);
  int (*SelectDevice)(int index, int value);
  int (*IsSupportedVersion)(const char* version);
  const char* (*GetSupportedVersion)(const char* argument);
  int (*GetSupportedService)(std::intptr_t argument);
  int (*Update)();
  bool (*IsCommonDevice)(const char* oid);
};
TLUI_EXPORT const TLEAdapterCalls& TLELinkedAdapter();

// The eight target cases from three facts of the instruction record: model
// list given (M), device sysObjectID given (O), target list given (T).
//   M O T: 1 yyy, 2 yyn, 3 yny, 4 ynn, 5 nyy, 6 nyn, 7 nny, 8 nnn
TLUI_EXPORT int TLETargetCase(const TLEInstructionInfo& info);
// Whether the user may choose models (command 32832) in that case.
TLUI_EXPORT bool TLEModelChoiceAllowed(int target_case);
// Cases 2 and 6: the session edits for one device.
inline bool TLEIsDeviceCase(int target_case) { return target_case == 2 || target_case == 6; }

// The model-list refusals of CheckModelLists.
constexpr int TLE_TARGET_UNKNOWN = 50;

class TLUI_EXPORT TLETargetModels {
 public:
  explicit TLETargetModels(const TLEAdapterCalls& adapter = TLELinkedAdapter());

  int Case() const { return case_; }
  bool ChoiceAllowed() const { return choice_allowed_; }
  TLEModelChoiceList& Choices() { return choices_; }
  const TLEModelChoiceList& Choices() const { return choices_; }
  // The model list worked on (for case 8 of a new document: the pooled models).
  const std::vector<TLEModelEntry>& Models() const { return models_; }
  const std::vector<std::string>& Targets() const { return targets_; }

  // Decides the case and the models.  HEADER is the opened document's header
  // (null for a new document).  False: refused (message shown, result stored
  // unless the case needs none).
  bool Resolve(const TLEInstructionInfo& info, TLCore::TLHeaderInfo* header);
  // 0 when the lists pass, else the refusal's result (message shown).
  int CheckModelLists(bool new_document, int target_case, const std::vector<TLEModelEntry>& models,
                      const std::vector<std::string>& targets,
                      const std::string& instruction_file) const;
  // Whether OID names a device model the editor can edit for: a sysObjectID
  // of 14 or more components (the editor's own models, told apart on their
  // first 14), or a shorter one that the model map lists as it stands (the
  // models of the device plug-ins, whose sysObjectIDs are shorter).
  bool IsDeviceModelOid(const std::string& oid) const;
  // Whether the selected models support document VERSION; false with string
  // 1029 and result 40 when not, false without a message for no version.
  bool CheckVersion(const char* version, const std::string& instruction_file) const;
  // The header's version from the adapter for SYSOID (null: the selected models).
  void SetDocumentVersion(TLCore::TLHeaderInfo* header, const char* sysoid) const;
  // Flags from the adapter's supported services for SYSOID (empty counts as null).
  void LoadSupportedServices(const char* sysoid, TLEServiceFlags& flags) const;
  // Selects the chosen models and rebuilds the tables; false (111) when the
  // rebuild fails.
  bool ApplyModelChoice() const;
  // The checks of an opened document (profile, device class, execution
  // hints, secure distributions); false with message and result 30.
  bool CheckDocument(TLCore::TLDirectionsDocument* document, const TLEServiceFlags& flags,
                     const std::string& instruction_file) const;
  // The header's service flags against FLAGS: an input service is needed
  // and every service it names must be supported.
  static bool AreDocumentServicesSupported(TLCore::TLHeaderInfo* header,
                                           const TLEServiceFlags& flags);
  // Before a save: times, profile 2, the creator identifier when the header
  // table knows attribute 76009, and the target interpreters (the device's
  // sysObjectID, or those of the selected choices cut to TREES components).
  void StampHeader(TLCore::TLHeaderInfo* header, const TLEInstructionInfo& info,
                   std::time_t now) const;

 private:
  bool SelectTargets(const TLEInstructionInfo& info);
  bool BuildChoices();
  bool Refuse(unsigned message, int result, const std::string& insertion = {},
              bool with_insertion = false) const;

  const TLEAdapterCalls& tla_;
  int case_ = 8;
  bool choice_allowed_ = true;
  TLEModelChoiceList choices_;
  std::vector<TLEModelEntry> models_;
  std::vector<std::string> targets_;
};

// Whether the service type is supported by FLAGS: all unknown (-1) counts as
// every service supported; types outside 1..10 are supported.
TLUI_EXPORT bool TLEIsServiceSupported(const TLEServiceFlags& flags, int editor_type);
