// Result codes of the settings export and import, the upgrade question of
// older files, a CSV file written by another program, and the restore of a
// failed import.
#include "importexport_support.h"

#include <fd/testsupport/full_disk.h>

#include <functional>
#include <regex>

namespace {

using namespace ie_test;

// The files of the three devices, written once per test by an installation
// that holds them (and is gone before the cases run).
struct Files {
  std::string folder = FilesFolder();
  // Both paths are built from folder, which therefore has to stay declared before them: members
  // are initialized in that order.
  std::string xml = folder + "/base.mb1", csv = folder + "/base.csv";
  Files() {
    Installation source(true);
    CRVImportExport ie;
    EXPECT_EQ(ie.ExportService(source.world.targets, source.common, xml.c_str()), NRVResult::kSuccess);
    EXPECT_EQ(ie.ExportServiceCSV(source.world.targets, source.common, csv.c_str()), NRVResult::kSuccess);
  }
  // A variant of the XML file with PATTERN replaced (first match, or all).
  std::string Xml(const char* name, const char* pattern, const char* replacement, bool all = false) const {
    const std::string path = folder + "/" + name;
    // The pattern is a regular expression, so a dot that should match just a dot needs a
    // backslash, as in the restore test.
    const std::regex re(pattern);
    const std::string text = fd::test::read_text(xml);
    // A pattern that matches nothing gives an unchanged copy without a failure here. A case that
    // then imports would be testing the good file.
    fd::test::write_text(path, std::regex_replace(text, re, replacement,
                                                  all ? std::regex_constants::format_default
                                                      : std::regex_constants::format_first_only));
    return path;
  }
};

}  // namespace

