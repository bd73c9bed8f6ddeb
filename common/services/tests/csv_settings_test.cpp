// The CSV settings file: the parser, the converters both ways and the
// writers.
#include <rvcommon/CRVCSVParser.h>
#include <rvcommon/CRVCSVToPropertyMap.h>
#include <rvcommon/CRVCSVWriter.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapToCSV.h>

#include <fd/testsupport.h>
#include <mfcstd/COleDateTime.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using qvstd::CQVString;

namespace {

// The tests take device settings through CSV in both directions and also try the parser and the
// writers alone. Target() and Device() build two devices, whose maps are merged into one text with
// a column per device. kTwoDevices is that text: the expected output of the merge and the input
// for building the maps again, so a change to the builders has to be made there too. Files go to a
// folder named after the running test, which each call of Folder() empties and creates anew, so
// anything written before a second call is gone.
std::string Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder = fs::path(FD_TEST_BINARY_DIR) / "csvsettings" / info->name();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

CRVCommonTarget Target(const char* id, const char* address) {
  CRVCommonTarget t;
  t.SetTargetID(id);
  t.SetAddress(address);
  t.SetDeviceType("test-product");
  t.SetAccountName("admin");
  // The comma and the quote force the writer to quote this cell and double the quote inside:
  // "pw,""1" in the file.
  t.SetPassword("pw,\"1");
  t.SetCommunity("pub");
  t.SetWriteCommunity("priv");
  t.SetKorrinPort(80);
  t.SetSNMPPort(161);
  t.SetHTTPPort(8080);
  return t;
}

CRVPropertyMapListOrStruct* Structure(const char* name) {
  return new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, name);
}

// Root: Name (first device only), Net with DHCP (and Mode on the second),
// Users with USERS items User holding Name.
std::unique_ptr<CRVPropertyMapListOrStruct> Device(bool first, int users) {
  // The smart pointer holds the root; the inner nodes are handed over as raw pointers through
  // append().
  auto root = std::unique_ptr<CRVPropertyMapListOrStruct>(Structure("Root"));
  if (first) root->append(new CRVPropertyMapString("Name", "abc"));
  auto* net = Structure("Net");
  net->append(new CRVPropertyMapBool("DHCP", first));
  if (!first) net->append(new CRVPropertyMapString("Mode", "auto"));
  root->append(net);
  auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Users");
  for (int i = 1; i <= users; ++i) {
    auto* user = Structure("User");
    // The first device's users are u1, u2 and so on, the second's v1, v2, so a value that lands in
    // the wrong device column shows up in the comparison.
    user->append(new CRVPropertyMapString("Name", (std::string(first ? "u" : "v") + std::to_string(i)).c_str()));
    list->append(user);
  }
  // A gap in the numbering: positions count, not numbers.
  if (users > 1) (*list)[1]->setAttrName("User#7");
  root->append(list);
  return root;
}

// Fourteen fixed rows come first: three for the service, the device titles and ten for the target.
// The settings start at row index 14. A bare "-" means that the device has no such node, as with
// Mode for the first device and users 4 and 5. The item named User#7 appears as User#2, its
// position in the list.
const char* const kTwoDevices =
    "Service,ServiceName,String,TestService\r\n"
    "Service,Version,String,3.0.3\r\n"
    "Service,TargetType,String,Device\r\n"
    "Path,Attribute,Type,Device 1 ,Device 2 \r\n"
    ",TargetID,String,D1,D2\r\n"
    ",Address,String,10.0.0.1,10.0.0.2\r\n"
    ",DeviceType,String,test-product,test-product\r\n"
    ",AccountName,String,admin,admin\r\n"
    ",Password,String,\"pw,\"\"1\",\"pw,\"\"1\"\r\n"
    ",CommunityRead,String,pub,pub\r\n"
    ",CommunityWrite,String,priv,priv\r\n"
    ",KorrinPort,NumberUnsigned,80,80\r\n"
    ",SNMPPort,NumberUnsigned,161,161\r\n"
    ",HTTPPort,NumberUnsigned,8080,8080\r\n"
    "Root,Name,String,abc,-\r\n"
    "Root.Net,DHCP,Boolean,true,false\r\n"
    "Root.Net,Mode,String,-,auto\r\n"
    "Root.Users[].User#1,Name,String,u1,v1\r\n"
    "Root.Users[].User#2,Name,String,u2,v2\r\n"
    "Root.Users[].User#3,Name,String,u3,v3\r\n"
    "Root.Users[].User#4,Name,String,-,v4\r\n"
    "Root.Users[].User#5,Name,String,-,v5\r\n";

