// The job-template editor over an installation of this build: each test
// runs again in a copy of this program whose libraries come from the
// installation (its library folder ahead of the build tree's on the search
// path), so that the editor library, the capability adapter with the
// installed model map and plug-ins, the editor's string library and the
// starter templates in the share folder are all the installed ones.
#include "e2e_support.h"

#include "TLEFlowCheckTree.h"
#include "TLEFrame.h"
#include "TLESession.h"
#include "TLESetupWizard.h"
#include "tlui.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLVariant.h>
#include <tldevadapter.h>

#include <fd/dynlib.h>
#include <fd/paths.h>
#include <fd/resource.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_process.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds, in the copy, the installation's prefix.
constexpr const char* kPrefixVariable = "FD_INSTALLED_EDITOR_PREFIX";

std::string Canonical(const std::string& path) { return fs::weakly_canonical(path).string(); }

// Outside: installs this build, runs the calling test in a copy of this
// program over the installation and takes on the copy's verdict; *INSIDE
// false.  In the copy: *INSIDE true and *PREFIX the installation's prefix,
// with the environment the installed program has (no folder of the build
// tree; the installation's machine settings).
void OverTheInstallation(bool* inside, std::string* prefix) {
  *inside = false;
  if (const char* given = std::getenv(kPrefixVariable)) {
    *prefix = given;
    for (const char* name : {"FLEETDESK_LIBDIR", "FLEETDESK_SHAREDIR"}) ::unsetenv(name);
    ::setenv("FLEETDESK_ETC", (*prefix + "/etc/fleetdesk").c_str(), 1);
    static int argc = 1;
    static char name[] = "tleframe_installed_editor_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    // What the test reads must be the installation's.
    const std::string lib = Canonical(*prefix + "/lib/fleetdesk");
    ASSERT_EQ(Canonical(fd::dynlib::module_folder(reinterpret_cast<const void*>(&UIC_Init))), lib);
    ASSERT_EQ(Canonical(fd::dynlib::module_folder(reinterpret_cast<const void*>(&TLA_Init))), lib);
    ASSERT_EQ(Canonical(fd::paths::lib_dir()), lib);
    ASSERT_EQ(Canonical(TLEFrame::TemplateFolder()), Canonical(*prefix + "/share/fleetdesk/editor/data"));
    *inside = true;
    return;
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(info->test_suite_name()) + "." + info->name();
  fd::test::TempDir root("fdinsted");
  const fd::e2e::Installation installation(root.path());
  const fd::test::OwnProcessRun run = fd::test::run_test_in_own_process(
      test, std::chrono::minutes(10),
      {"LD_LIBRARY_PATH=" + installation.prefix() + "/lib/fleetdesk",
       std::string(kPrefixVariable) + "=" + installation.prefix()});
  if (run.outcome == fd::test::OwnProcessRun::kSkipped) GTEST_SKIP() << run.message;
  if (run.outcome != fd::test::OwnProcessRun::kPassed) ADD_FAILURE() << run.message;
}

// One model of the installed model map: its name, its first sysObjectID,
// and whether the model choice of a document without a device offers it.
struct Model {
  std::string name;
  std::string oid;
  bool pool = false;
};

std::vector<Model> InstalledModels() {
  std::vector<Model> models;
  if (TLA_Init("") != TLA_OK) return models;
  for (int i = 0; i < TLA_GetDeviceCount(); ++i) {
    TLADeviceInfo info{};
    if (TLA_GetDeviceInfo(i, &info) != TLA_OK) continue;
    models.push_back({info.name ? info.name : "", info.oidCount > 0 ? info.oids[0] : "", info.poolService != 0});
    TLA_FreeDeviceInfo(&info);
  }
  TLA_Term();
  return models;
}

// What the wizard is to do in one session: check MODEL on its model page
// (when it has one) and take the starter KIND when it offers it.
struct WizardPlan {
  std::string model;
  int kind = 0;
  bool offered = false;
  std::string trouble;
};
WizardPlan g_plan;

// Goes through the wizard as a user does, with its buttons.
int RunWizard(TLESetupWizard& wizard) {
  WizardPlan& plan = g_plan;
  wizard.show();
  auto next = [&wizard] { wizard.button(QWizard::NextButton)->click(); };
  if (TLEDeviceChoice* device = wizard.DevicePage()) {
    QListWidget* list = device->List();
    bool found = false;
    for (int i = 0; i < list->count(); ++i) {
      const bool wanted = list->item(i)->text().toStdString() == plan.model;
      found = found || wanted;
      list->item(i)->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
    if (!found) {
      plan.trouble = "the model page does not list " + plan.model;
      return QDialog::Rejected;
    }
    next();
  }
  if (wizard.currentPage() != wizard.ChoicePage()) {
    plan.trouble = "the wizard did not reach its starter page";
    return QDialog::Rejected;
  }
  QListWidget* starters = wizard.ChoicePage()->List();
  for (int i = 0; i < starters->count(); ++i) {
    if (starters->item(i)->data(Qt::UserRole).toInt() != plan.kind) continue;
    plan.offered = true;
    starters->setCurrentRow(i);
  }
  if (!plan.offered) return QDialog::Rejected;
  next();
  if (wizard.currentPage() != wizard.InfoPage()) {
    plan.trouble = "the wizard did not reach its name page";
    return QDialog::Rejected;
  }
  wizard.button(QWizard::FinishButton)->click();
  return wizard.result();
}

TLEFrame* OpenFrame() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<TLEFrame*>(window); frame && frame->isVisible()) return frame;
  return nullptr;
}

