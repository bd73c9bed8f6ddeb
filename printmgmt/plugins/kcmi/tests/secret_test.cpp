// The KCMI device's write and trap community and SNMPv3 user are secret
// settings: installed defaults, a user's protected override, never written
// to a log or a file in the clear.
#include "kcmi_support.h"

#include <fd/log.h>
#include <fd/log/settings.h>
#include <fd/registry.h>
#include <fd/testsupport/own_process.h>
#include <fd/secret_setting.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace kcmitest;

constexpr const char* kCommunity = "qvDeviceAdm";
constexpr const char* kAuth = "ga5trobeWisOLentaMuc";
constexpr const char* kPriv = "bo7klimaQuenoRVadiLe";
constexpr const char* kOwnPhrase = "own-Phrase-x7Q";

std::string all_files_under(const std::string& folder) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) text += fd::test::read_text(entry.path().string());
  return text;
}

TEST(KCMISecrets, DefaultsAreSettingsNeverLoggedNorStoredInTheClear) {
  FD_TEST_IN_OWN_PROCESS();  // the log is opened once per process, in the folders set here
  fd::test::TempDir config, data;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const std::string key = fd::log::default_settings_key();
  if (!key.empty()) {
    fd::registry::Key levels;
    ASSERT_TRUE(levels.create(HKEY_CURRENT_USER, key + "\\LogLevel"));
    ASSERT_TRUE(levels.set_string("All", "Trace"));
  }
  fd::log::Settings all;
  all.levels = *fd::log::levels_from_text("Trace");
  fd::log::bind_settings("pmdbase.log", fd::log::fixed_settings(all));

  // Installed defaults.
  const int port = fd::test::free_port(false);
  Device community = make_device("127.0.0.139", port);
  ASSERT_TRUE(community);
  const CPmcSNMPSetting& c = as_device(community.get())->get_snmp_setting();
  EXPECT_STREQ(c.community().write_community.get(), kCommunity);
  EXPECT_STREQ(c.community().trap_community.get(), kCommunity);
  EXPECT_STREQ(c.community().read_community.get(), kSimCommunity);  // the standard device's
  EXPECT_STREQ(c.user().user_name.get(), "Pvoter");
  EXPECT_EQ(c.user().security_level, NPmaTarget::AUTH_PRIV);
  EXPECT_EQ(c.user().auth_protocol, NPmaTarget::AUTH_MD5);
  EXPECT_EQ(c.user().priv_protocol, NPmaTarget::PRIV_DES);
  EXPECT_STREQ(c.user().auth_password.get(), kAuth);
  EXPECT_STREQ(c.user().priv_password.get(), kPriv);

  // A user's own pass phrase replaces the default for devices made later.
  ASSERT_TRUE(fd::secret_setting::store("KCMIDevice.AuthPassPhrase", kOwnPhrase));
  void* p = nullptr;
  ASSERT_EQ(factory().query_interface(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY, &p), 0);
  IPmdDevice* raw = nullptr;
  auto at = address("127.0.0.139", port);
  ASSERT_EQ(static_cast<IPmdSNMPUserDeviceFactory*>(p)->create_snmp_user_device_object(at.get(), kModelProduct, &raw),
            0);
  Device user(raw);
  const CPmcSNMPSetting& u = as_device(user.get())->get_snmp_setting();
  EXPECT_STREQ(u.user().auth_password.get(), kOwnPhrase);
  EXPECT_STREQ(u.user().priv_password.get(), kPriv);

  // Both devices send with their settings applied (to a port nobody
  // answers; a write would wait the lock's long time-out).
  for (IPmdDevice* d : {community.get(), user.get()}) {
    as_device(d)->get_snmp_setting().set_timeout(100);
    as_device(d)->get_snmp_setting().set_retry_times(0);
    long rc = 0;
    auto r = read(d, {NPmdDeviceProperty::DESCRIPTION}, &rc);
    EXPECT_TRUE(rc != 0 || r[NPmdDeviceProperty::DESCRIPTION].result != 0);
  }

  const std::string files = all_files_under(config.path()) + all_files_under(data.path());
  EXPECT_NE(files.find("bound"), std::string::npos) << "nothing was logged";
  for (const char* secret : {kCommunity, kAuth, kPriv, kOwnPhrase})
    EXPECT_EQ(files.find(secret), std::string::npos) << secret;
}

}  // namespace
