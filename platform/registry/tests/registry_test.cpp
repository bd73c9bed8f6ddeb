#include "fd/registry.h"

#include "fd/paths.h"
#include "fd/testsupport.h"
#include "fd/testsupport/groups.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fd::registry::Hive;
using fd::registry::Key;
using fd::registry::Type;

// Each test gets hives of its own.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("FLEETDESK_ETC", (dir.path() + "/etc").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
  }
  // Makes the next read parse the file again, as another process would.
  static void touch(Hive hive) {
    timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, fd::registry::hive_file(hive).c_str(), now, 0);
  }
  fd::test::TempDir dir;
};

TEST_F(Registry, TypedValuesSurviveTheFile) {
  Key key;
  ASSERT_TRUE(key.create(HKEY_LOCAL_MACHINE, "Software\\Vendor\\Product")) << fd::registry::last_error();
  const std::string odd = std::string(" a<b>&\"c'\r\n\t\x01 \xff\xfe end ") + '\0' + "tail";
  const std::vector<std::string> multi = {"one", "", "two\nlines", "\x80 bad utf-8", "\xe6\x97\xa5\xe6\x9c\xac"};
  const std::vector<std::uint8_t> blob = {0, 1, 0xff, 0x7f, 0};
  ASSERT_TRUE(key.set_dword("Count", 0xFFFFFFFFu));
  ASSERT_TRUE(key.set_qword("Big", 0xFFFFFFFFFFFFFFFFull));
  ASSERT_TRUE(key.set_string("Odd", odd));
  ASSERT_TRUE(key.set_string("", "default value"));
  ASSERT_TRUE(key.set_string("we\tird\nname", "x"));
  ASSERT_TRUE(key.set_multi_string("List", multi));
  ASSERT_TRUE(key.set_multi_string("Empty", {}));
  ASSERT_TRUE(key.set_binary("Blob", blob));
  touch(HKEY_LOCAL_MACHINE);

  Key again;
  ASSERT_TRUE(again.open(HKEY_LOCAL_MACHINE, "software\\VENDOR\\product"));  // any letter case
  std::uint32_t d = 0;
  std::uint64_t q = 0;
  std::string s;
  std::vector<std::string> m{"stale"};
  std::vector<std::uint8_t> b;
  EXPECT_TRUE(again.get_dword("count", d));
  EXPECT_EQ(d, 0xFFFFFFFFu);
  EXPECT_TRUE(again.get_qword("Big", q));
  EXPECT_EQ(q, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_TRUE(again.get_string("Odd", s));
  EXPECT_EQ(s, odd);
  EXPECT_TRUE(again.get_string("", s));
  EXPECT_EQ(s, "default value");
  EXPECT_TRUE(again.get_string("we\tird\nname", s));
  EXPECT_TRUE(again.get_multi_string("List", m));
  EXPECT_EQ(m, multi);
  EXPECT_TRUE(again.get_multi_string("Empty", m));
  EXPECT_TRUE(m.empty());
  EXPECT_TRUE(again.get_binary("Blob", b));
  EXPECT_EQ(b, blob);

  // Absent values and type mismatches fail and leave the output alone.
  d = 7;
  EXPECT_FALSE(again.get_dword("Odd", d));
  EXPECT_FALSE(again.get_dword("Missing", d));
  EXPECT_EQ(d, 7u);
  EXPECT_EQ(again.get_type("Blob"), Type::Binary);
  EXPECT_EQ(again.get_type("Missing"), Type::None);

  // The file is well-formed XML that other tools can read.
  std::string xmllint = fd::test::find_program("xmllint");
  if (!xmllint.empty()) {
    EXPECT_EQ(fd::test::run({xmllint, "--noout", fd::registry::hive_file(HKEY_LOCAL_MACHINE)}), 0);
  }
}

TEST_F(Registry, KeysCreateEnumerateDelete) {
  Key root;
  EXPECT_FALSE(root.open(HKEY_CURRENT_USER, "Software\\Absent"));
  EXPECT_FALSE(root.is_open());
  EXPECT_FALSE(root.set_dword("x", 1));  // a closed key refuses writes

  ASSERT_TRUE(root.create(HKEY_CURRENT_USER, "\\Software\\\\App\\"));
  EXPECT_EQ(root.path(), "Software\\App");
  Key sub;
  ASSERT_TRUE(root.create_subkey("Zeta\\Deep", sub));
  ASSERT_TRUE(sub.set_dword("v", 1));
  ASSERT_TRUE(root.create_subkey("alpha", sub));
  ASSERT_TRUE(root.set_string("b", "1"));
  ASSERT_TRUE(root.set_dword("A", 2));
  ASSERT_TRUE(root.set_dword("a", 3));  // the same value, another case
  EXPECT_EQ(root.subkeys(), (std::vector<std::string>{"alpha", "Zeta"}));
  auto values = root.values();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].name, "A");
  EXPECT_EQ(values[0].type, Type::Dword);
  EXPECT_EQ(values[1].name, "b");

  EXPECT_TRUE(root.delete_value("B"));
  EXPECT_FALSE(root.delete_value("b"));
  EXPECT_TRUE(root.delete_subkey("zeta"));  // with everything below it
  EXPECT_FALSE(sub.open(HKEY_CURRENT_USER, "Software\\App\\Zeta\\Deep"));
  EXPECT_FALSE(root.delete_subkey("zeta"));

  // A key deleted behind a handle's back refuses writes instead of reappearing.
  Key gone;
  ASSERT_TRUE(root.open_subkey("alpha", gone));
  ASSERT_TRUE(fd::registry::delete_key(HKEY_CURRENT_USER, "Software\\App\\Alpha"));
  EXPECT_FALSE(gone.exists());
  EXPECT_FALSE(gone.set_dword("x", 1));
  EXPECT_FALSE(fd::registry::delete_key(HKEY_CURRENT_USER, ""));

  // The two hives are separate files in their own folders.
  EXPECT_FALSE(root.open(HKEY_LOCAL_MACHINE, "Software\\App"));
  EXPECT_EQ(fd::registry::hive_file(HKEY_CURRENT_USER), dir.path() + "/config/fleetdesk/registry.xml");
  EXPECT_EQ(fd::registry::hive_file(HKEY_LOCAL_MACHINE), dir.path() + "/etc/registry.xml");
  EXPECT_TRUE(fs::exists(fd::registry::hive_file(HKEY_CURRENT_USER)));
  EXPECT_EQ(fs::status(fd::registry::hive_file(HKEY_CURRENT_USER)).permissions() & fs::perms::others_read,
            fs::perms::none);
}

