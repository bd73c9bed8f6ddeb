// The capability adapter as the editor uses it.  The adapter reads its model
// map from its own folder, so each test suite runs a copy of the adapter and
// the plug-ins in a private folder whose map the test writes.
#include "tldevadapter.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each id has 15 components. The two Z2210 ids differ only in the last one, so they agree on the
// first 14, while the Z3340 id already differs in the 13th (2 instead of 1). The prefix lookups
// below rely on exactly these distances.
const std::string kZ2210a = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
const std::string kZ2210b = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.2";
const std::string kZ3340a = "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1";

// The adapter's exports, bound by name from the private copy.
struct Adapter {
  void* module = nullptr;
  // The pointer types come from the declarations in the header, so a changed signature shows up
  // where the tests call it. The only Adapter object has static storage, which makes these
  // pointers null until Bind fills them.
  decltype(&TLA_Init) Init;
  decltype(&TLA_Term) Term;
  decltype(&TLA_GetDeviceCount) GetDeviceCount;
  decltype(&TLA_GetDeviceInfo) GetDeviceInfo;
  decltype(&TLA_FreeDeviceInfo) FreeDeviceInfo;
  decltype(&TLA_FindDevice) FindDevice;
  decltype(&TLA_SelectDevice) SelectDevice;
  decltype(&TLA_IsSupportedVersion) IsSupportedVersion;
  decltype(&TLA_GetSupportedVersion) GetSupportedVersion;
  decltype(&TLA_GetSupportedService) GetSupportedService;
  decltype(&TLA_IsAvailableAct4SelfItem) IsAvailableAct4SelfItem;
  decltype(&TLA_IsAvailableAct4NextItem) IsAvailableAct4NextItem;
  decltype(&TLA_IsSupportedFunc) IsSupportedFunc;
  decltype(&IsDMPQCommonDevice) IsCommonDevice;
  decltype(&TLA_Update) Update;
  decltype(&TLA_GetStatus) GetStatus;
  decltype(&TLA_SetStatus) SetStatus;
  decltype(&TLA_FreeStatus) FreeStatus;

  // T is deduced from the member passed in, so the cast always yields the type that member was
  // declared with. A missing name is a fatal failure, but it returns only from Bind; SetUp goes on
  // with the next name, and the test body is then skipped.
  template <typename T>
  void Bind(T& fn, const char* name) {
    fn = reinterpret_cast<T>(dlsym(module, name));
    ASSERT_NE(fn, nullptr) << name;
  }
  template <typename Row>
  Row* Table(const std::string& name) const {
    // For a variable, dlsym gives the address of the variable, here of the exported pointer, hence
    // the Row** and the one dereference. The pointer is read afresh on each call, so a test sees
    // the table as the last Init, Update, SetStatus or Term left it. The name must be one the
    // adapter exports.
    return *static_cast<Row**>(dlsym(module, name.c_str()));
  }
  int Count(const std::string& name) const {
    // The count is a number of rows, not of bytes: Count("FAX_ATTS_INFO") reads
    // SIZEOF_FAX_ATTS_INFO and gives 11 for the larger model.
    return *static_cast<std::int32_t*>(dlsym(module, ("SIZEOF_" + name).c_str()));
  }
};

class AdapterTest : public ::testing::Test {
 protected:
  // The folder and the loaded module are shared by all tests of the suite. State inside the module
  // therefore outlives a single test, which is why TearDown calls Term and SetUp puts the
  // installed map back.
  static inline fd::test::TempDir* dir = nullptr;
  static inline Adapter tla;

