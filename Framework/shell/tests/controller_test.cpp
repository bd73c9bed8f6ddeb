// The controller headless: start-up from the installation settings over the
// test service plug-in, its failures, the finalisation messages and the
// teardown; the login password in its stored forms and the rules of the
// login and password-change dialogs.
#include "shell_support.h"

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVTreeGateway.h>
#include <shell/LoginPassword.h>
#include <shell/ShellDialogs.h>

#include <views/CRVItem.h>
#include <views/CRVTreeMgr.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <OemKit.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace shell_test;

namespace {

// Prefix of the service ids the tests build: Config({"A"}) gives the id
// "DeviceSettingJobTemplateA" in both the plug-in list and the classification, so the two files
// match.
constexpr const char kJobTemplate[] = "DeviceSettingJobTemplate";

std::string ProductKey() { return NOemKit::GetOemInfoString("ProductRegKey"); }

// Returned by value, so one-off changes such as MachineKey().delete_value(...) can run on a
// temporary. A failed create is recorded against the test, but the key is still handed back.
fd::registry::Key MachineKey() {
  fd::registry::Key key;
  EXPECT_TRUE(key.create(HKEY_LOCAL_MACHINE, ProductKey()));
  return key;
}

// The older stored form of PASSWORD, made outside the program.
std::string OlderForm(const std::string& password) {
  std::string out;
  // Base64 first, then rot13 over the resulting text, which moves letters only: "abcd" becomes
  // "YWJjZA==" and then "LJWwMN==". Rot13 keeps the length, so 16 characters give 6 groups of 4,
  // which is 24.
  const int rc = fd::test::run({fd::test::find_program("python3"), "-c",
                                "import base64,codecs,sys;"
                                "print(codecs.encode(base64.b64encode(sys.argv[1].encode()).decode(),'rot13'),end='')",
                                password},
                               &out);
  EXPECT_EQ(rc, 0);
  return out;
}

// Gives each test its own world folder and machine settings, with a controller made only when the
// test calls Make. The usual order is Config, Make, Init, then Svc, because the services exist
// only after a successful Init.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    world = std::make_unique<World>();
    std::filesystem::create_directories(world->install + "share/fleetdesk");
    fd::registry::Key key = MachineKey();
    // The data folder without its slash: the controller adds it.
    std::string data = world->data;
    data.pop_back();
    key.set_string("DataDir", data);
    key.set_string("InstallDir", world->install);
  }
  // The controller is finalised while its services still exist, then destroyed, and the three
  // managers are deleted after it. A test that destroys the controller itself and makes no new one
  // must set the member to null, or this would use a dead object.
  void TearDown() override {
    if (controller) {
      // The managers are one per process: the next test makes its own.
      controller->Finalize(CRVController::kFinalizeModeDiscard);
      // The manager pointers are fetched now because the controller that hands them out is gone
      // after DestroyInstance.
      CRVSettingsMgr* settings = controller->GetSettingsMgr();
      CRVCommonTargetMgr* targets = controller->GetTargetMgr();
      CRVDeviceTypeMgr* types = controller->GetDeviceTypeMgr();
      CRVController::DestroyInstance();
      delete settings;
      delete targets;
      delete types;
    }
    // Released last, so the world outlives the controller and managers that were set up over it.
    world.reset();
  }

  // Writes the two files with one job-template plug-in per NAME.
  void Config(const std::vector<std::string>& names) {
    std::vector<Plugin> plugins;
    std::string services;
    // Both files list the services in the order of the names, and the tests count on that: in
    // Config({"One", "Two", "Three"}) Svc(1) is Two.
    for (const std::string& name : names) {
      plugins.push_back({kJobTemplate + name, name});
      services += Service(kJobTemplate + name);
    }
    const std::string folder = world->install + "share/fleetdesk/";
    fd::test::write_text(folder + CRVTreeGateway::kPluginListFile, PluginList(plugins));
    fd::test::write_text(folder + CRVTreeGateway::kClassificationFile,
                         Classification(Category("Settings", services)));
  }
  // Only fetches the instance and records it for TearDown; it neither runs Init nor reads the
  // password.
  CRVController* Make() {
    controller = CRVController::GetInstance();
    return controller;
  }
  // The cast is unchecked. It holds because the services come from the test plug-in, and the index
  // must be below GetServiceCount.
  CTestService* Svc(int index) {
    return static_cast<CTestService*>(CRVServiceMgr::GetInstance()->GetService(index));
  }

  std::unique_ptr<World> world;
  // Not owned through a smart pointer: the instance ends through DestroyInstance. Null tells
  // TearDown that there is no controller to take down.
  CRVController* controller = nullptr;
};

