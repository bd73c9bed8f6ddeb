// The fixture of the settings export and import tests: three devices with
// every kind of value, the defaults of their device type, an installation
// (data folder, managers and the test service holding the devices or none)
// and the checks of what an import gave.
#pragma once

#include "service_support.h"

#include <rvcommon/CRVCSVParser.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVImportExport.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapReader.h>
#include <rvcommon/CRVPropertyMapService.h>

#include <fd/testsupport.h>
#include <gtest/gtest.h>
#include <mfcstd/COleDateTime.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ie_test {

namespace fs = std::filesystem;
using namespace service_test;
using NRVResult::ECode;
using qvstd::CQVString;

// ------------------------------------------------------------ the fixture

struct Host {
  std::string address;
  unsigned port;
  std::string key;  // a security string
};

// Filled by position in Devices(), so a member added or moved here must be added or moved in each
// initializer there. The members down to show_address go to the managed target, the rest into the
// property map built by MapOf().
struct Device {
  // Must differ between devices: ExpectDevices() finds a managed target again by its address.
  std::string address;
  std::string account, password, community, write_community;
  unsigned korrin_port, snmp_port, http_port;
  bool show_device_type, show_address;
  // The map.
  std::string name, map_password;
  int offset;
  unsigned port;
  bool enabled;
  const char* stamp;  // "" for 0.0
  std::string blob;
  std::vector<std::string> names;
  std::vector<Host> hosts;
  unsigned width, height;
  bool dhcp;
  std::string mode;
};

// Three devices with differing lists; every secret is unique so that the
// stores can be searched for it.
inline const std::vector<Device>& Devices() {
  // The values sit at the edges: commas, doubled quotes and a CRLF that CSV has to quote, a
  // negative offset, port 4294967295 (the largest 32-bit unsigned), a lone "-" as a text, and
  // lists of 0 to 5 items. Tests take the first device by index, so keep the order.
  static const std::vector<Device> devices = {
      {"127.0.0.210", "admin1", "Pw-Alpha,\"1\"", "Comm-Read-Alpha", "Comm-Write-Alpha", 80, 161, 80, false, true,
       "alpha, \"one\"", "Map-Secret-Alpha", -5, 4294967295u, false, "2026/12/17 10:20:30", "raw bytes",
       {"n1", "-"},
       {{"10.1.1.1", 21, "Host-Key-A1"}, {"10.1.1.2", 22, "Host-Key-A2"}, {"10.1.1.3", 23, "Host-Key-A3"}},
       100, 200, true, "line1\r\nline2"},
      {"127.0.0.211", "admin2", "Pw-Beta", "Comm-Read-Beta", "Comm-Write-Beta", 8080, 1161, 8081, true, false, "-",
       "Map-Secret-Beta", 7, 0, true, "", "",
       {},
       {{"10.2.1.1", 1, "Host-Key-B1"}, {"10.2.1.2", 2, "Host-Key-B2"}, {"10.2.1.3", 3, "Host-Key-B3"},
        {"10.2.1.4", 4, "Host-Key-B4"}, {"10.2.1.5", 5, "Host-Key-B5"}},
       210, 297, false, ""},
      {"127.0.0.212", "", "", "", "", 0, 0, 0, true, true, "", "", 0, 80, true, "1999/01/02 03:04:05", "x",
       {"z"},
       {},
       1, 2, false, "m"},
  };
  return devices;
}

// Gathers the texts that must not appear in a store. The first device gives 4 + 3 host keys, the
// second 4 + 5 and the third none, 16 in all.
inline std::vector<std::string> Secrets() {
  std::vector<std::string> secrets;
  for (const Device& d : Devices()) {
    // Empty texts are left out because find("") matches at position 0 of any string and would fail
    // the search. Host keys are added without this test, so the fixture must keep them non-empty.
    for (const std::string* s : {&d.password, &d.community, &d.write_community, &d.map_password})
      if (!s->empty()) secrets.push_back(*s);
    for (const Host& h : d.hosts) secrets.push_back(h.key);
  }
  return secrets;
}

// Leaf("NumberUnsigned", "Port", "80") gives attrInfo "NumberUnsigned/Port/Origin/ReadWrite/" with
// 80 as both current and old value. The value goes in unescaped, so it must hold no XML markup
// characters.
inline std::string Leaf(const char* type, const char* name, const std::string& value, const char* privilege = "ReadWrite") {
  return std::string("<PropertyMap attrInfo=\"") + type + "/" + name + "/Origin/" + privilege +
         "/\"><AttributeValue>" + value + "</AttributeValue><AttributeValueOld>" + value +
         "</AttributeValueOld></PropertyMap>";
}

