// The library as device plug-ins use it: a test device plug-in loaded
// through the module loader makes legacy devices that serve the peer end to
// end; the library opens by its base name from the product's library folder
// and exports its classes; its default communities are secret settings.
#include "CPmdLegacyNetwork.h"
#include "NPmdProperty.h"
#include "legacy_support.h"

#include <fd/dynlib.h>
#include <fd/log.h>
#include <fd/log/settings.h>
#include <fd/registry.h>
#include <fd/testsupport/own_process.h>
#include <fd/secret_setting.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace legacytest;
namespace DP = NPmdDeviceProperty;
namespace TC = NPmdTCPIPProperty;

class LegacyModule : public PeerTest {};

TEST_F(LegacyModule, TestPluginServesThePeerEndToEnd) {
  std::string error;
  void* module = fd::dynlib::open_in(LEGACY_TEST_PLUGINS, "pmdlegacytest.dll", &error);
  ASSERT_NE(module, nullptr) << error;
  auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
  ASSERT_NE(create, nullptr);
  long rc = -1;
  std::unique_ptr<IPmdDeviceFactory, DestroyFactory> plugin(create(&rc));
  ASSERT_EQ(rc, 0);
  const char* model = nullptr;
  ASSERT_EQ(plugin->get_model_name(kLegacyProduct, nullptr, &model), 0);

  // Another port than the fixture's device, so that the table makes a new one.
  fd::test::SnmpAgent second("127.0.0.151", 1, std::string(LEGACY_TEST_DATA) + "/legacy_peer.data");
  auto at = address("127.0.0.151", second.port());
  IPmdDevice* raw = nullptr;
  ASSERT_EQ(plugin->create_device_object(at.get(), kLegacyProduct, &raw), 0);
  Device device(raw);
  auto* d = dynamic_cast<CPmdLegacyDevice*>(raw);
  ASSERT_NE(d, nullptr);
  use_peer(raw);

  auto r = read(raw, {DP::LOCATION});
  EXPECT_EQ(r[DP::LOCATION].text, "\x93\x8C\x8B\x9E");
  ObjectList network(raw, IPmd::CLASS_TCPIP);
  ASSERT_EQ(network.objects().size(), 1u);
  ASSERT_EQ(write(network.objects().front(), Values().text(TC::SUBNET_MASK, "255.255.255.128")), 0);
  EXPECT_EQ(second.typed_sets(),
            (Lines{"12022 integer 9", "12022 integer 4", "12096 octet FFFFFF80", "12022 integer 7"}));
}

TEST(LegacyLibrary, OpensByBaseNameAndExportsItsClasses) {
  std::string error;
  void* library = fd::dynlib::open_in(FD_BUILD_LIBDIR, "pmoldplug.dll", &error);
  ASSERT_NE(library, nullptr) << error;
  fd::dynlib::close(library);

  const std::string command = std::string("nm -DC --defined-only ") + FD_BUILD_LIBDIR + "/libpmoldplug.so";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) symbols += line;
  ::pclose(pipe);
  for (const char* cls : {"CPmdLegacyDevice::", "CPmdLegacySystemFaultHistory::", "CPmdCharSetUtility::",
                          "CPmdJISEncodingString::", "CPmdShiftJISString::", "CPmdLegacyEthernet::",
                          "CPmdLegacyIPXSPX::", "CPmdLegacyTCPIP::", "typeinfo for CPmdLegacyDevice"})
    EXPECT_NE(symbols.find(cls), std::string::npos) << cls;
  // Helpers stay inside.
  EXPECT_EQ(symbols.find("pmdold::"), std::string::npos);
}

std::string all_files_under(const std::string& folder) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) text += fd::test::read_text(entry.path().string());
  return text;
}

// The communities are installed defaults a user may override (kept
// protected); neither shows in any log or file of the run at the most
// verbose level.
TEST(LegacySecrets, CommunitiesAreSettingsNeverLoggedNorStoredInTheClear) {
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

  const int port = fd::test::free_port(false);
  {
    Device device = make_device("127.0.0.152", port);
    ASSERT_TRUE(device);
    const CPmcSNMPSetting& s = as_device(device.get())->get_snmp_setting();
    EXPECT_STREQ(s.community().read_community.get(), "kestra");
    EXPECT_STREQ(s.community().write_community.get(), "qvDeviceAdm");
    EXPECT_STREQ(s.community().trap_community.get(), "qvDeviceAdm");
    EXPECT_EQ(s.get_timeout(), 3000);
    EXPECT_EQ(s.get_retry_times(), 1);
    // A request with these settings (to a port nobody answers).
    as_device(device.get())->get_snmp_setting().set_timeout(100);
    as_device(device.get())->get_snmp_setting().set_retry_times(0);
    long rc = 0;
    auto r = read(device.get(), {DP::LOCATION}, &rc);
    EXPECT_TRUE(rc != 0 || r[DP::LOCATION].result != 0);
  }
  const std::string own = "own-Cmty-v9X";
  ASSERT_TRUE(fd::secret_setting::store("LegacyDevice.WriteCommunity", own));
  {
    Device device = make_device("127.0.0.152", port + 1);
    ASSERT_TRUE(device);
    EXPECT_EQ(std::string(as_device(device.get())->get_snmp_setting().community().write_community.get()), own);
  }
  const std::string files = all_files_under(config.path()) + all_files_under(data.path());
  EXPECT_NE(files.find("bound"), std::string::npos) << "nothing was logged";
  EXPECT_EQ(files.find("qvDeviceAdm"), std::string::npos);
  EXPECT_EQ(files.find(own), std::string::npos);
  fd::secret_setting::reset("LegacyDevice.WriteCommunity");
}

}  // namespace