TEST_F(Registry, WritesOfSeveralProcessesAreAllKept) {
  Key key;
  ASSERT_TRUE(key.create(HKEY_CURRENT_USER, "Software\\Shared"));
  const int kProcesses = 4, kWrites = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Key k;
      bool ok = k.open(HKEY_CURRENT_USER, "Software\\Shared");
      for (int i = 0; ok && i < kWrites; ++i) {
        ok = k.set_dword("p" + std::to_string(p) + "_" + std::to_string(i), i);
        Key own;  // and a key of its own, created next to the others'
        if (ok && i == 0) ok = own.create(HKEY_CURRENT_USER, "Software\\Shared\\K" + std::to_string(p));
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_TRUE(key.open(HKEY_CURRENT_USER, "Software\\Shared"));
  EXPECT_EQ(key.values().size(), std::size_t(kProcesses * kWrites));
  EXPECT_EQ(key.subkeys().size(), std::size_t(kProcesses));
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      std::uint32_t v = 999;
      EXPECT_TRUE(key.get_dword("p" + std::to_string(p) + "_" + std::to_string(i), v));
      EXPECT_EQ(v, std::uint32_t(i));
    }
  }
}

TEST_F(Registry, KilledWriterLeavesTheLastWholeHive) {
  Key key;
  ASSERT_TRUE(key.create(HKEY_LOCAL_MACHINE, "Software\\Crash"));
  ASSERT_TRUE(key.set_string("Padding", std::string(200000, 'x')));  // long writes
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Key k;
    k.open(HKEY_LOCAL_MACHINE, "Software\\Crash");
    for (std::uint32_t i = 0;; ++i) k.set_dword("v" + std::to_string(i), i);
  }
  // Let it write a while, then kill it wherever it is.
  std::uint32_t seen = 0;
  for (int tries = 0; tries < 2000 && !key.get_dword("v20", seen); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  ASSERT_TRUE(key.open(HKEY_LOCAL_MACHINE, "Software\\Crash")) << fd::registry::last_error();
  std::string padding;
  EXPECT_TRUE(key.get_string("Padding", padding));
  EXPECT_EQ(padding.size(), 200000u);
  std::size_t count = key.values().size() - 1;
  EXPECT_GE(count, 21u);
  for (std::uint32_t i = 0; i < count; ++i) {  // every write before the kill is there
    std::uint32_t v = 0;
    EXPECT_TRUE(key.get_dword("v" + std::to_string(i), v)) << i;
  }
  for (const auto& e : fs::directory_iterator(dir.path() + "/etc")) {
    EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
  }
  // A later writer goes on from there.
  EXPECT_TRUE(key.set_dword("after", 1));
}

