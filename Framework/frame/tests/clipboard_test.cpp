// The device clipboard over fake services holding real managed devices: one
// device in one service, one device held by three services, two rows; the
// report text, failures part-way, and the import option dialog's answers.
#include "shell_support.h"

#include <shell/CRVClipBoardMgr.h>
#include <shell/CRVFileImportDlg.h>
#include <shell/CRVServiceMgr.h>
#include <views/CRVServiceItem.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace shell_test;

namespace {

// Declared ahead because ClipTarget keeps a pointer to its service. The two members that need the
// complete class, destroy() and GetService(), are defined below ClipService.
class ClipService;

// A service target that only knows its identifier and its service.
class ClipTarget final : public IRVServiceTarget {
 public:
  // COPY is true only for targets made by CopyServiceTarget; destroy() uses it to decide whether
  // the service's count of living copies goes down.
  ClipTarget(ClipService* service, std::string id, bool copy) : service(service), id(std::move(id)), is_copy(copy) {}
  void destroy() override;
  NRVResult::ECode Initialize(IRVService*, IRVEventObserver*) override { return NRVResult::kSuccess; }
  qvstd::CQVString GetServiceTargetName() const override { return id.c_str(); }
  HICON GetIcon(EIconType) override { return nullptr; }
  IRVService* GetService() override;
  IRVEventObserver* GetEventObserver() const override { return nullptr; }
  NRVResult::ECode GetContextMenu(CRVQVStringList&, CRVMenuItemList&) override { return NRVResult::kSuccess; }
  NRVResult::ECode OnCommand(unsigned int, long) override { return NRVResult::kSuccess; }
  qvstd::CQVString GetTargetID() override { return id.c_str(); }
  // Changes the identifier only. The key under which the service's map holds the target stays as
  // it was, which PasteServiceTarget relies on.
  void SetTargetID(const qvstd::CQVString& text) override { id = text.c_str(); }
  ESourceType GetSourceType() override { return Active; }
  CRVDisplayPropertyMap::EStateType GetEditStatus() override { return CRVDisplayPropertyMap::Origin; }
  NRVResult::ECode GetDisplayPropertyMap(CRVDisplayPropertyMap*&) override { return NRVResult::kFailed; }
  IRVFunctionTarget* GetFunctionTarget() override { return nullptr; }
  NRVResult::ECode OnDataUpdated() override { return NRVResult::kSuccess; }
  IRVServiceTargetProvider* GetServiceTargetProvider() override { return nullptr; }
  bool Is62Device() override { return false; }

  ClipService* service;
  std::string id;
  bool is_copy;
};

// A service holding targets by identifier; copies and pastes them.
class ClipService final : public IRVService {
 public:
  explicit ClipService(std::string name) : name(std::move(name)) {}
  // Deletes the targets still in the map; those in replaced go with their unique_ptrs. Copies are
  // in neither container and have to be released through destroy().
  ~ClipService() {
    for (auto& [id, target] : targets) delete target;
  }
  // A target pasted again under an identifier it holds replaces the one it
  // held; that one is kept until the service goes (the clipboard may still
  // point at it).
  void Hold(const std::string& id) {
    // A reference to the map's slot: operator[] makes a null one for an unknown identifier, so
    // null means nothing was held under it yet.
    ClipTarget*& held = targets[id];
    // Has to come before the assignment below, which overwrites the only pointer the map has to
    // the old target.
    if (held) replaced.emplace_back(held);
    held = new ClipTarget(this, id, false);
  }

