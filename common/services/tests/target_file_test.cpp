// The common target file: what a save writes (read back by python3's
// ElementTree), that no credential is ever in the clear in the file or the
// log, loading in another process, the migration of older files, the
// upgrade question and the refused files.
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVCommonUtility.h>

#include "log_tail.h"
#include "target_support.h"

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;
using target_test::Observer;
using target_test::Types;
using Target = CRVCommonTarget;
namespace fs = std::filesystem;

namespace {

// The credentials of the saved targets; none may appear in a file or log.
const char* const kSecrets[] = {"pw-Alpha-1", "comm-Bravo-2", "comm-Charlie-3", "auth-Delta-4", "priv-Echo-5"};

// The device folder is made first, so that a test can start from an empty data folder and save
// later. GetTargetMgr loads the device file at once, which is why callers look at
// GetInitializeState right after this, and the caller owns the manager.
std::unique_ptr<CRVCommonTargetMgr> make(const std::string& folder, Observer* observer) {
  fs::create_directories(folder + "/Target/Device");
  const CQVString path = folder.c_str();
  return std::unique_ptr<CRVCommonTargetMgr>(CRVCommonTargetMgr::GetTargetMgr(&path, observer));
}

std::string device_file(const std::string& folder) { return folder + "/Target/Device/BLRVCommonTarget.xml"; }

// A data folder whose device file holds BODY.
std::string with_file(const std::string& body) {
  // The file has to be in place before make is called, because the manager loads it while it is
  // being made.
  const std::string folder = target_test::fresh_folder("targetfile");
  fs::create_directories(folder + "/Target/Device");
  fd::test::write_text(device_file(folder), body);
  return folder;
}

// An empty VERSION leaves the attribute out altogether, which is the form of a file without a
// version and not one with an empty version.
std::string file_of(const std::string& version, const std::string& targets) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CommonTargetList commonTargetType=\"Device\"" +
         (version.empty() ? std::string() : " version=\"" + version + "\"") + ">" + targets + "</CommonTargetList>";
}

std::string target_of(const std::string& id, const std::string& type, const std::string& extra) {
  return "<CommonTarget><CommonTargetID>" + id + "</CommonTargetID><Address>10.0.0." + id.substr(1) +
         "</Address><DeviceType>" + type + "</DeviceType>" + extra + "</CommonTarget>";
}

// The whole tree is read, and not just the known file names, so that a secret in a side file left
// by a save would be found as well.
std::string everything_in(const std::string& folder) {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += fd::test::read_text(entry.path().string());
  return all;
}

// The values differ from those of an untouched target, such as SNMPV1, MD5 and port 80, so a field
// lost in saving or loading shows up as a default. The ID, address and device type are left alone.
// The loading tests fill a second target to have something to compare with, so the values must
// stay the same from call to call.
void fill(Target& t) {
  t.SetPassword(kSecrets[0]);
  t.SetCommunity(kSecrets[1]);
  t.SetWriteCommunity(kSecrets[2]);
  t.SetAuthPassword(kSecrets[3]);
  t.SetPrivPassword(kSecrets[4]);
  t.SetSNMPMode(CRVSNMPContext::SNMPV3);
  t.SetSecurityLevel(NPmsSnmpPacket::AuthNoPriv);
  t.SetAuthProtocol(NPmsSnmpPacket::SHA1);
  t.SetPrivProtocol(NPmsSnmpPacket::AES128);
  t.SetSecurityName("user3");
  t.SetKorrinPort(8080);
  t.SetJTIdInit(true);
  // This one is set although the file does not carry it; LoadsInAnotherProcess checks that a
  // loaded target is back at the default style.
  t.SetNameStyle(false, true);
}

