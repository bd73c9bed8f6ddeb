/*
 * Runs LogSettingLogic against hive files: finding the installation key by folder, loading stored
 * values or defaults, and checking and writing a new size and level. The helpers reach the hives
 * through fd::registry::Key, so what a test stores and expects does not pass through the class
 * under test. In a typical test an installation is recorded first, then load() picks the log key
 * from the program folder, and save() writes below that key. Some tests go on to the log library,
 * comparing its settings or its output with what the tool saved.
 */
#include "fixture.h"
#include "log_setting_logic.h"

#include "BlLogging.h"
#include "fd/log/settings.h"
#include "fd/registry.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <thread>

using fd::logtool::HiveRegistry;
using fd::logtool::LogSettingLogic;
using Result = LogSettingLogic::Result;

namespace {

constexpr char kProduct[] = "Software\\Welby\\Ravelin\\Suite";
constexpr char kLogKey[] = "Software\\Welby\\Ravelin\\Suite\\Logging";
constexpr char kFolder[] = "/opt/fleetdesk/bin";

// Returns void because the ASSERT macros need it; a failed one leaves this helper only, and the
// calling test runs on.
void install(const std::string& path, const std::string& dir) {
  fd::registry::Key key;
  ASSERT_TRUE(key.create(HKEY_LOCAL_MACHINE, path));
  ASSERT_TRUE(key.set_string("InstallDir", dir));
}

// An empty optional leaves that value unwritten, which is how a test sets up a missing setting.
void store(std::optional<std::uint32_t> size, std::optional<std::string> level) {
  fd::registry::Key key;
  if (size) {
    ASSERT_TRUE(key.create(HKEY_CURRENT_USER, kLogKey));
    ASSERT_TRUE(key.set_dword("FileMaxSize", *size));
  }
  if (level) {
    ASSERT_TRUE(key.create(HKEY_CURRENT_USER, std::string(kLogKey) + "\\LogLevel"));
    ASSERT_TRUE(key.set_string("All", *level));
  }
}

// A missing key and a missing value both give nullopt.
std::optional<std::uint32_t> stored_size() {
  fd::registry::Key key;
  std::uint32_t v = 0;
  if (!key.open(HKEY_CURRENT_USER, kLogKey) || !key.get_dword("FileMaxSize", v)) return std::nullopt;
  return v;
}

std::optional<std::string> stored_level() {
  fd::registry::Key key;
  std::string v;
  if (!key.open(HKEY_CURRENT_USER, std::string(kLogKey) + "\\LogLevel") || !key.get_string("All", v))
    return std::nullopt;
  return v;
}

using LogicTest = HiveTest;

// The match lies four levels below the start, while Zeta is a direct child with the same folder. A
// search going level by level would meet Zeta first, so the expected result needs the Ravelin
// branch followed to its end before Zeta is tried.
TEST_F(LogicTest, FindsNestedInstallKeyIgnoringLetterCase) {
  install("Software\\Welby\\Other\\Product", "/opt/other/bin");
  install("Software\\Welby\\Ravelin\\Deep\\Er\\Suite", "/OPT/FleetDesk/Bin");
  install("Software\\Welby\\Zeta", "/opt/fleetdesk/bin");  // later in the search: not taken
  HiveRegistry registry;
  LogSettingLogic logic(registry);
  EXPECT_EQ(logic.find_install_key(HKEY_LOCAL_MACHINE, "Software\\Welby", kFolder),
            "Software\\Welby\\Ravelin\\Deep\\Er\\Suite");
  EXPECT_FALSE(logic.find_install_key(HKEY_LOCAL_MACHINE, "Software\\Welby", "/opt/none"));
  EXPECT_FALSE(logic.find_install_key(HKEY_LOCAL_MACHINE, "Software\\Absent", kFolder));
}

TEST_F(LogicTest, LoadShowsStoredValuesOrDefaults) {
  // A stored 0 is shown as it is and not taken for a missing size. Level names match in any letter
  // case, so "warning" selects 4. A readable but unknown name selects nothing, -1, while a missing
  // or unreadable one selects the default Trace, 3.
  struct Case {
    std::optional<std::uint32_t> size;
    std::optional<std::string> level;
    std::string shown_size;
    int selected;  // into Debug, Error, Info, Trace, Warning
  } cases[] = {
      {std::nullopt, std::nullopt, "1024", 3},
      {2048, "Debug", "2048", 0},
      {0, "warning", "0", 4},
      {7, "Verbose", "7", -1},
      {7, std::string(300, 'E'), "7", 3},  // too long to read: the default
  };
  install(kProduct, kFolder);
  for (const auto& c : cases) {
    fd::registry::delete_key(HKEY_CURRENT_USER, kLogKey);
    store(c.size, c.level);
    HiveRegistry registry;
    LogSettingLogic logic(registry);
    logic.load(kFolder);
    EXPECT_EQ(logic.log_key(), kLogKey);
    EXPECT_EQ(logic.size_text(), c.shown_size);
    EXPECT_EQ(logic.selected_level(), c.selected) << c.level.value_or("(none)").substr(0, 10);
  }
}

TEST_F(LogicTest, SizeIsCheckedBeforeAnythingIsWritten) {
  // The largest accepted size is 4294967294; 4294967295 still fits in 32 bits but is refused.
  // Digits beyond 32 bits count as too large, not as a bad number. Surrounding spaces are
  // accepted, a sign is not, even a plus.
  struct Case {
    const char* text;
    Result result;
  } cases[] = {
      {"4294967294", Result::Written}, {"0", Result::Written},          {" 15 ", Result::Written},
      {"4294967295", Result::TooLarge}, {"99999999999", Result::TooLarge}, {"-1", Result::NotANumber},
      {"12k", Result::NotANumber},      {"", Result::NotANumber},          {"+5", Result::NotANumber},
  };
  install(kProduct, kFolder);
  for (const auto& c : cases) {
    // Rejected rows follow accepted ones, so their checks for absent values hold only if the log
    // key goes together with its LogLevel subkey.
    fd::registry::delete_key(HKEY_CURRENT_USER, kLogKey);
    HiveRegistry registry;
    LogSettingLogic logic(registry);
    logic.load(kFolder);
    EXPECT_EQ(logic.save(c.text, 1), c.result) << c.text;
    if (c.result == Result::Written) {
      EXPECT_EQ(stored_size(), LogSettingLogic::parse_size(c.text)) << c.text;
      EXPECT_EQ(stored_level(), "Error");
    } else {
      // Neither value may appear, since a bad size has to stop save() before its first write.
      EXPECT_FALSE(stored_size()) << c.text;
      EXPECT_FALSE(stored_level()) << c.text;
    }
  }
  EXPECT_STREQ(LogSettingLogic::message(Result::TooLarge), "The input log file maximum size exceeds the limit.");
  EXPECT_STREQ(LogSettingLogic::message(Result::WriteFailed),
               "Failed to write into the system registry. Please try again.");
}

// "Verbose" is not in the list, so selected_level() is -1. Given -1, save() writes the size, here
// 100 to 200, and leaves the level alone; changing the size must not cost the user a level the
// tool does not know.
TEST_F(LogicTest, UnknownStoredLevelIsKeptWhenNothingIsSelected) {
  install(kProduct, kFolder);
  store(100, "Verbose");
  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load(kFolder);
  ASSERT_EQ(logic.save("200", logic.selected_level()), Result::Written);
  EXPECT_EQ(stored_size(), 200u);
  EXPECT_EQ(stored_level(), "Verbose");
}

// A registry whose level write fails.
class FailingLevelWrite : public HiveRegistry {
 public:
  // The size goes through set_dword, which still works, so only the level write fails.
  bool set_string(HKEY, const std::string&, const std::string&, const std::string&) override { return false; }
};

// The size is written before the level and is not rolled back: 300 stays stored although save()
// reports WriteFailed.
TEST_F(LogicTest, FailedWriteIsReportedAndEarlierStepsStay) {
  install(kProduct, kFolder);
  FailingLevelWrite registry;
  LogSettingLogic logic(registry);
  logic.load(kFolder);
  EXPECT_EQ(logic.save("300", 0), Result::WriteFailed);
  EXPECT_EQ(stored_size(), 300u);
  EXPECT_FALSE(stored_level());
}

// The installation records the parent of the program folder, so load() has to match /opt/fleetdesk
// as well as /opt/fleetdesk/bin.
TEST_F(LogicTest, ProgramInBinFolderFindsItsInstallation) {
  install(kProduct, "/opt/FleetDesk");
  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load("/opt/fleetdesk/bin");
  EXPECT_EQ(logic.log_key(), kLogKey);
}

std::string lower(std::string text) {
  // The cast matters because std::tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The machine hive as an installation in /opt/fd writes it: the product key
// records the installation folder and the editor's key below it records the
// program folder.  The tool in /opt/fd/bin shows what the log library reads
// for every program, and writes where the library reads.
TEST_F(LogicTest, InstalledToolReadsAndWritesTheLogTheProgramsRead) {
  const std::string log_key = fd::log::default_settings_key();
  ASSERT_EQ(log_key.substr(log_key.rfind('\\')), "\\Logging");
  const std::string product = log_key.substr(0, log_key.rfind('\\'));
  install(product, "/opt/fd");
  // This key matches the program folder exactly and the product key only its parent, yet the log
  // key must still come out below the product key, where the library reads.
  install(product + "\\TLEditor", "/opt/fd/bin");
  {
    fd::registry::Key key;
    ASSERT_TRUE(key.create(HKEY_CURRENT_USER, log_key));
    ASSERT_TRUE(key.set_dword("FileMaxSize", 64));
    ASSERT_TRUE(key.create(HKEY_CURRENT_USER, log_key + "\\LogLevel"));
    ASSERT_TRUE(key.set_string("All", "Warning"));
  }
  auto library = fd::log::registry_settings(HKEY_CURRENT_USER, log_key);
  // Warning turns on the bits for error, 1, and warning, 2. The hive holds kilobytes and the
  // library bytes, so 64 becomes 65536.
  ASSERT_EQ(library->read(), (fd::log::Settings{1 | 2, 64 * 1024}));

  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load("/opt/fd/bin");
  EXPECT_EQ(lower(logic.log_key()), lower(log_key));  // key paths ignore letter case
  EXPECT_EQ(logic.size_text(), "64");
  EXPECT_EQ(logic.selected_level(), 4);  // Warning

  ASSERT_EQ(logic.save("300", 0), Result::Written);  // Debug
  // The same library object sees the new values on its next read. Debug gives 1 + 2 + 4 + 8 = 15,
  // leaving out trace, 16, and 300 KB is 307200 bytes.
  EXPECT_EQ(library->read(), (fd::log::Settings{1 | 2 | 4 | 8, 300 * 1024}));
}

TEST_F(LogicTest, WithoutInstallationTheProductLogKeyIsUsed) {
  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load("/nowhere");
  // Without this check two empty keys would compare equal and the test would pass for nothing.
  EXPECT_FALSE(fd::log::default_settings_key().empty());
  EXPECT_EQ(logic.log_key(), fd::log::default_settings_key());
}

TEST(LogicFolderTest, FolderIsCutBeforeTheLastSlash) {
  EXPECT_EQ(LogSettingLogic::folder_of("/opt/fleetdesk/bin/rvlogtool"), "/opt/fleetdesk/bin");
  // Text without a slash comes back unchanged.
  EXPECT_EQ(LogSettingLogic::folder_of("rvlogtool"), "rvlogtool");
  EXPECT_EQ(LogSettingLogic::folder_of(LogSettingLogic::program_folder() + "/x"), LogSettingLogic::program_folder());
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as text not
// found.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool's settings reach a writer that is already running.
TEST_F(LogicTest, SavedSettingsTakeEffectInARunningWriter) {
  // With a zero interval the writer need not wait before it looks for changed settings.
  fd::log::set_check_interval(std::chrono::milliseconds(0));
  install(kProduct, kFolder);
  BlLogMgr::GetInstance().Init(HKEY_CURRENT_USER, kLogKey, "l_Running.log");
  BlLogging session;
  session.LogStart("Running");
  session.LogWrite(16, "trace before");  // defaults: everything is written

  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load(kFolder);
  ASSERT_EQ(logic.save("1", 4), Result::Written);  // 1 KB, Warning
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a new hive file time
  session.LogWrite(16, "trace after");
  // The 1100 letters alone exceed the limit of 1024 bytes, so this entry fills the file and the
  // next one starts a new file, the old one moving to the ".1" name.
  session.LogWrite(2, "warning after %s", std::string(1100, 'w').c_str());
  session.LogWrite(1, "error after");

  auto log = dir_ / "log" / "l_Running.log";
  std::string current = read_all(log), previous = read_all(log.string() + ".1");
  // Both files are searched because the rollover could have moved a trace line into the older one.
  EXPECT_EQ((previous + current).find("trace after"), std::string::npos);
  EXPECT_NE(previous.find("WARN warning after"), std::string::npos) << "the 1 KB limit rolled the file over";
  EXPECT_NE(current.find("ERROR error after"), std::string::npos);
  EXPECT_EQ(current.find("warning after"), std::string::npos);
}

}  // namespace