// Cuts the text in front of the first settings row, which keeps the fourteen fixed rows, and then
// adds the asked number of plain string rows. With 0 it ends after the HTTPPort row, ready for a
// test to add its own.
std::string Header(int rows_after) {
  std::string text = std::string(kTwoDevices).substr(0, std::string(kTwoDevices).find("Root,Name"));
  for (int i = 0; i < rows_after; ++i) text += "Root,N" + std::to_string(i) + ",String,a,b\r\n";
  return text;
}

// The converter is given the address of the parser beside it, so an object of this type must not
// be copied or moved. The parser is declared first and so outlives the converter when both are
// destroyed.
struct Converted {
  CRVCSVParser parser;
  CRVCSVToPropertyMap converter;
  std::vector<CRVPropertyMap*> maps;
  bool ok = false;
  explicit Converted(const std::string& text) {
    // On a parse failure the constructor returns early: ok stays false and maps stays empty, so
    // callers must look at ok before using maps.
    if (!parser.parse_text(text.data(), static_cast<unsigned>(text.size()))) return;
    converter.setCSVParser(&parser);
    ok = converter.getPmList(maps);
  }
};

std::string StringAt(CRVPropertyMap* map, const char* path) {
  CRVPropertyMap* node = map->getNodeByPath(path);
  return node && node->getPropertyMapString() ? node->getPropertyMapString()->getValue().c_str() : "<none>";
}

}  // namespace

TEST(CSVParser, ReadsRowsQuotesAndRefusals) {
  // The column count is that of the widest row, and a refused text leaves both counts at 0. Blank
  // lines are dropped, but a line of bare commas counts as a row: "a" followed by ",," gives two
  // rows and three columns. Text after a closing quote refuses the whole input.
  struct Case {
    std::string text;
    bool header_check;
    int ok, rows, columns;
  } cases[] = {
      {"", false, 0, 0, 0},
      {"\r\n\r\n\r\n", false, 0, 0, 0},
      {"a,b", false, 0, 0, 0},  // no line end: no row
      {"Service,ServiceName,String,x\r\n", true, 1, 1, 4},
      {"service,ServiceName,String,x\r\n", true, 0, 0, 0},
      {"a,\"b,\"\"c\"\"\r\nd\",e\r\n\r\nf\r\n", false, 1, 2, 3},
      {"a,\"b\"x\r\n", false, 0, 0, 0},
      {"a\r\n,,\r\n", false, 1, 2, 3},
  };
  for (const Case& c : cases) {
    CRVCSVParser parser;
    // Set before parsing, as the first cell is then compared with "Service", case included.
    // Without the flag other tables are accepted.
    parser.set_IsValidServiceFile(c.header_check);
    EXPECT_EQ(parser.parse_text(c.text.data(), static_cast<unsigned>(c.text.size())), c.ok) << c.text;
    EXPECT_EQ(parser.get_rows_count(), c.rows) << c.text;
    EXPECT_EQ(parser.get_columns_count(), c.columns) << c.text;
  }
  CRVCSVParser parser;
  const std::string text = "a,\"b,\"\"c\"\"\r\nd\",\"-\"\r\n-\r\n";
  ASSERT_EQ(parser.parse_text(text.data(), static_cast<unsigned>(text.size())), 1);
  mfcstd::CString cell;
  EXPECT_EQ(parser.get_cell(0, 1, cell), 1);
  EXPECT_EQ(cell.str(), "b,\"c\"\r\nd");
  // The grid remembers the quotes although the cell text loses them. The converter needs this to
  // tell the text "-" from the bare mark for a missing node.
  EXPECT_TRUE(parser.is_quoted(0, 2));
  EXPECT_FALSE(parser.is_quoted(1, 0));
  EXPECT_EQ(parser.get_cell(1, 2, cell), 1);  // beyond the row's end
  EXPECT_EQ(cell.str(), "");
  mfcstd::CStringArray row;
  // There are two rows, so index 2 is the first one past the end and is refused, unlike a column
  // past a row's end, which reads as empty.
  EXPECT_EQ(parser.get_row(row, 2), 0);
  EXPECT_EQ(parser.parse_text(text.data(), static_cast<unsigned>(text.size())), 0);  // open: close first
  parser.close_csv();
  EXPECT_EQ(parser.get_rows_count(), 0);
}

