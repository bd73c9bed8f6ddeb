// The target models of a session over model maps written by the tests: a
// private copy of the capability adapter and the plug-ins in a temporary
// folder reads its map from there, and the target-model logic is pointed at
// that copy.
#include "TLETargetModels.h"

#include "TLESession.h"
#include "flow_fixture.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLVariant.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// kA1 and kA2 have 15 components and differ only in the last one, so cutting both to 14 gives the
// same value. HeaderStampKeepsEachTargetOnce relies on that.
const std::string kA1 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
const std::string kA2 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.2";
const std::string kB1 = "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1";
const std::string kC1 = "1.3.6.1.4.1.297.1.11.93.1.31.3.1.1";  // unpooled model
// Well formed with 15 components but listed in none of the maps written here, so a refusal comes
// from the map lookup and not from the shape of the value.
const std::string kUnknown = "1.3.6.1.4.1.297.1.11.93.1.31.9.1.1";
// Has 11 components and is a prefix of the longer values above. The fixture's map lists it as a
// model of its own, so mixing it with a 15-component value tests the generation rule and not an
// unknown model.
const std::string kFirstGeneration = "1.3.6.1.4.1.297.1.11.93.1";
const std::string kShort = "1.3.6.1.4.1.297.1.11.93.1.31.1";  // 13 components

// The entry points of the privately loaded adapter. The pointers are valid only while module stays
// open, and calls is the table handed to each TLETargetModels, which is how the logic under test
// reaches this adapter.
struct Copy {
  void* module = nullptr;
  int (*Init)(const char*) = nullptr;
  void (*Term)() = nullptr;
  TLEAdapterCalls calls{};
  // T is deduced from the pointer to be filled, so the symbol takes the signature declared for
  // that pointer. The cast checks nothing: the declarations must match the exported functions. The
  // function returns void because the ASSERT macros need that.
  template <typename T>
  void Bind(T& fn, const char* name) {
    fn = reinterpret_cast<T>(dlsym(module, name));
    ASSERT_NE(fn, nullptr) << name;
  }
};

// Builds one model entry of the map. The arguments go in unescaped, so they must already be valid
// XML text. All values in oids get the same version, and an unpooled model has no PoolService
// element at all instead of one that says false.
std::string Info(const std::string& name, const std::string& plugin,
                 const std::vector<std::string>& oids, bool pool = true,
                 const std::string& version = "3.0") {
  std::string text = "<tle:DeviceInfo><tle:TargetInterpreters name=\"" + name + "\">";
  for (const auto& oid : oids)
    text += "<tle:MachineOID tle:version=\"" + version + "\">" + oid + "</tle:MachineOID>";
  return text + "</tle:TargetInterpreters><tle:Plugin>" + plugin +
         "</tle:Plugin><tle:Model>s-model</tle:Model>" +
         (pool ? "<tle:PoolService>true</tle:PoolService>" : "") + "</tle:DeviceInfo>";
}

// A job template of profile 2 with VERSION and the target interpreters.
std::string Template(const std::vector<std::string>& targets, const std::string& version = "3.0",
                     const std::string& profile = "2", const std::string& hints = "") {
  // An empty target list still yields a TargetInterpreters element, only without children; that is
  // the "no target" document.
  std::string interpreters;
  for (const auto& t : targets) interpreters += "<jt:MachineOID>" + t + "</jt:MachineOID>";
  // hints is raw XML, a run of jt:Resource elements, and is inserted as it stands. When it is
  // empty the whole ExecutionHints element is left out.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\">"
         "<soapENV:Header><jt:JobTemplate jt:version=\"" + version + "\" jt:profile=\"" + profile +
         "\"><jt:Name>T</jt:Name><jt:TargetInterpreters>" + interpreters +
         "</jt:TargetInterpreters>" +
         (hints.empty() ? "" : "<jt:ExecutionHints><jt:Resources>" + hints + "</jt:Resources></jt:ExecutionHints>") +
         "</jt:JobTemplate></soapENV:Header><soapENV:Body><jt:ProcessRequest><jt:Setup>"
         "<jt:OperatorInputs/></jt:Setup><jt:DocumentProcess/></jt:ProcessRequest></soapENV:Body>"
         "</soapENV:Envelope>";
}

