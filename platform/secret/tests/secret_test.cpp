#include "fd/secret.h"

#include "fd/registry.h"
#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// The installation key is made readable by the group of the installation's
// settings folder (and nobody else), whatever the umask of whoever needs it
// first; the user's key stays the user's alone.
TEST_F(Secret, KeyFilesModesWhateverTheUmask) {
  using fd::secret::Scope;
  const struct {
    Scope scope;
    mode_t umask;
    mode_t mode;
  } cases[] = {{Scope::Installation, 077, 0640}, {Scope::Installation, 002, 0640},
               {Scope::Installation, 022, 0640}, {Scope::User, 002, 0600}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.umask) + (c.scope == Scope::User ? "-user" : "-installation");
    SCOPED_TRACE(name);
    const std::string etc = dir.path() + "/etc-" + name;
    fs::create_directories(etc);
    // As root the folder is given a group the maker is not in, so that the
    // key gets the folder's group only when it is handed over.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(etc.c_str(), 0, 4242), 0);
    }
    ::setenv("FLEETDESK_ETC", etc.c_str(), 1);
    use_config(dir.path() + "/config-" + name);
    const mode_t saved = ::umask(c.umask);
    std::string text;
    const bool made = fd::secret::protect("x", text, c.scope);
    ::umask(saved);
    ASSERT_TRUE(made);
    struct stat st {}, folder {};
    ASSERT_EQ(::stat(fd::secret::key_file(c.scope).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    ASSERT_EQ(::stat(fs::path(fd::secret::key_file(c.scope)).parent_path().c_str(), &folder), 0);
    if (c.scope == Scope::Installation) {
      EXPECT_EQ(st.st_gid, folder.st_gid);
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(etc)) ++files;
    EXPECT_EQ(files, c.scope == Scope::Installation ? 1 : 0);  // the key, no temporary file left
  }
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