// Two device targets are saved, one filled and one nearly untouched, then checked in four ways: by
// Python against expected values, by xmllint, by a search for the secrets in files and logs, and
// by a second process that loads them.
TEST(TargetFile, SavedFileReadsInPythonAndHoldsNoSecret) {
  Types types;
  Observer observer;
  const std::string folder = target_test::fresh_folder("targetfile");
  LogTail log;
  auto mgr = make(folder, &observer);
  Target first, second;
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.1", "10.0.0.1", first), NRVResult::kSuccess);
  // An empty address is accepted here and has to come back as empty, not as a missing element.
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.2", "", second), NRVResult::kSuccess);
  fill(first);
  // The filled target has to be handed to the manager before the save, since the values were set
  // on the test's own object.
  ASSERT_EQ(mgr->SetTarget(first, 0), NRVResult::kSuccess);
  second.SetPassword("");
  ASSERT_EQ(mgr->SetTarget(second, 0), NRVResult::kSuccess);
  // The host target has the same type as a device but must stay out of the device file, whose
  // expected count below is 2.
  Target host;
  ASSERT_EQ(mgr->AddTarget(Target::kHost, "1.1", "pc", host), NRVResult::kSuccess);
  ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
  // No service was added, so this writes a list with no entries; the file must still have its root
  // element with both attributes.
  ASSERT_EQ(mgr->SaveFile(Target::kService, (folder + "/services.xml").c_str()), NRVResult::kSuccess);
  // 7 is not a target type, and the save is refused because of its argument, not because of the
  // file.
  EXPECT_EQ(mgr->SaveFile(static_cast<Target::ETargetType>(7), (folder + "/x.xml").c_str()),
            NRVResult::kInvalidArgument);

  const std::string script = folder + "/read.py";
  // For each target the script prints its tag and child order, whether the plain fields equal the
  // next line of standard input, and whether credentials are empty or start with {fdsecret}. It
  // prints just the verdict on values, so the expected output does not depend on the generated IDs
  // and account names.
  fd::test::write_text(script,
                       "import sys, xml.etree.ElementTree as ET\n"
                       "for path in sys.argv[1:]:\n"
                       "    root = ET.parse(path).getroot()\n"
                       "    print(root.tag, list(root.attrib.items()), len(root))\n"
                       "    for t in root:\n"
                       "        print(t.tag, t.attrib, [c.tag for c in t])\n"
                       "        print({c.tag: (c.text or '') for c in t if c.tag in ('CommonTargetID', 'Address',\n"
                       "               'DeviceType', 'UserName', 'SNMPMode', 'SecurityName', 'SecurityLevel',\n"
                       "               'AuthProtocol', 'PrivProtocol', 'KorrinPort', 'SNMPPort', 'HTTPPort',\n"
                       "               'JTIdInit')} == eval(sys.stdin.readline()))\n"
                       "        print([c.tag for c in t if c.attrib], all(not (c.text or '').strip() or\n"
                       "              c.text.startswith('{fdsecret}') for c in t if c.tag in ('Password',\n"
                       "              'Community', 'WriteCommunity', 'AuthPassword', 'PrivPassword')))\n");
  // This is a Python dictionary that the script evaluates and compares as a whole, so both a
  // missing and a differing field turn its answer into False. The ID and account name are taken
  // from the target because AddTarget filled them in.
  const std::string expected_first =
      "{'CommonTargetID': '" + std::string(first.GetTargetID().c_str()) +
      "', 'Address': '10.0.0.1', 'DeviceType': '1.1', 'UserName': '" + first.GetAccountName().c_str() +
      "', 'SNMPMode': 'SNMPV3', 'SecurityName': 'user3', 'SecurityLevel': 'AuthNoPriv', 'AuthProtocol': 'SHA1', "
      "'PrivProtocol': 'AES128', 'KorrinPort': '8080', 'SNMPPort': '161', 'HTTPPort': '80', 'JTIdInit': 'true'}";
  // The second target had nothing but its password set, so this line records the values a new
  // target is saved with.
  const std::string expected_second =
      "{'CommonTargetID': '" + std::string(second.GetTargetID().c_str()) +
      "', 'Address': '', 'DeviceType': '1.2', 'UserName': '" + second.GetAccountName().c_str() +
      "', 'SNMPMode': 'SNMPV1', 'SecurityName': '" + Target::CST_SNMPV3_SECURITY_NAME.Get().c_str() +
      "', 'SecurityLevel': 'AuthPriv', 'AuthProtocol': 'MD5', 'PrivProtocol': 'CBC_DES', 'KorrinPort': '80', "
      "'SNMPPort': '161', 'HTTPPort': '80', 'JTIdInit': 'false'}";
  // There is one line per target, in the order in which the targets stand in the file, since the
  // script reads a line for each one it meets.
  fd::test::write_text(folder + "/expected.txt", expected_first + "\n" + expected_second + "\n");
  std::string output;
  // The command goes through a shell because it has to redirect the expected values to the
  // script's standard input.
  ASSERT_EQ(fd::test::run({"/bin/sh", "-c",
                           "python3 " + script + " " + device_file(folder) + " " + folder + "/services.xml < " +
                               folder + "/expected.txt"},
                          &output),
            0)
      << output;
  const std::string order =
      "['CommonTargetID', 'Address', 'DeviceType', 'UserName', 'Password', 'SNMPMode', 'Community', "
      "'WriteCommunity', 'SecurityName', 'SecurityLevel', 'AuthProtocol', 'AuthPassword', 'PrivProtocol', "
      "'PrivPassword', 'KorrinPort', 'SNMPPort', 'HTTPPort', 'JTIdInit']";
  // The empty braces and brackets matter: neither a target nor a field inside it carries an
  // attribute in the current form. The final True on each of those lines says that the five
  // credentials are empty or protected.
  EXPECT_EQ(output,
            "CommonTargetList [('commonTargetType', 'Device'), ('version', '3.0.3')] 2\n"
            "CommonTarget {} " + order + "\nTrue\n[] True\n"
            "CommonTarget {} " + order + "\nTrue\n[] True\n"
            "CommonTargetList [('commonTargetType', 'Service'), ('version', '3.0.3')] 0\n");
  EXPECT_EQ(fd::test::run({fd::test::find_program("xmllint"), "--noout", device_file(folder)}), 0);

  // The logs are searched in their folder as a whole and not just through the tail, so that
  // records written to another file there count too.
  const std::string files = everything_in(folder), logs = everything_in(fd::paths::log_dir());
  for (const char* secret : kSecrets) {
    EXPECT_EQ(files.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
  }
  // This record shows that the save of the SNMPv3 target was logged at all; without it, an empty
  // log would pass the search above.
  EXPECT_TRUE(log.has("add SNMPV3 node end")) << log.text();

  // Another process reads what this one wrote.
  std::string child;
  ::setenv("FD_TARGET_FILE_FOLDER", folder.c_str(), 1);
  // The program starts itself again with a filter for the one test below. That process has no
  // memory of the targets or keys of this one and has to rely on what is stored.
  const int rc = fd::test::run({"/proc/self/exe", "--gtest_filter=TargetFile.LoadsInAnotherProcess"}, &child);
  ::unsetenv("FD_TARGET_FILE_FOLDER");
  EXPECT_EQ(rc, 0) << child;
  // The exit code is not enough, as it is also 0 when the filter matches nothing or the test skips
  // itself. The summary line proves that one test ran and passed.
  EXPECT_NE(child.find("[  PASSED  ] 1 test"), std::string::npos) << child;
}

// Run by the test above in a process of its own.
TEST(TargetFile, LoadsInAnotherProcess) {
  const char* folder = std::getenv("FD_TARGET_FILE_FOLDER");
  // In an ordinary run of all tests the variable is not set and there is no file to read, so the
  // test steps aside.
  if (!folder) GTEST_SKIP() << "started by SavedFileReadsInPythonAndHoldsNoSecret";
  Types types;
  Observer observer;
  auto mgr = make(folder, &observer);
  ASSERT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
  EXPECT_EQ(mgr->GetFileVersion(), "3.0.3");
  // There are two targets and not three, because the host was not written to the device file.
  ASSERT_EQ(mgr->GetTargetCount(), 2u);
  Target t, expected;
  mgr->GetTargetByIndex(0, t);
  // A target filled in this process gives the expected values, so the credentials are not repeated
  // here.
  fill(expected);
  EXPECT_EQ(t.GetAddress(), "10.0.0.1");
  EXPECT_EQ(t.GetPassword(), expected.GetPassword());
  EXPECT_EQ(t.GetCommunity(), expected.GetCommunity());
  EXPECT_EQ(t.GetWriteCommunity(), expected.GetWriteCommunity());
  EXPECT_EQ(t.GetAuthPassword(), expected.GetAuthPassword());
  EXPECT_EQ(t.GetPrivPassword(), expected.GetPrivPassword());
  EXPECT_EQ(t.GetSNMPMode(), CRVSNMPContext::SNMPV3);
  EXPECT_EQ(t.GetSecurityLevel(), NPmsSnmpPacket::AuthNoPriv);
  EXPECT_EQ(t.GetAuthProtocol(), NPmsSnmpPacket::SHA1);
  EXPECT_EQ(t.GetPrivProtocol(), NPmsSnmpPacket::AES128);
  EXPECT_EQ(t.GetSecurityName(), "user3");
  EXPECT_EQ(t.GetKorrinPort(), 8080u);
  EXPECT_TRUE(t.GetJTIdInit());
  // The name style is not stored: a loaded target shows the device type.
  EXPECT_TRUE(t.IsShowDeviceType());
  EXPECT_FALSE(t.IsShowAddress());
  mgr->GetTargetByIndex(1, t);
  // An empty password and an empty address load as empty, without a default in their place.
  EXPECT_TRUE(t.GetPassword().empty());
  EXPECT_TRUE(t.GetAddress().empty());
}

// Each text is used as address, account name, security name and password, then read back by the
// loader and, for the two plain fields, by Python.
TEST(TargetFile, MarkupCharactersInTextsSurviveASave) {
  Types types;
  Observer observer;
  const std::string folder = target_test::fresh_folder("targetfile");
  // Besides the markup characters, the list has a CDATA end, text that already looks like an
  // entity, blanks at both ends and non-ASCII letters. The carriage return is the hard one: an XML
  // parser turns a literal CR LF into a single LF, so it survives only if it is written as a
  // character reference.
  const std::vector<std::string> texts = {"a&b<c>d\"e'f", "]]>", "&amp;", "x\r\ny\tz", " lead ", "\xc3\xbc\xe6\x97\xa5"};
  {
    auto mgr = make(folder, &observer);
    for (const auto& text : texts) {
      Target t;
      ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.1", ("h" + text).c_str(), t), NRVResult::kSuccess);
      t.SetAccountName(text.c_str());
      t.SetSecurityName(text.c_str());
      t.SetPassword(text.c_str());
      ASSERT_EQ(mgr->SetTarget(t, 0), NRVResult::kSuccess);
    }
    ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
  }
  auto mgr = make(folder, &observer);
  ASSERT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
  // The count comes first, so that the loop below does not ask for a target that was not loaded.
  ASSERT_EQ(mgr->GetTargetCount(), texts.size());
  std::string expected;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Target t;
    mgr->GetTargetByIndex(i, t);
    EXPECT_EQ(t.GetAddress(), ("h" + texts[i]).c_str()) << i;
    EXPECT_EQ(t.GetAccountName(), texts[i].c_str()) << i;
    EXPECT_EQ(t.GetSecurityName(), texts[i].c_str()) << i;
    EXPECT_EQ(t.GetPassword(), texts[i].c_str()) << i;
    expected += "h" + texts[i] + "|" + texts[i] + "\n";
  }
  const std::string script = folder + "/read.py";
  // The bytes go straight to the output buffer, because print would depend on the console's
  // encoding and could fail on the non-ASCII text.
  fd::test::write_text(script,
                       "import sys, xml.etree.ElementTree as ET\n"
                       "for t in ET.parse(sys.argv[1]).getroot():\n"
                       "    sys.stdout.buffer.write((t.find('Address').text + '|' + t.find('UserName').text + '\\n')"
                       ".encode())\n");
  std::string output;
  ASSERT_EQ(fd::test::run({fd::test::find_program("python3"), script, device_file(folder)}, &output), 0) << output;
  // Comparing whole bytes shows that a foreign parser sees the same texts, including the CR and
  // the outer blanks.
  EXPECT_EQ(output, expected);
}