// The folder and the loaded module are shared by the whole suite, while the map is written anew
// before each test. SetUp does not call Init: a test does so itself, which lets it replace the map
// first or start with a device's value. TearDown calls Term in any case.
class TargetModels : public ::testing::Test {
 protected:
  // A plain pointer, created and deleted by the suite hooks, so that the folder goes away at the
  // end of the suite and not during static destruction.
  static inline fd::test::TempDir* dir = nullptr;
  static inline Copy tla;

  static void SetUpTestSuite() {
    dir = new fd::test::TempDir("tlui_targets");
    // The plug-ins named in the maps must lie beside the copied adapter, since this folder is
    // where it looks for them.
    for (const char* lib : {"libtldevadapter.so", "libtldevz2210.so", "libtldevz3340.so"})
      fs::copy_file(fs::path(FD_BUILD_LIBDIR) / lib, fs::path(dir->path()) / lib);
    fs::create_directories(dir->file("editor/schema"));
    // Loading by the full path of the copied file gives a module with its own state. RTLD_LOCAL
    // keeps its symbols out of the global scope, so they are reached only through dlsym on this
    // handle.
    tla.module = dlopen(dir->file("libtldevadapter.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  static void TearDownTestSuite() {
    // The suite teardown also runs when dlopen has failed, hence the test for null. The module is
    // closed before the folder that holds its file is deleted.
    if (tla.module) dlclose(tla.module);
    delete dir;
  }
  void SetUp() override {
    // SetUpTestSuite only stores the result of dlopen; a failed load is reported here, before any
    // symbol is looked up.
    ASSERT_NE(tla.module, nullptr) << dlerror();
    tla.Bind(tla.Init, "TLA_Init");
    tla.Bind(tla.Term, "TLA_Term");
    tla.Bind(tla.calls.GetDeviceCount, "TLA_GetDeviceCount");
    tla.Bind(tla.calls.GetDeviceInfo, "TLA_GetDeviceInfo");
    tla.Bind(tla.calls.FreeDeviceInfo, "TLA_FreeDeviceInfo");
    tla.Bind(tla.calls.FindDevice, "TLA_FindDevice");
    tla.Bind(tla.calls.SelectDevice, "TLA_SelectDevice");
    tla.Bind(tla.calls.IsSupportedVersion, "TLA_IsSupportedVersion");
    tla.Bind(tla.calls.GetSupportedVersion, "TLA_GetSupportedVersion");
    tla.Bind(tla.calls.GetSupportedService, "TLA_GetSupportedService");
    tla.Bind(tla.calls.Update, "TLA_Update");
    tla.Bind(tla.calls.IsCommonDevice, "IsDMPQCommonDevice");
    // The tests compare the wording of message boxes, so the string resources must be loaded
    // first.
    ASSERT_TRUE(TLELoadResourceLibrary());
    // The last result is global and outlives a test; without the reset a code from an earlier test
    // could satisfy or spoil an expectation.
    TLESetLastResult(0);
    // Models A (two sysObjectIDs) and B pooled, C not; the first generation
    // stands as a model of its own.
    fd::test::write_text(
        dir->file("editor/schema/model-map.xml"),
        "<?xml version=\"1.0\"?>\n<tle:ModelMap xmlns:tle=\"urn:x\">" +
            Info("A Series", "libtldevz2210.so", {kA1, kA2}) +
            Info("B Series", "libtldevz3340.so", {kB1}, true, "3.0.1") +
            Info("C Series", "libtldevz2210.so", {kC1}, false) +
            Info("First Series", "libtldevz2210.so", {kFirstGeneration}) + "</tle:ModelMap>\n");
  }
  void TearDown() override {
    // Also runs after the table tests, which have already called Term at the end of each row, so
    // Term has to accept a call with no Init before it.
    tla.Term();
    TLESetCurrentDocument(nullptr);
  }
  // Returns null when the text does not load, the same value the tests pass to Resolve for a new
  // document. The header comes from the loaded document, so it must not be used beyond that
  // document's life.
  TLCore::TLHeaderInfo* Header(const std::string& text) {
    TLCore::TLDirectionsDocument* document = flowtest::Load(text);
    return document ? document->GetHeaderInfo() : nullptr;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& r : boxes_.requests()) out.push_back(r.text);
    return out;
  }
  // Present for the whole test. Tests that count boxes create an answerer of their own in a
  // narrower scope, whose request list starts empty.
  fd::ui::BoxAnswerer boxes_;
};

TLEModelEntry Entry(const std::string& name, std::vector<std::string> oids) {
  return {name, std::move(oids)};
}

// The case number is 1, plus 4 without a model list, plus 2 without a device, plus 1 without
// targets. A device alone therefore gives 1 + 4 + 1 = 6. The choice of models is barred only in
// cases 2 and 6, where a device is given and no targets are.
TEST(TargetCases, FromTheThreeFactsOfTheInstruction) {
  const struct {
    bool models, oid, targets;
    int target_case;
    bool choice;
  } cases[] = {{true, true, true, 1, true},    {true, true, false, 2, false},
               {true, false, true, 3, true},   {true, false, false, 4, true},
               {false, true, true, 5, true},   {false, true, false, 6, false},
               {false, false, true, 7, true},  {false, false, false, 8, true}};
  for (const auto& c : cases) {
    TLEInstructionInfo info;
    if (c.models) info.ModelList.push_back(Entry("A", {kA1}));
    if (c.oid) info.MachineOID = kA1;
    if (c.targets) info.TargetModelList.push_back(kA1);
    EXPECT_EQ(TLETargetCase(info), c.target_case);
    EXPECT_EQ(TLEModelChoiceAllowed(c.target_case), c.choice) << c.target_case;
  }
}

// Every row has models and targets but no device, so the case is 3 throughout, even for refused
// rows. The result codes also show the order of the checks: a 13-component target gives 10 and not
// 50, and when both the model and the target are unknown the answer is 70, so the models are
// judged before the targets.
TEST_F(TargetModels, InstructionListsAreCheckedAgainstTheMap) {
  const struct {
    const char* what;
    std::vector<TLEModelEntry> models;
    std::vector<std::string> targets;
    bool resolved;
    int result;
    // All boxes expected, in order. A message does not imply a refusal: an unknown model beside
    // known ones is reported, yet the lists resolve and the result stays 0.
    std::vector<std::string> messages;
  } cases[] = {
      {"known and pooled", {Entry("A", {kA1, kA2}), Entry("B", {kB1})}, {kA1}, true, 0, {}},
      {"a 13-component model", {Entry("A", {kShort})}, {kA1}, false, 10,
       {"The editor was started with invalid arguments."}},
      {"a 13-component target", {Entry("A", {kA1})}, {kShort}, false, 10,
       {"The editor was started with invalid arguments."}},
      {"mixed generations in an entry", {Entry("A", {kA1, kFirstGeneration})}, {kA1}, false, 110,
       {"The model list is not consistent."}},
      {"mixed generations in the list", {Entry("A", {kA1}), Entry("F", {kFirstGeneration})}, {kA1},
       false, 110, {"The model list is not consistent."}},
      {"an unpooled model", {Entry("C", {kC1})}, {kC1}, false, 60,
       {"The model list is not consistent."}},
      {"an entry known in part", {Entry("A", {kA1, kUnknown})}, {kA1}, false, 70,
       {"The model list is not consistent."}},
      {"no known model", {Entry("U", {kUnknown})}, {kUnknown}, false, 70,
       {"The model list is not consistent."}},
      {"an unknown target", {Entry("A", {kA1})}, {kUnknown}, false, 50,
       {"A target model is unknown or not supported."}},
      {"a target outside the list", {Entry("A", {kA1})}, {kB1}, false, 90,
       {"A target model is missing from the model list."}},
      {"an unknown model beside known ones", {Entry("A", {kA1}), Entry("U", {kUnknown})}, {kA1},
       true, 0, {"The following models are unknown:\nU"}},
      {"an entry without a name", {Entry("", {kA1})}, {kA1}, false, 10,
       {"The editor was started with invalid arguments."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fd::ui::BoxAnswerer boxes;
    // Paired with the Term at the end of the row, so each row starts from a freshly initialised
    // adapter.
    ASSERT_EQ(tla.Init(""), 0);
    TLESetLastResult(0);
    TLEInstructionInfo info;
    info.InstructionFile = "/data/job.xml";
    info.ModelList = c.models;
    info.TargetModelList = c.targets;
    TLETargetModels targets(tla.calls);
    EXPECT_EQ(targets.Resolve(info, nullptr), c.resolved);
    EXPECT_EQ(targets.Case(), 3);
    EXPECT_EQ(TLEGetLastResult(), c.result);
    std::vector<std::string> texts;
    for (const auto& r : boxes.requests()) texts.push_back(r.text);
    EXPECT_EQ(texts, c.messages);
    if (c.resolved) {
      ASSERT_FALSE(targets.Choices().empty());
      EXPECT_TRUE(targets.Choices()[0].selected);
      // The name comes from the instruction's entry "A" and not from the map's "A Series", while
      // the version comes from the map, because the entry carries none.
      EXPECT_EQ(targets.Choices()[0].seriesName, "A");
      EXPECT_EQ(targets.Choices()[0].version, "3.0");
    }
    tla.Term();
  }
}

// Only the file name is given, so the case is 8 and the header's targets decide. A malformed value
// or mixed generations give 30; well-formed values without a pooled model, or no target at all,
// give 100.
TEST_F(TargetModels, DocumentTargetsWithoutInstructionLists) {
  const struct {
    const char* what;
    std::vector<std::string> header_targets;
    bool resolved;
    int result;
    const char* message;
  } cases[] = {
      {"known targets", {kA1, kB1}, true, 0, nullptr},
      {"a 13-component target", {kShort}, false, 30,
       "The file /data/job.xml cannot be read or is not a valid file."},
      {"an unknown target", {kUnknown}, false, 100,
       "The target models of /data/job.xml are not supported."},
      {"an unpooled target", {kC1}, false, 100,
       "The target models of /data/job.xml are not supported."},
      {"no target", {}, false, 100, "The target models of /data/job.xml are not supported."},
      {"mixed generations", {kA1, kFirstGeneration}, false, 30,
       "The job template /data/job.xml cannot be edited with this editor."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fd::ui::BoxAnswerer boxes;
    ASSERT_EQ(tla.Init(""), 0);
    TLESetLastResult(0);
    TLEInstructionInfo info;
    info.InstructionFile = "/data/job.xml";
    TLETargetModels targets(tla.calls);
    EXPECT_EQ(targets.Resolve(info, Header(Template(c.header_targets))), c.resolved);
    EXPECT_EQ(targets.Case(), 8);
    EXPECT_EQ(TLEGetLastResult(), c.result);
    if (c.message) {
      ASSERT_EQ(boxes.requests().size(), 1u);
      EXPECT_EQ(boxes.requests()[0].text, c.message);
    } else {
      EXPECT_TRUE(boxes.requests().empty());
      // The pooled models are offered; those the document targets are chosen.
      ASSERT_EQ(targets.Choices().size(), 3u);
      // The choices follow the order of the map: A, B, then the first generation. C is unpooled
      // and so is missing from the list, which is why there are three and not four.
      EXPECT_TRUE(targets.Choices()[0].selected);
      EXPECT_TRUE(targets.Choices()[1].selected);
      EXPECT_FALSE(targets.Choices()[2].selected);
      EXPECT_TRUE(targets.Choices()[2].firstGeneration);
    }
    tla.Term();
  }
}

// One TLETargetModels serves all the calls below, so each Resolve must replace the state of the
// one before. The facts in info are changed step by step to move from case to case, which makes
// the order of these steps matter.
TEST_F(TargetModels, NewDocumentsAndDeviceSessions) {
  ASSERT_EQ(tla.Init(""), 0);
  TLEInstructionInfo info;
  TLETargetModels targets(tla.calls);
  // Case 8, new: every pooled model may be chosen, none is yet.
  ASSERT_TRUE(targets.Resolve(info, nullptr));
  ASSERT_EQ(targets.Models().size(), 3u);
  // Without a model list in the instruction, the series name is the one in the map.
  EXPECT_EQ(targets.Models()[1].seriesName, "B Series");
  for (const auto& choice : targets.Choices()) EXPECT_FALSE(choice.selected);

  // Case 4 (a model list, neither a device nor target models) names no
  // model to edit for: refused with message 1000 and 10, whatever the
  // document's header targets, new or existing.
  info.ModelList = {Entry("A", {kA1, kA2})};
  // The cast gives both list elements the same type; a bare nullptr would keep the compiler from
  // deducing the list. Both headers are prepared once, before the first pass.
  for (TLCore::TLHeaderInfo* header : {Header(Template({kA2})), static_cast<TLCore::TLHeaderInfo*>(nullptr)}) {
    fd::ui::BoxAnswerer refused;
    TLESetLastResult(0);
    EXPECT_FALSE(targets.Resolve(info, header));
    EXPECT_EQ(targets.Case(), 4);
    EXPECT_EQ(TLEGetLastResult(), 10);
    ASSERT_EQ(refused.requests().size(), 1u);
    EXPECT_EQ(refused.requests()[0].text, TLELoadString(1000));
  }

  // Cases 1 and 5 never come from a valid start: refused without a word;
  // case 7 names no models: refused.
  fd::ui::BoxAnswerer boxes;
  // Case 4 left 10 behind. The reset lets the check after cases 1 and 5 show that these refusals
  // set no result.
  TLESetLastResult(0);
  // The model list is still set from case 4, so adding a device and a target makes case 1.
  // Clearing the models then gives case 5, and clearing the device gives case 7.
  info.MachineOID = kA1;
  info.TargetModelList = {kA1};
  EXPECT_FALSE(targets.Resolve(info, nullptr));
  EXPECT_EQ(targets.Case(), 1);
  info.ModelList.clear();
  EXPECT_FALSE(targets.Resolve(info, nullptr));
  EXPECT_EQ(targets.Case(), 5);
  EXPECT_TRUE(boxes.requests().empty());
  EXPECT_EQ(TLEGetLastResult(), 0);
  info.MachineOID.clear();
  EXPECT_FALSE(targets.Resolve(info, nullptr));
  EXPECT_EQ(TLEGetLastResult(), 10);

  // Case 6: the device decides; no model may be chosen.
  info = {};
  info.MachineOID = kB1;
  // A header without targets is refused with 100 in case 8 but accepted here, because the device
  // takes the place of the document's targets.
  EXPECT_TRUE(targets.Resolve(info, Header(Template({}))));
  EXPECT_EQ(targets.Case(), 6);
  EXPECT_FALSE(targets.ChoiceAllowed());
  // The choices filled by the first Resolve must be gone, not merely barred.
  EXPECT_TRUE(targets.Choices().empty());

  // A document without a version is refused before anything else.
  EXPECT_FALSE(targets.Resolve(info, Header(Template({kA1}, ""))));
  EXPECT_EQ(TLEGetLastResult(), 30);
}

TEST_F(TargetModels, DeviceSessionsForShorterSysObjectIdsTheMapLists) {
  // A device plug-in's model: 13 components, and its second product id.
  const std::string listed = "1.3.6.1.4.1.253.8.62.1.20.4.22";
  // Replaces the fixture's map and therefore has to come before Init. Short Series is unpooled on
  // purpose: a device session accepts it all the same.
  fd::test::write_text(dir->file("editor/schema/model-map.xml"),
                       "<?xml version=\"1.0\"?>\n<tle:ModelMap xmlns:tle=\"urn:x\">" +
                           Info("A Series", "libtldevz2210.so", {kA1, kA2}) +
                           Info("Short Series", "libtldevz2210.so", {listed, listed + ".1"}, false) +
                           "</tle:ModelMap>\n");
  ASSERT_EQ(tla.Init(listed.c_str()), 0);
  TLETargetModels targets(tla.calls);
  const struct {
    std::string oid;
    bool accepted;
  } cases[] = {
      {listed, true},
      {listed + ".1", true},
      {kA1, true},                            // 15 components: the editor's own rule
      {kShort, false},                        // 13 components the map does not list
      {"1.3.6.1.4.1.253.8.62.1.20.4", false},  // a shorter prefix of a listed one
      {"", false},
  };
  // A value passes if it has 15 components or if the map lists exactly that value. Being the
  // beginning of a listed value is not enough, as the 12-component row shows.
  for (const auto& c : cases) EXPECT_EQ(targets.IsDeviceModelOid(c.oid), c.accepted) << c.oid;

  TLEInstructionInfo info;
  info.MachineOID = listed;
  // The document targets kA1, another model than the device, and still resolves: in case 6 the two
  // need not agree.
  ASSERT_TRUE(targets.Resolve(info, Header(Template({kA1}))));
  EXPECT_EQ(targets.Case(), 6);
  TLEServiceFlags flags;
  targets.LoadSupportedServices(listed.c_str(), flags);
  // In these flags 1 stands for a supported service and -1 for one that is not.
  EXPECT_EQ(flags.mail, 1);
  EXPECT_EQ(flags.fax, -1);  // not with this model's capability plug-in
}

TEST_F(TargetModels, VersionsOfTheSelectedModels) {
  ASSERT_EQ(tla.Init(""), 0);
  TLETargetModels targets(tla.calls);
  TLEInstructionInfo info;
  info.InstructionFile = "/data/job.xml";
  // Must come before CheckVersion, which judges by the selected models. The header's kA1 selects
  // the A model, whose map entry has version 3.0.
  ASSERT_TRUE(targets.Resolve(info, Header(Template({kA1}))));
  fd::ui::BoxAnswerer boxes;
  EXPECT_TRUE(targets.CheckVersion("3.0", info.InstructionFile));
  // An empty version is refused without a box, unlike an unsupported one, which is named in a
  // message and sets 40.
  EXPECT_FALSE(targets.CheckVersion("", info.InstructionFile));
  EXPECT_TRUE(boxes.requests().empty());
  EXPECT_FALSE(targets.CheckVersion("9.9", info.InstructionFile));
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "Version 9.9 of /data/job.xml is not supported by the selected device models.");
  EXPECT_EQ(TLEGetLastResult(), 40);
  // A document newer than the models is refused while opening it.
  TLESetLastResult(0);
  EXPECT_FALSE(targets.Resolve(info, Header(Template({kA1}, "9.9"))));
  EXPECT_EQ(TLEGetLastResult(), 40);
}

TEST_F(TargetModels, HeaderStampKeepsEachTargetOnce) {
  ASSERT_EQ(tla.Init(""), 0);
  TLETargetModels targets(tla.calls);
  TLEInstructionInfo info;
  info.ModelList = {Entry("A", {kA1, kA2}), Entry("B", {kB1})};
  // Names one value for each entry, yet kA2 is expected in the stamp as well: a selected entry
  // contributes all its values, not just the targeted one.
  info.TargetModelList = {kA1, kB1};
  ASSERT_TRUE(targets.Resolve(info, nullptr));
  // Starts with profile 1 and a foreign target, so the expectations below hold only if stamping
  // replaces both.
  TLCore::TLHeaderInfo* header = Header(Template({kUnknown}, "3.0", "1"));
  ASSERT_NE(header, nullptr);
  // Both passes stamp the same header, so the second must also remove the longer values left by
  // the first.
  for (int trees : {15, 14}) {
    SCOPED_TRACE(trees);
    info.EffectiveNumberOfTrees = trees;
    targets.StampHeader(header, info, 1700000000);
    // The second stamp with a later time must move the modification time and leave the target list
    // without repeats.
    targets.StampHeader(header, info, 1700000100);
    EXPECT_EQ(header->GetProfile(), 2);
    EXPECT_EQ(header->GetModificationDateTime(), 1700000100);
    std::vector<std::string> stamped;
    for (int i = 0; i < header->GetTargetInterpreterCount(); ++i)
      stamped.push_back(header->GetTargetInterpreter(i));
    // With 15 the values are written whole, three in all. With 14 the last component is cut, so
    // kA1 and kA2 both become the value ending in 31.1.1 and are written once, followed by the one
    // ending in 31.2.1: two in all.
    const std::vector<std::string> expected =
        trees == 15 ? std::vector<std::string>{kA1, kA2, kB1}
                    : std::vector<std::string>{kA1.substr(0, kA1.rfind('.')),
                                               kB1.substr(0, kB1.rfind('.'))};
    EXPECT_EQ(stamped, expected);
  }
  // A device session stamps the device alone.
  info = {};
  info.MachineOID = kB1;
  ASSERT_TRUE(targets.Resolve(info, nullptr));
  targets.StampHeader(header, info, 1700000200);
  // The two shortened values from the loop must be gone, and the device is written with all 15
  // components, since info was reset.
  ASSERT_EQ(header->GetTargetInterpreterCount(), 1);
  EXPECT_EQ(header->GetTargetInterpreter(0), kB1);
}

// CheckDocument is called without a Resolve before it: these refusals depend on the document
// alone, not on the selected models.
TEST_F(TargetModels, DocumentsTheEditorCannotHandle) {
  ASSERT_EQ(tla.Init(""), 0);
  TLETargetModels targets(tla.calls);
  const struct {
    const char* what;
    std::string profile, hints;
    int result;
    const char* message;
  } cases[] = {
      {"profile 2", "2", "", 0, nullptr},
      {"profile 1", "1", "", 30, "The job template /data/job.xml cannot be edited with this editor."},
      {"secure mail", "2", "<jt:Resource>Distribute/SMTP/Secure</jt:Resource>", 30,
       "Job templates with secure distribution cannot be edited."},
      {"secure internet fax", "2", "<jt:Resource>Distribute/IFax/Secure</jt:Resource>", 30,
       "Job templates with secure distribution cannot be edited."},
      {"no document", "2", "<jt:Resource>ExecutionWithoutDocument</jt:Resource>", 30,
       "The job template /data/job.xml cannot be edited with this editor."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fd::ui::BoxAnswerer boxes;
    TLESetLastResult(0);
    TLCore::TLDirectionsDocument* document = flowtest::Load(Template({kA1}, "3.0", c.profile, c.hints));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(targets.CheckDocument(document, TLEServiceFlags(), "/data/job.xml"), c.result == 0);
    EXPECT_EQ(TLEGetLastResult(), c.result);
    if (c.message) {
      ASSERT_EQ(boxes.requests().size(), 1u);
      EXPECT_EQ(boxes.requests()[0].text, c.message);
    }
  }
  // An encrypted or signed mail is refused even without the hint.
  for (int attribute : {74003, 74004}) {
    fd::ui::BoxAnswerer boxes;
    std::string text = flowtest::Document(flowtest::Sequence({flowtest::Scan(), flowtest::Mail()}));
    // The built document has profile 1, which would be refused for that reason alone. The search
    // text is 14 characters long, as is its replacement; if it were not found, replace would throw
    // and the test would fail.
    text.replace(text.find("jt:profile=\"1\""), 14, "jt:profile=\"2\"");
    TLCore::TLDirectionsDocument* document = flowtest::Load(text);
    ASSERT_NE(document, nullptr);
    // The unchanged document must pass first, so that the refusal further down can only come from
    // the attribute set in between.
    EXPECT_TRUE(targets.CheckDocument(document, TLEServiceFlags(), "x"));
    // The mail follows the scan as its next service, so it is reached through the scan and not
    // from the process itself.
    TLCore::TLServiceItem* scan = document->GetDocumentProcess()->GetNextServiceItem(0);
    ASSERT_EQ(scan->GetNextServiceItemCount(), 1);
    TLCore::TLServiceItem* mail = scan->GetNextServiceItem(0);
    const int method = attribute == 74003 ? 70419 : 70421;
    ASSERT_EQ(mail->SetAttributeValue(static_cast<TLCore::TLOIDs>(attribute),
                                      TLCore::TLVariant(static_cast<TLCore::TLOIDs>(method)), 0),
              0);
    EXPECT_FALSE(targets.CheckDocument(document, TLEServiceFlags(), "x"));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, "Job templates with secure distribution cannot be edited.");
  }
}

// Default flags rule out nothing, so the scan and print job passes with them. Once scan and mail
// are set, the same job is refused because print is not. Mail alone is refused although it is
// supported, since no input service feeds it; a mailbox counts as such an input.
TEST(DocumentServices, InputServiceNeededAndEveryServiceSupported) {
  TLEServiceFlags none;
  TLEServiceFlags scan_mail;
  scan_mail.scan = 1;
  scan_mail.mail = 1;
  const struct {
    const char* hints;
    // A reference to one of the two locals above, which outlive the table.
    const TLEServiceFlags& flags;
    bool supported;
  } cases[] = {
      {"<jt:Resource>Acquire/Scanner/Color</jt:Resource><jt:Resource>Distribute/SMTP</jt:Resource>",
       scan_mail, true},
      {"<jt:Resource>Acquire/Scanner/Color</jt:Resource><jt:Resource>Print</jt:Resource>",
       scan_mail, false},
      {"<jt:Resource>Acquire/Scanner/Color</jt:Resource><jt:Resource>Print</jt:Resource>", none,
       true},
      {"<jt:Resource>Distribute/SMTP</jt:Resource>", scan_mail, false},
      {"<jt:Resource>Acquire/Mailbox</jt:Resource>", none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hints);
    TLCore::TLDirectionsDocument* document = flowtest::Load(Template({kA1}, "3.0", "2", c.hints));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(TLETargetModels::AreDocumentServicesSupported(document->GetHeaderInfo(), c.flags),
              c.supported);
  }
  // This test does not use the fixture, so it clears the current document itself.
  TLESetCurrentDocument(nullptr);
}

}  // namespace
