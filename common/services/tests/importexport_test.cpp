// Settings export and import through the test service plug-in and the real
// managers: round trips of XML and CSV files here and on a second
// installation (another key), the files as other tools read them, the
// result codes, the upgrade question and the restore of a failed import.
#include "importexport_support.h"

#include <rvcommon/CRVCSVParser.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVImportExport.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapReader.h>
#include <rvcommon/CRVPropertyMapService.h>

#include <fd/paths.h>
#include <fd/secret.h>
#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>
#include <gtest/gtest.h>
#include <mfcstd/COleDateTime.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace service_test;
using NRVResult::ECode;
using qvstd::CQVString;

namespace {

using namespace ie_test;

// A Relax NG schema of the XML settings file: elements in their order.
const char* const kSchema = R"(<grammar xmlns="http://relaxng.org/ns/structure/1.0"
    datatypeLibrary="http://www.w3.org/2001/XMLSchema-datatypes">
  <start><element name="Service">
    <attribute name="name"/><attribute name="version"><value>3.0.3</value></attribute>
    <element name="TargetList"><zeroOrMore><element name="Target">
      <element name="CommonTarget">
        <attribute name="commonTargetType"><choice><value>Device</value><value>Host</value><value>Service</value></choice></attribute>
        <element name="CommonTargetID"><text/></element>
        <element name="Address"><ref name="identity"/><text/></element>
        <element name="DeviceType"><ref name="identity"/><text/></element>
        <element name="UserName"><text/></element>
        <element name="Password"><text/></element>
        <element name="CommunityRead"><text/></element>
        <element name="CommunityWrite"><text/></element>
        <element name="KorrinPort"><data type="unsignedInt"/></element>
        <element name="SNMPPort"><data type="unsignedInt"/></element>
        <element name="HTTPPort"><data type="unsignedInt"/></element>
      </element>
      <element name="ServiceTarget">
        <element name="CommonTargetID"><text/></element>
        <element name="TargetSourceType"><choice><value>Other</value><value>Active</value><value>FileLoaded</value></choice></element>
        <element name="PropertyMap"><ref name="any"/></element>
      </element>
    </element></zeroOrMore></element>
  </element></start>
  <define name="identity"><attribute name="isAsIdentity"><choice><value>true</value><value>false</value></choice></attribute></define>
  <define name="any"><zeroOrMore><choice><attribute><anyName/></attribute><text/><element><anyName/><ref name="any"/></element></choice></zeroOrMore></define>
</grammar>)";

// python3's csv module reads PATH: the grid as JSON, then whether the
// spreadsheet (ssconvert, headless) reads the same cells, numbers and dates
// as values.
const char* const kGridScript = R"(import csv, gzip, json, subprocess, sys, xml.etree.ElementTree as ET
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(json.dumps(rows))
subprocess.run(['ssconvert', '--export-type=Gnumeric_XmlIO:sax', sys.argv[1], sys.argv[2]],
               check=True, capture_output=True, env={'PATH': '/usr/bin:/bin', 'HOME': sys.argv[3]})
ns = {'gnm': 'http://www.gnumeric.org/v10.dtd'}
cells = {}
for c in ET.fromstring(gzip.open(sys.argv[2]).read()).iter('{http://www.gnumeric.org/v10.dtd}Cell'):
    cells[(int(c.get('Row')), int(c.get('Col')))] = (c.get('ValueType'), c.get('ValueFormat') or '', c.text or '')
bad = []
for r, row in enumerate(rows):
    for k, text in enumerate(row):
        got = cells.get((r, k))
        if text == '':
            if got: bad.append((r, k, text, got))
            continue
        kind = row[2] if r >= 14 and k >= 3 else ''
        if got is None: bad.append((r, k, text, None)); continue
        if kind in ('NumberSigned', 'NumberUnsigned') and text != '-':
            if got[0] != '40' or float(got[2]) != float(text): bad.append((r, k, text, got))
        elif kind == 'Time' and text != '-':
            if got[0] != '40' or 'yy' not in got[1]: bad.append((r, k, text, got))
        elif kind in ('String', 'Boolean', '') and got[0] == '60' and got[2] != text.replace('\r\n', '\n'):
            bad.append((r, k, text, got))