// Bytes XML cannot carry are saved as U+FFFD, so the file still loads and
// no target is lost; well-formed UTF-8 and DEL stay as they are.
TEST(TargetFile, TextsXmlCannotCarryAreReplacedAndTheFileStillLoads) {
  Types types;
  Observer observer;
  const std::string folder = target_test::fresh_folder("targetfile");
  // This is U+FFFD in UTF-8, one character of three bytes.
  const std::string r = "\xef\xbf\xbd";
  // The replacement goes byte by byte and not by sequence: the overlong C0 AF gives two marks, and
  // the surrogate ED A0 80 gives three. EF BF BE is well formed, but U+FFFE is not an XML
  // character, so it gives three as well. A lead byte cut off at the end of the text gives one.
  const struct {
    std::string text, saved;
  } cases[] = {
      {"a\x01" "b", "a" + r + "b"},
      {"\x7f\xf0\x9f\x98\x80", "\x7f\xf0\x9f\x98\x80"},
      {"x\xff", "x" + r},
      {"t\xc3", "t" + r},
      {"\xc0\xaf", r + r},
      {"\xed\xa0\x80!", r + r + r + "!"},
      {"\xef\xbf\xbe", r + r + r},
  };
  {
    auto mgr = make(folder, &observer);
    int n = 0;
    for (const auto& c : cases) {
      Target t;
      // The addresses h0, h1 and so on keep the targets apart, so the account name is the one
      // thing that varies between cases.
      ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.1", ("h" + std::to_string(n++)).c_str(), t), NRVResult::kSuccess);
      t.SetAccountName(c.text.c_str());
      ASSERT_EQ(mgr->SetTarget(t, 0), NRVResult::kSuccess);
    }
    ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
  }
  auto mgr = make(folder, &observer);
  ASSERT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
  // The count shows that no unusual text made the loader stop or drop an entry.
  ASSERT_EQ(mgr->GetTargetCount(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Target t;
    mgr->GetTargetByIndex(i, t);
    EXPECT_EQ(std::string(t.GetAccountName().c_str()), cases[i].saved) << i;
  }
}

// The version decides how the same element is read. The password is taken as clear text up to
// 3.0.1 or without a version, as Base64 in 3.0.2 and as a protected text in 3.0.3; the SNMPv3
// passwords are already encoded in the 3.0.1 row.
TEST(TargetFile, MigratesOlderForms) {
  Types types;
  const std::string snmpv3 =
      "<SecurityName>u</SecurityName><AuthPassword>YXV0aDMwMQ==</AuthPassword><PrivPassword>cHJpdjMwMQ==</PrivPassword>";
  // A null in auth and an empty text are different results: null stands for the default that is
  // used when the element is missing, and "" for a stored value that could not be read. The
  // duplicate row expects 6 traces because both entries are read, with 3 missing SNMPv3 nodes
  // each, before the second is refused.
  const struct {
    const char* name;
    std::string file;
    NRVResult::ECode state;
    const char* password;   // of the first target
    const char* community;  // of the first target
    const char* auth;       // of the first target; null: the default
    int traces;             // "Node ... not found" records
    unsigned count;
  } cases[] = {
      {"3.0.1 clear", file_of("3.0.1", target_of("D1", "1.1", "<Password>clear301</Password><Community>pub</Community>" + snmpv3)),
       NRVResult::kSuccess, "clear301", "pub", "auth301", 0, 1},
      {"3.0.2 Base64", file_of("3.0.2", target_of("D1", "1.1", "<Password>c2VjcmV0MzAy</Password>" + snmpv3)),
       NRVResult::kSuccess, "secret302", "", "auth301", 0, 1},
      {"no version, no SNMPv3", file_of("", target_of("D1", "1.1", "<Password>old</Password>")), NRVResult::kSuccess,
       "old", "", nullptr, 3, 1},
      {"3.0.3 unprotected", file_of("3.0.3", target_of("D1", "1.1", "<Password>cGxhaW4=</Password><Community>pub</Community>" + snmpv3)),
       NRVResult::kSuccess, "", "", "", 0, 1},
      {"duplicate ID", file_of("3.0.3", target_of("D1", "1.1", "") + target_of("D1", "1.1", "")),
       NRVResult::kAlreadyExists, "", "", nullptr, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = with_file(c.file);
    Observer observer;
    LogTail log;
    auto mgr = make(folder, &observer);
    // The duplicate is reported through the state, yet the first target stays loaded, which the
    // count of 1 checks.
    EXPECT_EQ(mgr->GetInitializeState(), c.state);
    ASSERT_EQ(mgr->GetTargetCount(), c.count);
    Target t;
    mgr->GetTargetByIndex(0, t);
    EXPECT_EQ(t.GetTargetID(), "D1");
    EXPECT_EQ(t.GetPassword(), c.password);
    EXPECT_EQ(t.GetCommunity(), c.community);
    EXPECT_EQ(t.GetAuthPassword(), c.auth ? CQVString(c.auth) : Target::CST_SNMPV3_AUTH_PASSWORD.Get());
    // A missing port element leaves 0 and not the 80 that a newly added target gets.
    EXPECT_EQ(t.GetKorrinPort(), 0u);  // not in the file
    EXPECT_EQ(log.count("not found in BLRVCommonTarget.xml, use default value"), c.traces) << log.text();
    // The targets have type 1.1, which has no upgrade, so even the older files load without a
    // question.
    EXPECT_TRUE(observer.questions.empty());
    // The record names the target and the field but must not quote the stored text, since that may
    // be a credential in the clear.
    if (std::string(c.name) == "3.0.3 unprotected") {
      EXPECT_TRUE(log.has("Stored credential not readable, left empty:D1 Password")) << log.text();
      EXPECT_TRUE(log.has("Stored credential not readable, left empty:D1 Community")) << log.text();
      EXPECT_FALSE(log.has("cGxhaW4=") || log.has("pub"));
    }
    // The file with the duplicate is not saved again; the rest of the loop is about files that
    // loaded completely.
    if (c.state != NRVResult::kSuccess) continue;
    // The next save writes every credential protected.
    ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
    const std::string saved = fd::test::read_text(device_file(folder));
    EXPECT_NE(saved.find("version=\"3.0.3\""), std::string::npos);
    // These are the credentials as the older files stored them, in the clear or in Base64, and
    // none may be carried over. The short ones are searched together with their markup, because
    // "old" or "pub" alone could turn up elsewhere in the file.
    for (const char* clear : {"clear301", "c2VjcmV0MzAy", "<Community>pub", "YXV0aDMwMQ==", ">old<"})
      EXPECT_EQ(saved.find(clear), std::string::npos) << clear;
  }
}

// D1 has both flags false, D2 spells one as FALSE, and D3 has none. D1 and D3 are of type 2.1,
// which can be upgraded, and D2 of 1.1, which cannot.
TEST(TargetFile, NameFlagsAndUpgradeOnLoading) {
  Types types;
  // Both name flags false keep the defaults; an older file asks about each
  // upgradable device type in document order.
  const std::string folder = with_file(file_of(
      "3.0.2", "<CommonTarget><CommonTargetID>D1</CommonTargetID><Address isAsIdentity=\"false\">a</Address>"
               "<DeviceType isAsIdentity=\"false\">2.1</DeviceType></CommonTarget>"
               "<CommonTarget><CommonTargetID>D2</CommonTargetID><Address isAsIdentity=\"true\">b</Address>"
               "<DeviceType isAsIdentity=\"FALSE\">1.1</DeviceType></CommonTarget>"
               "<CommonTarget><CommonTargetID>D3</CommonTargetID><Address>c</Address>"
               "<DeviceType>2.1</DeviceType></CommonTarget>"));
  {
    Observer observer;
    auto mgr = make(folder, &observer);
    ASSERT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
    // The order follows the document, and D2 is not asked about. With the observer's default
    // answer, D1 goes from 2.1 to 2.1.5.
    EXPECT_EQ(observer.questions, (std::vector<std::string>{"2.1@a#0", "2.1@c#0"}));
    Target t;
    mgr->GetTargetByID("D1", t);
    EXPECT_TRUE(t.IsShowDeviceType());
    EXPECT_FALSE(t.IsShowAddress());
    EXPECT_EQ(t.GetDeviceType(), "2.1.5");
    EXPECT_EQ(t.GetUpgradeState(), Target::kUpgraded);
    mgr->GetTargetByID("D2", t);
    // FALSE in capitals does not switch the device type off, so D2 shows both parts of the name.
    EXPECT_TRUE(t.IsShowDeviceType() && t.IsShowAddress());
    EXPECT_EQ(t.GetUpgradeState(), Target::kUpgradeNone);
  }
  {
    Observer observer;
    // Loading did not rewrite the file, so it is still a 3.0.2 file here and the question comes up
    // again. Cancelling ends the whole load: D2, which needed no answer, is not kept either.
    observer.answer = NRVResult::kCancelled;
    auto mgr = make(folder, &observer);
    EXPECT_EQ(mgr->GetInitializeState(), NRVResult::kCancelled);
    EXPECT_EQ(mgr->GetTargetCount(), 0u);
  }
  {
    // A current file asks nothing.
    const std::string current = with_file(file_of("3.0.3", target_of("D1", "2.1", "")));
    Observer observer;
    auto mgr = make(current, &observer);
    EXPECT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
    EXPECT_TRUE(observer.questions.empty());
  }
}

// The file is loaded twice, once whole and once without its last closing tag. In the second run
// the entry itself is complete, so a loader that added targets while still parsing would be
// caught.
TEST(TargetFile, EntriesAreReadFromTheirFirstPlainElementsAndABrokenFileAddsNothing) {
  Types types;
  // Entries and fields in a namespace are not the file's; the first element
  // of a name counts, its first text node (not CDATA, not a nested element's
  // text); white space alone is no text.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<CommonTargetList commonTargetType=\"Device\" version=\"3.0.1\" xmlns:n=\"urn:n\">\n  <!-- targets -->\n"
      "  <n:CommonTarget><CommonTargetID>N1</CommonTargetID><Address>10.9.9.9</Address>"
      "<DeviceType>1.1</DeviceType></n:CommonTarget>\n"
      "  <Other><CommonTargetID>O1</CommonTargetID></Other>\n"
      "  <CommonTarget>\n"
      "    <n:CommonTargetID>X9</n:CommonTargetID><CommonTargetID xmlns=\"urn:d\">X8</CommonTargetID>\n"
      "    <CommonTargetID>D&amp;1</CommonTargetID><CommonTargetID>D2</CommonTargetID>\n"
      "    <Address n:isAsIdentity=\"false\" isAsIdentity=\"tr&#117;e\">10.0.0.1</Address>\n"
      "    <DeviceType isAsIdentity=\"false\"><x>ignored</x>1.1<!--c-->tail</DeviceType>\n"
      "    <UserName><![CDATA[cdata]]>user</UserName><Password>pass&lt;word&#33;</Password>\n"
      "    <Group><KorrinPort>1</KorrinPort></Group><KorrinPort>\n    </KorrinPort><SNMPPort>161</SNMPPort>\n"
      "  </CommonTarget>\n</CommonTargetList>\n";
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "cut short" : "whole");
    // The cut is made at the last closing root tag, which leaves a document that fails at its very
    // end.
    const std::string folder = with_file(broken ? body.substr(0, body.rfind("</CommonTargetList>")) : body);
    Observer observer;
    LogTail log;
    auto mgr = make(folder, &observer);
    if (broken) {
      EXPECT_EQ(mgr->GetInitializeState(), NRVResult::kFailed);
      EXPECT_EQ(mgr->GetTargetCount(), 0u);
      EXPECT_TRUE(log.has("XML file load failed:")) << log.text();
      continue;
    }
    ASSERT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess) << log.text();
    // The entry in the n namespace and the element called Other are passed over without an error.
    ASSERT_EQ(mgr->GetTargetCount(), 1u);
    Target t;
    mgr->GetTargetByIndex(0, t);
    // X9 and X8 are in namespaces, one by prefix and one by default declaration, so the first
    // plain ID is D&amp;1, which reads as D&1. The later D2 is ignored.
    EXPECT_EQ(t.GetTargetID(), "D&1");
    EXPECT_EQ(t.GetAddress(), "10.0.0.1");
    // The text of the nested x element is not used, and the comment ends the first text node, so
    // "tail" does not belong to the value.
    EXPECT_EQ(t.GetDeviceType(), "1.1");
    // The plain attribute counts and not the one in the n namespace; its character reference is
    // resolved first, which gives "true".
    EXPECT_TRUE(t.IsShowAddress());
    EXPECT_FALSE(t.IsShowDeviceType());
    // The CDATA section comes first but does not count as text, so the name is what follows it.
    EXPECT_EQ(t.GetAccountName(), "user");
    // Version 3.0.1 keeps the password in the clear, so nothing but the XML references has to be
    // resolved.
    EXPECT_EQ(t.GetPassword(), "pass<word!");
    // The port inside Group is not a direct child of the entry, and the direct one holds just
    // white space, so no value is left and the port is 0.
    EXPECT_EQ(t.GetKorrinPort(), 0u);
    EXPECT_EQ(t.GetSNMPPort(), 161u);
  }
}