  static void SetUpTestSuite() {
    dir = new fd::test::TempDir("tldevadapter");
    // The adapter, its libraries and the plug-ins it loads from its folder.
    for (const char* lib : {"libtldevadapter.so", "libtldevbase.so", "libfd_dynlib.so",
                            "libfd_xml.so", "libtldevz2210.so", "libtldevz3340.so"}) {
      fs::copy_file(fs::path(FD_BUILD_LIBDIR) / lib, fs::path(dir->path()) / lib);
    }
    // copy_file does not create parent folders, so this one has to exist before UseInstalledMap or
    // WriteMap puts a map into it.
    fs::create_directories(dir->file("editor/schema"));
    // A real plug-in is placed in the subfolder, so that when "sub/libtldevz2210.so" is refused
    // later, a missing file cannot be the reason.
    fs::create_directories(dir->file("sub"));
    fs::copy_file(dir->file("libtldevz2210.so"), dir->file("sub/libtldevz2210.so"));
    // RTLD_NOW resolves the functions at load time, so an unresolved one shows here and not in the
    // middle of a test. RTLD_LOCAL keeps the exports out of the global scope; they are reached
    // only through this handle. A failed load is reported by SetUp.
    tla.module = dlopen(dir->file("libtldevadapter.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  static void TearDownTestSuite() {
    // This runs even when dlopen failed, hence the check. The module is closed before its folder
    // object is deleted.
    if (tla.module != nullptr) dlclose(tla.module);
    delete dir;
  }

  void SetUp() override {
    // Reading dlerror also clears it, so after a failed load the reason appears with the first
    // test only.
    ASSERT_NE(tla.module, nullptr) << dlerror();
    tla.Bind(tla.Init, "TLA_Init");
    tla.Bind(tla.Term, "TLA_Term");
    tla.Bind(tla.GetDeviceCount, "TLA_GetDeviceCount");
    tla.Bind(tla.GetDeviceInfo, "TLA_GetDeviceInfo");
    tla.Bind(tla.FreeDeviceInfo, "TLA_FreeDeviceInfo");
    tla.Bind(tla.FindDevice, "TLA_FindDevice");
    tla.Bind(tla.SelectDevice, "TLA_SelectDevice");
    tla.Bind(tla.IsSupportedVersion, "TLA_IsSupportedVersion");
    tla.Bind(tla.GetSupportedVersion, "TLA_GetSupportedVersion");
    tla.Bind(tla.GetSupportedService, "TLA_GetSupportedService");
    tla.Bind(tla.IsAvailableAct4SelfItem, "TLA_IsAvailableAct4SelfItem");
    tla.Bind(tla.IsAvailableAct4NextItem, "TLA_IsAvailableAct4NextItem");
    tla.Bind(tla.IsSupportedFunc, "TLA_IsSupportedFunc");
    tla.Bind(tla.IsCommonDevice, "IsDMPQCommonDevice");
    tla.Bind(tla.Update, "TLA_Update");
    tla.Bind(tla.GetStatus, "TLA_GetStatus");
    tla.Bind(tla.SetStatus, "TLA_SetStatus");
    tla.Bind(tla.FreeStatus, "TLA_FreeStatus");
    // The map comes last but still before any Init, so a test starts from the installed models
    // unless it calls WriteMap before its own Init.
    UseInstalledMap();
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when Term may still be null. Several tests have
    // already called Term themselves, so it has to bear being called twice in a row.
    if (tla.Term != nullptr) tla.Term();
  }

  static void UseInstalledMap() {
    // An earlier test may have left its own map here, and without overwrite_existing copy_file
    // would fail on the existing file.
    fs::copy_file(fs::path(FD_BUILD_LIBDIR) / "editor/schema/model-map.xml",
                  dir->file("editor/schema/model-map.xml"), fs::copy_options::overwrite_existing);
  }
  // Replaces the whole map. The text goes in unescaped, so it must be well-formed elements with
  // the tle prefix, as Info and Oid build them. Tests call it before Init, and call Term between
  // two maps.
  static void WriteMap(const std::string& infos) {
    fd::test::write_text(dir->file("editor/schema/model-map.xml"),
                         "<?xml version=\"1.0\"?>\n<tle:Map xmlns:tle=\"urn:x\">" + infos +
                             "</tle:Map>\n");
  }
  static std::string Info(const std::string& plugin, const std::string& oids,
                          const std::string& device_class = "s-model", bool pool = true) {
    // The plug-in name is used twice, as the interpreter name and as the plug-in to load. Without
    // pool service the element is left out altogether rather than written as false; such a model
    // is listed, but Init without a device does not load its plug-in.
    return "<tle:DeviceInfo><tle:TargetInterpreters name=\"" + plugin + "\">" + oids +
           "</tle:TargetInterpreters><tle:Plugin>" + plugin + "</tle:Plugin><tle:Model>" +
           device_class + "</tle:Model>" +
           (pool ? "<tle:PoolService>true</tle:PoolService>" : "") + "</tle:DeviceInfo>";
  }
  static std::string Oid(const std::string& oid, const std::string& version) {
    return "<tle:MachineOID tle:version=\"" + version + "\">" + oid + "</tle:MachineOID>";
  }
  // Gives the value list of the first row with this attribute, in table order, without the end
  // mark. An empty result means the row has no values; {-2} means there is no such row, so the two
  // cases look different in a failed comparison.
  static std::vector<std::int32_t> Values(const std::string& table, TLEOid attribute) {
    const auto* rows = tla.Table<TLEAttsInfo>(table);
    for (int i = 0; i < tla.Count(table); ++i) {
      if (rows[i].attribute != attribute) continue;
      std::vector<std::int32_t> values;
      // The null check comes first because a row may have no list at all.
      for (const std::int32_t* v = rows[i].values; v && *v != TLE_VALUES_END; ++v) {
        values.push_back(*v);
      }
      return values;
    }
    return {-2};
  }
};

TEST_F(AdapterTest, InitWithADeviceSelectsItsModel) {
  struct Case { std::string oid; int services; int fax_rows; const char* version; };
  // The service value and the number of fax rows go together: 487 with 0 rows, 511 with 11. A
  // wrongly chosen model therefore fails on more than one check. The last three ids lie under
  // another branch but lead to the same two results.
  const Case cases[] = {
      {kZ2210a, 487, 0, "3.0"},
      {kZ3340a, 511, 11, "3.0.1"},
      {"1.3.6.1.4.1.297.1.11.93.1.31.2.1.77", 511, 11, "3.0.1"},  // agrees on 14 components
      // Models of the installed device plug-ins, by either product id.
      {"1.3.6.1.4.1.253.8.62.1.20.4.22", 487, 0, "3.0"},
      {"1.3.6.1.4.1.253.8.62.1.30.2.4.1", 487, 0, "3.0"},
      {"1.3.6.1.4.1.253.8.62.1.20.4.19", 511, 11, "3.0.1"},
  };
  for (const Case& c : cases) {
    // Every case runs a full Init and Term, so nothing selected for one id can carry over to the
    // next.
    ASSERT_EQ(tla.Init(c.oid.c_str()), TLA_OK) << c.oid;
    EXPECT_EQ(tla.GetDeviceCount(), 1);
    EXPECT_EQ(tla.GetSupportedService(0), c.services);
    EXPECT_EQ(tla.Count("FAX_ATTS_INFO"), c.fax_rows);
    EXPECT_EQ(tla.Count("SCAN_ATTS_INFO"), 13);
    // The plug-ins do not export this table, yet the adapter still offers the name, with no rows.
    EXPECT_EQ(tla.Count("MAGNIFICATION_VALUES"), 0);
    EXPECT_STREQ(tla.GetSupportedVersion(c.oid.c_str()), c.version);
    EXPECT_EQ(tla.IsSupportedFunc(3, 0), 1);
    tla.Term();
    // Term sets the exported pointer back to null, so a caller that reads it afterwards finds no
    // stale table.
    EXPECT_EQ(tla.Table<void>("SCAN_ATTS_INFO"), nullptr);
  }
  // The first id differs in the 13th component, too early for a match on 14. The other two are
  // near misses of the known id ending in 4.22: one ends in 4.2, which is only a textual prefix of
  // it, and one has an extra component. Neither may match.
  for (const char* unknown : {"1.3.6.1.4.1.297.1.11.93.1.31.9.1.1", "1.3.6.1.4.1.253.8.62.1.20.4.2",
                              "1.3.6.1.4.1.253.8.62.1.20.4.22.2"}) {
    EXPECT_EQ(tla.Init(unknown), TLA_FAILED) << unknown;
    // Term is also called after a failed Init, and the next Init starts afresh.
    tla.Term();
  }
  EXPECT_EQ(tla.GetDeviceCount(), 0);
}

TEST_F(AdapterTest, WithoutDeviceMergesTheSelectedModels) {
  ASSERT_EQ(tla.Init(""), TLA_OK);
  // The two pool-service models first, then the nine models of the device
  // plug-ins, whose capability plug-ins are loaded only for a device.
  ASSERT_EQ(tla.GetDeviceCount(), 11);
  EXPECT_EQ(tla.GetSupportedService(0), 0);  // nothing selected yet
  EXPECT_EQ(tla.Table<void>("SCAN_ATTS_INFO"), nullptr);
  EXPECT_EQ(tla.IsAvailableAct4SelfItem(TLE_ITEM_FAX, TLE_ITEM_MAIL, TLE_OP_DELETE, nullptr), 1);

  EXPECT_EQ(tla.SelectDevice(-1, 1), TLA_INVALID_ARGUMENT);  // only the loaded ones are selected
  EXPECT_EQ(tla.SelectDevice(2, 1), TLA_INVALID_ARGUMENT);
  // The call with -1 reported an error because the nine listed models could not be selected, but
  // it did select the two loaded ones; the results below are those of both together.
  ASSERT_EQ(tla.Update(), TLA_OK);
  // 487 is what the two models have in common: 511 & 487 = 487.
  EXPECT_EQ(tla.GetSupportedService(0), 487);
  // The smaller model has no fax rows, and a merged table keeps only rows that every selected
  // model has.
  EXPECT_EQ(tla.Count("FAX_ATTS_INFO"), 0);
  EXPECT_EQ(tla.Count("IFAX_ATTS_INFO"), 0);
  EXPECT_EQ(tla.Count("FILE_TRASE_ATTS_INFO"), 13);
  // The order counts as well as the values: 70104 stands before 70103, so the lists are not sorted
  // by the merge.
  EXPECT_EQ(Values("MAIL_ATTS_INFO", 70100), (std::vector<std::int32_t>{70101, 70104, 70103, 70106}));
  EXPECT_EQ(Values("MAIL_ATTS_INFO", 70112),
            (std::vector<std::int32_t>{70113, 70114, 70115, 70116, 70117}));
  EXPECT_EQ(tla.Count("DARKNESS_MODE_VALUES"), 7);
  // A null id asks about the selection instead of one device, and the lower of 3.0 and 3.0.1 is
  // the answer.
  EXPECT_STREQ(tla.GetSupportedVersion(nullptr), "3.0");

  // Fax is offered only while the smaller model is not selected.
  struct Pair { int kind; int first; int other; int op; int both; int larger; };
  // In each row, kind is the item asked about, first opens the flow and other is its neighbour.
  // The last two numbers are the expected answers with both models selected and with only the
  // larger one. The call takes them in another order: first, kind, other, op.
  const Pair pairs[] = {
      {TLE_ITEM_IFAX, TLE_ITEM_SCAN, TLE_ITEM_PRINT, TLE_OP_APPEND, 0, 1},
      {TLE_ITEM_SCAN, TLE_ITEM_SCAN, TLE_ITEM_PRINT, TLE_OP_APPEND, 1, 1},
      {TLE_ITEM_SCAN, TLE_ITEM_SCAN, TLE_ITEM_SCAN, TLE_OP_APPEND, 0, 0},
      {TLE_ITEM_MAIL, TLE_ITEM_SCAN, TLE_ITEM_PRINT, TLE_OP_DROP, 1, 1},
      {TLE_ITEM_FAX, TLE_ITEM_BOX_IN, TLE_ITEM_MAIL, TLE_OP_APPEND, 0, 1},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(tla.IsAvailableAct4NextItem(static_cast<TLE_item_t>(p.first), p.kind,
                                          static_cast<TLE_item_t>(p.other), p.op, nullptr),
              p.both)
        << p.kind << " -> " << p.other;
  }
  // Index 0 is the smaller model. With it gone, the fax rows and the value 511 of the larger one
  // come back at the next Update.
  ASSERT_EQ(tla.SelectDevice(0, 0), TLA_OK);
  ASSERT_EQ(tla.Update(), TLA_OK);
  EXPECT_EQ(tla.Count("FAX_ATTS_INFO"), 11);
  EXPECT_EQ(tla.GetSupportedService(0), 511);
  for (const Pair& p : pairs) {
    EXPECT_EQ(tla.IsAvailableAct4NextItem(static_cast<TLE_item_t>(p.first), p.kind,
                                          static_cast<TLE_item_t>(p.other), p.op, nullptr),
              p.larger)
        << p.kind << " -> " << p.other;
  }
  // Only the item in front of the fax differs: behind a scan it cannot move up, behind a mail it
  // can.
  EXPECT_EQ(tla.IsAvailableAct4SelfItem(TLE_ITEM_FAX, TLE_ITEM_SCAN, TLE_OP_MOVE_UP, ""), 0);
  EXPECT_EQ(tla.IsAvailableAct4SelfItem(TLE_ITEM_FAX, TLE_ITEM_MAIL, TLE_OP_MOVE_UP, ""), 1);
}

TEST_F(AdapterTest, SavedStatusRestoresSelectionAndTables) {
  ASSERT_EQ(tla.Init(""), TLA_OK);
  tla.SelectDevice(1, 1);
  ASSERT_EQ(tla.Update(), TLA_OK);
  // The address is kept because it tells a reused table from a rebuilt one with the same contents.
  auto* before = tla.Table<TLEAttsInfo>("FAX_ATTS_INFO");
  ASSERT_EQ(tla.Count("FAX_ATTS_INFO"), 11);
  ASSERT_EQ(tla.Update(), TLA_OK);  // unchanged selection: nothing rebuilt
  EXPECT_EQ(tla.Table<TLEAttsInfo>("FAX_ATTS_INFO"), before);

  TLAStatus saved{};
  // The saved handle shares the current tables instead of copying them, so they stay alive while
  // another selection is in use.
  tla.GetStatus(&saved);
  // Index -1 with 0 clears every selection; then only the smaller model is chosen, which has no
  // fax rows.
  tla.SelectDevice(-1, 0);
  tla.SelectDevice(0, 1);
  ASSERT_EQ(tla.Update(), TLA_OK);
  EXPECT_EQ(tla.Count("FAX_ATTS_INFO"), 0);
  tla.SetStatus(&saved);
  // The handle is released right after the restore, so from here on only the current selection
  // keeps the tables alive.
  tla.FreeStatus(&saved);
  EXPECT_EQ(tla.Table<TLEAttsInfo>("FAX_ATTS_INFO"), before);
  EXPECT_EQ(tla.Count("FAX_ATTS_INFO"), 11);
  // Row 10 is the last of the 11 rows, so the read reaches the end of the table.
  EXPECT_EQ(before[10].attribute, 73153);  // still owned by the current selection
  EXPECT_EQ(tla.GetSupportedService(0), 511);
  TLADeviceInfo info{};
  ASSERT_EQ(tla.GetDeviceInfo(0, &info), TLA_OK);
  tla.FreeDeviceInfo(&info);
  ASSERT_EQ(tla.Update(), TLA_OK);  // the restored selection is current: nothing to do
  EXPECT_EQ(tla.Table<TLEAttsInfo>("FAX_ATTS_INFO"), before);
}

TEST_F(AdapterTest, StatusBeforeAnyUpdateIsClean) {
  ASSERT_EQ(tla.Init(""), TLA_OK);
  TLAStatus saved{};
  tla.GetStatus(&saved);
  // Even with no tables built yet the handle carries a counter, so it can be restored and freed
  // like any other.
  ASSERT_NE(saved.refCount, nullptr);
  tla.SelectDevice(0, 1);
  ASSERT_EQ(tla.Update(), TLA_OK);
  EXPECT_EQ(tla.Count("SCAN_ATTS_INFO"), 13);
  tla.SetStatus(&saved);
  tla.FreeStatus(&saved);
  // Both the tables and the selection go back: no rows, and no services because no model is
  // selected any more.
  EXPECT_EQ(tla.Count("SCAN_ATTS_INFO"), 0);
  EXPECT_EQ(tla.GetSupportedService(0), 0);
  TLAStatus empty{};
  tla.SetStatus(&empty);  // a cleared handle changes nothing
  tla.FreeStatus(&empty);
}

TEST_F(AdapterTest, DeviceInfoAndLookups) {
  // The first model has two ids with versions 3.0.1 and 2.0; the second has one id, another class
  // and no pool service.
  WriteMap(Info("libtldevz2210.so", Oid(kZ2210a, "3.0.1") + Oid(kZ2210b, "2.0"), "r-model") +
           Info("libtldevz3340.so", Oid(kZ3340a, "3.0"), "other", false));
  ASSERT_EQ(tla.Init(nullptr), TLA_OK);
  TLADeviceInfo info{};
  // Index -1 describes all models together. Only the version is filled, with the lowest of 3.0.1,
  // 2.0 and 3.0; name and ids stay null because they belong to a single model.
  ASSERT_EQ(tla.GetDeviceInfo(-1, &info), TLA_OK);
  EXPECT_STREQ(info.version, "2.0");
  EXPECT_EQ(info.name, nullptr);
  EXPECT_EQ(info.oids, nullptr);
  tla.FreeDeviceInfo(&info);

  ASSERT_EQ(tla.GetDeviceInfo(0, &info), TLA_OK);
  EXPECT_EQ(info.deviceClass, TLA_CLASS_R_MODEL);
  EXPECT_STREQ(info.name, "libtldevz2210.so");
  EXPECT_STREQ(info.version, "2.0");
  EXPECT_EQ(info.poolService, 1);
  ASSERT_EQ(info.oidCount, 2);
  // One side is a std::string, so this compares the text and not the pointers.
  EXPECT_EQ(info.oids[0], kZ2210a);
  // The versions run parallel to the ids, so entry 1 belongs to the second id.
  EXPECT_STREQ(info.versions[1], "2.0");
  // The id list ends with a null pointer after its two entries, so it can be walked without the
  // count.
  EXPECT_EQ(info.oids[2], nullptr);
  // Freed before the same structure is filled again, since the next call would overwrite the
  // pointers.
  tla.FreeDeviceInfo(&info);
  ASSERT_EQ(tla.GetDeviceInfo(1, &info), TLA_OK);
  EXPECT_EQ(info.deviceClass, TLA_CLASS_OTHER);
  EXPECT_EQ(info.poolService, 0);
  tla.FreeDeviceInfo(&info);

  // The second argument is the number of leading components to compare; 0 asks for the whole id.
  // The id ending in 5 is thus unknown with 0 but finds model 1 with 14.
  EXPECT_EQ(tla.FindDevice(kZ3340a.c_str(), 0), 1);
  EXPECT_EQ(tla.FindDevice("1.3.6.1.4.1.297.1.11.93.1.31.2.1.5", 0), -1);
  EXPECT_EQ(tla.FindDevice("1.3.6.1.4.1.297.1.11.93.1.31.2.1.5", 14), 1);
  // Both of the first model's sysObjectIDs agree; the higher version is kept.
  EXPECT_EQ(tla.FindDevice("1.3.6.1.4.1.297.1.11.93.1.31.1.1.5", 14), 0);
  // An id of exactly 14 components is long enough for a comparison of 14.
  EXPECT_EQ(tla.FindDevice("1.3.6.1.4.1.297.1.11.93.1.31.1.1", 14), 0);
  EXPECT_EQ(tla.FindDevice("1.3.6.1.4.1.297.1.11.93.1.31.1.11", 14), -1);  // whole arcs only
  EXPECT_EQ(tla.FindDevice(nullptr, 14), -1);
  // True for this id of 11 components itself, but not for one that continues below it.
  EXPECT_TRUE(tla.IsCommonDevice("1.3.6.1.4.1.297.1.11.93.1"));
  EXPECT_FALSE(tla.IsCommonDevice("1.3.6.1.4.1.297.1.11.93.1.1"));
  EXPECT_FALSE(tla.IsCommonDevice(nullptr));
}

TEST_F(AdapterTest, BadIndexesAndModelsWithoutPluginAreRefused) {
  WriteMap(Info("libtldevz2210.so", Oid(kZ2210a, "3.0")) +
           Info("libtldevz3340.so", Oid(kZ3340a, "3.0.1"), "s-model", false));
  ASSERT_EQ(tla.Init(""), TLA_OK);
  TLADeviceInfo info{};
  // With two models the indexes 0 and 1 are valid, and -1 means all of them. These three lie just
  // outside on either side and far beyond, and a refused call leaves the structure untouched.
  for (int index : {2, -2, 1000}) {
    EXPECT_EQ(tla.GetDeviceInfo(index, &info), TLA_INVALID_ARGUMENT) << index;
    EXPECT_EQ(info.name, nullptr);
    EXPECT_EQ(tla.SelectDevice(index, 1), TLA_INVALID_ARGUMENT) << index;
  }
  // The second model is listed, but its plug-in was never loaded.
  EXPECT_EQ(tla.SelectDevice(1, 1), TLA_INVALID_ARGUMENT);
  EXPECT_EQ(tla.SelectDevice(-1, 1), TLA_INVALID_ARGUMENT);
  ASSERT_EQ(tla.Update(), TLA_OK);
  // Model 0 was selected although the call with -1 reported an error.
  EXPECT_EQ(tla.GetSupportedService(0), 487);
  EXPECT_EQ(tla.Count("SCAN_ATTS_INFO"), 13);
  // Clearing the selection of a model that was never loaded is accepted; only setting it is
  // refused.
  EXPECT_EQ(tla.SelectDevice(1, 0), TLA_OK);
}

TEST_F(AdapterTest, PluginNamesMayOnlyNameAFileBesideTheAdapter) {
  struct Case { std::string plugin; int result; };
  // The first three names all lead to an existing plug-in, the first one even back into the same
  // folder, so it is the path in the name that is refused. The bare name in the last row finds
  // libtldevz2210.so.
  const Case cases[] = {
      {"../" + fs::path(dir->path()).filename().string() + "/libtldevz2210.so", TLA_PLUGIN_FAILED},
      {"sub/libtldevz2210.so", TLA_PLUGIN_FAILED},
      {dir->file("libtldevz2210.so"), TLA_PLUGIN_FAILED},
      {"libtldevmissing.so", TLA_PLUGIN_FAILED},
      {"libtldevbase.so", TLA_PLUGIN_FAILED},  // loads, but has no entry points
      {"tldevz2210", TLA_OK},
  };
  for (const Case& c : cases) {
    WriteMap(Info(c.plugin, Oid(kZ2210a, "3.0")));
    EXPECT_EQ(tla.Init(kZ2210a.c_str()), c.result) << c.plugin;
    tla.Term();
  }
  // A missing map gives the general failure, not the plug-in failure of the cases above.
  fs::remove(dir->file("editor/schema/model-map.xml"));
  EXPECT_EQ(tla.Init(""), TLA_FAILED);
}

TEST_F(AdapterTest, DeviceClassAndVersionDecideServicesAndFunctions) {
  struct Case {
    const char* plugin; const char* device_class; const char* version;
    int services; int func1; int version301;
  };
  // The r-model services fit the value of the plug-in cut down by 74: 511 & 74 = 74 and 487 & 74 =
  // 66. In the version column 3.0 accepts a request for 3.0.1 but 3.0.0 does not, so a left-out
  // component is not the same as a zero.
  const Case cases[] = {
      {"libtldevz3340.so", "r-model", "3.0.1", 74, 0, 1},
      {"libtldevz2210.so", "r-model", "3.0.1", 66, 0, 1},
      {"libtldevz3340.so", "s-model", "3.0.0", 511, 0, 0},
      {"libtldevz3340.so", "s-model", "2.9", 511, 0, 0},
      {"libtldevz3340.so", "s-model", "3.0", 511, 1, 1},
      {"libtldevz2210.so", "s-model", "3.1", 487, 1, 1},
  };
  for (const Case& c : cases) {
    // The same id is used with either plug-in: the map alone ties an id to a plug-in, a class and
    // a version.
    WriteMap(Info(c.plugin, Oid(kZ3340a, c.version), c.device_class));
    ASSERT_EQ(tla.Init(""), TLA_OK);
    ASSERT_EQ(tla.SelectDevice(0, 1), TLA_OK);
    EXPECT_EQ(tla.GetSupportedService(0), c.services) << c.plugin << " " << c.device_class;
    EXPECT_EQ(tla.IsSupportedFunc(1, 0), c.func1) << c.device_class << " " << c.version;
    EXPECT_EQ(tla.IsSupportedFunc(3, 0), 1);
    EXPECT_EQ(tla.IsSupportedFunc(0x10003, 0), 0);  // the plug-ins know no any-model request
    EXPECT_EQ(tla.IsSupportedFunc(0x10002, 0), 0);
    EXPECT_EQ(tla.IsSupportedVersion("3.0.1"), c.version301) << c.version;
    // A version with a component that is not a number is refused for every model here.
    EXPECT_EQ(tla.IsSupportedVersion("3.a"), 0);
    tla.Term();
  }
  // The map of the last case is still in place, but no model is selected, so there is no version
  // to hold a request against: even 9.9 is accepted, and there is no version to report.
  ASSERT_EQ(tla.Init(""), TLA_OK);  // nothing selected
  EXPECT_EQ(tla.IsSupportedFunc(3, 0), 1);
  EXPECT_EQ(tla.IsSupportedFunc(0x10002, 0), 0);
  EXPECT_EQ(tla.IsSupportedVersion("9.9"), 1);
  EXPECT_EQ(tla.GetSupportedVersion(nullptr), nullptr);
}

}  // namespace
