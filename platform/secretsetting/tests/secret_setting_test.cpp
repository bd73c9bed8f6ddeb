/*
 * Exercises lookup, storing and resetting of secret settings against real files: the product's
 * installed defaults, a defaults file written by the test, and a user hive in a temporary folder.
 * Two environment variables steer the code under test, one for the share folder and one for the
 * config folder, and the fixture sets the latter before each test. Expected values such as
 * "kestra" come from the installed defaults, so those tests need the share folder that the
 * environment names at the start.
 */
#include "fd/secret_setting.h"

#include "fd/registry.h"
#include "fd/secret.h"
#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using fd::secret_setting::Source;

// Gives each test its own config folder, so overrides stored by one test are not seen by the next.
class SecretSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    // The share folder is saved here because DefaultsFileLines points the variable at its own
    // folder; TearDown puts it back for the tests that need the product's defaults.
    share_ = std::getenv("FLEETDESK_SHAREDIR");
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  }
  void TearDown() override { ::setenv("FLEETDESK_SHAREDIR", share_.c_str(), 1); }

  // Every file below the user's config folder, concatenated.
  std::string config_files() const {
    std::string all;
    // The iterator throws when the config folder does not exist, so a test must have stored
    // something before it calls this.
    for (const auto& e : fs::recursive_directory_iterator(dir.file("config"))) {
      if (e.is_regular_file()) all += fd::test::read_text(e.path().string());
    }
    return all;
  }

  fd::test::TempDir dir;
  std::string share_;
};

TEST_F(SecretSetting, InstalledDefaultsOfTheProduct) {
  std::string value = "stale";
  EXPECT_EQ(fd::secret_setting::read("StandardDevice.ReadCommunity", value), Source::Installed);
  EXPECT_EQ(value, "kestra");
  // Both the owner and the setting differ in case from the usual spelling, and the lookup goes
  // through value, which drops the source.
  EXPECT_EQ(fd::secret_setting::value("standarddevice.TRAPCOMMUNITY"), "kestra");
  for (const char* name : {"StandardDevice.Nothing", "", "StandardDevice.ReadCommunity=kestra",
                           " StandardDevice.ReadCommunity", "Std\\ReadCommunity"}) {
    // Set again for each name, so that an empty result proves that read cleared the value and did
    // not merely leave it alone.
    value = "stale";
    EXPECT_EQ(fd::secret_setting::read(name, value), Source::Absent) << name;
    EXPECT_EQ(value, "") << name;
  }
}