  void destroy() override {}
  NRVResult::ECode Initialize(qvstd::CQVString&, IRVEventObserver*) override { return NRVResult::kSuccess; }
  NRVResult::ECode Finalize(EFinalizeMode) override { return NRVResult::kSuccess; }
  mfcstd::CString GetPasswordType(CRVServiceTargetList*) override { return mfcstd::CString(); }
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
  NRVResult::ECode DeleteServiceTarget(IRVServiceTarget*) override { return NRVResult::kFailed; }
  NRVResult::ECode FindServiceTarget(const qvstd::CQVString& id, IRVServiceTarget*& out) override {
    // A nonzero find_answer is returned before any lookup and leaves OUT untouched, so a test can
    // force an error that does not depend on what is held.
    if (find_answer != 0) return static_cast<NRVResult::ECode>(find_answer);
    // Searches by map key, not by the target's current identifier. A pasted target is keyed with
    // an "@" and the service's name, so its bare identifier does not find it here.
    auto it = targets.find(id.c_str());
    if (it == targets.end()) return NRVResult::kNotFound;
    out = it->second;
    return NRVResult::kSuccess;
  }
  NRVResult::ECode GetServiceTargetList(CRVServiceTargetList& out) override {
    for (auto& [id, target] : targets) out.Append(target);
    return NRVResult::kSuccess;
  }
  unsigned int GetServiceTargetCount() override { return static_cast<unsigned>(targets.size()); }
  NRVResult::ECode GetServiceTargetByIndex(unsigned int, IRVServiceTarget*&) override { return NRVResult::kFailed; }
  HICON GetIcon(EIconType) override { return nullptr; }
  HBITMAP GetBitmap() override { return nullptr; }
  NRVResult::ECode GetContextMenu(CRVMenuItemList&) override { return NRVResult::kSuccess; }
  NRVResult::ECode GetSTContextMenu(const CRVServiceTargetList&, CRVMenuItemList&) override {
    return NRVResult::kSuccess;
  }
  int IsSTContextMenuItemAvaliable(const CRVServiceTargetList&, int) override { return 0; }
  int IsTargetAddAllowed(qvstd::CQVString) override { return 0; }
  NRVResult::ECode OnCommand(unsigned int, long) override { return NRVResult::kSuccess; }
  NRVResult::ECode GetAttributeDisplayStyle(const CRVAttributeDisplayStyle*&) override { return NRVResult::kFailed; }
  NRVResult::ECode GetAttributeDisplayStyle(CRVAttributeDisplayStyle&) override { return NRVResult::kFailed; }
  NRVResult::ECode GetAttributeDisplayStyleOrigin(const CRVAttributeDisplayStyle*&) override {
    return NRVResult::kFailed;
  }
  NRVResult::ECode GetAttributeDisplayStyleOrigin(CRVAttributeDisplayStyle&) override { return NRVResult::kFailed; }
  NRVResult::ECode SetAttributeDisplayStyle(const CRVAttributeDisplayStyle&) override { return NRVResult::kFailed; }
  NRVResult::ECode GetSupportedDeviceTypeList(CRVDeviceTypeList&) override { return NRVResult::kFailed; }
  bool IsDeviceTypeSupported(const qvstd::CQVString&) override { return true; }
  NRVResult::ECode IsDeviceTypeChangeAllowed(const CRVCommonTarget&, const qvstd::CQVString&,
                                             qvstd::CQVString&) override {
    return NRVResult::kSuccess;
  }
  NRVResult::ECode TargetInfoChanged(const CRVCommonTarget&, const CRVCommonTarget&) override {
    return NRVResult::kSuccess;
  }
  bool IsSearchMethodSupported(ESearchMethodType) override { return false; }
  // The copy belongs to whoever receives it, since no container of the service refers to it. Each
  // one raises copies_alive and only its destroy() lowers it again, so zero means that every copy
  // was released. A null source fails before anything is counted.
  NRVResult::ECode CopyServiceTarget(IRVServiceTarget* source, IRVServiceTarget*& out) override {
    if (!source) return NRVResult::kFailed;
    out = new ClipTarget(this, source->GetTargetID().c_str(), true);
    ++copies_alive;
    return NRVResult::kSuccess;
  }
  // Pastes under NEW_ID, or a fresh identifier when it is empty (a new
  // managed device); records what it was given.
  NRVResult::ECode PasteServiceTarget(IRVServiceTarget* copy, const qvstd::CQVString& device_type,
                                      const qvstd::CQVString& new_id, IRVServiceTarget*& out) override {
    // Fails before the record is written, so pastes lists successful pastes only.
    if (paste_fails) return NRVResult::kFailed;
    // For a copy of device X and type T, an empty new identifier is recorded as "X>:T", and a
    // given one, say N, as "X>N:T".
    pastes.push_back(std::string(copy->GetTargetID().c_str()) + ">" + new_id.c_str() + ":" + device_type.c_str());
    // The first character decides: an empty NEW_ID is just its terminating null. Pasting X without
    // an identifier gives "new-X".
    const std::string id = *new_id.c_str() ? new_id.c_str() : "new-" + std::string(copy->GetTargetID().c_str());
    // The key carries the service's name, as in "new-X@Jobs", which keeps a pasted target apart
    // from one a test holds under the bare identifier.
    Hold(id + "@" + name);
    out = targets[id + "@" + name];
    // Hold() gave the target its key as identifier. This takes the suffix off again, so the caller
    // sees "new-X" and can hand that on to the next service's paste.
    out->SetTargetID(id.c_str());
    return NRVResult::kSuccess;
  }
  IRVServiceProvider* GetServiceProvider() override { return nullptr; }
  void SetServiceMgrProvider(IRVServiceMgrProvider*) override {}
  IRVServiceMgrProvider* GetServiceMgrProvider() override { return nullptr; }
  NRVResult::ECode GetProperty(IRVServiceTarget*) override { return NRVResult::kSuccess; }
  int IsPasswordWarningNeeded(qvstd::CQVString&) override { return 0; }
  int IsNewPropertyAdded() override { return 0; }

