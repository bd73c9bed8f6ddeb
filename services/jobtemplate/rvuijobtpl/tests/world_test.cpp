// The service and its targets over the real managers with a scripted
// device: reading all job templates, editing and creating one, the
// overwrite question, saving pending changes, device-type changes and the
// private-box calls.  Message boxes and the library's dialogs are answered
// through their test seams.
#include "jt_support.h"

#include "CRVDSJTSaveDlg.h"

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <rvcommonui/CRVDialogTestSeam.h>

#include <fd/ui_test_seam.h>

#include <fd/paths.h>
#include <fd/testsupport/own_network.h>

#include <QLabel>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace K = NRVJobTemplateKey;
using namespace jt_test;

namespace {

using Commands = std::vector<std::string>;

// Answers the library's dialogs from ANSWERS in order (then 1) and records
// their template numbers.
struct Dialogs {
  explicit Dialogs(std::deque<int> answers = {})
      : answers_(std::move(answers)), answerer_([this](int, QDialog*) {
          if (answers_.empty()) return 1;
          const int a = answers_.front();
          answers_.pop_front();
          return a;
        }) {}
  const std::vector<int>& asked() const { return answerer_.asked(); }
  std::deque<int> answers_;
  rvcommonui::testing::DialogAnswerer answerer_;
};

std::vector<std::string> BoxTexts(const fd::ui::BoxAnswerer& boxes) {
  std::vector<std::string> texts;
  for (const auto& r : boxes.requests()) texts.push_back(r.text);
  return texts;
}

// Marks ENTRY deleted in the application, the way the delete does.
void MarkDeleted(CRVPropertyMap* entry) {
  entry->setState(CRVPropertyMap::Deleted);
  for (unsigned i = 0; i < entry->getPropertyMapListOrStruct()->count(); ++i)
    (*entry->getPropertyMapListOrStruct())[i]->setState(CRVPropertyMap::Deleted);
}

long Selection(CRVServiceTargetList& list) { return reinterpret_cast<long>(&list); }

int RunOn(CRVDSJTServiceTarget* target, unsigned command, const std::string& path) {
  CRVQVStringList paths;
  paths.Append(path.c_str());
  return static_cast<int>(target->OnCommand(command, reinterpret_cast<long>(&paths)));
}

// Two templates on the device, read into the target.
void ReadTwo(ServiceWorld& w) {
  w.device().templates = {{"jt1", "First", "UserId", "alice", Base64(Document("First"))},
                          {"jt2", "Second", "UserId", "alice", Base64(Document("Second"))}};
  ASSERT_EQ(w.target()->GetAllJobTemplate(), NRVResult::kSuccess);
  w.device().commands.clear();
}

}  // namespace

TEST(JTWorld, ReadAllThroughTheServiceCommand) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.61");
  fd::ui::BoxAnswerer boxes;
  Dialogs dialogs;
  w.device().templates = {{"jt1", "First", "UserId", "alice", Base64(Document("First"))},
                          {"jt2", "Second", "UserId", "alice", Base64(Document("Second"))}};
  CRVServiceTargetList selected;
  selected.Append(w.target());
  EXPECT_EQ(w.service().OnCommand(40000, Selection(selected)), NRVResult::kSuccess);
  EXPECT_EQ(w.device().commands, (Commands{"TypeOID", "Getlimitation", "GetAllJobTemplate"}));
  ASSERT_EQ(List(w.target())->count(), 2u);
  EXPECT_EQ(Text(Entry(w.target(), 1), K::kName), "Second");
  EXPECT_EQ(Entry(w.target(), 1)->getState(), CRVPropertyMap::Origin);
  EXPECT_EQ(Result(w.target()->GetPropertyMap()), 13);
  EXPECT_EQ(static_cast<int>(w.target()->GetSourceType()), 1);
  EXPECT_EQ(w.box.calls, (Commands{"UpdateAll"}));
  EXPECT_EQ(BoxTexts(boxes), (Commands{"Task Line Sheet is retrieved."}));
  EXPECT_FALSE(w.events.updates.empty());
  selected.RemoveAll();
}