TEST_F(Controller, StartsAndEndsInOrder) {
  Config({"A"});
  Make();
  ASSERT_EQ(controller->Init(), 0);
  EXPECT_STREQ(controller->GetDataDir().c_str(), world->data.c_str());
  EXPECT_STREQ(controller->GetInstallDir().c_str(), world->install.c_str());
  EXPECT_NE(controller->GetTargetMgr(), nullptr);
  EXPECT_NE(controller->GetDeviceTypeMgr(), nullptr);
  EXPECT_NE(controller->GetSettingsMgr(), nullptr);
  EXPECT_NE(controller->GetContextMgr(), nullptr);
  // Opened, not created, so the user's key must already be there once Init has returned.
  fd::registry::Key user;
  EXPECT_TRUE(user.open(HKEY_CURRENT_USER, ProductKey()));
  CRVItem* root = CRVTreeMgr::GetInstance()->GetTopItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(CRVServiceMgr::GetInstance()->GetServiceCount(), 1);

  fd::ui::BoxAnswerer boxes;
  controller->ReportNewAttributes();
  EXPECT_TRUE(controller->Finalize(CRVController::kFinalizeModeTemp));
  // The probe has to be read before DestroyInstance, which takes the service count to 0.
  EXPECT_EQ(Svc(0)->Probe().finalize_calls, 1);
  EXPECT_TRUE(boxes.requests().empty());

  CRVController::DestroyInstance();
  controller = nullptr;
  EXPECT_EQ(CRVServiceMgr::GetInstance()->GetServiceCount(), 0);
  EXPECT_EQ(CRVTreeMgr::GetInstance()->GetTopItem(), nullptr);
}

// Discard mode answers false and leaves the service's own finalisation uncalled, whereas temp mode
// calls it once and answers true when it succeeds.
TEST_F(Controller, DiscardSavesNothingButTheContext) {
  Config({"A"});
  ASSERT_EQ(Make()->Init(), 0);
  EXPECT_FALSE(controller->Finalize(CRVController::kFinalizeModeDiscard));
  EXPECT_EQ(Svc(0)->Probe().finalize_calls, 0);
}

// Empty lists written over two lines (or with a blank line inside) are empty:
// the start-up goes on with no service.
TEST_F(Controller, EmptyListsOverTwoLinesStartWithNoService) {
  const std::string folder = world->install + "share/fleetdesk/";
  for (const char* inside : {"\n", "\n\n", "\r\n  \r\n"}) {
    // PrintToString escapes the line breaks, so a failure shows which of the three texts was in
    // use.
    SCOPED_TRACE(testing::PrintToString(std::string(inside)));
    fd::test::write_text(folder + CRVTreeGateway::kPluginListFile,
                         std::string("<?xml version='1.0' encoding='UTF-8'?>\n<ServicePluginList>") + inside +
                             "</ServicePluginList>\n");
    fd::test::write_text(folder + CRVTreeGateway::kClassificationFile,
                         Classification(std::string("\n  ") + Category("Settings", inside) + "\n"));
    ASSERT_EQ(Make()->Init(), 0);
    EXPECT_EQ(CRVServiceMgr::GetInstance()->GetServiceCount(), 0);
    ASSERT_NE(CRVTreeMgr::GetInstance()->GetTopItem(), nullptr);
    // Called by hand between rounds so that each Init meets new managers. TearDown leaves the
    // member set, hence the null after it, and the closing SetUp gives the next round, or the
    // framework's own final TearDown, a world to work with.
    TearDown();  // the managers are one per process
    controller = nullptr;
    SetUp();
  }
}