// The length is written as given, not counted from the children, so the caller has to keep the two
// in step.
inline std::string Container(const char* type, const char* name, int length, const std::string& children) {
  return std::string("<PropertyMap attrInfo=\"") + type + "/" + name + "/Origin/ReadWrite/\"><AttributeValue><Length>" +
         std::to_string(length) + "</Length><AttributeType>" + children + "</AttributeType></AttributeValue></PropertyMap>";
}

// Defaults of "test-product" holding every kind of leaf, a List of Strings
// without default item, a List of Structures and two Structures.
inline std::string Defaults() {
  // The 11 counts direct children: seven leaves, two lists, Paper and Net. Width and Height belong
  // to Paper's own 2. Names and order match what MapOf() builds, so change both together.
  const std::string root = Container(
      "Structure", "Root", 11,
      Leaf("String", "Name", "") + Leaf("String", "Password", "", "ReadWriteSecurity") +
          Leaf("NumberSigned", "Offset", "0") + Leaf("NumberUnsigned", "Port", "80") +
          Leaf("Boolean", "Enabled", "true") + Leaf("Time", "Stamp", "") + Leaf("Binary", "Blob", "") +
          Container("List", "Names", 0, "") + Container("List", "Hosts", 0, "") +
          Container("Structure", "Paper", 2, Leaf("NumberUnsigned", "Width", "210") +
                                                  Leaf("NumberUnsigned", "Height", "297")) +
          Container("Structure", "Net", 2, Leaf("Boolean", "DHCP", "false") + Leaf("String", "Mode", "")));
  // Hosts itself is empty above, so the layout of one item stands apart in ListDefault. Its Key
  // carries ReadWriteSecurity, the privilege ExpectDevices() looks for on imported hosts.
  const std::string host = Container("Structure", "Host", 3,
                                     Leaf("String", "Address", "") + Leaf("NumberUnsigned", "Port", "0") +
                                         Leaf("String", "Key", "", "ReadWriteSecurity"));
  // Belongs to the entry with an empty DeviceTypeID. Its Root has just a Name, which sets it
  // clearly apart from the test-product defaults.
  const std::string fallback = Container("Structure", "Root", 1, Leaf("String", "Name", ""));
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><DeviceTypeDefaultList>"
         "<DeviceTypeDefault><DeviceTypeIDList><DeviceTypeID>test-product</DeviceTypeID></DeviceTypeIDList>" +
         root + "<ListDefault>" + host + "</ListDefault></DeviceTypeDefault>" +
         "<DeviceTypeDefault><DeviceTypeIDList><DeviceTypeID></DeviceTypeID></DeviceTypeIDList>" + fallback +
         "<ListDefault></ListDefault></DeviceTypeDefault></DeviceTypeDefaultList>";
}

// An empty text skips parsing and gives 0.0. A text that does not parse gives 0.0 as well, so a
// mistyped stamp in the fixture would pass for an empty one.
inline double TimeOf(const char* text) {
  mfcstd::COleDateTime t;
  return *text && t.ParseDateTime(text) ? t.m_dt : 0.0;
}

inline CRVPropertyMapListOrStruct* Structure(const char* name) {
  return new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, name);
}

// D's map as the service holds it; WITH_BLOB false gives the default Blob
// (a CSV file has no rows for Binary values).
inline CRVPropertyMap* MapOf(const Device& d, bool with_blob = true) {
  // Built with new and returned raw: ExpectDevices() puts the result in a unique_ptr, while
  // Setup() hands it to AddServiceTarget().
  auto* root = Structure("Root");
  root->append(new CRVPropertyMapString("Name", d.name.c_str()));
  auto* password = new CRVPropertyMapString("Password", d.map_password.c_str());
  // The constructor call takes no privilege, so it is set by hand to agree with the Password leaf
  // in Defaults().
  password->setPrivilege(CRVPropertyMap::ReadWriteSecurity);
  root->append(password);
  root->append(new CRVPropertyMapNumberSigned("Offset", d.offset));
  root->append(new CRVPropertyMapNumberUnsigned("Port", d.port));
  root->append(new CRVPropertyMapBool("Enabled", d.enabled));
  root->append(new CRVPropertyMapTime("Stamp", TimeOf(d.stamp)));
  // The length comes from the string's size without the terminator, 9 for "raw bytes". The tag
  // points into d.blob, so d has to outlive the construction.
  root->append(new CRVPropertyMapBinary(
      "Blob", with_blob ? BinaryTag{static_cast<std::uint32_t>(d.blob.size()), d.blob.c_str()} : BinaryTag{}));
  auto* names = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Names");
  // Each item has the same name, "Name": the list {"n1", "-"} becomes two leaves that differ in
  // value alone.
  for (const std::string& n : d.names) names->append(new CRVPropertyMapString("Name", n.c_str()));
  root->append(names);
  auto* hosts = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Hosts");
  for (const Host& h : d.hosts) {
    // The item name is part of the path "Root/Hosts/Host#1/Key" that ExpectDevices() looks up.
    auto* host = Structure("Host");
    host->append(new CRVPropertyMapString("Address", h.address.c_str()));
    host->append(new CRVPropertyMapNumberUnsigned("Port", h.port));
    auto* key = new CRVPropertyMapString("Key", h.key.c_str());
    key->setPrivilege(CRVPropertyMap::ReadWriteSecurity);
    host->append(key);
    hosts->append(host);
  }
  root->append(hosts);
  auto* paper = Structure("Paper");
  paper->append(new CRVPropertyMapNumberUnsigned("Width", d.width));
  paper->append(new CRVPropertyMapNumberUnsigned("Height", d.height));
  root->append(paper);
  auto* net = Structure("Net");
  net->append(new CRVPropertyMapBool("DHCP", d.dhcp));
  net->append(new CRVPropertyMapString("Mode", d.mode.c_str()));
  root->append(net);
  return root;
}