TEST(JTWorld, ReadAllFailures) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.62");
  ReadTwo(w);
  const struct {
    const char* what;
    std::string device_type;
    long type_read;
    std::map<std::string, int> fail;
    int code, result;
    Commands commands;
  } cases[] = {
      {"other type", "1.3.6.1.4.1.99.1", 0, {}, -18, 18, {"TypeOID"}},
      {"no answer", "", -1, {}, -61, 17, {"TypeOID"}},
      {"no management service", "", 0, {{"Getlimitation", 25}}, -84, 44, {"TypeOID", "Getlimitation"}},
      {"limits unreadable", "", 0, {{"Getlimitation", 11}}, -63, 24, {"TypeOID", "Getlimitation"}},
      {"listing fails", "", 0, {{"GetAllJobTemplate", 12}}, -67, 12,
       {"TypeOID", "Getlimitation", "GetAllJobTemplate"}},
  };
  for (const auto& c : cases) {
    w.device().device_type = c.device_type;
    w.device().type_read_result = c.type_read;
    w.device().fail = c.fail;
    w.device().commands.clear();
    EXPECT_EQ(w.target()->GetAllJobTemplate(), c.code) << c.what;
    EXPECT_EQ(Result(w.target()->GetPropertyMap()), c.result) << c.what;
    EXPECT_EQ(w.device().commands, c.commands) << c.what;
    EXPECT_EQ(List(w.target())->count(), 2u) << c.what;  // the list is kept
  }
}

TEST(JTWorld, EditKeepOrSaveToDevice) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.63");
  ReadTwo(w);
  fd::ui::BoxAnswerer boxes;
  Dialogs dialogs;
  ScriptedTarget* t = w.target();
  const std::string path = Entry(t, 0)->getFullPath().c_str();

  // Cancelled in the editor: nothing changes.
  t->editor_result = NRVResult::kCancelled;
  EXPECT_EQ(RunOn(t, 30202, path), -19);
  EXPECT_EQ(t->editor_runs, 1);
  EXPECT_EQ(t->editor_document, Document("First"));
  EXPECT_EQ(Entry(t, 0)->getState(), CRVPropertyMap::Origin);

  // Renamed and kept in the application ("OK"): -69, the entry changed.
  t->editor_result = NRVResult::kSuccess;
  t->edited = Document("Renamed");
  t->save_mode = CRVDSJTServiceTarget::kSaveLocal;
  EXPECT_EQ(RunOn(t, 60002, path), -69);
  EXPECT_EQ(t->save_dialog_names, (Commands{"Renamed"}));
  EXPECT_EQ(Text(Entry(t, 0), K::kName), "Renamed");
  EXPECT_EQ(Entry(t, 0)->getState(), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(w.device().templates[0].name, "First");
  EXPECT_EQ(w.device().commands, Commands{});
  EXPECT_TRUE(boxes.requests().empty());
  ASSERT_EQ(w.box.calls.size(), 1u);
  EXPECT_EQ(w.box.calls[0], "UpdateModifiedJTData:jt1>jt1");

  // "Save to Device": the device gets the new version.
  t->edited = Document("Saved");
  t->save_mode = CRVDSJTServiceTarget::kSaveToDevice;
  EXPECT_EQ(RunOn(t, 30202, path), 1);
  EXPECT_EQ(w.device().templates[0].name, "Saved");
  EXPECT_EQ(w.device().commands,
            (Commands{"TypeOID", "Getlimitation", "GetJobTemplate", "SetJobTemplate"}));
  EXPECT_EQ(Entry(t, 0)->getState(), CRVPropertyMap::Origin);
  EXPECT_EQ(Result(Entry(t, 0)), 4);
  ASSERT_FALSE(boxes.requests().empty());  // the report (then the owner hint)
  EXPECT_EQ(boxes.requests()[0].text, "Task Line Sheet is saved to device.");
}

