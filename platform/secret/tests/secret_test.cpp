#include "fd/secret.h"

#include "fd/paths.h"
#include "fd/registry.h"
#include "fd/testsupport.h"
#include "fd/testsupport/access_list.h"
#include "fd/testsupport/groups.h"
#include "fd/xml.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Secret : public ::testing::Test {
 protected:
  void SetUp() override { use_config(dir.path() + "/config"); }
  static void use_config(const std::string& folder) {
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  fd::test::TempDir dir;
};

bool is_base64(const std::string& s) {
  return !s.empty() && s.size() % 4 == 0 &&
         s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
             std::string::npos;
}

TEST_F(Secret, RoundTripInBase64UnderAPrivateKey) {
  const std::string secrets[] = {"", "p", "community-kestra", std::string("bin\0ary\xff", 8),
                                 std::string(5000, 'z')};
  for (const auto& s : secrets) {
    std::string text, again, plain;
    ASSERT_TRUE(fd::secret::protect(s, text));
    ASSERT_TRUE(fd::secret::protect(s, again));
    EXPECT_TRUE(is_base64(text)) << text;
    EXPECT_NE(text, again);  // a fresh nonce each time
    if (s.size() > 2) {
      EXPECT_EQ(text.find(s), std::string::npos);
    }
    ASSERT_TRUE(fd::secret::unprotect(text, plain));
    EXPECT_EQ(plain, s);
  }
  struct stat st {};
  ASSERT_EQ(::stat(fd::secret::key_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fd::secret::key_file(), dir.path() + "/config/fleetdesk/secret.key");
}

TEST_F(Secret, AlteredOrForeignTextsFail) {
  std::string text, plain = "unchanged";
  ASSERT_TRUE(fd::secret::protect("password", text));
  std::string flipped = text;
  flipped[text.size() / 2] = flipped[text.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {flipped, text.substr(0, text.size() - 4), std::string("!!!!"),
                                 std::string(), std::string("AAAA")}) {
    EXPECT_FALSE(fd::secret::unprotect(bad, plain)) << bad;
  }
  EXPECT_EQ(plain, "unchanged");
  // A failed text leaves nothing behind for the next one.
  EXPECT_TRUE(fd::secret::unprotect(text, plain));
  EXPECT_EQ(plain, "password");

  use_config(dir.path() + "/other");  // another installation, another key
  EXPECT_FALSE(fd::secret::unprotect(text, plain));
  use_config(dir.path() + "/config");
  EXPECT_TRUE(fd::secret::unprotect(text, plain));
}

// The data an installation's administrators share is protected under the
// installation key, which every one of them reads; a user's own settings
// (and shared data written before the installation had a key) under the
// user's key, which only that user reads.  Unprotecting tries both, and a
// read never makes a key.
TEST_F(Secret, InstallationKeyOpensForEveryUserTheUsersKeyForItsOwnerOnly) {
  using fd::secret::Scope;
  const std::string etc = dir.path() + "/etc", alice = dir.path() + "/alice", bob = dir.path() + "/bob";
  ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
  use_config(alice);
  std::string text, plain;
  ASSERT_TRUE(fd::secret::protect("own", text));
  ASSERT_TRUE(fd::secret::unprotect(text, plain));
  EXPECT_FALSE(fs::exists(fd::secret::key_file(Scope::Installation)));
  EXPECT_EQ(fd::secret::key_file(Scope::Installation), etc + "/secret.key");

  struct Case {
    Scope scope;
    std::string writer, reader, etc;  // the reader's settings folders
    bool opens;
  } cases[] = {
      {Scope::Installation, alice, bob, etc, true},
      {Scope::Installation, alice, alice, etc, true},
      {Scope::User, alice, alice, etc, true},  // past the installation key, which exists now
      {Scope::User, alice, bob, etc, false},
      {Scope::Installation, alice, bob, dir.path() + "/other-etc", false},  // another installation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope == Scope::User ? "user" : "installation") + " key, read by " + c.reader);
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    use_config(c.writer);
    ASSERT_TRUE(fd::secret::protect("Comm-" + c.reader, text, c.scope));
    ASSERT_TRUE(fs::exists(fd::secret::key_file(Scope::Installation)));
    ::setenv("FLEETDESK_ETC", c.etc.c_str(), 1);
    use_config(c.reader);
    plain = "unchanged";
    EXPECT_EQ(fd::secret::unprotect(text, plain), c.opens);
    EXPECT_EQ(plain, c.opens ? "Comm-" + c.reader : "unchanged");
  }
}

const std::string kPlantedKey(32, 'k');

// The installation key is readable by the settings folder's group (and
// nobody else) only where that group may write the folder: its members
// administer the installation.  Where the group may only read it, the key
// is its maker's alone.  Whatever the umask, made fresh or found with other
// rights or another group (a key of ours is brought to the rule, the same
// key); the user's key stays the user's alone.
TEST_F(Secret, KeyFilesFollowTheirFoldersGroupWhateverTheUmask) {
  using fd::secret::Scope;
  enum Found { kNone, kWider, kOtherGroup };
  const struct {
    Scope scope;
    mode_t folder;
    mode_t umask;
    Found found;
    mode_t mode;
  } cases[] = {
      {Scope::Installation, 0770, 022, kNone, 0640},       {Scope::Installation, 0770, 077, kNone, 0640},
      {Scope::Installation, 0770, 022, kWider, 0640},      {Scope::Installation, 0770, 077, kOtherGroup, 0640},
      {Scope::Installation, 0755, 022, kNone, 0600},       {Scope::Installation, 0755, 077, kNone, 0600},
      {Scope::Installation, 0755, 022, kWider, 0600},      {Scope::Installation, 0755, 077, kOtherGroup, 0600},
      {Scope::Installation, 02775, 002, kNone, 0640},      {Scope::User, 0700, 002, kNone, 0600},
  };
  FD_TEST_NEED_OTHER_GROUP();
  const gid_t group = fd::test::other_group();
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = std::to_string(++n);
    SCOPED_TRACE("case " + name + " folder " + std::to_string(c.folder) + " umask " + std::to_string(c.umask) +
                 " found " + std::to_string(c.found));
    const std::string etc = dir.path() + "/etc-" + name, config = dir.path() + "/config-" + name;
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    use_config(config);
    const std::string folder = fs::path(fd::secret::key_file(c.scope)).parent_path().string();
    fs::create_directories(folder);
    // The folder's group is one the maker hands over itself.
    ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    const std::string key = fd::secret::key_file(c.scope);
    if (c.found != kNone) {
      fd::test::write_text(key, kPlantedKey);
      ASSERT_EQ(::chmod(key.c_str(), c.found == kWider ? 0644 : 0640), 0);
      ASSERT_EQ(::chown(key.c_str(), static_cast<uid_t>(-1), c.found == kWider ? group : ::getegid()), 0);
    }
    const mode_t saved = ::umask(c.umask);
    std::string text, plain, fallback;
    const bool made = fd::secret::protect("x", text, c.scope, &fallback);
    ::umask(saved);
    ASSERT_TRUE(made);
    EXPECT_EQ(fallback, "");
    EXPECT_TRUE(fd::secret::unprotect(text, plain));
    struct stat st {}, above {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    ASSERT_EQ(::stat(folder.c_str(), &above), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.mode == 0640) {
      EXPECT_EQ(st.st_gid, above.st_gid);
    }
    if (c.found != kNone) {
      EXPECT_EQ(fd::test::read_text(key), kPlantedKey);
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1);  // the key, no temporary file left
  }
}

// A folder with an access list: its mode's group bits are the list's mask.
// The group shares the folder (and is handed the key, the lock, documents
// and folders made in it) only where its own entry grants write and the
// mask lets it through; a user the list names with write does not make it
// the group's.  Nothing made there keeps an access list of its own.
TEST_F(Secret, AFoldersAccessListIsJudgedByTheGroupsOwnEntry) {
  using fd::secret::Scope;
  const struct {
    const char* list;
    mode_t key, document, inside;
  } cases[] = {
      {"u::rwx,g::r-x,u:4321:rwx,m::rwx,o::r-x", 0600, 0600, 0700},
      {"u::rwx,g::rwx,u:4321:rwx,m::rwx,o::r-x", 0640, 0640, 02770},
      {"u::rwx,g::rwx,u:4321:rwx,m::r-x,o::r-x", 0600, 0600, 0700},  // the mask keeps the group out
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const std::string etc = dir.path() + "/acl-" + std::to_string(++n);
    fs::create_directories(etc);
    if (const std::string why = fd::test::set_access_list(etc, c.list); !why.empty()) {
      if (why.rfind("no access lists here", 0) == 0) GTEST_SKIP() << why;
      FAIL() << why;
    }
    struct stat folder {};
    ASSERT_EQ(::stat(etc.c_str(), &folder), 0);
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    const mode_t saved = ::umask(077);
    std::string text, fallback;
    const bool protected_ = fd::secret::protect("x", text, Scope::Installation, &fallback);
    fd::registry::Key key;
    const bool written = key.create(HKEY_LOCAL_MACHINE, "Software\\Vendor") && key.set_dword("x", 1);
    fd::xml::Document doc;
    ASSERT_TRUE(doc.loadXML("<a/>"));
    doc.save(etc + "/a.xml");
    const bool inside = fd::paths::ensure_shared_dir(etc + "/inside");
    ::umask(saved);
    ASSERT_TRUE(protected_);
    EXPECT_EQ(fallback, "");
    EXPECT_TRUE(written) << fd::registry::last_error();
    ASSERT_TRUE(inside);
    const struct {
      std::string path;
      mode_t mode;
    } made[] = {{etc + "/secret.key", c.key}, {etc + "/registry.lock", c.key}, {etc + "/a.xml", c.document},
                {etc + "/inside", c.inside}};
    for (const auto& m : made) {
      struct stat st {};
      ASSERT_EQ(::stat(m.path.c_str(), &st), 0) << m.path;
      EXPECT_EQ(st.st_mode & 07777, m.mode) << m.path;
      EXPECT_EQ(st.st_gid, folder.st_gid) << m.path;
      EXPECT_EQ(fd::test::access_list(m.path), "") << m.path;
    }
  }
}

// A folder's default access list hands its entries to every new file: the
// key and the lock made there, and a key of ours found with entries of its
// own, carry none afterwards (the key is the same key).
TEST_F(Secret, KeyAndLockCarryNoAccessListOfTheirOwn) {
  using fd::secret::Scope;
  for (const bool found : {false, true}) {
    SCOPED_TRACE(found ? "a key found with an access list" : "a key made");
    const std::string etc = dir.path() + (found ? "/found" : "/made");
    fs::create_directories(etc);
    ASSERT_EQ(::chmod(etc.c_str(), 0755), 0);
    if (const std::string why = fd::test::set_access_list(etc, "u::rwx,g::r-x,u:4321:r-x,m::r-x,o::r-x", true);
        !why.empty()) {
      if (why.rfind("no access lists here", 0) == 0) GTEST_SKIP() << why;
      FAIL() << why;
    }
    const std::string key = etc + "/secret.key";
    if (found) {
      fd::test::write_text(key, kPlantedKey);
      ASSERT_EQ(fd::test::set_access_list(key, "u::rw-,g::---,u:4321:r--,m::r--,o::---"), "");
    }
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    std::string text, fallback, plain;
    ASSERT_TRUE(fd::secret::protect("x", text, Scope::Installation, &fallback));
    EXPECT_EQ(fallback, "");
    fd::registry::Key hive;
    ASSERT_TRUE(hive.create(HKEY_LOCAL_MACHINE, "Software\\Vendor") && hive.set_dword("x", 1))
        << fd::registry::last_error();
    for (const std::string& file : {key, etc + "/registry.lock"}) {
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
      EXPECT_EQ(fd::test::access_list(file), "") << file;
    }
    if (found) {
      EXPECT_EQ(fd::test::read_text(key), kPlantedKey);
    }
    EXPECT_TRUE(fd::secret::unprotect(text, plain));
  }
}

// A key of ours with a second name (a hard link another user of the folder
// may make to a file of ours) is never changed: the other file would be
// changed with it.  It is used where its rights already fit, else refused,
// saying why and what to do; the other file keeps its mode and group.
TEST_F(Secret, AKeyWithASecondNameIsNeverChanged) {
  using fd::secret::Scope;
  FD_TEST_NEED_OTHER_GROUP();
  const gid_t group = fd::test::other_group();
  for (const mode_t before : {0600, 0644}) {
    SCOPED_TRACE(before);
    const std::string etc = dir.path() + "/linked-" + std::to_string(before), other = etc + "-other";
    fs::create_directories(etc);
    ASSERT_EQ(::chmod(etc.c_str(), 0755), 0);
    fd::test::write_text(other, kPlantedKey);
    ASSERT_EQ(::chmod(other.c_str(), before), 0);
    ASSERT_EQ(::chown(other.c_str(), static_cast<uid_t>(-1), before == 0600 ? ::getegid() : group), 0);
    struct stat was {};
    ASSERT_EQ(::stat(other.c_str(), &was), 0);
    const std::string key = etc + "/secret.key";
    ASSERT_EQ(::link(other.c_str(), key.c_str()), 0);
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    std::string text, fallback, refused, plain;
    ASSERT_TRUE(fd::secret::protect("x", text, Scope::Installation, &fallback));
    struct stat now {};
    ASSERT_EQ(::stat(other.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, was.st_mode & 07777);
    EXPECT_EQ(now.st_gid, was.st_gid);
    EXPECT_EQ(now.st_nlink, 2u);
    if (before == 0600) {
      EXPECT_EQ(fallback, "");  // fits the rule: used as it is
      continue;
    }
    EXPECT_NE(fallback.find(key + " ("), std::string::npos) << fallback;
    EXPECT_NE(fallback.find("has 2 names (hard links), so its rights are not changed and it is not used"),
              std::string::npos) << fallback;
    EXPECT_NE(fallback.find("cp -p " + key + " " + key + ".new && mv -f " + key + ".new " + key), std::string::npos)
        << fallback;
    // Under the user's own key meanwhile; the refused key is named on reading.
    EXPECT_TRUE(fd::secret::unprotect(text, plain, &refused));
    EXPECT_EQ(plain, "x");
    EXPECT_NE(refused.find(key + " ("), std::string::npos) << refused;
    EXPECT_NE(refused.find("has 2 names"), std::string::npos) << refused;
  }
}

// In a settings folder that every user may write anyone could put a key
// of their own in place: no installation key is made or used there, and
// the caller is told why and what to do.  The texts go under the user's
// own key meanwhile.
TEST_F(Secret, NoInstallationKeyInAFolderEveryUserMayWrite) {
  using fd::secret::Scope;
  const std::string etc = dir.path() + "/etc", key = etc + "/secret.key";
  ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
  fs::create_directories(etc);
  ASSERT_EQ(::chmod(etc.c_str(), 0755), 0);
  // Made by another process: this one keeps a key it has read.
  std::string before, plain;
  use_config(dir.path() + "/writer");
  ASSERT_EQ(fd::test::run({SECRET_PROBE, "protect", "made before"}, &before), 0);

  for (const mode_t open_to_all : {01777, 0777}) {
    SCOPED_TRACE(open_to_all);
    ASSERT_EQ(::chmod(etc.c_str(), open_to_all), 0);
    // The key that is there now may be anyone's.
    use_config(dir.path() + "/reader");
    std::string refused;
    EXPECT_FALSE(fd::secret::unprotect(before, plain, &refused));
    EXPECT_NE(refused.find("the folder " + etc), std::string::npos) << refused;
    EXPECT_NE(refused.find("may be written by every user"), std::string::npos) << refused;
    EXPECT_NE(refused.find("chmod o-w " + etc), std::string::npos) << refused;

    // A planted key is not used, nor is one made.
    fs::remove(key);
    use_config(dir.path() + "/writer");
    std::string text, fallback;
    ASSERT_TRUE(fd::secret::protect("after", text, Scope::Installation, &fallback));
    EXPECT_FALSE(fs::exists(key));
    EXPECT_NE(fallback.find("the installation key " + key + " could not be used"), std::string::npos) << fallback;
    EXPECT_NE(fallback.find("chmod o-w " + etc), std::string::npos) << fallback;
    EXPECT_NE(fallback.find(fd::secret::key_file(Scope::User)), std::string::npos) << fallback;
    fd::test::write_text(key, kPlantedKey);
    fallback.clear();
    ASSERT_TRUE(fd::secret::protect("after", text, Scope::Installation, &fallback));
    EXPECT_NE(fallback.find("may be written by every user"), std::string::npos) << fallback;
    EXPECT_TRUE(fd::secret::unprotect(text, plain));  // the writer's own key
    EXPECT_EQ(plain, "after");
    ASSERT_EQ(::chmod(etc.c_str(), 0755), 0);
    use_config(dir.path() + "/reader");
    EXPECT_EQ(fd::test::run({SECRET_PROBE, "unprotect", text}, &plain), 4);  // not under the planted key
    fs::remove(key);
  }
}

// The probe run as user UID with GROUPS (the first its primary group), the
// given settings folders and ARGS; its exit status, with standard output
// in OUT and standard error in ERR.  For root only.
int run_as(uid_t uid, const std::vector<gid_t>& groups, const std::string& etc, const std::string& config,
           const std::vector<std::string>& args, std::string& out, std::string& err) {
  int pipes[2][2];
  if (::pipe(pipes[0]) != 0 || ::pipe(pipes[1]) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::dup2(pipes[0][1], 1);
    ::dup2(pipes[1][1], 2);
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(SECRET_PROBE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(groups[0], groups[0], groups[0]) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
      ::_exit(9);
    ::execv(SECRET_PROBE, argv.data());
    ::_exit(8);
  }
  ::close(pipes[0][1]);
  ::close(pipes[1][1]);
  out.clear();
  err.clear();
  char buffer[512];
  for (ssize_t n; (n = ::read(pipes[0][0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  for (ssize_t n; (n = ::read(pipes[1][0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  ::close(pipes[0][0]);
  ::close(pipes[1][0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// With real users of this machine: the administrators of a group that may
// write the settings folder open each other's credentials; a member of a
// group that may only read it, and anyone else, open none.  A key its
// maker cannot hand the folder's group is the maker's alone, and a key of
// another user that others may read is refused.
TEST_F(Secret, RealUsersOpenOnlyWhatTheirAdministratorsProtected) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: only root runs a process as another user and gives folders to other users";
  const gid_t admins = 4300, other = 4305;
  const uid_t alice = 4301, bob = 4302, reader = 4303, outsider = 4304;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  auto config_of = [&](uid_t uid) {
    const std::string config = dir.path() + "/config-" + std::to_string(uid);
    fs::create_directories(config);
    EXPECT_EQ(::chown(config.c_str(), uid, uid), 0);
    return config;
  };
  auto folder = [&](const std::string& name, uid_t owner, gid_t group, mode_t mode) {
    const std::string path = dir.path() + "/" + name;
    fs::create_directories(path);
    EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  };
  std::string text, out, err;
  struct stat st {};

  // The README's recipe: root gives the group the folder, set-group-ID.
  const std::string shared = folder("shared", 0, admins, 02770);
  ASSERT_EQ(run_as(alice, {alice, admins}, shared, config_of(alice), {"protect", "alice-pw"}, text, err), 0) << err;
  EXPECT_EQ(err, "");
  ASSERT_EQ(::stat((shared + "/secret.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, admins);
  EXPECT_EQ(run_as(bob, {bob, admins}, shared, config_of(bob), {"unprotect", text}, out, err), 0) << err;
  EXPECT_EQ(out, "alice-pw");
  EXPECT_EQ(run_as(outsider, {outsider}, shared, config_of(outsider), {"unprotect", text}, out, err), 4);

  // A root-owned installation whose group may only read its settings.
  const std::string readonly = folder("readonly", 0, admins, 0755);
  ASSERT_EQ(run_as(0, {0}, readonly, config_of(0), {"protect", "root-pw"}, text, err), 0) << err;
  ASSERT_EQ(::stat((readonly + "/secret.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(run_as(reader, {reader, admins}, readonly, config_of(reader), {"unprotect", text}, out, err), 4);
  EXPECT_EQ(out, "");

  // An administrator who owns the folder but is not in its group cannot
  // hand the key that group.
  const std::string owned = folder("owned", alice, other, 0770);
  ASSERT_EQ(run_as(alice, {alice}, owned, config_of(alice), {"protect", "own"}, text, err), 0) << err;
  ASSERT_EQ(::stat((owned + "/secret.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, alice);

  // A key of another user that others may read: refused, and left as it is.
  const std::string planted = folder("planted", 0, admins, 0755);
  fd::test::write_text(planted + "/secret.key", kPlantedKey);
  ASSERT_EQ(::chown((planted + "/secret.key").c_str(), outsider, outsider), 0);
  ASSERT_EQ(::chmod((planted + "/secret.key").c_str(), 0644), 0);
  ASSERT_EQ(run_as(0, {0}, planted, config_of(0), {"protect", "root-pw"}, text, err), 0) << err;
  EXPECT_NE(err.find(planted + "/secret.key (owner uid 4304, group gid 4304, mode 0644)"), std::string::npos) << err;
  EXPECT_NE(err.find("chmod 0600"), std::string::npos) << err;
  ASSERT_EQ(::stat((planted + "/secret.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // An administrator through a named entry of the folder's access list
  // (bob), the group's own entry without write: the folder is not the
  // group's, so the key and the lock are root's alone.  The reader of the
  // group opens nothing and holds no write; bob's saves go under bob's own
  // key, saying why.
  const std::string listed = folder("listed", 0, admins, 0755);
  const std::string list = "u::rwx,g::r-x,u:" + std::to_string(bob) + ":rwx,m::rwx,o::r-x";
  if (const std::string why = fd::test::set_access_list(listed, list); !why.empty()) {
    if (why.rfind("no access lists here", 0) == 0) GTEST_SKIP() << why;
    FAIL() << why;
  }
  ASSERT_EQ(run_as(0, {0}, listed, config_of(0), {"protect", "root-pw"}, text, err), 0) << err;
  {
    ::setenv("FLEETDESK_ETC", listed.c_str(), 1);
    fd::registry::Key hive;
    ASSERT_TRUE(hive.create(HKEY_LOCAL_MACHINE, "Software\\Vendor") && hive.set_dword("x", 1));
  }
  for (const char* file : {"/secret.key", "/registry.lock"}) {
    ASSERT_EQ(::stat((listed + file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
  }
  EXPECT_EQ(run_as(reader, {reader, admins}, listed, config_of(reader), {"unprotect", text}, out, err), 4);
  EXPECT_EQ(run_as(reader, {reader, admins}, listed, config_of(reader), {"lock", listed}, out, err), 6);
  EXPECT_EQ(run_as(bob, {bob, admins}, listed, config_of(bob), {"unprotect", text}, out, err), 4);
  std::string bobs;
  ASSERT_EQ(run_as(bob, {bob, admins}, listed, config_of(bob), {"protect", "bob-pw"}, bobs, err), 0) << err;
  EXPECT_NE(err.find("the installation key " + listed + "/secret.key could not be used"), std::string::npos) << err;
  EXPECT_EQ(run_as(bob, {bob, admins}, listed, config_of(bob), {"unprotect", bobs}, out, err), 0) << err;
  EXPECT_EQ(out, "bob-pw");
  EXPECT_EQ(run_as(0, {0}, listed, config_of(0), {"unprotect", bobs}, out, err), 4);

  // Another user's key whose access list names a user: refused, and left.
  const std::string named = folder("named", 0, admins, 0755);
  fd::test::write_text(named + "/secret.key", kPlantedKey);
  ASSERT_EQ(::chown((named + "/secret.key").c_str(), outsider, outsider), 0);
  ASSERT_EQ(fd::test::set_access_list(named + "/secret.key",
                                      "u::rw-,g::---,u:" + std::to_string(reader) + ":r--,m::r--,o::---"),
            "");
  ASSERT_EQ(run_as(0, {0}, named, config_of(0), {"protect", "root-pw"}, text, err), 0) << err;
  EXPECT_NE(err.find(named + "/secret.key (owner uid 4304, group gid 4304, mode 0640) may be read by users who do "
                             "not administer"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("setfacl -b " + named + "/secret.key"), std::string::npos) << err;
  EXPECT_NE(fd::test::access_list(named + "/secret.key"), "");
}

TEST_F(Secret, ForkedChildNeverRepeatsItsParentsNonce) {
  // The same text under the same key and nonce would give the same result:
  // parent and child must each draw nonces of their own after a fork.
  std::string first, parent_text;
  ASSERT_TRUE(fd::secret::protect("warm-up", first));
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string text;
    bool ok = fd::secret::protect("same text", text);
    ssize_t n = ok ? ::write(pipe_fds[1], text.data(), text.size()) : -1;
    ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  ASSERT_TRUE(fd::secret::protect("same text", parent_text));
  std::string child_text;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) child_text.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_FALSE(child_text.empty());
  EXPECT_NE(child_text, parent_text);
  std::string plain;
  EXPECT_TRUE(fd::secret::unprotect(child_text, plain));
  EXPECT_EQ(plain, "same text");
}

TEST_F(Secret, NeverInClearOnDiskAndReadableAfterRestart) {
  const std::string secret = "Sup3r-Secret-Community";
  ::setenv("FLEETDESK_ETC", (dir.path() + "/etc").c_str(), 1);
  std::string text;
  ASSERT_TRUE(fd::secret::protect(secret, text));
  fd::registry::Key key;
  ASSERT_TRUE(key.create(HKEY_CURRENT_USER, "Software\\Test"));
  ASSERT_TRUE(key.set_string("Community", text));

  // A new process with only the files to go by gets the secret back.
  std::string out;
  EXPECT_EQ(fd::test::run({SECRET_PROBE, "Software\\Test", "Community"}, &out), 0);
  EXPECT_EQ(out, secret);

  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    ++files;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str().find(secret), std::string::npos) << e.path();
  }
  EXPECT_GE(files, 2);  // at least the hive and the key
}

}  // namespace