  std::string name;
  std::map<std::string, ClipTarget*> targets;
  std::vector<std::unique_ptr<ClipTarget>> replaced;
  int find_answer = 0;
  bool paste_fails = false;
  int copies_alive = 0;
  std::vector<std::string> pastes;  // "<copied id>><new id given>:<device type>"
};

// The count is lowered first because is_copy and service cannot be read once the object is
// deleted. The object must have been made with new.
void ClipTarget::destroy() {
  if (is_copy) --service->copies_alive;
  delete this;
}
IRVService* ClipTarget::GetService() { return service; }

// Creates the application on the first call and returns the same one afterwards, so every test may
// call it whatever the order they run in.
QApplication& App() {
  // QApplication keeps references to argc and argv, so these must live as long as it does; locals
  // would be gone after the first call.
  static int argc = 1;
  static char name[] = "tleframe_frame_clipboard_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics are gone by the time exit handlers
  // would run its destructor.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Gives each test three registered services, none of them holding a target yet, and two managed
// devices. A test then calls Hold() to decide which service has which device.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    world = std::make_unique<World>();
    world->MakeManagers();
    for (const char* name : {"Jobs", "Boxes", "Users"}) {
      services.push_back(std::make_unique<ClipService>(name));
      // The manager gets a plain pointer; the fixture's vector owns the service and keeps it until
      // after TearDown.
      CRVServiceMgr::GetInstance()->AppendService(services.back().get(), nullptr);
      auto* item = new CRVServiceItem();
      // This name, "Jobs Service" for instance, is what the paste reports are expected to show,
      // not the service's own "Jobs".
      item->SetName((std::string(name) + " Service").c_str());
      item->SetService(services.back().get());
      items.emplace_back(item);
      CRVServiceMgr::GetInstance()->SetServiceItem(item, services.back().get());
    }
    a = world->AddDevice("127.0.2.141");
    b = world->AddDevice("127.0.2.142");
  }
  // Clearing comes first, while the services still exist, because destroying a copy writes to its
  // service's counter. The services and items are members, so they outlive the manager and the
  // world dropped here.
  void TearDown() override {
    CRVClipBoardMgr::GetInstance()->Clear();
    CRVServiceMgr::DestroyInstance();
    world.reset();
  }
  ClipService& S(int i) { return *services[static_cast<std::size_t>(i)]; }

  std::unique_ptr<World> world;
  std::vector<std::unique_ptr<ClipService>> services;
  std::vector<std::unique_ptr<CRVServiceItem>> items;
  // The identifiers AddDevice returned for the two devices; the tests use them as keys for Hold()
  // and in the expected paste records.
  std::string a, b;
};