TEST(ImportExportCodes, EachCodeOnce) {
  const Files files;
  const std::string missing = files.folder + "/missing.mb1";
  const std::string bad_csv = files.folder + "/bad.csv";
  {
    std::string text = fd::test::read_text(files.csv);
    // The 9 is the length of ",Boolean,". One cell of the type column becomes "Text", which the
    // conversion refuses. If the export held no Boolean, find() would give npos and replace()
    // would throw.
    text.replace(text.find(",Boolean,"), 9, ",Text,");
    fd::test::write_text(bad_csv, text);
  }
  struct Case {
    const char* what;
    std::function<ECode(Installation&, CRVImportExport&)> run;
    ECode expected;
  };
  // Each import after its check, which gives it the file's version.
  auto import_xml = [](std::string path) {
    // The path is captured by value because the parameter is gone when the case runs. The edited
    // files of these cases are written while the table is built.
    return [path](Installation& in, CRVImportExport& ie) { return ImportXml(ie, in, path, true); };
  };
  const std::vector<Case> cases = {
      {"export without service",
       [&](Installation& in, CRVImportExport& ie) {
         return ie.ExportService(in.world.targets, nullptr, (files.folder + "/x.mb1").c_str());
       },
       NRVResult::kInvalidArgument},
      {"export of a service without targets",
       [&](Installation& in, CRVImportExport& ie) {
         // The installation of a case starts without devices, so the service has no targets. The
         // check after the loop makes sure that no empty file is left behind.
         return ie.ExportServiceCSV(in.world.targets, in.common, (files.folder + "/none.csv").c_str());
       },
       NRVResult::kFailed},
      {"file missing",
       [&](Installation& in, CRVImportExport& ie) {
         CQVString name;
         return ie.ImportServiceFile_CheckServiceInfo(in.world.targets, in.common, missing.c_str(), name);
       },
       NRVResult::kImportFileUnreadable},
      {"CSV not convertible",
       [&](Installation& in, CRVImportExport& ie) {
         return ie.ImportServiceFileCSV(in.world.targets, in.common, bad_csv.c_str(), true);
       },
       NRVResult::kCSVNotConvertible},
      {"file of another service",
       [&](Installation& in, CRVImportExport& ie) {
         CQVString name;
         // The name is filled in although the check fails, so a caller can say which service the
         // file belongs to.
         const ECode rc = ie.ImportServiceFile_CheckServiceInfo(
             in.world.targets, in.common, files.Xml("other.mb1", "name=\"TestService\"", "name=\"Other\"").c_str(),
             name);
         EXPECT_EQ(name, "Other");
         return rc;
       },
       NRVResult::kFileOfOtherService},
      {"file too new",
       [&](Installation& in, CRVImportExport& ie) {
         CQVString name;
         return ie.ImportServiceFile_CheckServiceInfo(
             in.world.targets, in.common, files.Xml("new.mb1", "version=\"3.0.3\"", "version=\"3.0.4\"").c_str(),
             name);
       },
       NRVResult::kFileTooNew},
      {"target without address", import_xml(files.Xml("noaddress.mb1", "<Address[^>]*>127.0.0.210</Address>", "")),
       NRVResult::kManagedTargetNotAdded},
      {"service target refused",
       [&](Installation& in, CRVImportExport& ie) {
         in.service.test()->Probe().create_target_answer = NRVResult::kFailed;
         return ImportXml(ie, in, files.xml, true);
       },
       NRVResult::kServiceTargetNotAdded},
      {"map not fitted",
       import_xml(files.Xml("otherroot.mb1", "attrInfo=\"Structure/Root/", "attrInfo=\"Structure/Other/")),
       NRVResult::kPropertyMapNotFitted},
      {"address managed with another device type",
       [&](Installation& in, CRVImportExport& ie) {
         // The address of the file's first device is taken beforehand by a device of another type.
         // The import then reports both type names and the address through
         // GetErrorCheckDeviceType().
         in.world.AddDevice(kProductOne, "127.0.0.210");
         const ECode rc = ImportXml(ie, in, files.xml, true);
         const ErrorInfoCheckDeviceTypeTag conflict = ie.GetErrorCheckDeviceType();
         EXPECT_EQ(conflict.strFileDeviceType, "Test Product");
         EXPECT_EQ(conflict.strExistingDeviceType, "Test Product One");
         EXPECT_EQ(conflict.strIdentityInfo, "127.0.0.210");
         return rc;
       },
       NRVResult::kAddressOfOtherDeviceType},
      {"device type not supported", import_xml(files.Xml("slow.mb1", ">test-product<", ">test-slow<", true)),
       NRVResult::kDeviceTypeNotSupported},
      {"import cancelled by the service",
       [&](Installation& in, CRVImportExport& ie) {
         in.service.test()->Probe().begin_import_answer = NRVResult::kCancelled;
         return ImportCsv(ie, in, files.csv, false);
       },
       NRVResult::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new installation and a new import object keep a probe answer or a device set by one case
    // from reaching the next.
    Installation in(false);
    CRVImportExport ie;
    EXPECT_EQ(c.run(in, ie), c.expected);
    // Nothing reached the service.
    EXPECT_EQ(in.common->GetServiceTargetCount(), 0u);
  }
  EXPECT_FALSE(fs::exists(files.folder + "/none.csv"));
}

TEST(ImportExportCodes, FullDiskIsReportedAndKeepsTheEarlierFile) {
  fd::test::FullDisk disk(4 * 1024 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  Installation in(true);
  const std::string xml = disk.folder() + "/settings.mb1", csv = disk.folder() + "/settings.csv";
  fd::test::write_text(xml, "earlier");
  CRVImportExport ie;
  // The XML file asks for the free space every file of the framework asks for.
  EXPECT_EQ(ie.ExportService(in.world.targets, in.common, xml.c_str()), NRVResult::kDiskFull);
  EXPECT_EQ(fd::test::read_text(xml), "earlier");
  fd::test::write_text(csv, "earlier");
  // The CSV export gets by with less space, so the disk has to be filled down to 512 bytes. The
  // free space is read after the earlier CSV file is written, as that file takes some of it.
  fd::test::write_text(disk.folder() + "/filler", std::string(disk.free_bytes() - 512, 'x'));
  EXPECT_EQ(ie.ExportServiceCSV(in.world.targets, in.common, csv.c_str()), NRVResult::kDiskFull);
  EXPECT_EQ(fd::test::read_text(csv), "earlier");
}

TEST(ImportExportCodes, OlderFileAsksForUpgrades) {
  const Files files;
  const std::string old = files.Xml("old.mb1", "version=\"3.0.3\"", "version=\"3.0.2\"");
  {
    Installation in(false);
    CRVImportExport ie;
    // The observer's preset answer declines the upgrades. That is no error: the import succeeds,
    // lists the three devices as cancelled and adds neither managed nor service targets.
    EXPECT_EQ(ImportXml(ie, in, old, false), NRVResult::kSuccess);
    EXPECT_EQ(in.world.target_observer.upgrade_questions.size(), 3u);
    ASSERT_EQ(ie.GetCanceledDeviceNumber(), 3);
    EXPECT_EQ(ie.GetCanceledDeviceInfo()[0], "Test Product:127.0.0.210");
    EXPECT_EQ(in.common->GetServiceTargetCount(), 0u);
    EXPECT_EQ(in.world.targets->GetTargetCount(), 0u);
  }
  Installation in(false);
  // With the answer 0 the upgrade goes ahead, and the devices take the type chosen here instead of
  // the one in the file.
  in.world.target_observer.upgrade_answer = 0;
  in.world.target_observer.upgrade_choice = kProductOne;
  CRVImportExport ie;
  ie.SetClearJobTemplateID(0);
  EXPECT_EQ(ImportXml(ie, in, old, false), NRVResult::kSuccess);
  EXPECT_EQ(ie.GetCanceledDeviceNumber(), 0);
  ASSERT_EQ(in.common->GetServiceTargetCount(), 3u);
  CRVCommonTarget t;
  ASSERT_TRUE(in.world.targets->IsTargetAddressExist("127.0.0.210", t));
  EXPECT_EQ(t.GetDeviceType(), kProductOne);
  EXPECT_EQ(t.GetUpgradeState(), CRVCommonTarget::kUpgraded);
  // Fitted to the new type's defaults (the fallback: Name only).
  EXPECT_EQ(StringAt(in.service.Target(0), "Root/Name"), Devices()[0].name);
  // The file has Hosts for this device, but the map of the new type does not, so the node is
  // dropped in the fitting.
  EXPECT_EQ(in.service.Target(0)->GetPropertyMap()->getNodeByPath("Root/Hosts"), nullptr);
  const auto& probe = in.service.test()->Probe();
  EXPECT_EQ(probe.begin_imports, std::vector<std::string>{"3.0.2:1"});
  ASSERT_FALSE(probe.adjusts.empty());
  // This is the 0 given to SetClearJobTemplateID() above. A fresh import context holds 1, so the
  // value must have been passed on to the service.
  EXPECT_EQ(probe.adjusts.back().clear_job_template, 0);
}

TEST(ImportExportCodes, FileWrittenByPythonImports) {
  const std::string folder = FilesFolder(), path = folder + "/python.csv";
  // The values hold commas, quotes and a line break, which the csv module writes as quoted fields
  // with doubled quotes. The newline='' keeps Python from changing the line ends of the writer. A
  // path such as Root.Hosts[].Host#1 in the file becomes Root/Hosts/Host#1 in the map.
  const char* script = R"(import csv, sys
rows = [['Service', 'ServiceName', 'String', 'TestService'], ['Service', 'Version', 'String', '3.0.3'],
        ['Service', 'TargetType', 'String', 'Device'], ['Path', 'Attribute', 'Type', 'Device 1 '],
        ['', 'TargetID', 'String', 'X1'], ['', 'Address', 'String', '127.0.0.214'],
        ['', 'DeviceType', 'String', 'test-product'], ['', 'AccountName', 'String', 'py'],
        ['', 'Password', 'String', 'p,"w"'], ['', 'CommunityRead', 'String', 'r'],
        ['', 'CommunityWrite', 'String', 'w'], ['', 'KorrinPort', 'NumberUnsigned', '443'],
        ['', 'SNMPPort', 'NumberUnsigned', '161'], ['', 'HTTPPort', 'NumberUnsigned', '80'],
        ['Root', 'Name', 'String', 'multi\nline, "quoted"'], ['Root', 'Enabled', 'Boolean', 'FALSE'],
        ['Root.Hosts[]', 'Ignored', 'String', '-'],
        ['Root.Hosts[].Host#1', 'Address', 'String', 'h1'], ['Root.Hosts[].Host#1', 'Port', 'NumberUnsigned', '21'],
        ['Root', 'Stamp', 'Time', '2026/12/17 10:20:30']]
with open(sys.argv[1], 'w', newline='') as f:
    csv.writer(f).writerows(rows)
)";
  ASSERT_EQ(fd::test::run({fd::test::find_program("python3"), "-c", script, path}), 0);
  Installation in(false);
  CRVImportExport ie;
  ASSERT_EQ(ImportCsv(ie, in, path, false), NRVResult::kSuccess);
  CRVCommonTarget t;
  ASSERT_TRUE(in.world.targets->IsTargetAddressExist("127.0.0.214", t));
  // The comma and the quotes have to arrive as part of the value, without the quoting that the
  // file needs around them.
  EXPECT_EQ(t.GetPassword(), "p,\"w\"");
  EXPECT_EQ(t.GetWriteCommunity(), "w");
  EXPECT_EQ(t.GetKorrinPort(), 443u);
  CRVCommonServiceTarget* target = in.service.Target(0);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(StringAt(target, "Root/Name"), "multi\nline, \"quoted\"");
  EXPECT_EQ(StringAt(target, "Root/Hosts/Host#1/Address"), "h1");
  EXPECT_EQ(NumberAt(target, "Root/Hosts/Host#1/Port"), 21u);
  // The flag starts as true, so the false below must come from the FALSE in the file.
  bool enabled = true;
  EXPECT_TRUE(CRVPropertyMapService::getValueBoolByPath(target->GetPropertyMap(), "Root/Enabled", enabled));
  EXPECT_FALSE(enabled);
  double stamp = 0;
  EXPECT_TRUE(CRVPropertyMapService::getValueTimeByPath(target->GetPropertyMap(), "Root/Stamp", stamp));
  EXPECT_EQ(stamp, TimeOf("2026/12/17 10:20:30"));
}

TEST(ImportExportCodes, FailedImportIsRestored) {
  const Files files;
  // The first target at a new address, the second without its service target.
  std::string failing = files.Xml("failing.mb1", "127\\.0\\.0\\.210", "127.0.0.213");
  {
    std::string text = fd::test::read_text(failing);
    // The search for the second opening tag starts at the first closing tag, which skips the whole
    // first service target.
    const size_t second = text.find("<ServiceTarget>", text.find("</ServiceTarget>"));
    // The 16 is the length of "</ServiceTarget>", so the cut runs from the opening tag to just
    // behind the closing one. The managed target stays in the file without its service target.
    text.erase(second, text.find("</ServiceTarget>", second) + 16 - second);
    fd::test::write_text(failing, text);
  }
  Installation in(true);
  CRVImportExport ie;
  // The backup has to come before the import, which takes the three existing service targets away
  // before it fails at the second one of the file.
  ASSERT_EQ(ie.BackupData(in.world.targets, in.common), NRVResult::kSuccess);
  EXPECT_EQ(ImportXml(ie, in, failing, false), NRVResult::kFailed);
  EXPECT_EQ(in.common->GetServiceTargetCount(), 1u);  // the first target of the file
  ASSERT_EQ(ie.RestoreData(in.world.targets, in.common), NRVResult::kSuccess);
  ASSERT_EQ(in.common->GetServiceTargetCount(), 3u);
  // The targets have to come back in their earlier order too, since they are compared with
  // Devices() by index.
  for (unsigned i = 0; i < 3; ++i) {
    CRVCommonServiceTarget* target = in.service.Target(i);
    CRVCommonTarget managed;
    ASSERT_EQ(target->GetTarget(managed), NRVResult::kSuccess);
    EXPECT_EQ(managed.GetAddress(), Devices()[i].address.c_str());
    EXPECT_EQ(target->GetSourceType(), IRVServiceTarget::Active);
    // MapOf() hands over a new map, which the test has to delete. The comparison covers the values
    // and not just the number of targets.
    std::unique_ptr<CRVPropertyMap> expected(MapOf(Devices()[i]));
    EXPECT_TRUE(CRVPropertyMapService::comparePropertyMapValue(expected.get(), target->GetPropertyMap()));
  }
  // The managed target the import added stays.
  CRVCommonTarget added;
  EXPECT_TRUE(in.world.targets->IsTargetAddressExist("127.0.0.213", added));
  EXPECT_EQ(in.world.targets->GetTargetCount(), 4u);
}
