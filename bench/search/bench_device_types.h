// The device-type set-up the device-search and fleet benchmarks share: one
// device type for the simulated devices' sysObjectID, and the search test
// device plug-in that reads them.
#pragma once

#include <rvcommon/CRVDeviceTypeMgr.h>

#include <fd/testsupport.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// Writes the device-type file below DATA with the type OID named NAME, points
// the plug-in host at the test device plug-in and answers the device-type
// manager of DATA.
inline CRVDeviceTypeMgr* SetUpDeviceTypes(const fd::test::TempDir& data, const char* oid, const char* name) {
  std::filesystem::create_directories(data.file("Target/Device"));
  fd::test::write_text(data.file("Target/Device/BLRVDeviceType.xml"),
                       std::string("<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList><DeviceType><OID>") + oid +
                           "</OID><Name>" + name + "</Name><IsSupportKorrin>false</IsSupportKorrin>"
                           "<IsSupportSNMP>true</IsSupportSNMP><IsSupportHTTP>true</IsSupportHTTP>"
                           "<CIV>6.3</CIV></DeviceType></DeviceTypeList>");
  ::setenv("FLEETDESK_PLUGINDIR", SEARCH_DEVICE_PLUGIN_DIR, 1);
  const qvstd::CQVString path = (data.path() + "/").c_str();
  return CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
}

}  // namespace bench