TEST_F(SecretSetting, DefaultsFileLines) {
  ::setenv("FLEETDESK_SHAREDIR", dir.path().c_str(), 1);
  EXPECT_EQ(fd::secret_setting::defaults_file(), dir.file("secret-defaults.ini"));
  std::string value;
  EXPECT_EQ(fd::secret_setting::read("A.Key", value), Source::Absent);  // no file at all

  // The lines mix CRLF and LF endings, and the last has no ending at all. For "  A.Spaced  =with =
  // sign " the key loses its blanks, while the value keeps its second '=' and its trailing blank.
  fd::test::write_text(fd::secret_setting::defaults_file(),
                       "# A.Commented=no\r\n"
                       "\r\n"
                       "  A.Spaced  =with = sign \r\n"
                       "A.Empty=\n"
                       "no equals sign\n"
                       "A.Twice=first\n"
                       "A.Twice=second\n"
                       "A.Last=no newline");
  // A.Empty and A.Commented both give an empty value; only the source tells a default that is
  // empty from one that is absent.
  const struct {
    const char* name;
    Source source;
    const char* value;
  } cases[] = {
      {"A.Commented", Source::Absent, ""},  {"A.Spaced", Source::Installed, "with = sign "},
      {"A.Empty", Source::Installed, ""},   {"no equals sign", Source::Absent, ""},
      {"A.Twice", Source::Installed, "first"}, {"A.Last", Source::Installed, "no newline"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fd::secret_setting::read(c.name, value), c.source) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST_F(SecretSetting, UserOverrideIsStoredProtectedAndCanBeReset) {
  const std::string secret = "Override-Community-77";
  ASSERT_TRUE(fd::secret_setting::store("StandardDevice.ReadCommunity", secret));
  std::string value;
  // Stored in mixed case and read in lower case, so the hive lookup must ignore case as the
  // defaults file does.
  EXPECT_EQ(fd::secret_setting::read("standarddevice.readcommunity", value), Source::User);
  EXPECT_EQ(value, secret);
  // Only this setting is overridden.
  EXPECT_EQ(fd::secret_setting::read("StandardDevice.WriteCommunity", value), Source::Installed);

  // The hive holds the protected text, and no file of the user holds the secret.
  fd::registry::Key key;
  ASSERT_TRUE(key.open(HKEY_CURRENT_USER, fd::secret_setting::user_key()));
  std::string stored, plain;
  ASSERT_TRUE(key.get_string("StandardDevice.ReadCommunity", stored));
  ASSERT_TRUE(fd::secret::unprotect(stored, plain));
  EXPECT_EQ(plain, secret);
  // Unprotecting the hive text above shows that the secret can be recovered; this search shows
  // that its plain text was not written along the way.
  EXPECT_EQ(config_files().find(secret), std::string::npos);

  // An empty override is a value of its own, not the default.
  ASSERT_TRUE(fd::secret_setting::store("StandardDevice.ReadCommunity", ""));
  value = "stale";
  EXPECT_EQ(fd::secret_setting::read("StandardDevice.ReadCommunity", value), Source::User);
  EXPECT_EQ(value, "");

  EXPECT_TRUE(fd::secret_setting::reset("StandardDevice.ReadCommunity"));
  EXPECT_EQ(fd::secret_setting::read("StandardDevice.ReadCommunity", value), Source::Installed);
  EXPECT_EQ(value, "kestra");
  // With no value to delete, reset relies on its second check, that the type is now None, and
  // still reports success.
  EXPECT_TRUE(fd::secret_setting::reset("StandardDevice.ReadCommunity"));  // nothing left to remove
  // The name is refused before anything is protected or written.
  EXPECT_FALSE(fd::secret_setting::store("Bad=Name", secret));
}

TEST_F(SecretSetting, UnreadableOverrideNeverFallsBackToTheDefault) {
  const std::string name = "StandardDevice.WriteCommunity";
  fd::registry::Key key;
  ASSERT_TRUE(key.create(HKEY_CURRENT_USER, fd::secret_setting::user_key()));
  std::string value;

  // Stored in the clear (not a protected text), altered, of another type.
  ASSERT_TRUE(key.set_string(name, "kestra"));
  // The plain text equals a plausible community, yet it must not be accepted as it stands, because
  // it does not unprotect.
  EXPECT_EQ(fd::secret_setting::read(name, value), Source::Unreadable);
  EXPECT_EQ(value, "");
  ASSERT_TRUE(fd::secret_setting::store(name, "private"));
  std::string stored;
  ASSERT_TRUE(key.get_string(name, stored));
  // Replaces one character in the middle and keeps the length. Choosing 'B' when it is already 'A'
  // makes sure that the text really changes.
  stored[stored.size() / 2] = stored[stored.size() / 2] == 'A' ? 'B' : 'A';
  ASSERT_TRUE(key.set_string(name, stored));
  EXPECT_EQ(fd::secret_setting::read(name, value), Source::Unreadable);
  // The value exists but is no string, so get_string fails after the type check has found it.
  ASSERT_TRUE(key.set_dword(name, 7));
  EXPECT_EQ(fd::secret_setting::read(name, value), Source::Unreadable);
  EXPECT_EQ(fd::secret_setting::value(name), "");

  // Protected under another installation's key: the same hive, another config folder.
  ASSERT_TRUE(fd::secret_setting::store(name, "private"));
  // The path must be taken before the config folder changes, because the same call below then
  // names the hive in the new folder.
  const std::string hive = fd::registry::hive_file(HKEY_CURRENT_USER);
  ::setenv("XDG_CONFIG_HOME", dir.file("other").c_str(), 1);
  // copy_file does not create missing folders, so the target's folder has to exist first. Only the
  // hive is copied; what else the old config folder holds stays behind, and the override is found
  // but does not unprotect.
  fs::create_directories(dir.file("other/fleetdesk"));
  fs::copy_file(hive, fd::registry::hive_file(HKEY_CURRENT_USER));
  EXPECT_EQ(fd::secret_setting::read(name, value), Source::Unreadable);
  EXPECT_EQ(value, "");
}

}  // namespace
