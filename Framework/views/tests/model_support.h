// What the item-model tests and benchmarks share: a small description of a
// display map that fakes of a service and a service target turn into real
// display maps on every request.
#pragma once

#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/CRVMenuItem.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <utility>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace views_test {

// One node of a display map: kind String (scalar), List or Structure.
struct Node {
  std::string name;     // attribute name (list elements "Name#i")
  std::string display;  // display name
  CRVDisplayPropertyMap::EAttributeType kind = CRVDisplayPropertyMap::String;
  std::string value;    // scalar text
  int state = CRVDisplayPropertyMap::Origin;
  int data_type = CRVDisplayPropertyMap::DataTypeString;
  unsigned priority = 0;
  unsigned width = 10;
  int alignment = 0;
  bool visible = true;
  std::vector<Node> children;
};

Node Scalar(const std::string& name, const std::string& value, unsigned priority = 0);
Node List(const std::string& name, std::vector<Node> elements);
Node Struct(const std::string& name, std::vector<Node> members);
// Root "Root" with Name, Hosts (two Host elements with an Address each) and
// Paper (Width, Height).
Node DeviceFixture(const std::string& name);

// A new display map of DESCRIPTION, owned by the caller.
CRVDisplayPropertyMap* BuildMap(const Node& description);

class FakeService;

class FakeTarget final : public IRVServiceTarget {
 public:
  FakeTarget(FakeService* service, std::string id, Node map);

  void destroy() override {}
  NRVResult::ECode Initialize(IRVService*, IRVEventObserver*) override { return NRVResult::kSuccess; }
  qvstd::CQVString GetServiceTargetName() const override { return id.c_str(); }
  HICON GetIcon(EIconType) override { return nullptr; }
  IRVService* GetService() override;
  IRVEventObserver* GetEventObserver() const override { return nullptr; }
  // Appends MENU; the paths asked for are recorded.
  NRVResult::ECode GetContextMenu(CRVQVStringList& paths, CRVMenuItemList& out) override;
  // Records the command and, for 60000-60002, the attribute paths it got.
  NRVResult::ECode OnCommand(unsigned int command, long parameter) override;
  qvstd::CQVString GetTargetID() override { return id.c_str(); }
  void SetTargetID(const qvstd::CQVString& text) override { id = text.c_str(); }
  ESourceType GetSourceType() override { return source; }
  CRVDisplayPropertyMap::EStateType GetEditStatus() override { return edit_status; }
  // A fresh map of the description (or from MAKE_MAP when set); -1 without
  // one (has_map false).
  NRVResult::ECode GetDisplayPropertyMap(CRVDisplayPropertyMap*& out) override;
  IRVFunctionTarget* GetFunctionTarget() override { return nullptr; }
  NRVResult::ECode OnDataUpdated() override { return NRVResult::kSuccess; }
  IRVServiceTargetProvider* GetServiceTargetProvider() override { return nullptr; }
  bool Is62Device() override { return is62; }

  FakeService* service;
  std::string id;
  Node map;
  std::function<CRVDisplayPropertyMap*()> make_map;
  bool has_map = true;
  ESourceType source = Active;
  CRVDisplayPropertyMap::EStateType edit_status = CRVDisplayPropertyMap::Origin;
  std::vector<CRVMenuItem> menu;
  std::vector<std::string> menu_paths;
  bool is62 = false;
  int maps_given = 0;
  // (command, paths) per OnCommand.
  std::vector<std::pair<unsigned, std::vector<std::string>>> commands;
};

class FakeService final : public IRVService {
 public:
  explicit FakeService(std::string name) : name(std::move(name)) {}
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // A new target of this service (owned by it).
  FakeTarget* AddTarget(const std::string& id, Node map);

