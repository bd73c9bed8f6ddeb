// The exported names of each library, as the loaders and the editor bind
// them: plain C names for the plug-in and adapter entry points and tables,
// the classes of the base for plug-ins that derive from them.
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The bare names of the 21 tables. Each stands for two symbols, the table and its SIZEOF_ count,
// and plug-ins put PLG_ in front of both. The spelling has to match the libraries letter for
// letter.
const std::vector<std::string> kTables = {
    "NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS", "NON_STANDARD_OUTPUT_MEDIUM_SIZE_ATTS",
    "BACKGROUNDELIMANATION", "DARKNESS_MODE_VALUES", "MAGNIFICATION_VALUES",
    "MAGNIFICATION_VALUES_WJ", "NEXT_ORIGINAL", "REMOTE_PRINT", "COLLATION", "RETRY",
    "SCAN_ATTS_INFO", "BOXIN_ATTS_INFO", "BOXOUT_ATTS_INFO", "FILE_TRASE_ATTS_INFO",
    "FAX_ATTS_INFO", "IFAX_ATTS_INFO", "MAIL_ATTS_INFO", "PRINT_ATTS_INFO",
    "EXTERNAL_SVC_ATTS_INFO", "HEADER_INFO", "SCALE_INFO"};

// Defined dynamic symbols of LIBRARY, demangled; run-time type information,
// instances of standard library templates and the indicators that the
// AddressSanitizer build adds to every global (__odr_asan.NAME) are left out.
std::set<std::string> Exports(const std::string& library) {
  std::string output;
  const std::string path = std::string(FD_BUILD_LIBDIR) + "/" + library;
  const std::string nm = fd::test::find_program("nm");
  // EXPECT is used here because the ASSERT macros return without a value, which a function with a
  // result cannot do.
  EXPECT_FALSE(nm.empty());
  // -D reads the dynamic symbols, which are what dlsym and the loader see, and --defined-only
  // leaves out the names the library merely imports.
  EXPECT_EQ(fd::test::run({nm, "-D", "-C", "--defined-only", path}, &output), 0) << output;
  std::set<std::string> names;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // A line holds the address, a blank, the type letter, another blank and the name, so the name
    // begins three characters after the first blank. The name may contain blanks itself, as in
    // "vtable for TLServiceScan", so the rest of the line is taken whole.
    const std::size_t type = line.find(' ');
    if (type == std::string::npos || line.size() < type + 3) continue;
    const std::string name = line.substr(type + 3);
    if (name.rfind("typeinfo", 0) == 0 || name.find("std::") != std::string::npos ||
        name.rfind("__odr_asan", 0) == 0)
      continue;
    // Constructors and destructors can have several symbols that demangle to the same text; the
    // set keeps one of them, so the lists below name each once.
    names.insert(name);
  }
  return names;
}

std::set<std::string> PluginExports(bool with_fax) {
  std::set<std::string> names = {"GetSupportedValue", "GetSupportedService",
                                 "IsAvailableAct4SelfItem", "IsAvailableAct4NextItem",
                                 "IsSupportedFunc"};
  for (const std::string& table : kTables) {
    // Plug-ins do not provide this table; only the adapter exports its name.
    if (table == "MAGNIFICATION_VALUES") continue;
    if (!with_fax && (table == "FAX_ATTS_INFO" || table == "IFAX_ATTS_INFO")) continue;
    names.insert("PLG_" + table);
    names.insert("PLG_SIZEOF_" + table);
  }
  return names;
}

// Whole sets are compared, so a name exported by accident fails just like a missing one.
TEST(Exports, PerModelPlugins) {
  EXPECT_EQ(Exports("libtldevz2210.so"), PluginExports(false));
  EXPECT_EQ(Exports("libtldevz3340.so"), PluginExports(true));
  // Without fax, 18 of the 21 tables remain, with two symbols each, plus the five functions. This
  // keeps the helper itself from losing names unnoticed.
  EXPECT_EQ(PluginExports(false).size(), 5u + 36u);
}

TEST(Exports, Adapter) {
  std::set<std::string> expected = {
      "TLA_Init", "TLA_Term", "TLA_GetDeviceCount", "TLA_GetDeviceInfo", "TLA_FreeDeviceInfo",
      "TLA_FindDevice", "TLA_SelectDevice", "TLA_IsSupportedVersion", "TLA_GetSupportedVersion",
      "TLA_GetSupportedService", "TLA_IsAvailableAct4SelfItem", "TLA_IsAvailableAct4NextItem",
      "TLA_IsSupportedFunc", "IsDMPQCommonDevice", "TLA_Update", "TLA_GetStatus",
      "TLA_SetStatus", "TLA_FreeStatus", "TLADevicePlugin::TLA_Term()"};
  // The adapter exports all 21 tables under their bare names, without PLG_, so they cannot be
  // confused with those of a plug-in.
  for (const std::string& table : kTables) {
    expected.insert(table);
    expected.insert("SIZEOF_" + table);
  }
  EXPECT_EQ(Exports("libtldevadapter.so"), expected);
}

TEST(Exports, Base) {
  std::set<std::string> expected = {
      "TLDevUtil::GetSysOidFigures(char const*)",
      "TLDevUtil::GetSysOidLastFigureValue(char const*)",
      "TLDevUtil::IsEqualSysOid(char const*, char const*, int)",
      "TLDevUtil::CompVersion(char const*, char const*)",
      "TLDevUtil::IsEmpty(char const*)",
      "TLEAttsInfo::operator=(TLEAttsInfo const&)"};
  // Seven names for each class. A plug-in that derives from a class links against these, the
  // vtable included, so none of them may become hidden.
  for (const std::string c : {"TLServiceScan", "TLServiceBox", "TLServiceFax", "TLServiceIFax",
                              "TLServiceFileTransfer", "TLServicePrint", "TLServiceMail",
                              "TLServiceExternalService"}) {
    expected.insert(c + "::" + c + "()");
    expected.insert(c + "::" + c + "(" + c + " const&)");
    expected.insert(c + "::~" + c + "()");
    expected.insert(c + "::operator=(" + c + " const&)");
    expected.insert(c + "::IsAvailable(int, TLE_item_t, TLE_item_t)");
    expected.insert(c + "::IsAvailable(int, TLE_item_t)");
    expected.insert("vtable for " + c);
  }
  EXPECT_EQ(Exports("libtldevbase.so"), expected);
}

}  // namespace