TEST_F(Clipboard, OneDeviceInOneService) {
  S(0).Hold(a);
  CRVClipBoardMgr* clip = CRVClipBoardMgr::GetInstance();
  clip->SetService(&S(0));
  ASSERT_TRUE(clip->Copy(S(0).targets[a]));
  ASSERT_EQ(clip->GetCopyItems().size(), 1u);
  EXPECT_EQ(clip->GetCopyItems()[0].GetDeviceType(), "test-product");
  // True because the one item came from the service set as source; the next test has the opposite
  // case.
  EXPECT_TRUE(clip->IsFromSourceOnly());

  qvstd::CQVString report;
  ASSERT_TRUE(clip->Paste(true, report));
  EXPECT_EQ(std::string(report.c_str()), "Test Product: 127.0.2.141 \n  Jobs Service");
  // Nothing stands between ">" and ":", so the paste was given no identifier and the service had
  // to make a new one.
  EXPECT_EQ(S(0).pastes, (std::vector<std::string>{a + ">:test-product"}));
  EXPECT_EQ(clip->GetPastedTargets().size(), 1u);
  clip->Clear();
  // Clear() has to destroy the copies it drops as well as forget the source service.
  EXPECT_EQ(S(0).copies_alive, 0);
  EXPECT_EQ(clip->GetService(), nullptr);
}

TEST_F(Clipboard, OneDeviceInThreeServices) {
  for (int i = 0; i < 3; ++i) S(i).Hold(a);
  CRVClipBoardMgr* clip = CRVClipBoardMgr::GetInstance();
  // The source is deliberately not the first service, so the checks below can tell registration
  // order from source order.
  clip->SetService(&S(1));
  ASSERT_TRUE(clip->Copy(S(1).targets[a]));
  // Only the target in Boxes was passed to Copy(), yet there is an item for each service that
  // holds the same device.
  EXPECT_EQ(clip->GetCopyItems().size(), 3u);
  EXPECT_FALSE(clip->IsFromSourceOnly());

  qvstd::CQVString report;
  ASSERT_TRUE(clip->Paste(false, report));
  // The first paste makes the new managed device; the others reuse it.
  EXPECT_EQ(S(0).pastes, (std::vector<std::string>{a + ">:test-product"}));
  // The identifier is the one the paste into Jobs left on its new target, without the "@Jobs" of
  // the map key.
  EXPECT_EQ(S(1).pastes, (std::vector<std::string>{a + ">new-" + a + ":test-product"}));
  EXPECT_EQ(S(2).pastes, (std::vector<std::string>{a + ">new-" + a + ":test-product"}));
  EXPECT_EQ(std::string(report.c_str()),
            "Test Product: 127.0.2.141 \n  Jobs Service \n  Boxes Service \n  Users Service");

  // Only the source service on request.
  for (int i = 0; i < 3; ++i) S(i).pastes.clear();
  qvstd::CQVString source_only;
  // Pastes again without a new Copy(): the clipboard keeps its items after a paste.
  ASSERT_TRUE(clip->Paste(true, source_only));
  EXPECT_TRUE(S(0).pastes.empty());
  EXPECT_EQ(S(1).pastes.size(), 1u);
  EXPECT_EQ(std::string(source_only.c_str()), "Test Product: 127.0.2.141 \n  Boxes Service");
}