TEST(JTWorld, EditRefusals) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.64");
  ReadTwo(w);
  fd::ui::BoxAnswerer boxes;
  ScriptedTarget* t = w.target();
  CRVPropertyMap* entry = Entry(t, 1);
  // A document in a language this system does not edit.
  entry->getPropertyMapListOrStruct()->find(K::kInstructionFile)->getPropertyMapString()->setValue(
      Base64(Document("Second", "ja")).c_str());
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(RunOn(t, 30202, entry->getFullPath().c_str()), -1);
  EXPECT_EQ(t->editor_runs, 0);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text.rfind("The selected Task Line Sheet cannot be edited", 0), 0u);
  // A device without scanner refuses before anything changes.
  w.device().model = "r-model";
  w.device().scanner = false;
  CRVPropertyMap* limitation = nullptr;
  ASSERT_EQ(t->GetOwnerLimitation(limitation), NRVResult::kSuccess);
  EXPECT_EQ(RunOn(t, 30202, Entry(t, 0)->getFullPath().c_str()), -71);
  EXPECT_EQ(Result(t->GetPropertyMap()), 26);
  EXPECT_EQ(t->editor_runs, 0);
}

// An edited template whose header has no creation time: the Save dialog
// shows an empty date, not the start of the epoch.
TEST(JTWorld, TemplateWithoutCreationTimeShowsNoDate) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.77");
  ReadTwo(w);
  fd::ui::BoxAnswerer boxes;
  ScriptedTarget* t = w.target();
  std::string edited = Document("Undated");
  const std::string created = "<jt:CreationDateTime>2007-07-24T10:11:12+09:00</jt:CreationDateTime>";
  const std::size_t at = edited.find(created);
  ASSERT_NE(at, std::string::npos);
  edited.erase(at, created.size());
  t->edited = edited;
  t->save_mode = CRVDSJTServiceTarget::kSaveLocal;
  EXPECT_EQ(RunOn(t, 30202, Entry(t, 0)->getFullPath().c_str()), -69);
  ASSERT_EQ(t->save_dialog_names, (Commands{"Undated"}));
  int mode = 9;
  CRVDSJTSaveDlg dialog(nullptr, mode, t->save_dialog_attr);
  auto shown = [&dialog](int id) { return dialog.findChild<QLabel*>(QString::number(id))->text().toStdString(); };
  EXPECT_EQ(shown(30306), "");
  EXPECT_FALSE(shown(30311).empty());  // the modification time is there
  EXPECT_EQ(Text(Entry(t, 0), K::kCreationDateTime), "");
}