print('spreadsheet: ' + ('same' if not bad else repr(bad[:5])))
)";

}  // namespace

TEST(ImportExport, RoundTripKeepsEveryValueHereAndOnAnotherInstallation) {
  const std::string files = FilesFolder();
  const std::string xml = files + "/settings.mb1", csv = files + "/settings.csv";
  {
    Installation here(true);
    CRVImportExport ie;
    ASSERT_EQ(ie.ExportService(here.world.targets, here.common, xml.c_str()), NRVResult::kSuccess);
    ASSERT_EQ(ie.ExportServiceCSV(here.world.targets, here.common, csv.c_str()), NRVResult::kSuccess);
    EXPECT_EQ(ModeOf(xml), 0600u);
    EXPECT_EQ(ModeOf(csv), 0600u);
    // The files carry the secrets in their own encoding, not protected.
    const std::string xml_text = fd::test::read_text(xml), csv_text = fd::test::read_text(csv);
    EXPECT_EQ(xml_text.find("{fdsecret}"), std::string::npos);
    EXPECT_NE(xml_text.find(Base64(Devices()[0].password)), std::string::npos);
    EXPECT_NE(xml_text.find(Base64("Host-Key-A1")), std::string::npos);
    EXPECT_NE(xml_text.find("<CommunityWrite>Comm-Write-Alpha</CommunityWrite>"), std::string::npos);
    EXPECT_NE(csv_text.find("\"Pw-Alpha,\"\"1\"\"\""), std::string::npos);
    EXPECT_NE(csv_text.find(",Map-Secret-Alpha,"), std::string::npos);

    // Over the existing targets: the managed targets are reused, the maps
    // replaced by the file's.
    CRVImportExport again;
    EXPECT_EQ(ImportXml(again, here, xml, true), NRVResult::kSuccess);
    EXPECT_EQ(here.world.targets->GetTargetCount(), 3u);
    ExpectDevices(here, true);
    CRVImportExport overwrite;
    EXPECT_EQ(ImportCsv(overwrite, here, csv, false), NRVResult::kSuccess);
    ExpectDevices(here, false);
  }
  {
    const std::string schema = files + "/settings.rng";
    fd::test::write_text(schema, kSchema);
    const std::string xmllint = fd::test::find_program("xmllint");
    std::string out;
    EXPECT_EQ(fd::test::run({xmllint, "--noout", xml}, &out), 0) << out;
    EXPECT_EQ(fd::test::run({xmllint, "--noout", "--relaxng", schema, xml}, &out), 0) << out;
  }
  {
    std::string out;
    ASSERT_EQ(fd::test::run({fd::test::find_program("python3"), "-c", kGridScript, csv, files + "/grid.gnumeric",
                             files},
                            &out),
              0)
        << out;
    const std::string json = out.substr(0, out.find('\n'));
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(json)).array();
    const auto ours = OurGrid(csv);
    ASSERT_EQ(static_cast<size_t>(rows.size()), ours.size());
    for (size_t r = 0; r < ours.size(); ++r) {
      const QJsonArray row = rows[static_cast<int>(r)].toArray();
      ASSERT_EQ(static_cast<size_t>(row.size()), ours[r].size()) << r;
      for (size_t c = 0; c < ours[r].size(); ++c)
        EXPECT_EQ(row[static_cast<int>(c)].toString().toStdString(), ours[r][c]) << r << "," << c;
    }
    EXPECT_NE(out.find("spreadsheet: same"), std::string::npos) << out;
  }
  // Another installation (its own data folder and key) imports both files.
  std::string child;
  const std::string config = files + "/other-config";
  fs::create_directories(config);
  ::setenv("FD_IE_FILES", files.c_str(), 1);
  ::setenv("FD_IE_PARENT_KEY", fd::secret::key_file().c_str(), 1);
  ::setenv("FD_IE_CONFIG", config.c_str(), 1);
  const int rc = fd::test::run({"/proc/self/exe", "--gtest_filter=ImportExport.SecondInstallation"}, &child);
  ::unsetenv("FD_IE_CONFIG");
  ::unsetenv("FD_IE_FILES");
  ::unsetenv("FD_IE_PARENT_KEY");
  EXPECT_EQ(rc, 0) << child;
  EXPECT_NE(child.find("[  PASSED  ] 1 test"), std::string::npos) << child;
}