TEST(PropertyMapToCSV, MergesDevicesByPathNameAndPosition) {
  CRVPropertyMapToCSV converter;
  CRVCommonTarget one = Target("D1", "10.0.0.1"), two = Target("D2", "10.0.0.2");
  auto first = Device(true, 3), second = Device(false, 5);
  // Each call adds one device column, so the order of the calls decides which target becomes
  // Device 1 and which Device 2.
  ASSERT_TRUE(converter.readPropertyMap(first.get(), &one, "TestService"));
  ASSERT_TRUE(converter.readPropertyMap(second.get(), &two, "TestService"));
  EXPECT_EQ(converter.getText(), kTwoDevices);

  const std::string folder = Folder();
  const std::string path = folder + "/two.csv";
  // Here 0 means success, while the parser and CRVCSVWriter return 1 for it.
  ASSERT_EQ(converter.writeCSV(path.c_str()), 0);
  EXPECT_EQ(fd::test::read_text(path), kTwoDevices);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The file holds passwords and community names as plain text, so its mode must give access to
  // the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // python3 reads the same grid.
  std::string grid;
  ASSERT_EQ(fd::test::run({fd::test::find_program("python3"), "-c",
                           "import csv,sys\n"
                           "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                           "print(len(rows), rows[8][3], rows[16][2:], rows[21])",
                           path},
                          &grid),
            0)
      << grid;
  // Counting from 0, row 8 is the password with the first device in column 3, row 16 is Mode and
  // row 21 the last user, which makes 22 rows.
  EXPECT_EQ(grid, "22 pw,\"1 ['String', '-', 'auto'] ['Root.Users[].User#5', 'Name', 'String', '-', 'v5']\n");

  CRVPropertyMapToCSV empty;
  // With no map read there is nothing to write: the answer is 1 and no file may appear.
  EXPECT_EQ(empty.writeCSV((folder + "/none.csv").c_str()), 1);
  EXPECT_FALSE(fs::exists(folder + "/none.csv"));
  EXPECT_FALSE(empty.readPropertyMap(nullptr, &one, "TestService"));
}

TEST(PropertyMapToCSV, WritesEachValueKind) {
  auto root = std::unique_ptr<CRVPropertyMapListOrStruct>(Structure("Root"));
  // A time of 0.0 is written as an empty cell, and an empty Time cell is read back as 0.
  root->append(new CRVPropertyMapTime("Never", 0.0));
  mfcstd::COleDateTime t;
  ASSERT_TRUE(t.ParseDateTime("2026/12/17 10:20:30"));
  root->append(new CRVPropertyMapTime("At", t.m_dt));
  // The largest unsigned value is written in signed form as -1. The import accepts both -1 and
  // 4294967295 for it.
  root->append(new CRVPropertyMapNumberUnsigned("Big", 4294967295u));
  root->append(new CRVPropertyMapNumberSigned("Neg", -7));
  // A binary value gets no row in the text, nor does the empty structure further down.
  root->append(new CRVPropertyMapBinary("Blob", BinaryTag{3, "abc"}));
  // Written in quotes, because a bare "-" would be read back as a node the device does not have.
  root->append(new CRVPropertyMapString("Dash", "-"));
  root->append(new CRVPropertyMapString("Quote", "say \"hi\""));
  root->append(Structure("Empty"));
  // Items that are plain values and not structures put the list in the path and their own name in
  // the attribute cell. Their numbers follow the position, so Name#3 and Name#7 are written as
  // Name#1 and Name#2.
  auto* names = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Names");
  names->append(new CRVPropertyMapString("Name", "x"));
  names->append(new CRVPropertyMapString("Name", "y"));
  (*names)[0]->setAttrName("Name#3");
  (*names)[1]->setAttrName("Name#7");
  root->append(names);
  CRVPropertyMapToCSV converter;
  CRVCommonTarget target = Target("D1", "10.0.0.1");
  ASSERT_TRUE(converter.readPropertyMap(root.get(), &target, "TestService"));
  const std::string text = converter.getText();
  // Compares everything from the first settings row to the end, so an unexpected row for Blob or
  // Empty would fail here.
  EXPECT_EQ(text.substr(text.find("Root,")),
            "Root,Never,Time,\r\n"
            "Root,At,Time,2026/12/17 10:20:30\r\n"
            "Root,Big,NumberUnsigned,-1\r\n"
            "Root,Neg,NumberSigned,-7\r\n"
            "Root,Dash,String,\"-\"\r\n"
            "Root,Quote,String,\"say \"\"hi\"\"\"\r\n"
            "Root.Names[],Name#1,String,x\r\n"
            "Root.Names[],Name#2,String,y\r\n");
}