// A broken installation setting and the log line it gives.
struct SettingCase {
  // An empty string selects removal of the whole key.
  const char* value;  // DataDir / InstallDir to remove, or the key itself
  const char* log_line;
};

TEST_F(Controller, MissingSettingsStopTheStartUp) {
  Config({"A"});
  // The damage adds up, as no setting is restored between rounds: in the second round both values
  // are missing and the DataDir line must still be logged. Removing the key comes last because it
  // takes all values with it.
  const SettingCase cases[] = {
      {"InstallDir", "Failed to query InstallDir  in registry"},
      {"DataDir", "Failed to query DataDir in registry"},
      {"", "Failed to open Ravelin local machine registry key"},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.value);
    if (*c.value) MachineKey().delete_value(c.value);
    else fd::registry::delete_key(HKEY_LOCAL_MACHINE, ProductKey());
    EXPECT_EQ(Make()->Init(), -1);
    const std::string log = LogText();
    EXPECT_NE(log.find(c.log_line), std::string::npos);
    EXPECT_NE(log.find("Failed to read registry information"), std::string::npos);
  }
}

// With real users of this machine: an administrator's start under umask
// 000 makes the missing settings folder (and the folders above it) the
// administrator's alone to write, so another user, of the same group or
// not, can neither write there nor become an administrator by it.
TEST_F(Controller, RealUsersSettingsFolderMadeAtTheStartIsItsMakersAlone) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: only root runs a process as another user and gives folders to other users";
  // Plain numeric ids are enough here; the calls below do not need accounts with these numbers.
  const uid_t maker = 4311, same_group = 4312;
  const gid_t shared = 4310;
  const std::string above = world->folder + "/users";
  std::filesystem::create_directories(above);
  ASSERT_EQ(::chown(above.c_str(), maker, shared), 0);
  ASSERT_EQ(::chmod(above.c_str(), 0755), 0);
  // Three levels are missing below the maker's folder, so the check has to create "new", "etc" and
  // "fleetdesk" itself.
  const std::string etc = above + "/new/etc/fleetdesk";
  // The start's check as USER (its group SHARED) under umask 000: its answer.
  auto administrator = [&](uid_t user) {
    // A child process is used because giving up root in all three ids cannot be undone. The umask,
    // the environment variable and the controller instance also stay out of the test process.
    const pid_t child = ::fork();
    if (child == 0) {
      const gid_t groups[] = {shared};
      // Groups go first and the user id last: once the process is no longer root it may not change
      // its groups. Exit code 9 keeps a failed switch apart from the answers 0 and 1.
      if (::setgroups(1, groups) != 0 || ::setresgid(shared, shared, shared) != 0 ||
          ::setresuid(user, user, user) != 0)
        ::_exit(9);
      ::umask(0);
      ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
      ::_exit(CRVController::GetInstance()->IsAdministrator() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 0 means administrator, 1 means not, 9 means the switch of user failed and -1 means the child
    // did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The maker must run first, since this call creates the folders that are examined next and that
  // the second user then meets.
  ASSERT_EQ(administrator(maker), 0);
  for (const std::string& folder : {above + "/new", above + "/new/etc", etc}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    // The mask 07777 also covers the set-id and sticky bits, so the mode must be exactly 0755.
    // Under umask 000 the missing group and other write bits cannot come from the umask.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
    EXPECT_EQ(st.st_uid, maker) << folder;
  }
  EXPECT_EQ(administrator(same_group), 1);  // a member of the maker's group is no administrator
}

TEST_F(Controller, RefusingPluginEndsTheStartUp) {
  Config({"A"});
  // Set before Init, because the service is created and initialised during it. Init must pass the
  // -19 on unchanged and show no box.
  Defaults().initialize_answer = -19;
  fd::ui::BoxAnswerer boxes;
  EXPECT_EQ(Make()->Init(), -19);
  EXPECT_TRUE(boxes.requests().empty());
}

// The two failures act differently. After -1 from One the round goes on, but -26 from Two ends it:
// Two and the services after it are named together as unsaved, so Three is listed without having
// been asked.
TEST_F(Controller, FinalizeNamesFailedAndFullServices) {
  Config({"One", "Two", "Three"});
  ASSERT_EQ(Make()->Init(), 0);
  Svc(0)->Probe().finalize_answer = -1;
  Svc(1)->Probe().finalize_answer = -26;
  fd::ui::BoxAnswerer boxes;
  EXPECT_FALSE(controller->Finalize(CRVController::kFinalizeModeTemp));
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_EQ(boxes.requests()[0].text, "Task Line Editor settings cannot be saved to file.  \nOne");
  EXPECT_EQ(boxes.requests()[1].text,
            "Insufficient disk space.\nThe job status for the following service(s) cannot be saved.\nTwo\nThree");
  EXPECT_EQ(boxes.requests()[1].caption, "Task Line Editor");
  EXPECT_EQ(Svc(2)->Probe().finalize_calls, 0);
}

TEST_F(Controller, ReportsServicesWithNewAttributes) {
  Config({"A"});
  ASSERT_EQ(Make()->Init(), 0);
  fd::ui::BoxAnswerer boxes;
  controller->ReportNewAttributes();
  EXPECT_TRUE(boxes.requests().empty());
  // The service's stored data met attributes it did not know.
  Svc(0)->Probe().new_property_answer = 1;
  controller->ReportNewAttributes();
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text.rfind("New attributes are added to the services below.  \nA\nThe new attributes", 0),
            0u);
  EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
}

// ---- login password ----------------------------------------------------------

class Password : public Controller {
 protected:
  // Changes the registry only; the controller sees the new value at its next ReadUserPassword.
  void Store(const std::string& value) { MachineKey().set_string("Password", value); }
  bool Accepts(const std::string& entry) { return controller->CheckUserPassword(entry.c_str()); }
};

// With no stored value the read still answers true and the default password applies, but the
// failed query is logged.
TEST_F(Password, DefaultAppliesWithoutStoredValue) {
  ASSERT_TRUE(Make()->ReadUserPassword());
  EXPECT_TRUE(Accepts("q-tenor"));
  EXPECT_FALSE(Accepts("q-tenoR"));
  EXPECT_FALSE(Accepts("abc"));
  EXPECT_NE(LogText().find("Failed to read user password"), std::string::npos);
}

TEST_F(Password, OlderFormIsReadAndReplacedByTheHashAtLogin) {
  // Chosen for different lengths and base64 signs: ">>?a>>?b" encodes to "Pj4/YT4+P2I=", which has
  // a slash, a plus, digits and padding, none of which rot13 changes.
  const std::string passwords[] = {"abcd", "sixteen-chars-16", "with blanks in", ">>?a>>?b", "~~~~"};
  Make();
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    const std::string stored = OlderForm(password);
    Store(stored);
    ASSERT_TRUE(controller->ReadUserPassword());
    EXPECT_TRUE(controller->IsOlderFormHeld());
    EXPECT_TRUE(Accepts(password));
    EXPECT_FALSE(Accepts("q-tenor"));
    EXPECT_FALSE(Accepts(stored));
    // The first correct login stores the hash in place of the older form.
    EXPECT_EQ(tleframe::CheckLoginEntry(*controller, password), 0u);
    std::string now;
    ASSERT_TRUE(MachineKey().get_string("Password", now));
    EXPECT_TRUE(tleframe::password::IsHashForm(now));
    // Read again so that the next check runs against the stored hash, not against what the
    // controller held before the login.
    ASSERT_TRUE(controller->ReadUserPassword());
    EXPECT_TRUE(Accepts(password));
  }
  // The longest password's older form is 24 characters.
  EXPECT_EQ(OlderForm("sixteen-chars-16").size(), 24u);
}