TEST(JTWorld, NewTemplateKeptOrAdded) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.65");
  ReadTwo(w);
  OwnTemporaryFolder temp;
  fd::ui::BoxAnswerer boxes;
  Dialogs dialogs;
  ScriptedTarget* t = w.target();
  CRVServiceTargetList selected;
  selected.Append(t);
  t->edited = Document("Fresh");

  t->save_mode = CRVDSJTServiceTarget::kSaveLocal;
  EXPECT_EQ(w.service().OnCommand(30201, Selection(selected)), -69);
  ASSERT_EQ(List(t)->count(), 3u);
  EXPECT_EQ(Text(Entry(t, 2), K::kName), "Fresh");
  EXPECT_EQ(Text(Entry(t, 2), K::kIdentifier), "");
  EXPECT_EQ(Entry(t, 2)->getState(), CRVPropertyMap::Added);
  EXPECT_EQ(w.device().commands, Commands{});

  t->save_mode = CRVDSJTServiceTarget::kSaveToDevice;
  EXPECT_EQ(w.service().OnCommand(30201, Selection(selected)), 1);
  ASSERT_EQ(List(t)->count(), 4u);
  EXPECT_EQ(Text(Entry(t, 3), K::kIdentifier), "jt100");
  EXPECT_EQ(Entry(t, 3)->getState(), CRVPropertyMap::Origin);
  EXPECT_EQ(Result(Entry(t, 3)), 8);
  EXPECT_EQ(w.device().templates.back().name, "Fresh");
  EXPECT_EQ(w.device().commands, (Commands{"TypeOID", "Getlimitation", "AddJobTemplate"}));
  ASSERT_FALSE(boxes.requests().empty());  // the report (then the owner hint)
  EXPECT_EQ(boxes.requests()[0].text, "Task Line Sheet is saved to device.");

  // The device refuses the add: the entry stays as added, the failure is
  // reported.
  w.device().commands.clear();
  w.device().fail = {{"AddJobTemplate", 13}};
  t->edited = Document("Refused");
  EXPECT_EQ(w.service().OnCommand(30201, Selection(selected)), -1);
  ASSERT_EQ(List(t)->count(), 5u);
  EXPECT_EQ(Entry(t, 4)->getState(), CRVPropertyMap::Added);
  EXPECT_EQ(Result(Entry(t, 4)), 9);
  EXPECT_EQ(Result(List(t)), 9);
  EXPECT_EQ(w.device().commands, (Commands{"TypeOID", "Getlimitation", "AddJobTemplate"}));
  EXPECT_EQ(dialogs.asked().back(), 101);  // the failure report
  selected.RemoveAll();

  // A new record (as the import makes one) names a fresh temporary file of
  // the private temporary folder, kept in the target; no file stays behind,
  // nor did one of the new templates above.
  JobTemplateAttr attr;
  ASSERT_EQ(t->CreateNewJTAttr(attr), NRVResult::kSuccess);
  const std::string name = attr.strSpare.c_str();
  EXPECT_EQ(name.rfind(fd::paths::private_temp_dir() + "/JT", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".xml");
  EXPECT_EQ(t->GetTempFilePath(), attr.strSpare);
  EXPECT_EQ(TemporaryTemplates(), 0);
}

// A template changed on the device since it was read, and changed here too:
// each answer of the overwrite question.
TEST(JTWorld, OverwriteAnswers) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.66");
  ScriptedTarget* t = w.target();
  const struct {
    const char* what;
    int answer;
    int code;
    bool written;
    int cancel_mark;
  } cases[] = {
      {"yes", 1, 1, true, 0},
      {"yes to all", 2, 1, true, 0},
      {"no", 3, -22, false, 0},
      {"abort", 5, -19, false, 4},
  };
  for (const auto& c : cases) {
    ReadTwo(w);
    fd::ui::BoxAnswerer boxes;
    Dialogs dialogs({c.answer});
    w.device().templates[0].name = "Changed on the device";
    t->edited = Document("Changed here");
    t->save_mode = CRVDSJTServiceTarget::kSaveToDevice;
    EXPECT_EQ(RunOn(t, 30202, Entry(t, 0)->getFullPath().c_str()), c.code) << c.what;
    ASSERT_FALSE(dialogs.asked().empty()) << c.what;
    EXPECT_EQ(dialogs.asked()[0], 103) << c.what;
    EXPECT_EQ(w.device().templates[0].name, c.written ? "Changed here" : "Changed on the device") << c.what;
    EXPECT_EQ(t->GetCancelMark(), c.cancel_mark) << c.what;
    // One edit is one question: an "all" answer does not outlive it.
    EXPECT_EQ(w.service().GetOverwriteDecision(), c.answer == 2 ? 1 : c.answer) << c.what;
  }
  // The next command starts from a clean slate.
  ReadTwo(w);
  fd::ui::BoxAnswerer boxes;
  t->save_mode = CRVDSJTServiceTarget::kSaveLocal;
  RunOn(t, 30202, Entry(t, 0)->getFullPath().c_str());
  EXPECT_EQ(t->GetCancelMark(), 0);
  EXPECT_EQ(w.service().GetOverwriteDecision(), 1);
}

