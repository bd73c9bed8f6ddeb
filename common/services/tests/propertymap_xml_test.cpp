// The property-map XML format: golden files, the older form, value texts,
// protected security strings, the structure hooks and the errors.
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVPropertyMapReader.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVSecretText.h>

#include "log_tail.h"

#include <fd/testsupport.h>
#include <fd/testsupport/locales.h>
#include <mfcstd/COleDateTime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using qvstd::CQVString;
using PM = CRVPropertyMap;
using PMR = CRVPropertyMapReader;

namespace {

// Builds property-map trees, saves them as XML through PMR::SetPropertyMap, loads them through
// PMR::GetPropertyMap and compares the outcome with the source tree, a golden file or an expected
// error. save_map and load_map put the map one level below a document root; load_text first writes
// a literal to a file and then goes the way of load_map. every_kind supplies the sample tree that
// several tests share, and expect_same_tree walks two trees side by side. RecordingService stands
// in for the service whose hooks may take over a Structure. The last tests call the Base64,
// splitting and node helpers of PMR directly.
std::string s(const CQVString& t) { return t.c_str(); }
std::string data(const char* name) { return std::string(FD_TEST_SOURCE_DIR) + "/data/" + name; }

// Writes MAP as the one PropertyMap element below a root element "Root".
int save_map(PM* map, const std::string& path, CRVCommonService* service = nullptr) {
  // The return type is int because two sources feed it: the error code of SetPropertyMap, or the
  // result of SaveFile, which the callers compare with 0.
  CRVXMLReader reader;
  EXPECT_EQ(reader.CreateDocument(), 1);
  EXPECT_EQ(reader.CreateRootNode("Root"), 1);
  IXMLDOMElement root;
  EXPECT_EQ(reader.GetRootNode(&root), 1);
  IXMLDOMNode element;
  EXPECT_EQ(reader.AddNewNode(&element, &root, PMR::m_strPathPropertyMap, ""), 1);
  NRVResult::ECode rc = PMR::SetPropertyMap(&reader, &element, map, service);
  // A map that is refused ends here, before SaveFile, so a failing call writes no file at PATH.
  if (rc != NRVResult::kSuccess) return rc;
  return reader.SaveFile(path.c_str());
}

// Reads the PropertyMap element below the root of PATH (or of TEXT).
NRVResult::ECode load_map(const std::string& path, std::unique_ptr<PM>& out, CRVCommonService* service = nullptr) {
  CRVXMLReader reader;
  // An unreadable file and a missing PropertyMap element return before OUT is touched, so OUT
  // still holds whatever tree it had. Only a call that gets as far as GetPropertyMap replaces it.
  if (!reader.LoadFile(path.c_str())) return NRVResult::kImportFileUnreadable;
  IXMLDOMElement root;
  IXMLDOMNode element;
  EXPECT_EQ(reader.GetRootNode(&root), 1);
  if (!reader.GetChildNode(&root, PMR::m_strPathPropertyMap, &element)) return NRVResult::kFailed;
  PM* node = nullptr;
  NRVResult::ECode rc = PMR::GetPropertyMap(&reader, &element, &node, service);
  // Done for failures too: node starts as null, so OUT takes what the reader handed out and the
  // tree of an earlier call is deleted. ReadingErrors depends on this to see that a failed read
  // yields no node.
  out.reset(node);
  return rc;
}

// The name of the root element in TEXT is free, since load_map only looks for the PropertyMap
// child; the tests use both "Root" and "R". The directory object lives until load_map has
// returned.
NRVResult::ECode load_text(const std::string& text, std::unique_ptr<PM>& out, CRVCommonService* service = nullptr) {
  fd::test::TempDir dir("rvpm");
  fd::test::write_text(dir.file("in.xml"), text);
  return load_map(dir.file("in.xml"), out, service);
}

template <class Node, class T>
Node* leaf(CRVPropertyMapListOrStruct* parent, const char* name, T value, PM::EPrivilegeType privilege = PM::ReadWrite,
           PM::EStateType state = PM::Origin) {
  // Node is named by the caller while T is deduced from the value, which is why unsigned values
  // are written as 161u and strings wrapped in CQVString. The state is only a label here: a caller
  // that wants an origin value different from the current one sets it on the returned node.
  // Callers do not delete that pointer.
  auto* n = new Node(name, value);
  n->setPrivilege(privilege);
  n->setState(state);
  parent->append(n);
  return n;
}

// One node of every type, states and privileges, a List of Structures.
std::unique_ptr<CRVPropertyMapListOrStruct> every_kind() {
  // The tree is tied to other expectations: every_kind.xml holds its exact saved form, and
  // StructureHooksOfTheService counts its four Structures (the root, two hosts and the empty
  // item). A node added or reordered here needs both brought in line.
  auto root = std::make_unique<CRVPropertyMapListOrStruct>(PM::Structure, "Device");
  // The value carries <, >, & and quotes so that the escaping is exercised, and its origin differs
  // from it so that a mix-up of the two values would show.
  auto* name = leaf<CRVPropertyMapString>(root.get(), "Name", CQVString("Printer <1> & \"co\""), PM::ReadWrite,
                                          PM::TemporarilyModified);
  name->setValueOrigin("Printer");
  leaf<CRVPropertyMapString>(root.get(), "Location", CQVString(""), PM::ReadOnly);
  leaf<CRVPropertyMapBool>(root.get(), "Enabled", true, PM::UnReadable);
  auto* flag = leaf<CRVPropertyMapBool>(root.get(), "Locked", false, PM::Invalid, PM::TemporarilyModified);
  flag->setValueOrigin(true);
  leaf<CRVPropertyMapNumberSigned>(root.get(), "Offset", -12);
  leaf<CRVPropertyMapNumberUnsigned>(root.get(), "Mask", 4294967295u);
  leaf<CRVPropertyMapNumberUnsigned>(root.get(), "Port", 161u, PM::ReadWrite, PM::Added);
  leaf<CRVPropertyMapTime>(root.get(), "Never", 0.0);
  // The whole part of the number counts days and the fraction is the time of day: 0.586909722222 *
  // 86400 is 50709 seconds, or 14:05:09. The date is 17 December 2026, the same moment the text
  // cases below use.
  auto* when = leaf<CRVPropertyMapTime>(root.get(), "Changed", 46373.586909722222, PM::ReadWrite, PM::Deleted);
  when->setValueOrigin(45000.5);
  // The length counts the characters of the text as it stands, not decoded bytes: "AQID+" has 5.
  // ValueTexts checks the same rule on reading, where "xyz" gives 3.
  leaf<CRVPropertyMapBinary>(root.get(), "Blob", BinaryTag{5, "AQID+"});
  auto* hosts = new CRVPropertyMapListOrStruct(PM::List, "Hosts");
  hosts->setPrivilege(PM::ReadOnly);
  root->append(hosts);
  // Both items get the same name on purpose. After loading, the second one is reached as "Host#2",
  // which the golden test uses in its path.
  for (const char* ip : {"10.0.0.1", "10.0.0.2"}) {
    auto* host = new CRVPropertyMapListOrStruct(PM::Structure, "Host");
    leaf<CRVPropertyMapString>(host, "IP", CQVString(ip));
    hosts->append(host);
  }
  // A Structure without children covers the empty container, which has to survive saving and
  // loading as an item of its own.
  hosts->append(new CRVPropertyMapListOrStruct(PM::Structure, "Empty"));
  return root;
}

// Same names, types, states, privileges, current and origin values.
void expect_same_tree(PM* a, PM* b) {
  // A fatal assertion leaves only this call, not the test that made it. It keeps the lines below
  // from using a null node, while the comparison of the siblings goes on in the caller's loop.
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(CRVPropertyMapService::comparePropertyMapValue(a, b)) << s(a->getAttrName());
  EXPECT_TRUE(CRVPropertyMapService::comparePropertyMapValueOrigin(a, b)) << s(a->getAttrName());
  EXPECT_EQ(a->getState(), b->getState()) << s(a->getAttrName());
  EXPECT_EQ(a->getPrivilege(), b->getPrivilege()) << s(a->getAttrName());
  if (auto* la = a->getPropertyMapListOrStruct()) {
    auto* lb = b->getPropertyMapListOrStruct();
    ASSERT_TRUE(lb);
    // Children are paired by position, so a changed order counts as a difference even when the
    // same nodes are present.
    for (unsigned i = 0; i < la->count(); ++i) expect_same_tree((*la)[i], (*lb)[i]);
  }
}

// The answer picks one of three courses. kNotSupported, the default, lets the standard reading or
// writing go on; kSuccess means the service has dealt with the Structure and its children; another
// code aborts and is passed to the caller. The counters tell how often each hook was asked.
class RecordingService : public CRVCommonService {
 public:
  NRVResult::ECode answer = NRVResult::kNotSupported;
  int loads = 0, saves = 0;
  NRVResult::ECode LoadCustomized(CRVXMLReader*, const IXMLDOMNode*, CRVPropertyMapListOrStruct*) override {
    ++loads;
    return answer;
  }
  NRVResult::ECode SaveCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                  CRVPropertyMapListOrStruct*) override {
    ++saves;
    if (answer == NRVResult::kSuccess) {
      // The service writes the value its own way.
      reader->AddNewNode(element, "Custom", "mine");
    }
    return answer;
  }
};

}  // namespace