  void destroy() override {}
  NRVResult::ECode Initialize(qvstd::CQVString&, IRVEventObserver*) override { return NRVResult::kSuccess; }
  NRVResult::ECode Finalize(EFinalizeMode) override { return NRVResult::kSuccess; }
  mfcstd::CString GetPasswordType(CRVServiceTargetList*) override { return mfcstd::CString(password_type.c_str()); }
  qvstd::CQVString GetServiceName() const override { return name.c_str(); }
  EServiceTargetType GetServiceTargetType() override { return kServiceTargetDevice; }
  IRVEventObserver* GetEventObserver() const override { return nullptr; }
  NRVResult::ECode AddServiceTarget(const qvstd::CQVString&, IRVServiceTarget::ESourceType, bool,
                                    IRVServiceTarget*&) override {
    return NRVResult::kFailed;
  }
  NRVResult::ECode AddServiceTarget(const qvstd::CQVString&, IRVServiceTarget::ESourceType, bool) override {
    return NRVResult::kFailed;
  }
  NRVResult::ECode DeleteServiceTarget(const qvstd::CQVString&) override { return NRVResult::kFailed; }
  NRVResult::ECode DeleteServiceTarget(unsigned int) override { return NRVResult::kFailed; }
  // Answers delete_answer; on 0 the target is recorded as deleted.
  NRVResult::ECode DeleteServiceTarget(IRVServiceTarget* target) override;
  // With FIND_TARGETS: its own target of ID (0) or -12, unless find_answer
  // is set; otherwise -12.
  NRVResult::ECode FindServiceTarget(const qvstd::CQVString& id, IRVServiceTarget*& out) override;
  NRVResult::ECode GetServiceTargetList(CRVServiceTargetList& out) override;
  unsigned int GetServiceTargetCount() override { return static_cast<unsigned>(targets.size()); }
  NRVResult::ECode GetServiceTargetByIndex(unsigned int, IRVServiceTarget*&) override { return NRVResult::kFailed; }
  HICON GetIcon(EIconType) override { return nullptr; }
  HBITMAP GetBitmap() override { return nullptr; }
  // Append MENU, resp. TARGET_MENU (the number of targets asked for is
  // recorded).
  NRVResult::ECode GetContextMenu(CRVMenuItemList& out) override;
  NRVResult::ECode GetSTContextMenu(const CRVServiceTargetList& list, CRVMenuItemList& out) override;
  int IsSTContextMenuItemAvaliable(const CRVServiceTargetList&, int) override { return 0; }
  int IsTargetAddAllowed(qvstd::CQVString) override { return 0; }
  // Records the command and, for the commands that carry a list of targets
  // (32778, 40000, 40001 and any given with a list), their identifiers.
  NRVResult::ECode OnCommand(unsigned int command, long parameter) override;
  NRVResult::ECode GetAttributeDisplayStyle(const CRVAttributeDisplayStyle*&) override { return NRVResult::kFailed; }
  // Copies of STYLE and ORIGIN; -1 while they are null.
  NRVResult::ECode GetAttributeDisplayStyle(CRVAttributeDisplayStyle& out) override;
  NRVResult::ECode GetAttributeDisplayStyleOrigin(const CRVAttributeDisplayStyle*&) override {
    return NRVResult::kFailed;
  }
  NRVResult::ECode GetAttributeDisplayStyleOrigin(CRVAttributeDisplayStyle& out) override;
  // Keeps a copy in STORED (counted); answers store_answer.
  NRVResult::ECode SetAttributeDisplayStyle(const CRVAttributeDisplayStyle& in) override;
  NRVResult::ECode GetSupportedDeviceTypeList(CRVDeviceTypeList&) override { return NRVResult::kFailed; }
  bool IsDeviceTypeSupported(const qvstd::CQVString&) override { return true; }
  NRVResult::ECode IsDeviceTypeChangeAllowed(const CRVCommonTarget&, const qvstd::CQVString&,
                                             qvstd::CQVString&) override {
    return NRVResult::kSuccess;
  }
  // Records the call; answers target_info_answer.
  NRVResult::ECode TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target) override;
  bool IsSearchMethodSupported(ESearchMethodType) override { return false; }
  NRVResult::ECode CopyServiceTarget(IRVServiceTarget*, IRVServiceTarget*&) override { return NRVResult::kFailed; }
  NRVResult::ECode PasteServiceTarget(IRVServiceTarget*, const qvstd::CQVString&, const qvstd::CQVString&,
                                      IRVServiceTarget*&) override {
    return NRVResult::kFailed;
  }
  IRVServiceProvider* GetServiceProvider() override { return nullptr; }
  void SetServiceMgrProvider(IRVServiceMgrProvider*) override {}
  IRVServiceMgrProvider* GetServiceMgrProvider() override { return nullptr; }
  NRVResult::ECode GetProperty(IRVServiceTarget*) override { return NRVResult::kSuccess; }
  int IsPasswordWarningNeeded(qvstd::CQVString& text) override {
    text = password_warning.c_str();
    return password_warning.empty() ? 0 : 1;
  }
  int IsNewPropertyAdded() override { return 0; }

  std::string name;
  std::vector<FakeTarget*> targets;
  std::vector<CRVMenuItem> menu;
  std::vector<CRVMenuItem> target_menu;
  std::vector<unsigned> target_menu_asks;
  NRVResult::ECode target_info_answer = NRVResult::kSuccess;
  int target_info_calls = 0;
  std::unique_ptr<CRVAttributeDisplayStyle> style;
  std::unique_ptr<CRVAttributeDisplayStyle> origin;
  CRVAttributeDisplayStyle stored;
  int store_calls = 0;
  NRVResult::ECode store_answer = NRVResult::kSuccess;
  // (command, target identifiers) per OnCommand; commands given a plain
  // parameter list no identifiers.
  std::vector<std::pair<unsigned, std::vector<std::string>>> commands;
  // Run with the command after it is recorded (it may throw).
  std::function<void(unsigned)> on_command;
  bool lists_in_commands = true;
  NRVResult::ECode delete_answer = NRVResult::kFailed;
  std::vector<IRVServiceTarget*> deleted;
  bool find_targets = false;
  NRVResult::ECode find_answer = NRVResult::kSuccess;
  std::string password_type;
  std::string password_warning;
};

}  // namespace views_test