// Managed targets that an import adds are read on another thread meanwhile
// (as a command's worker does): every copy read of one carries the file's
// account, password and communities, never the defaults of a bare target.
TEST(ImportExport, TargetsAnImportAddsAreReadWholeOnAnotherThread) {
  const std::string xml = FilesFolder() + "/settings.mb1";
  {
    Installation here(true);
    CRVImportExport ie;
    ASSERT_EQ(ie.ExportService(here.world.targets, here.common, xml.c_str()), NRVResult::kSuccess);
  }
  int seen = 0, wrong = 0;
  for (int round = 0; round < 5; ++round) {
    Installation there(false);
    std::atomic<bool> done{false};
    std::thread reader([&] {
      for (bool last = false; !last;) {  // once more after the import's end
        last = done;
        CRVCommonTargetList list;
        there.world.targets->GetTargetList(list);
        CRVCommonTarget t;
        for (unsigned i = 0; list.GetItem(i, t); ++i) {
          for (const Device& d : Devices()) {
            if (t.GetAddress() != d.address.c_str()) continue;
            ++seen;
            if (t.GetAccountName() != d.account.c_str() || t.GetPassword() != d.password.c_str() ||
                t.GetCommunity() != d.community.c_str() || t.GetWriteCommunity() != d.write_community.c_str())
              ++wrong;
          }
        }
      }
    });
    CRVImportExport ie;
    EXPECT_EQ(ImportXml(ie, there, xml, false), NRVResult::kSuccess);
    done = true;
    reader.join();
    ExpectDevices(there, true);
  }
  EXPECT_GT(seen, 0);
  EXPECT_EQ(wrong, 0);
}

// Run by the test above in a process of its own, with another key.
TEST(ImportExport, SecondInstallation) {
  const char* files = std::getenv("FD_IE_FILES");
  if (!files) GTEST_SKIP() << "started by RoundTripKeepsEveryValueHereAndOnAnotherInstallation";
  // The program's own environment points at the first installation's
  // settings folder: this process takes another one, with a key of its own.
  ::setenv("XDG_CONFIG_HOME", std::getenv("FD_IE_CONFIG"), 1);
  ASSERT_NE(fd::secret::key_file(), std::getenv("FD_IE_PARENT_KEY"));
  for (const char* file : {"settings.mb1", "settings.csv"}) {
    SCOPED_TRACE(file);
    const bool from_xml = std::string(file).ends_with(".mb1");
    Installation there(false);
    CRVImportExport ie;
    const std::string path = std::string(files) + "/" + file;
    ASSERT_EQ(from_xml ? ImportXml(ie, there, path, false) : ImportCsv(ie, there, path, false), NRVResult::kSuccess);
    EXPECT_EQ(ie.GetFileVersion(), "3.0.3");
    ExpectDevices(there, from_xml);
    ExpectStoresHoldNoSecret(there);
  }
}

namespace {

CRVCommonServiceTarget* TargetAt(Installation& in, const std::string& address) {
  CRVCommonTarget t;
  if (!in.world.targets->IsTargetAddressExist(address.c_str(), t)) return nullptr;
  IRVServiceTarget* found = nullptr;
  if (in.common->FindServiceTarget(t.GetTargetID(), found) != NRVResult::kSuccess) return nullptr;
  return dynamic_cast<CRVCommonServiceTarget*>(found);
}

}  // namespace