void CloseFrame(TLEFrame* frame) {
  if (frame) {
    TLESetModified(false);
    QPointer<TLEFrame> window(frame);
    frame->close();
    for (int i = 0; i < 200 && window; ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  UIC_Term();
  TLESetCurrentDocument(nullptr);
}

std::string NameOf(const TLCore::TLVariant& value) {
  if (value.IsUndefined()) return "(no value)";
  if (value.GetType() == TLCore::eVtOID) return value.GetName() ? value.GetName() : "(unnamed keyword)";
  const char* text = static_cast<const char*>(value);
  return text ? std::string("\"") + text + "\"" : "(not a text)";
}

// Every installed starter, opened as the editor opens a new template, fits
// every model the wizard offers it for: without a device, each model of the
// model choice checked alone; for a device, each model of the model map
// (its first sysObjectID the device's).  Every attribute check of its flow
// is consistent and the editor's own flow check (the one Choose Models and
// the save run) passes without a message.
TEST(InstalledEditor, EveryStarterFitsEveryModelItIsOfferedFor) {
  bool inside = false;
  std::string prefix;
  OverTheInstallation(&inside, &prefix);
  if (!inside) return;

  const std::vector<Model> models = InstalledModels();
  ASSERT_FALSE(models.empty());
  struct Session {
    std::string model;
    std::string machine_oid;  // empty: no device, the model checked in the wizard
  };
  std::vector<Session> sessions;
  for (const Model& model : models) {
    if (model.pool) sessions.push_back({model.name, ""});
    sessions.push_back({model.name, model.oid});
  }

  fd::test::TempDir dir("fdinstedit");
  const std::string instruction = dir.file("instruction.xml");
  const std::string job = dir.file("New template.xml");
  int count = 0;
  const TLEStarterTemplate* starters = TLEStarterTemplates(&count);
  std::map<std::string, int> checked;  // starter file -> sessions it was offered in
  TLEFrame::SetWizardRunner(&RunWizard);
  for (const Session& session : sessions) {
    for (int s = 0; s < count; ++s) {
      const std::string file = starters[s].file;
      const std::string where = file + " for " + session.model +
                                (session.machine_oid.empty() ? " (chosen in the wizard)"
                                                             : " (the device " + session.machine_oid + ")");
      SCOPED_TRACE(where);
      fd::test::write_text(instruction, "<?xml version=\"1.0\"?>\n<Instruction><InstructionFile>" + job +
                                            "</InstructionFile>" +
                                            (session.machine_oid.empty()
                                                 ? std::string()
                                                 : "<MachineOID>" + session.machine_oid + "</MachineOID>") +
                                            "</Instruction>\n");
      fs::remove(job);
      g_plan = {session.model, starters[s].kind, false, ""};
      TLEResetCommandLineForTest();
      TLESetLastResult(0);
      TLESetModified(false);
      fd::ui::BoxAnswerer boxes;
      UIC_Init(("-f \"" + instruction + "\"").c_str());
      TLEFrame* frame = OpenFrame();
      EXPECT_EQ(g_plan.trouble, "");
      for (const fd::ui::BoxRequest& box : boxes.requests()) ADD_FAILURE() << "the editor said: " << box.text;
      if (!g_plan.offered) {
        EXPECT_EQ(frame, nullptr);
        CloseFrame(frame);
        continue;
      }
      ++checked[file];
      if (frame == nullptr || frame->Document() == nullptr) {
        ADD_FAILURE() << "no template was opened (result " << UIC_GetLastError() << ")";
        CloseFrame(frame);
        continue;
      }
      EXPECT_EQ(Canonical(frame->DocumentPath()), Canonical(prefix + "/share/fleetdesk/editor/data/" + file));
      TLEFlowCheckTree tree(frame->Document()->GetDocumentProcess());
      std::vector<TLEFlowCheckNode*> nodes;
      EXPECT_GT(tree.CollectNodes(nodes), 0);
      int checks = 0;
      for (TLEFlowCheckNode* node : nodes) {
        for (const auto& check : node->GetChecks()) {
          ++checks;
          const char* name = check->GetAttributeDisplayName();
          EXPECT_TRUE(check->IsConsistent())
              << "the setting " << check->GetAttribute() << " (" << (name ? name : "") << ") is "
              << NameOf(check->GetCurrentValue()) << ", which the model does not accept";
        }
      }
      EXPECT_GT(checks, 0);
      const std::size_t before = boxes.requests().size();
      EXPECT_TRUE(frame->CheckFlow());
      for (std::size_t b = before; b < boxes.requests().size(); ++b)
        ADD_FAILURE() << "the flow check said: " << boxes.requests()[b].text;
      CloseFrame(frame);
    }
  }
  TLEFrame::SetWizardRunner(nullptr);
  // Each starter was offered for some model: the checks above ran on each.
  for (int s = 0; s < count; ++s) EXPECT_GT(checked[starters[s].file], 0) << starters[s].file << " was never offered";
}

// Every unit name that the installed capability tables name (SCALE_INFO, for
// each model of the model map) is a text of the editor's string library, as
// the editor loads it from its library folder: the editor sets it on a
// numeric operator input of that attribute.
TEST(InstalledEditor, EveryUnitNameOfTheCapabilityTablesIsAnEditorString) {
  bool inside = false;
  std::string prefix;
  OverTheInstallation(&inside, &prefix);
  if (!inside) return;

  std::string error;
  fd::resource::Handle strings = fd::resource::load(fd::paths::lib_dir(), "tluires", &error);
  ASSERT_NE(strings, nullptr) << error;
  const std::vector<Model> models = InstalledModels();
  ASSERT_FALSE(models.empty());
  for (const Model& model : models) {
    SCOPED_TRACE(model.name + " (" + model.oid + ")");
    ASSERT_EQ(TLA_Init(model.oid.c_str()), TLA_OK);
    EXPECT_GT(SIZEOF_SCALE_INFO, 0);
    for (int i = 0; i < SIZEOF_SCALE_INFO; ++i) {
      std::string text;
      EXPECT_TRUE(fd::resource::load_string(strings, static_cast<unsigned>(SCALE_INFO[i].unitText), text))
          << "the unit name " << SCALE_INFO[i].unitText << " of the attribute " << SCALE_INFO[i].attribute
          << " is no string of " << fd::paths::lib_dir() << "/tluires";
      EXPECT_FALSE(text.empty()) << SCALE_INFO[i].unitText;
    }
    TLA_Term();
  }
  fd::resource::free(strings);
}

}  // namespace