// A folder of its own for the files of the running test (outside the
// world's data folder, which the secret checks read).
inline std::string FilesFolder() {
  // Null unless a test is running, so call this from a test body, not from a static initializer.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder = fs::path(FD_TEST_BINARY_DIR) / "importexport" / info->name();
  // Clears what an earlier run left behind. A second call within the same test would delete the
  // files written since the first, so call it once and keep the path.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

// A world whose service holds the three devices, or none.
struct Installation {
  // Declared before the service so that it is built first and destroyed last, as the service is
  // initialized with it.
  World world;
  LoadedService service;
  CRVCommonService* common = nullptr;
  // The work is in Setup() because ASSERT_ macros return from the function they are in, which a
  // constructor does not allow. After such a failure the object still exists, perhaps with fewer
  // devices.
  explicit Installation(bool with_devices) { Setup(with_devices); }

 private:
  void Setup(bool with_devices) {
    // Has to be in the service folder before Init() starts the service.
    fd::test::write_text(world.ServiceFolder() + "/BLRVDefaultProperty.xml", Defaults());
    EXPECT_EQ(service.Init(world), NRVResult::kSuccess);
    common = service.test();
    if (!with_devices) return;
    for (const Device& d : Devices()) {
      CRVCommonTarget* t = nullptr;
      ASSERT_EQ(world.targets->AddTarget(CRVCommonTarget::kDevice, kProduct, d.address.c_str(), t),
                NRVResult::kSuccess);
      t->SetAccountName(d.account.c_str());
      t->SetPassword(d.password.c_str());
      t->SetCommunity(d.community.c_str());
      t->SetWriteCommunity(d.write_community.c_str());
      t->SetKorrinPort(d.korrin_port);
      t->SetSNMPPort(d.snmp_port);
      t->SetHTTPPort(d.http_port);
      t->SetNameStyle(d.show_device_type, d.show_address);
      // This ID links the two halves of a device: the service target is stored under it, and
      // ExpectDevices() goes from address to managed target to service target through it.
      const CQVString id = t->GetTargetID();
      // Added as Active, so the FileLoaded check in ExpectDevices() shows that an import really
      // replaced the target.
      ASSERT_EQ(common->AddServiceTarget(id, IRVServiceTarget::Active, MapOf(d)), NRVResult::kSuccess);
    }
  }
};

// Every managed target and service target of the installation holds the
// fixture's values.
inline void ExpectDevices(Installation& in, bool from_xml) {
  // An equal count rules out duplicates and leftovers, which the lookups by address below would
  // not notice.
  ASSERT_EQ(in.common->GetServiceTargetCount(), Devices().size());
  for (const Device& d : Devices()) {
    SCOPED_TRACE(d.address);
    CRVCommonTarget t;
    ASSERT_TRUE(in.world.targets->IsTargetAddressExist(d.address.c_str(), t));
    EXPECT_EQ(t.GetDeviceType(), kProduct);
    EXPECT_EQ(t.GetAccountName(), d.account.c_str());
    EXPECT_EQ(t.GetPassword(), d.password.c_str());
    EXPECT_EQ(t.GetCommunity(), d.community.c_str());
    EXPECT_EQ(t.GetWriteCommunity(), d.write_community.c_str());
    EXPECT_EQ(t.GetKorrinPort(), d.korrin_port);
    EXPECT_EQ(t.GetSNMPPort(), d.snmp_port);
    EXPECT_EQ(t.GetHTTPPort(), d.http_port);
    // The two name style flags are compared after an XML import; after a CSV import they are left
    // unchecked.
    if (from_xml) {
      EXPECT_EQ(t.IsShowDeviceType(), d.show_device_type);
      EXPECT_EQ(t.IsShowAddress(), d.show_address);
    }
    IRVServiceTarget* found = nullptr;
    ASSERT_EQ(in.common->FindServiceTarget(t.GetTargetID(), found), NRVResult::kSuccess);
    auto* target = dynamic_cast<CRVCommonServiceTarget*>(found);
    EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::FileLoaded);
    // After a CSV import the expected Blob is the empty default, even for the first device, whose
    // "raw bytes" an XML import brings back.
    std::unique_ptr<CRVPropertyMap> expected(MapOf(d, from_xml));
    EXPECT_TRUE(CRVPropertyMapService::comparePropertyMapValue(expected.get(), target->GetPropertyMap()));
    EXPECT_TRUE(CRVPropertyMapService::comparePropertyMapValueOrigin(expected.get(), target->GetPropertyMap()));
    CRVPropertyMap* key = target->GetPropertyMap()->getNodeByPath("Root/Hosts/Host#1/Key");
    // The third device has no hosts, so there is no key to check for it.
    if (key) {
      EXPECT_EQ(key->getPrivilege(), CRVPropertyMap::ReadWriteSecurity);
    }
  }
}