TEST(CSVToPropertyMap, BuildsOneMapPerDevice) {
  Converted two(kTwoDevices);
  ASSERT_TRUE(two.ok);
  ASSERT_EQ(two.maps.size(), 2u);
  CRVPropertyMap* first = two.maps[0];
  CRVPropertyMap* second = two.maps[1];
  EXPECT_EQ(StringAt(first, "Service/ServiceName"), "TestService");
  // Some names differ between file and map: the TargetType row becomes commonTargetType, and
  // TargetID is found as CommonTarget/CommonTargetID.
  EXPECT_EQ(StringAt(first, "Service/commonTargetType"), "Device");
  EXPECT_EQ(StringAt(first, "Service/CommonTarget/Password"), "pw,\"1");
  EXPECT_EQ(StringAt(second, "Service/CommonTarget/CommonTargetID"), "D2");
  EXPECT_EQ(StringAt(first, "Service/Root/Name"), "abc");
  EXPECT_EQ(StringAt(second, "Service/Root/Name"), "<none>");  // its "-" removed it
  EXPECT_EQ(StringAt(first, "Service/Root/Net/Mode"), "<none>");
  CRVPropertyMap* mode = second->getNodeByPath("Service/Root/Net/Mode");
  ASSERT_NE(mode, nullptr);
  // An imported value is stored as the original one with the state Origin, so loading a file does
  // not mark the settings as modified.
  EXPECT_EQ(mode->getPropertyMapString()->getValueOrigin(), "auto");
  EXPECT_EQ(mode->getState(), CRVPropertyMap::Origin);
  EXPECT_EQ(StringAt(second, "Service/Root/Users/User#5/Name"), "v5");
  // "-" removes leaves only: the first device keeps two empty items.
  auto* users = first->getNodeByPath("Service/Root/Users")->getPropertyMapListOrStruct();
  ASSERT_EQ(users->count(), 5u);
  EXPECT_EQ((*users)[4]->getPropertyMapListOrStruct()->count(), 0u);
  uint32_t port = 0;
  auto* http = first->getNodeByPath("Service/CommonTarget/HTTPPort")->getPropertyMapNumberUnsigned();
  port = http->getValue();
  EXPECT_EQ(port, 8080u);

  // Cells that convert and cells that do not.
  const std::string header = Header(0);
  // Booleans are read without regard to case, but an empty one is refused, unlike an empty time.
  // An unknown type name or a path that starts with Device.X fails the conversion as a whole.
  struct Case {
    std::string rows;
    bool ok;
    std::string path;  // of a node to check in the first map
    std::string value;
  } cases[] = {
      {"Root,B,Boolean,TRUE,false\r\n", true, "Service/Root/B", "true"},
      {"Root,B,Boolean,,false\r\n", false, "", ""},
      {"Root,U,NumberUnsigned,-1,4294967295\r\n", true, "Service/Root/U", "4294967295"},
      {"Root,T,Time,,-\r\n", true, "Service/Root/T", "0"},
      {"Root,S,String,\"-\",-\r\n", true, "Service/Root/S", "-"},
      {"Root,S,Text,a,b\r\n", false, "", ""},
      {"Device.X,S,String,a,b\r\n", false, "", ""},
  };
  for (const Case& c : cases) {
    Converted converted(header + c.rows);
    EXPECT_EQ(converted.ok, c.ok) << c.rows;
    // Refused texts end here, since there may be no first map to look into.
    if (!c.ok || !converted.ok) continue;
    CRVPropertyMap* node = converted.maps[0]->getNodeByPath(c.path.c_str());
    ASSERT_NE(node, nullptr) << c.rows;
    std::string value;
    // The typed getters serve as the test of the node's kind: the one that fits gives a pointer
    // and fills in value.
    if (auto* b = node->getPropertyMapBool()) value = b->getValue() ? "true" : "false";
    if (auto* u = node->getPropertyMapNumberUnsigned()) value = std::to_string(u->getValue());
    if (auto* t = node->getPropertyMapTime()) value = t->getValue() == 0.0 ? "0" : "time";
    if (auto* s = node->getPropertyMapString()) value = s->getValue().c_str();
    EXPECT_EQ(value, c.value) << c.rows;
    if (c.path == "Service/Root/U") {
      auto* second_u = converted.maps[1]->getNodeByPath("Service/Root/U")->getPropertyMapNumberUnsigned();
      // The first device has -1 in its cell and the second 4294967295, and both must end up as the
      // same number.
      EXPECT_EQ(second_u->getValue(), 4294967295u);
    }
    if (c.path == "Service/Root/S") {
      // The first device's quoted dash stayed as text, while the second's bare dash on the same
      // row removed the node.
      EXPECT_EQ(converted.maps[1]->getNodeByPath("Service/Root/S"), nullptr);
    }
  }
  // Thirteen rows: neither the service information nor the list.
  const std::string short_text = header.substr(0, header.find(",HTTPPort"));
  CRVCSVParser parser;
  ASSERT_EQ(parser.parse_text(short_text.data(), static_cast<unsigned>(short_text.size())), 1);
  CRVCSVToPropertyMap converter;
  converter.setCSVParser(&parser);
  CRVPropertyMap* info = nullptr;
  std::vector<CRVPropertyMap*> maps;
  EXPECT_FALSE(converter.getPmServiceInfo(info));
  EXPECT_FALSE(converter.getPmList(maps));
}