// The rows fail at successive stages: parsing, the root's attributes, a field of an entry, and
// finally adding a target with an empty device type.
TEST(TargetFile, RefusedFiles) {
  Types types;
  const struct {
    std::string body;
    const char* log;
  } cases[] = {
      {"not xml", "XML file load failed:"},
      {"<CommonTargetList version=\"3.0.3\"/>", "XML node failed:commonTargetType"},
      {"<CommonTargetList commonTargetType=\"Printer\"/>", "XML value failed:commonTargetType"},
      {file_of("3.0.3", "<CommonTarget><CommonTargetID>D1</CommonTargetID><DeviceType>1.1</DeviceType></CommonTarget>"),
       "XML node failed:Address"},
      {file_of("3.0.3", target_of("D1", "", "")), "Add target failed:code=-2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    const std::string folder = with_file(c.body);
    Observer observer;
    LogTail log;
    auto mgr = make(folder, &observer);
    // The code differs with the cause, so the test asks just for a negative one and tells the
    // causes apart by the log.
    EXPECT_LT(mgr->GetInitializeState(), 0);
    // The blank after -2 in the last row is part of the text, so that a longer code beginning with
    // the same digits does not match.
    EXPECT_TRUE(log.has(c.log)) << log.text();
    // Besides the record of the cause, there is a general one from the load as a whole.
    EXPECT_TRUE(log.has("Load file failed:code=")) << log.text();
  }
  Observer observer;
  auto mgr = make(target_test::fresh_folder("targetfile"), &observer);
  // The same manager is initialized again with unusable folders: "C" is refused as an argument,
  // while a well-formed path to a missing folder is a plain failure.
  EXPECT_EQ(mgr->Initialize("C"), NRVResult::kInvalidArgument);
  EXPECT_EQ(mgr->Initialize((target_test::fresh_folder("targetfile") + "/missing").c_str()), NRVResult::kFailed);
}

// A device file that is not a regular file fails the start at once: a FIFO
// opened to look at it would wait for a writer that never comes.
TEST(TargetFile, DeviceFileThatIsNoRegularFileFailsTheStartAtOnce) {
  Types types;
  // Each row puts something else in the place of the device file. The link leads to /dev/zero,
  // whose content has no end, so a reader that follows it without a look at the file type would
  // not finish.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link to a character device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
      {"folder", [](const std::string& path) { fs::create_directories(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = target_test::fresh_folder("targetfile");
    fs::create_directories(folder + "/Target/Device");
    const std::string path = device_file(folder);
    c.make(path);
    // The work runs on a thread of its own, so that the test can notice a blocked open instead of
    // hanging with it. Capturing by reference holds because get() is called before path and folder
    // go out of scope.
    auto answer = std::async(std::launch::async, [&] {
      Observer observer;
      auto mgr = make(folder, &observer);
      return std::make_pair(CRVCommonUtility::CheckFileExist(path.c_str()), mgr->GetInitializeState());
    });
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // The test cannot simply return here, because the destructor of a future from std::async
      // waits for its thread. Opening the FIFO for writing releases a reader that is stuck in
      // open, and it is done twice because both the manager and CheckFileExist may be waiting.
      ADD_FAILURE() << "waits on the file";
      // Lets a waiting open through, so that the test ends.
      for (int i = 0; i < 2; ++i) ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto [exists, state] = answer.get();
    // CheckFileExist gives -1 for all three, although something does exist under that path.
    EXPECT_EQ(exists, -1);
    EXPECT_EQ(state, NRVResult::kFailed);
  }
}

// One administrator of an installation for as long as the object lives:
// a settings folder (and user's key) of their own; the data folder and the
// installation's settings folder are the same for every administrator.
class AsUser {
 public:
  // The environment belongs to the whole process, so objects of this class may be nested but must
  // not overlap in any other way, nor live while another thread reads the environment.
  explicit AsUser(const std::string& config) {
    const char* now = std::getenv("XDG_CONFIG_HOME");
    m_had = now != nullptr;
    // The text is copied before setenv runs, since the pointer from getenv may no longer be valid
    // after it.
    if (now) m_before = now;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  // A variable that was not set before is removed again and not left empty, so later tests find
  // the environment as it was.
  ~AsUser() {
    if (m_had) ::setenv("XDG_CONFIG_HOME", m_before.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }

 private:
  // This tells a variable that was not set from one that was set to an empty text; m_before is
  // empty in both cases.
  bool m_had = false;
  std::string m_before;
};

// The devices one administrator saved open with every credential for
// another one, whose save opens for the first again.
TEST(TargetFile, CredentialsOneAdministratorSavedOpenForAnother) {
  Types types;
  Observer observer;
  const std::string folder = target_test::fresh_folder("targetfile");
  const std::string alice = folder + "/alice", bob = folder + "/bob";
  {
    // It is declared before the manager and so destroyed after it, which keeps this user's
    // settings folder in force for the manager's whole life.
    AsUser as(alice);
    auto mgr = make(folder, &observer);
    Target t;
    ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.1", "10.0.0.1", t), NRVResult::kSuccess);
    fill(t);
    ASSERT_EQ(mgr->SetTarget(t, 0), NRVResult::kSuccess);
    ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
  }
  Target expected;
  fill(expected);
  // Bob opens what Alice saved and saves it himself; Alice then opens Bob's file. The order
  // matters, because the second round is a test of Bob's save and not of her own.
  for (const std::string& user : {bob, alice}) {
    SCOPED_TRACE(user);
    AsUser as(user);
    LogTail log;
    auto mgr = make(folder, &observer);
    ASSERT_EQ(mgr->GetTargetCount(), 1u);
    Target t;
    mgr->GetTargetByIndex(0, t);
    EXPECT_EQ(t.GetPassword(), expected.GetPassword());
    EXPECT_EQ(t.GetCommunity(), expected.GetCommunity());
    EXPECT_EQ(t.GetWriteCommunity(), expected.GetWriteCommunity());
    EXPECT_EQ(t.GetAuthPassword(), expected.GetAuthPassword());
    EXPECT_EQ(t.GetPrivPassword(), expected.GetPrivPassword());
    // A credential that cannot be opened reads as empty and leaves a record; this check names the
    // cause when a comparison above fails.
    EXPECT_FALSE(log.has_own("Stored credential not readable")) << log.text();
    // This save hands the file on to the next user in the loop.
    ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
  }
}

// A credential that no key of this user opens (protected under another
// user's own key) is written back as it was stored unless it was changed:
// whoever can read it still can.  One that was changed is saved anew.
TEST(TargetFile, CredentialNoKeyOpensIsKeptAsStoredUntilChanged) {
  Types types;
  // The rows cover the three ways to treat an unreadable credential: left alone, set to a new
  // text, and set to the empty text it already reads as. The element names come from the manager's
  // own constants, and the setter is a member pointer, so one loop serves all five fields.
  const struct {
    const CQVString* element;
    std::string stored;  // intact in form, under a key nobody here has
    const char* change;  // null: left alone; "": set to the empty text it reads as
    void (Target::*set)(const CQVString&);
  } cases[] = {
      {&CRVCommonTargetMgr::m_strPathPassword, "{fdsecret}AUFBQUFBQUFBQUFBQXNlYWxhYWFhYWFhYWFhYWFhYWFh", nullptr,
       &Target::SetPassword},
      {&CRVCommonTargetMgr::m_strPathCommunity, "{fdsecret}AUJCQkJCQkJCQkJCQnNlYWxiYmJiYmJiYmJiYmJiYmJi", "comm-new",
       &Target::SetCommunity},
      {&CRVCommonTargetMgr::m_strPathWriteCommunity, "{fdsecret}AUNDQ0NDQ0NDQ0NDQ3NlYWxjY2NjY2NjY2NjY2NjY2Nj", "",
       &Target::SetWriteCommunity},
      {&CRVCommonTargetMgr::m_strPathAuthPassword, "{fdsecret}AURERERERERERERERHNlYWxkZGRkZGRkZGRkZGRkZGRk", nullptr,
       &Target::SetAuthPassword},
      {&CRVCommonTargetMgr::m_strPathPrivPassword, "{fdsecret}AUVFRUVFRUVFRUVFRXNlYWxlZWVlZWVlZWVlZWVlZWVl", "priv-new",
       &Target::SetPrivPassword},
  };
  std::string fields;
  for (const auto& c : cases)
    fields += "<" + std::string(c.element->c_str()) + ">" + c.stored + "</" + c.element->c_str() + ">";
  const std::string folder = with_file(file_of("3.0.3", target_of("D1", "1.1", fields)));
  // The first round loads the prepared file and makes the changes. The second loads what the first
  // one saved and changes no credential, which shows that the kept texts survive more than one
  // save.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Observer observer;
    LogTail log;
    auto mgr = make(folder, &observer);
    ASSERT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);
    Target t;
    ASSERT_EQ(mgr->GetTargetByIndex(0, t), NRVResult::kSuccess);
    for (const auto& c : cases) {
      // In round 0 none of the five can be opened. In round 1 the community and the privacy
      // password have been saved anew and can be read, while the other three are still reported,
      // including the one that was set to "".
      const bool unreadable = round == 0 || !c.change || !*c.change;
      EXPECT_EQ(log.has_own(std::string("left empty:D1 ") + c.element->c_str()), unreadable) << c.element->c_str();
      if (round == 0 && c.change) (t.*c.set)(c.change);
    }
    // Without this, the target might count as unchanged; the stored texts have to last through a
    // real change as well.
    t.SetKorrinPort(8080);  // a change of another field
    ASSERT_EQ(mgr->SetTarget(t, 0), NRVResult::kSuccess);
    ASSERT_EQ(mgr->SaveFile(), NRVResult::kSuccess);
    const std::string saved = fd::test::read_text(device_file(folder));
    for (const auto& c : cases) {
      // Setting "" on a field that reads as empty is not a change, so the write community is kept
      // like the two that were left alone.
      const bool kept = !c.change || !*c.change;
      // The angle brackets make sure that the stored text is the whole content of an element and
      // not a part of a longer one.
      EXPECT_EQ(saved.find(">" + c.stored + "<") != std::string::npos, kept) << c.element->c_str() << "\n" << saved;
    }
  }
  Observer observer;
  auto mgr = make(folder, &observer);
  Target t;
  ASSERT_EQ(mgr->GetTargetByIndex(0, t), NRVResult::kSuccess);
  // A third manager confirms that the new texts can be opened again, while the password that was
  // left alone still reads as empty.
  EXPECT_EQ(t.GetCommunity(), "comm-new");
  EXPECT_EQ(t.GetPrivPassword(), "priv-new");
  EXPECT_TRUE(t.GetPassword().empty());
}

// A save that runs out of space has to leave the old file whole, so the new content cannot be
// written over it in place; truncating the file first would already lose "earlier".
TEST(TargetFile, FullDiskKeepsTheEarlierFile) {
  fd::test::FullDisk disk(4 * 1024 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  Observer observer;
  // The manager's own data folder is on the ordinary disk; the full one is used just for the path
  // given to SaveFile.
  auto mgr = make(target_test::fresh_folder("targetfile"), &observer);
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.1", "10.0.0.1"), NRVResult::kSuccess);
  const std::string path = disk.folder() + "/targets.xml";
  fd::test::write_text(path, "earlier");
  EXPECT_EQ(mgr->SaveFile(Target::kDevice, path.c_str()), NRVResult::kDiskFull);
  EXPECT_EQ(fd::test::read_text(path), "earlier");
}

}  // namespace