TEST(PropertyMapXml, GoldenFileOfEveryKind) {
  fd::test::TempDir dir("rvpm");
  auto map = every_kind();
  ASSERT_EQ(save_map(map.get(), dir.file("out.xml")), 0);
  // The comparison is byte for byte, so a change in element order, white space, escaping or number
  // format fails here even if the result would still load.
  EXPECT_EQ(fd::test::read_text(dir.file("out.xml")), fd::test::read_text(data("every_kind.xml")));
  std::string xmllint = fd::test::find_program("xmllint"), out;
  // The check for well-formed XML is an extra: without xmllint on the machine it is left out and
  // the test still runs.
  if (!xmllint.empty()) {
    EXPECT_EQ(fd::test::run({xmllint, "--noout", dir.file("out.xml")}, &out), 0) << out;
  }

  // Read back: the same tree, setting results SettingOrigin, numbers renewed.
  std::unique_ptr<PM> back;
  ASSERT_EQ(load_map(dir.file("out.xml"), back), NRVResult::kSuccess);
  expect_same_tree(map.get(), back.get());
  EXPECT_EQ(back->getSettingResult(), PM::SettingOrigin);
  EXPECT_EQ(back->getNodeByPath("Device/Hosts/Host#2/IP")->getSettingResult(), PM::SettingOrigin);
  // The text form of this value is -1, as ValueTexts shows, so this proves that the reader turns
  // it back into the full unsigned number.
  EXPECT_EQ(back->getNodeByPath("Device/Mask")->getPropertyMapNumberUnsigned()->getValue(), 4294967295u);
  auto* blob = back->getNodeByPath("Device/Blob")->getPropertyMapBinary();
  EXPECT_EQ(blob->getValue(), (BinaryTag{5, "AQID+"}));

  // Saving what was read gives the same bytes.
  ASSERT_EQ(save_map(back.get(), dir.file("again.xml")), 0);
  EXPECT_EQ(fd::test::read_text(dir.file("again.xml")), fd::test::read_text(dir.file("out.xml")));
}