// Device texts can hold any bytes.  What XML cannot carry is saved as U+FFFD
// in the service's own file and in an export, so the service starts again
// with every device and the export imports; a value of blanks stays blanks.
TEST(ImportExport, AnyDeviceTextIsSavedSoThatItLoadsAgain) {
  const std::string r = "\xef\xbf\xbd";
  const struct {
    std::string given, kept;
  } cases[] = {
      {"a\x01" "b\x7f", "a" + r + "b\x7f"},
      {"x\xff\xfe\xc3\xa9", "x" + r + r + "\xc3\xa9"},
      {"\x1b[0m\xc3", r + "[0m" + r},
      {"  ", "  "},
      {"\t\r\n ", "\t\r\n "},
  };
  const std::string xml = FilesFolder() + "/texts.mb1";
  auto expect_kept = [&](Installation& in, bool with_community) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(testing::PrintToString(cases[i].given));
      const std::string& address = Devices()[i % Devices().size()].address;
      CRVCommonServiceTarget* target = TargetAt(in, address);
      ASSERT_NE(target, nullptr);
      EXPECT_EQ(StringAt(target, i < Devices().size() ? "Root/Name" : "Root/Net/Mode"), cases[i].kept);
      CRVCommonTarget t;
      ASSERT_TRUE(in.world.targets->IsTargetAddressExist(address.c_str(), t));
      if (with_community && i < Devices().size()) {
        EXPECT_EQ(std::string(t.GetCommunity().c_str()), cases[i].kept);
      }
    }
  };
  {
    Installation here(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const std::string& address = Devices()[i % Devices().size()].address;
      CRVCommonServiceTarget* target = TargetAt(here, address);
      ASSERT_NE(target, nullptr);
      auto* node = target->GetPropertyMap()->getNodeByPath(i < Devices().size() ? "Root/Name" : "Root/Net/Mode");
      ASSERT_NE(node, nullptr);
      node->getPropertyMapString()->setValue(cases[i].given.c_str());
      if (i < Devices().size()) {
        CRVCommonTarget t;
        ASSERT_TRUE(here.world.targets->IsTargetAddressExist(address.c_str(), t));
        t.SetCommunity(cases[i].given.c_str());
        ASSERT_EQ(here.world.targets->SetTarget(t, 0), NRVResult::kSuccess);
      }
    }
    CRVImportExport ie;
    ASSERT_EQ(ie.ExportService(here.world.targets, here.common, xml.c_str()), NRVResult::kSuccess);
    // The service's own file, read at its next start.
    ASSERT_EQ(here.service.Finish(IRVService::kFinalizeModeTemp), NRVResult::kSuccess);
    LoadedService again;
    ASSERT_EQ(again.Init(here.world), NRVResult::kSuccess);
    here.common = again.test();
    ASSERT_EQ(here.common->GetServiceTargetCount(), Devices().size());
    expect_kept(here, false);
  }
  Installation there(false);
  CRVImportExport in;
  ASSERT_EQ(ImportXml(in, there, xml, false), NRVResult::kSuccess);
  expect_kept(there, true);
}

// Path cells may start with "root": the settings land in the service
// targets as for "Root", not in a container no one reads.
TEST(ImportExport, CsvPathsStartingWithLowerCaseRootImport) {
  const std::string csv = FilesFolder() + "/settings.csv";
  {
    Installation here(true);
    CRVImportExport ie;
    ASSERT_EQ(ie.ExportServiceCSV(here.world.targets, here.common, csv.c_str()), NRVResult::kSuccess);
  }
  std::string text = fd::test::read_text(csv);
  size_t replaced = 0;
  for (size_t at = text.find("\r\nRoot"); at != std::string::npos; at = text.find("\r\nRoot", at + 2), ++replaced)
    text[at + 2] = 'r';
  ASSERT_GT(replaced, 10u);
  fd::test::write_text(csv, text);
  Installation there(false);
  CRVImportExport ie;
  ASSERT_EQ(ImportCsv(ie, there, csv, false), NRVResult::kSuccess);
  ExpectDevices(there, false);
}