TEST_F(Password, SetPasswordStoresAnIrreversibleHash) {
  Make();
  ASSERT_TRUE(controller->SetUserPassword("n3w pass"));
  std::string stored;
  ASSERT_TRUE(MachineKey().get_string("Password", stored));
  EXPECT_TRUE(tleframe::password::IsHashForm(stored));
  EXPECT_LE(stored.size(), tleframe::password::kMaxStoredLength);
  EXPECT_EQ(stored.find("n3w pass"), std::string::npos);
  std::string decoded;
  // Decoding a hash as the older form may fail or give some text; either passes as long as the
  // text is not the password.
  EXPECT_TRUE(!tleframe::password::DecodeOlderForm(stored, decoded) || decoded != "n3w pass");
  // A new salt every time.
  EXPECT_NE(tleframe::password::Hash("n3w pass"), tleframe::password::Hash("n3w pass"));
  // The next start reads it back.
  CRVController::DestroyInstance();
  ASSERT_TRUE(Make()->ReadUserPassword());
  EXPECT_TRUE(Accepts("n3w pass"));
  EXPECT_FALSE(Accepts("q-tenor"));
  EXPECT_EQ(LogText().find("n3w pass"), std::string::npos);
}

// A value that is present but unusable must not bring back the default password, which applies
// only when none is stored. The read itself still answers true.
TEST_F(Password, UnusableStoredValueRefusesEveryEntry) {
  const std::string values[] = {std::string(64, 'A'), "not*base64!", "$p2$x$y$z"};
  Make();
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    Store(value);
    ASSERT_TRUE(controller->ReadUserPassword());
    EXPECT_FALSE(Accepts("q-tenor"));
    EXPECT_FALSE(Accepts(value));
  }
  // The same rule for a value of the wrong registry type, a number in place of a string.
  MachineKey().set_dword("Password", 7);
  ASSERT_TRUE(controller->ReadUserPassword());
  EXPECT_FALSE(Accepts("q-tenor"));
}