TEST(CSVWriter, WritesCellByCell) {
  const std::string path = Folder() + "/cells.csv";
  CRVCSVWriter writer;
  ASSERT_EQ(writer.open_csv(path.c_str()), 1);
  // A second open is refused while a file is open, and the first one goes on being written.
  EXPECT_EQ(writer.open_csv(path.c_str()), 0);
  mfcstd::CString a("a"), bc("b,c"), x("x"), late("late");
  EXPECT_EQ(writer.append_cell(a), 1);
  EXPECT_EQ(writer.append_cell(bc), 1);
  EXPECT_EQ(writer.end_row(), 1);
  // Jumps from row 1 to row 3: the writer fills in two empty rows and, for column 1, a leading
  // comma.
  EXPECT_EQ(writer.set_cell(3, 1, x), 1);
  // Cells go out in order, so a position before the current one can no longer be written and is
  // refused.
  EXPECT_EQ(writer.set_cell(1, 0, late), 0);
  EXPECT_EQ(writer.close_csv(), 1);
  // Closing does not end the last row, so the file stops after x without a line end.
  EXPECT_EQ(fd::test::read_text(path), "a,\"b,c\"\r\n\r\n\r\n,x");

  // The row writer in its three modes.
  CRVPMCSVWriter rows_writer;
  CSVRowList rows;
  mfcstd::CStringArray row;
  row.Add("1");
  row.Add("two \"2\"");
  // The list keeps the address of the row and not a copy, so the later SetAt() changes what the
  // append writes. The row has to live as long as the list is used.
  rows.AddTail(&row);
  // Folder() clears the directory again, which removes cells.csv; that file has been closed and
  // compared by now.
  const std::string other = Folder() + "/rows.csv";
  // Overwriting needs a file that is already there. None exists yet, so the open fails, and the
  // next line creates it.
  EXPECT_EQ(rows_writer.write_csv(&rows, other.c_str(), CSV_WRITE_OVERWRITE), CRVPMCSVWriter::kOpenFailed);
  EXPECT_EQ(rows_writer.write_csv(&rows, other.c_str(), CSV_WRITE_CREATE), 0);
  row.SetAt(1, "x");
  EXPECT_EQ(rows_writer.write_csv(&rows, other.c_str(), CSV_WRITE_APPEND), 0);
  EXPECT_EQ(fd::test::read_text(other), "1,\"two \"\"2\"\"\"\r\n1,x\r\n");
  CSVRowList none;
  // An empty list is refused even in the mode that may create the file.
  EXPECT_EQ(rows_writer.write_csv(&none, other.c_str(), CSV_WRITE_CREATE), CRVPMCSVWriter::kRefused);
}