TEST_F(Clipboard, TwoRowsAndFailures) {
  S(0).Hold(a);
  S(0).Hold(b);
  CRVClipBoardMgr* clip = CRVClipBoardMgr::GetInstance();
  qvstd::CQVString report;
  EXPECT_FALSE(clip->Paste(true, report));  // empty clipboard, no source service

  clip->SetService(&S(0));
  ASSERT_TRUE(clip->Copy(S(0).targets[a]));
  // A second Copy() adds to the clipboard instead of replacing what the first one put there.
  ASSERT_TRUE(clip->Copy(S(0).targets[b]));
  ASSERT_TRUE(clip->Paste(true, report));
  EXPECT_EQ(std::string(report.c_str()),
            "Test Product: 127.0.2.141 \n  Jobs Service\nTest Product: 127.0.2.142 \n  Jobs Service");

  // A device the target manager does not know, a failing find.
  EXPECT_FALSE(clip->Copy(nullptr));
  // Lives on the stack and is held by no service; Copy() must turn it down by its identifier
  // alone.
  ClipTarget stranger(&S(0), "no-such-device", false);
  EXPECT_FALSE(clip->Copy(&stranger));
  // Makes the lookup in Boxes return an error. Merely not holding the device is no error: the
  // copies of a and b above succeeded although Boxes holds neither.
  S(1).find_answer = -1;
  EXPECT_FALSE(clip->Copy(S(0).targets[a]));
  // One item each for a and b from before, plus the copy of a taken from Jobs before the lookup in
  // Boxes failed.
  EXPECT_EQ(clip->GetCopyItems().size(), 3u);  // the copy made before the failure stays
  S(1).find_answer = 0;

  // A paste failing part-way keeps what was pasted before it.
  clip->Clear();
  // Now b is in two services and a in one, so the copies below make three items: a from Jobs, b
  // from Jobs, b from Boxes.
  S(1).Hold(b);
  // Needed again because Clear() also dropped the source service.
  clip->SetService(&S(0));
  ASSERT_TRUE(clip->Copy(S(0).targets[a]));
  ASSERT_TRUE(clip->Copy(S(0).targets[b]));
  S(1).paste_fails = true;
  qvstd::CQVString partial;
  EXPECT_FALSE(clip->Paste(false, partial));
  EXPECT_EQ(clip->GetPastedTargets().size(), 2u);  // a, then b into the first service
}

TEST(ImportOption, OkGivesTheCheckedChoice) {
  App();
  struct Row {
    bool overwrite;
    bool cancel;
    int answer;
    bool option;
  } rows[] = {{false, false, 1, true}, {true, false, 1, false}, {false, true, 2, false}};
  // The first and last rows leave the buttons alike, yet only the first gives true: the default
  // choice counts once OnOK() has run, and a cancelled dialog answers false.
  for (const Row& row : rows) {
    CRVFileImportDlg dialog;
    // DoModal() blocks until the dialog is closed, so the answer is queued beforehand and runs
    // inside the dialog's own event loop. The references it captures stay valid because DoModal()
    // returns before they go.
    QTimer::singleShot(0, &dialog, [&] {
      if (row.overwrite) dialog.OverwriteButton()->setChecked(true);
      if (row.cancel)
        dialog.reject();
      else
        dialog.OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), row.answer);
    EXPECT_EQ(dialog.GetOption(), row.option);
  }
  CRVFileImportDlg shown;
  shown.show();
  // Lets the pending show and layout events run before the captions are checked and the picture is
  // taken.
  QApplication::processEvents();
  EXPECT_EQ(fd::test::CutCaptions(&shown), std::vector<std::string>{}) << "import_options";
  EXPECT_TRUE(shown.grab().save(QString(FD_TEST_BINARY_DIR) + "/import_options.png"));
}

TEST(ImportOption, SplitAtFirstSlash) {
  // Starting values that are not empty, so that an output left untouched can be told from one set
  // to nothing.
  std::string first = "x", rest = "y";
  // True means there was no slash to split at; FIRST then keeps its old value.
  EXPECT_TRUE(tleframe::SplitAtFirstSlash("Name", first, rest));
  EXPECT_EQ(first, "x");
  // Only the first slash splits; the later one stays in the rest.
  EXPECT_FALSE(tleframe::SplitAtFirstSlash("Hosts/Host#1/Address", first, rest));
  EXPECT_EQ(first, "Hosts");
  EXPECT_EQ(rest, "Host#1/Address");
  // A leading slash still counts as a split, with an empty first part.
  EXPECT_FALSE(tleframe::SplitAtFirstSlash("/lead", first, rest));
  EXPECT_EQ(first, "");
  EXPECT_EQ(rest, "lead");
}

}  // namespace