TEST_F(Registry, CorruptHiveIsReportedAndKeptAside) {
  const char* cases[] = {
      "not xml at all",
      "<hive><value name=\"x\" type=\"dword\">12a</value></hive>",
      "<hive><value name=\"x\" type=\"dword\">4294967296</value></hive>",
      "<hive><value type=\"string\">nameless</value></hive>",
      "<other/>",
      "<?xml version=\"1.0\"?><!DOCTYPE hive [<!ENTITY e \"x\">]><hive/>",
      "<hive><key name=\"a\"><value name=\"b\" type=\"string\">x</value></key>",  // cut short
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::string file = fd::registry::hive_file(HKEY_CURRENT_USER);
    fs::remove_all(dir.path() + "/config");
    ASSERT_TRUE(fd::paths::ensure_dir(dir.path() + "/config/fleetdesk"));
    fd::test::write_text(file, text);

    Key key;
    ASSERT_TRUE(key.create(HKEY_CURRENT_USER, "fresh"));  // a fresh hive takes its place
    EXPECT_NE(fd::registry::last_error().find("corrupt"), std::string::npos);
    EXPECT_FALSE(key.open(HKEY_CURRENT_USER, "a"));
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir.path() + "/config/fleetdesk"))
      if (e.path().filename().string().rfind("registry.xml.corrupt-", 0) == 0)
        kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fd::test::read_text(kept[0]), text);  // kept whole for inspection
    EXPECT_TRUE(key.create(HKEY_CURRENT_USER, "a"));
    EXPECT_TRUE(key.set_dword("ok", 1));
  }
}

// Every member of the machine hive folder's group may write the hive where
// that group may write its folder: the lock file one writer made must serve
// the others, whatever the umask.  Where the group may only read the folder
// (and for the user hive) whoever may open the lock could hold every
// writer back: it is its maker's alone.  A lock found with other rights is
// brought to them.
TEST_F(Registry, MachineHiveLockServesTheFoldersGroup) {
  struct Case {
    Hive hive;
    mode_t folder;  // 0770: a group of administrators (without the set-group-ID bit)
    mode_t umask;
    mode_t before;  // mode of a lock file left by an earlier writer; 0: none
    mode_t lock;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, 0770, 077, 0, 0640},   {HKEY_LOCAL_MACHINE, 0770, 022, 0, 0640},
      {HKEY_LOCAL_MACHINE, 0770, 077, 0640, 0640}, {HKEY_LOCAL_MACHINE, 0770, 022, 0644, 0640},
      {HKEY_LOCAL_MACHINE, 0755, 077, 0, 0600},   {HKEY_LOCAL_MACHINE, 0755, 022, 0, 0600},
      {HKEY_LOCAL_MACHINE, 0755, 077, 0640, 0600}, {HKEY_LOCAL_MACHINE, 0755, 022, 0640, 0600},
      {HKEY_LOCAL_MACHINE, 0755, 022, 0440, 0600},  // one this user may only read
      {HKEY_CURRENT_USER, 0700, 002, 0, 0600},
  };
  FD_TEST_NEED_OTHER_GROUP();
  const gid_t group = fd::test::other_group();
  for (const Case& c : cases) {
    const std::string folder = fs::path(fd::registry::hive_file(c.hive)).parent_path().string();
    SCOPED_TRACE(folder + " mode " + std::to_string(c.folder) + " umask " + std::to_string(c.umask) + " lock " +
                 std::to_string(c.before));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The group is handed over by the writer: the folder does not pass it on.
    ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    const std::string lock = folder + "/registry.lock";
    if (c.before) {
      fd::test::write_text(lock, "");
      ::chmod(lock.c_str(), c.before);
    }
    const mode_t saved = ::umask(c.umask);
    Key key;
    const bool written = key.create(c.hive, "Software\\Vendor\\Product") && key.set_dword("x", 1);
    ::umask(saved);
    EXPECT_TRUE(written) << fd::registry::last_error();
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.lock);
    if (c.lock == 0640) {
      EXPECT_EQ(st.st_gid, group);
    }
  }
}

// What the registry reports without failing (set_notice_handler), kept
// while it lives.
class Notices {
 public:
  Notices() {
    fd::registry::set_notice_handler([this](const std::string& text) { texts.push_back(text); });
  }
  ~Notices() { fd::registry::set_notice_handler(nullptr); }
  std::vector<std::string> texts;
};