TEST(JTWorld, SavePendingChanges) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.67");
  ScriptedTarget* t = w.target();
  w.device().templates = {{"jt1", "Gone", "UserId", "alice", Base64(Document("Gone"))},
                          {"jt2", "Kept", "UserId", "alice", Base64(Document("Kept"))},
                          {"jt3", "Edited", "UserId", "alice", Base64(Document("Edited"))},
                          {"jt4", "Other", "UserId", "alice", Base64(Document("Other"))}};
  ASSERT_EQ(t->GetAllJobTemplate(), NRVResult::kSuccess);
  fd::ui::BoxAnswerer boxes;
  Dialogs dialogs({2});
  // Deleted here; edited here (and on the device: one question, "yes to
  // all"); edited here and on the device too (no question after "yes to
  // all"); an added one.
  MarkDeleted(Entry(t, 0));
  for (unsigned index : {2u, 3u}) {
    auto* name = Entry(t, index)->getPropertyMapListOrStruct()->find(K::kName)->getPropertyMapString();
    name->setValueAndMaintenanceState((std::string("Local ") + std::to_string(index)).c_str());
    w.device().templates[index].name = "Remote";
  }
  JobTemplateAttr attr;
  attr.strName = "Added";
  attr.strOwnerType = "UserId";
  attr.strOwner = "alice";
  attr.strInstructionFile = Base64(Document("Added")).c_str();
  CRVPropertyMap* added = nullptr;
  ASSERT_EQ(t->AddJobTemplateEntry(added, attr), NRVResult::kSuccess);
  w.device().commands.clear();

  CRVServiceTargetList selected;
  selected.Append(t);
  EXPECT_EQ(w.service().OnCommand(40001, Selection(selected)), NRVResult::kSuccess);
  selected.RemoveAll();
  EXPECT_EQ(w.device().commands,
            (Commands{"TypeOID", "Getlimitation", "Delete", "GetJobTemplate", "GetJobTemplate", "SetJobTemplate",
                      "GetJobTemplate", "SetJobTemplate", "AddJobTemplate"}));
  EXPECT_EQ(dialogs.asked(), (std::vector<int>{103}));  // one overwrite question
  ASSERT_EQ(List(t)->count(), 4u);
  EXPECT_EQ(Text(Entry(t, 0), K::kName), "Kept");
  ASSERT_EQ(w.device().templates.size(), 4u);
  EXPECT_EQ(w.device().templates[1].name, "Local 2");
  EXPECT_EQ(w.device().templates[2].name, "Local 3");
  EXPECT_EQ(w.device().templates[3].name, "Added");
  EXPECT_EQ(Text(Entry(t, 3), K::kIdentifier), "jt100");
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(Entry(t, i)->getState(), CRVPropertyMap::Origin) << i;
  EXPECT_EQ(w.box.calls, (Commands{"OnDeviceTasklineDeleted:jt1", "UpdateModifiedJTData:>jt100"}));
  ASSERT_EQ(boxes.requests().size(), 2u);  // the save confirmation, the report
  EXPECT_EQ(boxes.requests()[1].text, "Task Line Sheet is saved to device.");
}

// Undo of every change (the frame's command 32778): entries added here go,
// deleted and changed ones are as read from the device again, and each
// selected target's view is refreshed; the device is not asked.
TEST(JTWorld, UndoAllDropsTheChangesOfTheApplication) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.76");
  ScriptedTarget* t = w.target();
  ReadTwo(w);
  MarkDeleted(Entry(t, 0));
  Entry(t, 1)->getPropertyMapListOrStruct()->find(K::kName)->getPropertyMapString()->setValueAndMaintenanceState(
      "Local");
  JobTemplateAttr attr;
  attr.strName = "Added";
  attr.strInstructionFile = Base64(Document("Added")).c_str();
  CRVPropertyMap* added = nullptr;
  ASSERT_EQ(t->AddJobTemplateEntry(added, attr), NRVResult::kSuccess);
  ASSERT_EQ(List(t)->count(), 3u);
  w.events.updates.clear();

  CRVServiceTargetList selected;
  selected.Append(t);
  EXPECT_EQ(w.service().OnCommand(32778, Selection(selected)), 1);
  selected.RemoveAll();
  ASSERT_EQ(List(t)->count(), 2u);
  EXPECT_EQ(Text(Entry(t, 0), K::kName), "First");
  EXPECT_EQ(Text(Entry(t, 1), K::kName), "Second");
  for (unsigned i = 0; i < 2; ++i) EXPECT_EQ(Entry(t, i)->getState(), CRVPropertyMap::Origin) << i;
  EXPECT_EQ(w.events.updates.size(), 1u);
  EXPECT_TRUE(w.device().commands.empty());
}