// In the older form the type, name and state are child elements of their own instead of fields in
// one attrInfo attribute. These expectations guard files that already exist, so the reader must
// keep accepting that layout next to the current one.
TEST(PropertyMapXml, OlderFormStillReads) {
  std::unique_ptr<PM> map;
  ASSERT_EQ(load_map(data("older_form.xml"), map), NRVResult::kSuccess);
  EXPECT_EQ(map->getPrivilege(), PM::ReadOnly);  // no AttributePrivilege
  auto* user = map->getNodeByPath("Account/User")->getPropertyMapString();
  ASSERT_TRUE(user);
  EXPECT_EQ(s(user->getValue()), "admin");
  EXPECT_EQ(user->getPrivilege(), PM::ReadWrite);
  auto* password = map->getNodeByPath("Account/Password")->getPropertyMapString();
  ASSERT_TRUE(password);
  EXPECT_EQ(s(password->getValue()), "secret");  // plain Base64 of earlier files
  EXPECT_EQ(s(password->getValueOrigin()), "older");
  EXPECT_EQ(password->getState(), PM::TemporarilyModified);
  EXPECT_EQ(map->getNodeByPath("Account/Ports/Port#2")->getPropertyMapNumberUnsigned()->getValue(), 8080u);
}

TEST(PropertyMapXml, ValueTexts) {
  // Each text is read and saved again, and the saved text is compared. Numbers are written as
  // signed 32-bit values even for the unsigned type: 2147483648 comes out as -2147483648 and
  // 4294967295 as -1. Number parsing skips leading blanks and stops at the first foreign
  // character, so " -42xyz" gives -42 and "abc" gives 0.
  struct Case {
    const char* type;
    const char* text;
    std::string expected;  // the value read, as the value text writes it again
  } cases[] = {
      {"NumberSigned", " -42xyz", "-42"},
      {"NumberSigned", "abc", "0"},
      {"NumberSigned", "4294967295", "-1"},
      {"NumberUnsigned", "-1", "-1"},
      {"NumberUnsigned", "4294967295", "-1"},
      {"NumberUnsigned", "2147483648", "-2147483648"},
      {"Time", "", ""},
      {"Time", "not a date", ""},
      {"Time", "2026/12/17 14:05:09", "2026/12/17 14:05:09"},
      {"Binary", "abc", "abc"},
      {"Boolean", "false", "false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    // The state is Origin, so the old value is not evaluated: "ignored" would be no valid Boolean,
    // yet the load succeeds. ReadingErrors has the counterpart, where state Added makes a bad old
    // value fail.
    std::string xml = std::string("<Root><PropertyMap attrInfo='") + c.type + "/V/Origin/ReadWrite/'><AttributeValue>" +
                      c.text + "</AttributeValue><AttributeValueOld>ignored</AttributeValueOld></PropertyMap></Root>";
    std::unique_ptr<PM> node;
    ASSERT_EQ(load_text(xml, node), NRVResult::kSuccess);
    fd::test::TempDir dir("rvpm");
    ASSERT_EQ(save_map(node.get(), dir.file("v.xml")), 0);
    std::string written = fd::test::read_text(dir.file("v.xml"));
    std::string value = "<AttributeValue>" + c.expected + "</AttributeValue>";
    if (c.expected.empty()) value = "<AttributeValue></AttributeValue>";
    // The search includes the tags, so an expected "0" or "-1" cannot be found by chance inside a
    // longer value.
    EXPECT_NE(written.find(value), std::string::npos) << written;
  }
  std::unique_ptr<PM> bin;
  ASSERT_EQ(load_text("<R><PropertyMap attrInfo='Binary/B/Origin/ReadWrite/'><AttributeValue>xyz</AttributeValue>"
                      "</PropertyMap></R>",
                      bin),
            NRVResult::kSuccess);
  EXPECT_EQ(bin->getPropertyMapBinary()->getValue().length, 3u);
}

// Whatever a String holds, what is saved loads again: bytes XML cannot
// carry become U+FFFD in the current and the origin value (a protected
// value is stored encoded and keeps every byte), and a value of blanks
// reads back as written, while indentation between elements is still
// dropped.
TEST(PropertyMapXml, AnyStringIsSavedSoThatItLoadsAgain) {
  const std::string r = "\xef\xbf\xbd";
  // Replacement works on single bad bytes. In c3 28 a0 f8 the c3 opens a two-byte sequence, but 28
  // cannot continue it, so c3 alone is replaced, "(" stays, and a0 and f8 are replaced one by one.
  // The literal after \x07 is split because the e of "esc" would otherwise be read as another hex
  // digit.
  const struct {
    std::string given, kept;
  } cases[] = {
      {"ok \xc3\xa9", "ok \xc3\xa9"},
      {"bell\x07" "esc\x1b", "bell" + r + "esc" + r},
      {"\xc3\x28\xa0\xf8", r + "(" + r + r},
      {" ", " "},
      {"  \t\r\n ", "  \t\r\n "},
      {"\n", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    CRVPropertyMapListOrStruct root(PM::Structure, "Root");
    // TemporarilyModified makes the origin value matter on its own: the reader demands an old
    // value for that state, whereas for Origin it takes the current value. The plain node thus
    // tests both texts, and the secret one, left at Origin, tests the copy.
    leaf<CRVPropertyMapString>(&root, "Plain", CQVString(c.given.c_str()), PM::ReadWrite, PM::TemporarilyModified)
        ->setValueOrigin(c.given.c_str());
    leaf<CRVPropertyMapString>(&root, "Secret", CQVString(c.given.c_str()), PM::ReadWriteSecurity);
    fd::test::TempDir dir("rvpm");
    ASSERT_EQ(save_map(&root, dir.file("m.xml")), 0);
    std::unique_ptr<PM> back;
    ASSERT_EQ(load_map(dir.file("m.xml"), back), NRVResult::kSuccess);
    for (const auto& [name, expected] : {std::pair{"Plain", c.kept}, std::pair{"Secret", c.given}}) {
      auto* node = back->getPropertyMapListOrStruct()->find(name)->getPropertyMapString();
      ASSERT_NE(node, nullptr) << name;
      EXPECT_EQ(s(node->getValue()), expected) << name;
      EXPECT_EQ(s(node->getValueOrigin()), expected) << name;
    }
  }
  // Files written before, indented, read as they always did.
  std::unique_ptr<PM> indented;
  ASSERT_EQ(load_text("<Root>\n  <PropertyMap attrInfo='Structure/S/Origin/ReadWrite/'>\n    <AttributeValue>\n"
                      "      <Length>1</Length>\n      <AttributeType>\n"
                      "        <PropertyMap attrInfo='String/V/Origin/ReadWrite/'>\n"
                      "          <AttributeValue>v</AttributeValue>\n"
                      "          <AttributeValueOld>v</AttributeValueOld>\n"
                      "        </PropertyMap>\n      </AttributeType>\n    </AttributeValue>\n"
                      "  </PropertyMap>\n</Root>\n",
                      indented),
            NRVResult::kSuccess);
  ASSERT_EQ(indented->getPropertyMapListOrStruct()->count(), 1u);
  EXPECT_EQ(s((*indented->getPropertyMapListOrStruct())[0]->getPropertyMapString()->getValue()), "v");
}

TEST(PropertyMapXml, TimeRoundTripsToTheSecondInEveryLocale) {
  // An empty path means the locale could not be built, and the test is then skipped, not failed.
  std::string locpath = fd::test::compiled_locale("de_DE.UTF-8", std::string(FD_TEST_BINARY_DIR) + "/locales");
  if (locpath.empty()) GTEST_SKIP() << "the de_DE locale cannot be made here (locale sources missing)";
  ASSERT_STREQ(std::getenv("TZ"), "UTC");  // pinned by the test environment
  // The values sit at awkward places. 36525.99998842592 is 23:59:59 on 31 December 1999, where
  // rounding up would change the day and the year. -1.25 lies before the zero date, where the
  // fraction still counts forward from midnight, so it is 06:00 on 29 December 1899. 2.0 is an
  // exact midnight.
  const double values[] = {46373.586909722222, 36525.99998842592, -1.25, 2.0};
  for (const char* writer : {"C", "de_DE.UTF-8"}) {
    for (const char* reader : {"C", "de_DE.UTF-8"}) {
      fd::test::TempDir dir("rvpm");
      CRVPropertyMapListOrStruct root(PM::Structure, "R");
      for (double v : values) root.append(new CRVPropertyMapTime("T", v));
      {
        // The inner block ends the writer's locale before the reader's is set up, so the two never
        // overlap and each of the four pairings is tested on its own.
        fd::test::ScopedLocale in(locpath, writer);
        ASSERT_EQ(save_map(&root, dir.file("t.xml")), 0);
      }
      fd::test::ScopedLocale out(locpath, reader);
      std::unique_ptr<PM> back;
      ASSERT_EQ(load_map(dir.file("t.xml"), back), NRVResult::kSuccess);
      auto* list = back->getPropertyMapListOrStruct();
      for (unsigned i = 0; i < list->count(); ++i) {
        // The tolerance is half a second expressed in days, because the text holds whole seconds.
        // All nodes are named "T", so they are matched with the values by position.
        EXPECT_NEAR((*list)[i]->getPropertyMapTime()->getValue(), values[i], 0.5 / 86400) << writer << " " << reader;
      }
    }
  }
  // A text in the user's own form also reads.
  fd::test::ScopedLocale german(locpath, "de_DE.UTF-8");
  std::unique_ptr<PM> node;
  ASSERT_EQ(load_text("<R><PropertyMap attrInfo='Time/T/Origin/ReadWrite/'><AttributeValue>17.12.2026 14:05:09"
                      "</AttributeValue></PropertyMap></R>",
                      node),
            NRVResult::kSuccess);
  EXPECT_NEAR(node->getPropertyMapTime()->getValue(), 46373.586909722222, 0.5 / 86400);
}

TEST(PropertyMapXml, SecurityStringsAreStoredProtected) {
  fd::test::TempDir dir("rvpm");
  CRVPropertyMapListOrStruct root(PM::Structure, "Account");
  const char* password = "pa55-word!";
  auto* rw = leaf<CRVPropertyMapString>(&root, "Password", CQVString(password), PM::ReadWriteSecurity,
                                        PM::TemporarilyModified);
  rw->setValueOrigin("older-pass");
  leaf<CRVPropertyMapString>(&root, "Community", CQVString("public-ro"), PM::ReadOnlySecurity);
  leaf<CRVPropertyMapString>(&root, "Empty", CQVString(""), PM::ReadWriteSecurity);
  ASSERT_EQ(save_map(&root, dir.file("s.xml")), 0);
  std::string written = fd::test::read_text(dir.file("s.xml"));
  // Base64 can be undone by anyone, so finding a secret in that form would be as bad as finding it
  // plain. Both forms are searched for, in the current and the origin value.
  for (const char* secret : {password, "older-pass", "public-ro"}) {
    CQVString b64;
    PMR::Base64Encode(secret, b64);
    EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    EXPECT_EQ(written.find(s(b64)), std::string::npos) << secret;
  }
  EXPECT_NE(written.find(CRVSecretText::kMark), std::string::npos);

  std::unique_ptr<PM> back;
  ASSERT_EQ(load_map(dir.file("s.xml"), back), NRVResult::kSuccess);
  expect_same_tree(&root, back.get());

  // A protected text that was altered reads as empty, logged without value.
  std::string altered = written;
  auto mark = altered.find(CRVSecretText::kMark);
  // The first mark in the file belongs to the current value of Password, the first node saved.
  // Flipping the lowest bit of the fifth character after it damages the stored text but leaves the
  // mark, so the value is still recognised as protected.
  altered[mark + std::string(CRVSecretText::kMark).size() + 4] ^= 1;
  fd::test::write_text(dir.file("altered.xml"), altered);
  LogTail log;
  // One unreadable secret does not fail the whole map: the load succeeds, and only that value is
  // empty.
  ASSERT_EQ(load_map(dir.file("altered.xml"), back), NRVResult::kSuccess);
  EXPECT_EQ(s(back->getNodeByPath("Account/Password")->getPropertyMapString()->getValue()), "");
  EXPECT_EQ(log.count("CRVPropertyMapReader:Protected value unreadable:Password"), 1) << log.text();
  EXPECT_EQ(log.text().find(password), std::string::npos);
}

TEST(PropertyMapXml, StructureHooksOfTheService) {
  fd::test::TempDir dir("rvpm");
  auto map = every_kind();
  ASSERT_EQ(save_map(map.get(), dir.file("std.xml")), 0);

  RecordingService handled;
  handled.answer = NRVResult::kSuccess;
  std::unique_ptr<PM> back;
  ASSERT_EQ(load_map(dir.file("std.xml"), back, &handled), NRVResult::kSuccess);
  EXPECT_EQ(handled.loads, 1);  // the root: its children are the service's business
  // The hook claimed success without appending anything, so the root stays empty; the standard
  // reader must not fill it in as well.
  EXPECT_EQ(back->getPropertyMapListOrStruct()->count(), 0u);

  RecordingService standard;
  ASSERT_EQ(load_map(dir.file("std.xml"), back, &standard), NRVResult::kSuccess);
  EXPECT_EQ(standard.loads, 4);  // root, two hosts and the empty item
  expect_same_tree(map.get(), back.get());

  RecordingService refusing;
  // This code is neither kSuccess nor kNotSupported. Loading and saving must both stop and return
  // it unchanged.
  refusing.answer = static_cast<NRVResult::ECode>(-40);
  EXPECT_EQ(load_map(dir.file("std.xml"), back, &refusing), -40);
  EXPECT_EQ(save_map(map.get(), dir.file("no.xml"), &refusing), -40);

  ASSERT_EQ(save_map(map.get(), dir.file("custom.xml"), &handled), 0);
  std::string custom = fd::test::read_text(dir.file("custom.xml"));
  EXPECT_NE(custom.find("<Custom>mine</Custom>"), std::string::npos);
  // With the root handled by the service, none of the standard content may be written beside the
  // service's own element.
  EXPECT_EQ(custom.find("Hosts"), std::string::npos);
}

TEST(PropertyMapXml, ReadingErrors) {
  // A null log means that only the result is checked. -13 is the result for a Boolean text other
  // than the exact "true" or "false", and the last case shows it passing unchanged from an item up
  // through its List.
  struct Case {
    const char* what;
    const char* xml;
    int expected;
    const char* log;
  } cases[] = {
      {"three fields", "<PropertyMap attrInfo='String/A/Origin'><AttributeValue>x</AttributeValue></PropertyMap>", -1,
       nullptr},
      {"five fields", "<PropertyMap attrInfo='String/A/B/Origin/ReadWrite/'><AttributeValue/></PropertyMap>", -1,
       nullptr},
      {"unknown type", "<PropertyMap attrInfo='Text/A/Origin/ReadWrite/'><AttributeValue/></PropertyMap>", -1,
       "CRVPropertyMapReader:XML value failed:AttributeType Text"},
      {"unknown state", "<PropertyMap attrInfo='String/A/Fresh/ReadWrite/'><AttributeValue/></PropertyMap>", -1,
       "CRVPropertyMapReader:XML value failed:AttributeState Fresh"},
      {"unknown privilege", "<PropertyMap attrInfo='String/A/Origin/Secret/'><AttributeValue/></PropertyMap>", -1,
       "CRVPropertyMapReader:XML value failed:AttributePrivilege Secret"},
      {"no value", "<PropertyMap attrInfo='String/A/Origin/ReadWrite/'/>", -1,
       "CRVPropertyMapReader:XML node failed:AttributeValue"},
      {"older form without name", "<PropertyMap><AttributeType>String</AttributeType><AttributeState>Origin"
                                  "</AttributeState><AttributeValue/></PropertyMap>",
       -1, "CRVPropertyMapReader:XML node failed:AttributeName"},
      {"Boolean in other case", "<PropertyMap attrInfo='Boolean/B/Origin/ReadWrite/'><AttributeValue>True"
                                "</AttributeValue></PropertyMap>",
       -13, "CRVPropertyMapReader:Get propertymap value failed:code=-13"},
      {"old Boolean", "<PropertyMap attrInfo='Boolean/B/Added/ReadWrite/'><AttributeValue>true</AttributeValue>"
                      "<AttributeValueOld>yes</AttributeValueOld></PropertyMap>",
       -13, "CRVPropertyMapReader:XML value failed:yes"},
      {"modified without old value", "<PropertyMap attrInfo='String/S/TemporarilyModified/ReadWrite/'>"
                                     "<AttributeValue>x</AttributeValue></PropertyMap>",
       -1, "CRVPropertyMapReader:Get attribue old value failed:code=-1"},
      {"list without Length", "<PropertyMap attrInfo='List/L/Origin/ReadWrite/'><AttributeValue><AttributeType/>"
                              "</AttributeValue></PropertyMap>",
       -1, "CRVPropertyMapReader:XML node failed:Length"},
      {"bad item", "<PropertyMap attrInfo='List/L/Origin/ReadWrite/'><AttributeValue><Length>1</Length><AttributeType>"
                   "<PropertyMap attrInfo='Boolean/B/Origin/ReadWrite/'><AttributeValue>1</AttributeValue></PropertyMap>"
                   "</AttributeType></AttributeValue></PropertyMap>",
       -13, "CRVPropertyMapReader:Get propertymap failed:code=-13 index=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogTail log;
    std::unique_ptr<PM> node;
    EXPECT_EQ(load_text(std::string("<R>") + c.xml + "</R>", node), c.expected);
    // A failure hands out no half-built tree.
    EXPECT_FALSE(node);
    if (c.log) {
      // The message must appear exactly once, at level ERROR, so a failure that is reported twice
      // also fails the test.
      EXPECT_EQ(log.count(std::string("ERROR ") + c.log), 1) << log.text();
    }
  }

  // What does read.
  std::unique_ptr<PM> node;
  // The closing separator opens no further field, so "String/A/Origin//" splits into four fields,
  // the last one empty. "String/A/Origin" has only three and is refused in the table above.
  ASSERT_EQ(load_text("<R><PropertyMap attrInfo='String/A/Origin//'><AttributeValue>v</AttributeValue></PropertyMap>"
                      "</R>",
                      node),
            NRVResult::kSuccess);
  EXPECT_EQ(node->getPrivilege(), PM::ReadOnly);  // an empty privilege field
  EXPECT_EQ(s(node->getPropertyMapString()->getValueOrigin()), "v");  // Origin: the origin is the value
  // Length must be present, but it does not set the number of items: it says 5 here, and the two
  // elements found make a list of 2. The second of two equal names is renamed "I#2".
  ASSERT_EQ(load_text("<R><PropertyMap attrInfo='List/L/Origin/ReadWrite/'><AttributeValue><Length>5</Length>"
                      "<AttributeType><PropertyMap attrInfo='String/I/Origin/ReadWrite/'><AttributeValue>a"
                      "</AttributeValue></PropertyMap><PropertyMap attrInfo='String/I/Origin/ReadWrite/'>"
                      "<AttributeValue>b</AttributeValue></PropertyMap></AttributeType></AttributeValue>"
                      "</PropertyMap></R>",
                      node),
            NRVResult::kSuccess);
  EXPECT_EQ(node->getPropertyMapListOrStruct()->count(), 2u);
  EXPECT_EQ(s((*node->getPropertyMapListOrStruct())[1]->getAttrName()), "I#2");

  CRVXMLReader reader;
  PM* out = nullptr;
  IXMLDOMNode none;
  // A null reader, an empty node and a null map are each turned down as arguments, apart from the
  // kFailed that faulty content gives.
  EXPECT_EQ(PMR::GetPropertyMap(nullptr, &none, &out, nullptr), NRVResult::kInvalidArgument);
  EXPECT_EQ(PMR::GetPropertyMap(&reader, &none, &out, nullptr), NRVResult::kInvalidArgument);
  EXPECT_EQ(PMR::SetPropertyMap(&reader, &none, nullptr, nullptr), NRVResult::kInvalidArgument);
}

TEST(PropertyMapXml, WritingErrors) {
  fd::test::TempDir dir("rvpm");
  CRVPropertyMapListOrStruct root(PM::Structure, "Root");
  // The slash separates the fields of attrInfo, so a name holding one would be read back as two
  // fields. The writer therefore refuses it, and the parent logs the index of the child that
  // failed.
  root.append(new CRVPropertyMapString("a/b", "x"));
  LogTail log;
  EXPECT_EQ(save_map(&root, dir.file("slash.xml")), NRVResult::kFailed);
  EXPECT_EQ(log.count("CRVPropertyMapReader:Attribute name holds the separator:a/b"), 1) << log.text();
  EXPECT_EQ(log.count("CRVPropertyMapReader:Save property map failed:code=-1 index=0"), 1);

  CRVPropertyMapString bad("S", "x");
  // The cast makes a privilege outside the enumeration. It has no text form, so saving fails and
  // the log shows the bare number.
  bad.setPrivilege(static_cast<PM::EPrivilegeType>(9));
  LogTail badLog;
  EXPECT_EQ(save_map(&bad, dir.file("bad.xml")), NRVResult::kFailed);
  EXPECT_EQ(badLog.count("CRVPropertyMapReader:App value failed:AttributePrivilege 9"), 1);
}

TEST(PropertyMapXml, Base64AgainstPython) {
  std::string python = fd::test::find_program("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is missing";
  // The lengths from 0 to 6 go through every remainder by three, and so through each padding: "f"
  // needs two fill characters, "fo" one and "foo" none. The later entries add bytes that are not
  // valid UTF-8 and characters from the Base64 alphabet itself.
  const std::vector<std::string> inputs = {"",       "f",      "fo", "foo", "foob", "fooba", "foobar",
                                           "\xC3\xA9t\xC3\xA9 \x01\xFF", "a+b/c=d?"};
  // One python run encodes every input, one line each.
  std::vector<std::string> argv = {python, "-c",
                                   "import base64,sys\n"
                                   "for a in sys.argv[1:]: print(base64.b64encode(a.encode('utf-8','surrogateescape')).decode())"};
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  std::string lines;
  ASSERT_EQ(fd::test::run(argv, &lines), 0);
  size_t pos = 0;
  for (const auto& in : inputs) {
    // Lines are matched to inputs by order. The empty input has an empty line of its own, which
    // must be consumed too, or each later comparison would be off by one.
    size_t end = lines.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string expected = lines.substr(pos, end - pos);
    pos = end + 1;
    CQVString encoded, decoded;
    EXPECT_EQ(PMR::Base64Encode(in.c_str(), encoded), NRVResult::kSuccess);
    EXPECT_EQ(s(encoded), expected) << in;
    EXPECT_EQ(PMR::Base64Decode(encoded, decoded), NRVResult::kSuccess);
    EXPECT_EQ(s(decoded), in);
  }
  // Decoding ends at the first fill character, so "Zm9vZg==Zm9v" gives "foo" and "f" and drops the
  // rest. Missing padding is accepted: "Zm9" carries 18 bits, of which two whole bytes are used,
  // while "Z" has only 6 bits and yields nothing.
  struct Odd {
    const char* in;
    const char* out;
  } odd[] = {{"Zm9vZg==Zm9v", "foof"}, {"Zg", "f"}, {"Zm9", "fo"}, {"Z", ""}, {"Zg==Zg==", "f"}};
  for (const auto& o : odd) {
    CQVString decoded;
    PMR::Base64Decode(o.in, decoded);
    EXPECT_EQ(s(decoded), o.out) << o.in;
  }
  EXPECT_STREQ(PMR::convert_table, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  EXPECT_EQ(PMR::fill_char, '=');
  EXPECT_EQ(PMR::COMBINED_NUMBER_ATTR, 4);
}

TEST(PropertyMapXml, SplittingAndNodeHelpers) {
  // A separator closes a field and does not open one at the end: "a/b/" gives the same two fields
  // as "a/b", and "/" gives one empty field. An empty text has no fields.
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {}}, {"a/b", {"a", "b"}}, {"a/b/", {"a", "b"}}, {"a//b", {"a", "", "b"}}, {"/", {""}}, {"//", {"", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& f : PMR::parseValue(c.text, "/")) got.push_back(s(f));
    EXPECT_EQ(got, c.fields) << c.text;
  }

  PM* made = nullptr;
  CQVString name = "N";
  EXPECT_EQ(PMR::CreatePropertyMapByType(static_cast<PM::EAttributeType>(9), name, &made), NRVResult::kFailed);
  EXPECT_EQ(PMR::CreatePropertyMapByType(PM::Structure, name, &made), NRVResult::kSuccess);
  // Takes ownership of the created node, while made still points at it for the checks. The failing
  // copies below reuse made, which cannot lose the node since owned keeps its own pointer.
  std::unique_ptr<PM> owned(made);
  EXPECT_EQ(made->getType(), PM::Structure);
  EXPECT_EQ(s(made->getAttrName()), "N");
  EXPECT_EQ(PMR::CreatePropertyMapCopy(nullptr, &made), NRVResult::kInvalidArgument);
  // A node of the plain base class has none of the concrete types, so there is nothing the copy
  // could be made as.
  CRVPropertyMap bare;
  EXPECT_EQ(PMR::CreatePropertyMapCopy(&bare, &made), NRVResult::kFailed);

  auto map = every_kind();
  // The call on the root reaches its children: the origin of Name, "Printer" before, becomes equal
  // to its current value.
  EXPECT_EQ(PMR::ResetOldValue(map.get()), NRVResult::kSuccess);
  auto* nameNode = map->find("Name")->getPropertyMapString();
  EXPECT_EQ(s(nameNode->getValueOrigin()), s(nameNode->getValue()));
  EXPECT_EQ(nameNode->getState(), PM::TemporarilyModified);  // states stay
  EXPECT_EQ(PMR::ResetOldValue(nullptr), NRVResult::kInvalidArgument);
}