// A lock with a second name (a hard link that a member of the folder's
// group may make to another file of this user) is used as it is: giving it
// the group would give that other file too.  Reported once, with the path
// and what to do.
TEST_F(Registry, LockWithASecondNameIsUsedAsItIs) {
  FD_TEST_NEED_OTHER_GROUP();  // the folder's group is not the file's
  const std::string folder = dir.path() + "/linked", other = dir.path() + "/own-file";
  ::setenv("FLEETDESK_ETC", folder.c_str(), 1);
  fs::create_directories(folder);
  ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), fd::test::other_group()), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);  // the group shares it: a lock of the rule would be 0640
  fd::test::write_text(other, "mine");
  ASSERT_EQ(::chmod(other.c_str(), 0600), 0);
  const std::string lock = folder + "/registry.lock";
  ASSERT_EQ(::link(other.c_str(), lock.c_str()), 0);
  struct stat was {};
  ASSERT_EQ(::stat(other.c_str(), &was), 0);
  Notices notices;
  Key key;
  for (int write = 0; write < 2; ++write) {
    ASSERT_TRUE(key.create(HKEY_LOCAL_MACHINE, "Software\\Vendor") && key.set_dword("x", write))
        << fd::registry::last_error();
  }
  struct stat now {};
  ASSERT_EQ(::stat(other.c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0600u);
  EXPECT_EQ(now.st_gid, was.st_gid);
  EXPECT_EQ(now.st_nlink, 2u);
  ASSERT_EQ(notices.texts.size(), 1u);
  const std::string& text = notices.texts[0];
  EXPECT_NE(text.find("the lock " + lock + " ("), std::string::npos) << text;
  EXPECT_NE(text.find("has 2 names (hard links), so its rights are not changed"), std::string::npos) << text;
  EXPECT_NE(text.find("rm " + lock), std::string::npos) << text;
}

// A lock of this user's left readable by a group that may no longer write
// the folder is brought to the rule by the first read of the hive: a
// session that only reads (and a write opens the lock) must not leave the
// group able to hold every write back.
TEST_F(Registry, FirstReadClosesALockOfOursToAGroupThatNoLongerSharesTheFolder) {
  const std::string folder = dir.path() + "/closed", lock = folder + "/registry.lock";
  ::setenv("FLEETDESK_ETC", folder.c_str(), 1);
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  fd::test::write_text(lock, "");
  ASSERT_EQ(::chmod(lock.c_str(), 0640), 0);
  Key key;
  EXPECT_FALSE(key.open(HKEY_LOCAL_MACHINE, "Software\\Vendor"));  // a read, of a hive not written yet
  struct stat st {};
  ASSERT_EQ(::stat(lock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Another user's lock that users who do not administer the folder may open
// is left as it is (someone may hold it, and a second lock would let two
// writers in) and reported once, to a user who may write the folder, with
// its owner, group and mode and the command that closes it: through the
// notice handler (the main program's log) and on fdreg's standard error.
TEST_F(Registry, AnotherUsersLockOpenToOthersIsReportedOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root gives a lock to another user";
  const std::string folder = dir.path() + "/foreign", lock = folder + "/registry.lock";
  ::setenv("FLEETDESK_ETC", folder.c_str(), 1);
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  fd::test::write_text(lock, "");
  ASSERT_EQ(::chown(lock.c_str(), 4343, 4343), 0);
  ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
  const std::string expected = "the lock " + lock + " (owner uid 4343, group gid 4343, mode 0644) may be opened by "
                               "users who do not administer " + folder;
  {
    Notices notices;
    Key key;
    for (int read = 0; read < 2; ++read) EXPECT_FALSE(key.open(HKEY_LOCAL_MACHINE, "Software\\Vendor"));
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_NE(notices.texts[0].find(expected), std::string::npos) << notices.texts[0];
    EXPECT_NE(notices.texts[0].find("chmod 0600 " + lock), std::string::npos) << notices.texts[0];
  }
  std::string out, err;
  EXPECT_EQ(fd::test::run({FDREG, "get", "Software\\Vendor", "x"}, &out, &err), 1);
  EXPECT_NE(err.find("fdreg: registry: " + expected), std::string::npos) << err;
  struct stat st {};
  ASSERT_EQ(::stat(lock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_uid, 4343u);
}

// The machine hive's folder is made readable by everyone and writable by
// its maker alone, whatever the umask: a folder every user may write would
// let anyone replace the hive or hold its lock.
TEST_F(Registry, MachineHiveFolderIsNeverMadeOpenToAll) {
  const std::string folder = fs::path(fd::registry::hive_file(HKEY_LOCAL_MACHINE)).parent_path().string();
  fs::remove_all(folder);
  const mode_t saved = ::umask(0);
  Key key;
  const bool written = key.create(HKEY_LOCAL_MACHINE, "Software\\Vendor\\Product") && key.set_dword("x", 1);
  ::umask(saved);
  ASSERT_TRUE(written) << fd::registry::last_error();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(fd::registry::hive_file(HKEY_LOCAL_MACHINE).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