// Uses the reader's own encoder, so the result can be searched for in files as the program would
// write it.
inline std::string Base64(const std::string& text) {
  CQVString out;
  CRVPropertyMapReader::Base64Encode(text.c_str(), out);
  return out.c_str();
}

// The order of the files is unspecified, so the result is good for searching but not for
// comparing.
inline std::string EverythingIn(const std::string& folder) {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += fd::test::read_text(entry.path().string());
  return all;
}

// Saves what the import wrote and checks that no secret is in it, neither
// in clear nor as plain Base64.
inline void ExpectStoresHoldNoSecret(Installation& in) {
  // Both stores must be written before the folder is read: first the managed targets, then the
  // service's own data through Finish().
  ASSERT_EQ(in.world.targets->SaveFile(), NRVResult::kSuccess);
  ASSERT_EQ(in.service.Finish(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
  const std::string stored = EverythingIn(in.world.folder);
  // Proves that protected values were saved at all. Without it, the searches below would also
  // succeed on an empty folder.
  ASSERT_NE(stored.find("{fdsecret}"), std::string::npos);
  for (const std::string& secret : Secrets()) {
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    EXPECT_EQ(stored.find(Base64(secret)), std::string::npos) << secret;
  }
}

inline unsigned ModeOf(const std::string& path) {
  struct stat st {};
  // The mask drops the file type bits: a regular file's 0100600 becomes 0600. A failing stat gives
  // 0, which cannot equal the 0600 a test expects.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The parser's grid of PATH as rows of texts.
inline std::vector<std::vector<std::string>> OurGrid(const std::string& path) {
  CRVCSVParser parser;
  std::vector<std::vector<std::string>> grid;
  // A file that does not open gives an empty grid, which the caller's comparison of row counts
  // then reports.
  if (!parser.open_csv(path.c_str())) return grid;
  for (int r = 0; r < parser.get_rows_count(); ++r) {
    mfcstd::CStringArray row;
    parser.get_row(row, r);
    // Added before the cells are read, so a row without cells still takes its place and grid
    // indexes stay equal to the parser's row numbers.
    grid.emplace_back();
    for (int c = 0; c < row.GetSize(); ++c) grid.back().push_back(row[c].str());
  }
  return grid;
}

// Runs the two steps in order on the same CRVImportExport: the check comes first, and its result
// code is returned without importing if it is not a success. The name it gives back is not used.
inline ECode ImportXml(CRVImportExport& ie, Installation& in, const std::string& path, bool add) {
  CQVString name;
  const ECode rc = ie.ImportServiceFile_CheckServiceInfo(in.world.targets, in.common, path.c_str(), name);
  if (rc != NRVResult::kSuccess) return rc;
  return ie.ImportServiceFile(in.world.targets, in.common, path.c_str(), add);
}

// The CSV counterpart of ImportXml(), with the same rule that a failed check ends the import
// before it begins.
inline ECode ImportCsv(CRVImportExport& ie, Installation& in, const std::string& path, bool add) {
  CQVString name;
  const ECode rc = ie.ImportServiceFileCSV_CheckServiceInfo(in.world.targets, in.common, path.c_str(), name);
  if (rc != NRVResult::kSuccess) return rc;
  return ie.ImportServiceFileCSV(in.world.targets, in.common, path.c_str(), add);
}

}  // namespace ie_test