TEST(JTWorld, SavePendingFailuresGoOn) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.68");
  ScriptedTarget* t = w.target();
  ReadTwo(w);
  MarkDeleted(Entry(t, 0));
  w.device().fail = {{"Delete", 8}};
  JobTemplateAttr attr;
  attr.strOwnerType = "UserId";
  attr.strOwner = "mallory";
  CRVPropertyMap* added = nullptr;
  ASSERT_EQ(t->AddJobTemplateEntry(added, attr), NRVResult::kSuccess);
  EXPECT_EQ(t->SaveJobTemplatesToDevice(nullptr), -56);
  EXPECT_EQ(Result(Entry(t, 0)), 11);
  EXPECT_EQ(Entry(t, 0)->getState(), CRVPropertyMap::Deleted);
  EXPECT_EQ(Result(Entry(t, 2)), 19);
  EXPECT_EQ(Result(t->GetPropertyMap()), 14);
  EXPECT_EQ(List(t)->count(), 3u);
}

// Answering No for the only entry of a list gives -22.
TEST(JTWorld, NoForTheOnlyEntry) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld one("127.0.2.69");
  one.device().templates = {{"jt1", "Only", "UserId", "alice", Base64(Document("Only"))}};
  ASSERT_EQ(one.target()->GetAllJobTemplate(), NRVResult::kSuccess);
  auto* name = Entry(one.target(), 0)->getPropertyMapListOrStruct()->find(K::kName)->getPropertyMapString();
  name->setValueAndMaintenanceState("Local");
  one.device().templates[0].name = "Remote";
  Dialogs dialogs({3});
  EXPECT_EQ(one.target()->SaveJobTemplatesToDevice(nullptr), -22);
  EXPECT_EQ(one.device().templates[0].name, "Remote");
}

TEST(JTWorld, DeviceTypeChanges) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  ServiceWorld w("127.0.2.70");
  ReadTwo(w);
  ScriptedTarget* t = w.target();
  CRVCommonTarget managed;
  ASSERT_EQ(t->GetTarget(managed), NRVResult::kSuccess);
  qvstd::CQVString message = "untouched";
  // "test-v1" takes templates of the agent's type: allowed, nothing said.
  EXPECT_EQ(w.service().IsDeviceTypeChangeAllowed(managed, rvdevice_test::kTypeV1, message), NRVResult::kSuccess);
  EXPECT_STREQ(message.c_str(), "untouched");
  EXPECT_EQ(w.service().IsDeviceTypeChangeAllowed(managed, rvdevice_test::kTypeOld, message), -72);
  EXPECT_STREQ(message.c_str(),
               "All task line sheets registered in Task Line Editor for the selected device types will be deleted.");

  qvstd::CQVString from = rvdevice_test::kTypeV3, to = rvdevice_test::kTypeV1;
  EXPECT_EQ(t->DeviceTypeChanged(from, to), NRVResult::kSuccess);
  EXPECT_EQ(List(t)->count(), 2u);
  EXPECT_EQ(w.box.calls, Commands{});
  from = rvdevice_test::kTypeV1;
  to = rvdevice_test::kTypeOld;
  EXPECT_EQ(t->DeviceTypeChanged(from, to), NRVResult::kSuccess);
  EXPECT_EQ(List(t)->count(), 0u);
  EXPECT_EQ(w.box.calls, (Commands{"ClearAllLinkJT"}));
}