TEST_F(Password, LoginAndChangeRules) {
  Make()->ReadUserPassword();
  struct LoginRow {
    const char* entry;
    unsigned message;
  };
  // Message 0 lets the user in. A tab inside the entry gives 61586, while a short, a wrong and a
  // 17-character entry share 61500.
  const LoginRow logins[] = {{"q-tenor", 0}, {"abc", 61500}, {"abc\tx", 61586}, {"wrong-one", 61500},
                             {"seventeen-chars-x", 61500}};
  for (const LoginRow& row : logins)
    EXPECT_EQ(tleframe::CheckLoginEntry(*controller, row.entry), row.message) << row.entry;

  struct ChangeRow {
    const char* current;
    const char* next;
    const char* confirm;
    unsigned message;
    // Id of the entry field at fault: 1103 for the current password, 1104 for the new one, 1105
    // for its confirmation, and 0 when the change is accepted.
    int field;
  };
  // Each refused row breaks one rule. The pair "ab" and "ab" matches, so its 61586 comes from the
  // length of the new password, and "abce" differs from "abcd" only in the last letter, giving
  // 61588 at the confirmation.
  const ChangeRow changes[] = {
      {"abc", "abcd", "abcd", 61586, 1103},      {"q-tenor\x01", "abcd", "abcd", 61591, 1103},
      {"q-tenoR", "abcd", "abcd", 61587, 1103},  {"q-tenor", "ab", "ab", 61586, 1104},
      {"q-tenor", "ab\tcd", "ab\tcd", 61591, 1104}, {"q-tenor", "abcd", "abce", 61588, 1105},
      {"q-tenor", "abcd", "abcd", 0, 0},
  };
  for (const ChangeRow& row : changes) {
    const tleframe::PasswordChangeVerdict verdict =
        tleframe::CheckPasswordChange(*controller, row.current, row.next, row.confirm);
    EXPECT_EQ(verdict.message, row.message) << row.current << " " << row.next << " " << row.confirm;
    EXPECT_EQ(verdict.field, row.field) << row.current << " " << row.next << " " << row.confirm;
  }
}

}  // namespace
