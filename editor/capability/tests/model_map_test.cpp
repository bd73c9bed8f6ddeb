// The version rule and the reading of the model map.
#include "model_map.h"
#include "version_rule.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table fixes how two dotted versions compare field by field as numbers: 10 against 9.9 is
// supported although the text "10" sorts before "9.9". An empty field counts as 0, so "3..1"
// supports 3.0.1 and ".5" supports 0.5. A model that stops early accepts longer versions with
// equal leading fields, but "3.0.0" does not support 3.0.1. Null, empty and non-numeric input
// gives false on either side.
TEST(VersionRule, SupportsVersionsNotNewerThanTheModel) {
  struct Case { const char* model; const char* version; bool supported; };
  const Case cases[] = {
      {"3.0", "3.0.1", true},   // longer with equal leading numbers
      {"3.0.2", "3.1", false},  {"3.0.2", "3.0.1", true}, {"3.0.1", "3.0.1", true},
      {"3.0.0", "3.0.1", false}, {"2.9", "3.0.1", false}, {"3.0", "3.a", false},
      {"3.x", "3.0", false},    {"3.0", "", false},       {"", "3.0", false},
      {nullptr, "3.0", false},  {"3.0", nullptr, false},  {"3..1", "3.0.1", true},
      {"3.0.", "3.0", true},    {".5", "0.5", true},      {"10", "9.9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tla::SupportsVersion(c.model, c.version), c.supported)
        << (c.model ? c.model : "(null)") << " / " << (c.version ? c.version : "(null)");
  }
  // A field of 260 digits must be refused. If it were cut short or wrapped round to a small
  // number, the comparison with 3.0 could come out true.
  const std::string long_field(260, '1');
  EXPECT_FALSE(tla::SupportsVersion("3.0", long_field.c_str()));
}

// Writes a map file with the given tle:DeviceInfo elements and reads it.
class ModelMapTest : public ::testing::Test {
 protected:
  fd::test::TempDir dir{"tldevmap"};

  // False means that either the loading or the interpreting failed, so a test that expects false
  // does not tell which. Each call overwrites the same file. The trailing tle:Other element makes
  // the reader pass over an element it has no use for.
  bool Read(const std::string& infos, const std::string& device,
            std::vector<TLAModelEntry>& models) {
    const std::string path = dir.file("model-map.xml");
    fd::test::write_text(path, "<?xml version=\"1.0\"?>\n<tle:Map xmlns:tle=\"urn:x\">" + infos +
                                   "<tle:Other/></tle:Map>\n");
    tla::MapElement root;
    if (!tla::LoadMapFile(path, root)) return false;
    return tla::ReadModelMap(root, device, models);
  }
  // The plugin text also forms the interpreter name, so "a" gives "a series". Passing an empty
  // extra leaves PoolService out altogether, which the tests expect to read as 0. The tle:Note
  // child shows that TargetInterpreters may hold more than sysObjectIDs.
  static std::string Info(const std::string& plugin, const std::string& oids,
                          const std::string& extra = "<tle:PoolService>true</tle:PoolService>") {
    return "<tle:DeviceInfo><tle:Plugin>" + plugin + "</tle:Plugin>"
           "<tle:TargetInterpreters name=\"" + plugin + " series\">" + oids +
           "<tle:Note/></tle:TargetInterpreters><tle:Model>s-model</tle:Model>" + extra +
           "</tle:DeviceInfo>";
  }
  static std::string Oid(const std::string& oid, const std::string& version) {
    return "<tle:MachineOID tle:version=\"" + version + "\">" + oid + "</tle:MachineOID>";
  }
};

// All three have 15 components. A and A2 differ in the last one only, so they share the 14 that
// the fallback compares; B already differs in the 13th.
const std::string kOidA = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
const std::string kOidA2 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.2";
const std::string kOidB = "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1";

TEST_F(ModelMapTest, WithoutDeviceReadsEveryModelWithItsLowestVersion) {
  std::vector<TLAModelEntry> models;
  ASSERT_TRUE(Read(Info("a", Oid(kOidA, "3.0.1") + Oid(kOidA2, "2.0")) +
                       Info("b", Oid(kOidB, "3.0"), "") + Info("none", ""),
                   "", models));
  ASSERT_EQ(models.size(), 2u);  // a model without sysObjectID is skipped
  EXPECT_EQ(models[0].plugin, "a");
  // With no device to match, the lowest of 3.0.1 and 2.0 stands for the whole model.
  EXPECT_EQ(models[0].version, "2.0");
  EXPECT_EQ(models[0].name, "a series");
  EXPECT_EQ(models[0].deviceClass, "s-model");
  EXPECT_EQ(models[0].poolService, 1);
  EXPECT_EQ(models[0].selected, 0);
  ASSERT_EQ(models[0].oids.size(), 2u);
  EXPECT_EQ(models[0].oids.at(kOidA2), "2.0");
  EXPECT_EQ(models[1].poolService, 0);
}

TEST_F(ModelMapTest, WithDeviceKeepsTheMatchingModel) {
  std::vector<TLAModelEntry> models;
  const std::string map = Info("a", Oid(kOidA, "3.0.1") + Oid(kOidA2, "2.0")) +
                          Info("b", Oid(kOidB, "3.0"));
  ASSERT_TRUE(Read(map, kOidA, models));
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].plugin, "a");
  // An exact match takes the version of that one sysObjectID and drops the other from the entry,
  // so the 2.0 of kOidA2 plays no part.
  EXPECT_EQ(models[0].version, "3.0.1");
  EXPECT_EQ(models[0].oids.size(), 1u);

  // No exact match: the first 14 components decide, over both sysObjectIDs.
  ASSERT_TRUE(Read(map, "1.3.6.1.4.1.297.1.11.93.1.31.1.1.9", models));
  // The vector still held a model from the read before, so a size of 1 also shows that a read
  // replaces the contents and does not append.
  ASSERT_EQ(models.size(), 1u);
  // Both sysObjectIDs match on 14 components, and the model gets 3.0.1, not the 2.0 it gets when
  // no device is given.
  EXPECT_EQ(models[0].version, "3.0.1");
  EXPECT_EQ(models[0].oids.size(), 2u);

  // A shorter device text is matched on 14 components only.
  ASSERT_TRUE(Read(map, "1.3.6.1.4.1.297.1.11.93.1.31.2.1", models));
  EXPECT_EQ(models[0].plugin, "b");
  EXPECT_FALSE(Read(map, "1.3.6.1.4.1.297.1.11.93.1.31.3.1.1", models));
  ASSERT_TRUE(Read(map, "1.3.6.1.4.1.297.1.11.93.1.31.1.1", models));  // its 14 arcs agree
  EXPECT_EQ(models[0].plugin, "a");
  // As plain text "...31.1.1" is a prefix of "...31.1.11", so this would match wrongly if strings
  // were compared instead of whole components.
  EXPECT_FALSE(Read(map, "1.3.6.1.4.1.297.1.11.93.1.31.1.11", models));  // arc 14 differs
}

// Only a strictly higher version displaces a model found earlier: "new" with 3.0 replaces "old"
// with 2.0, while "same", also 3.0, comes later and does not replace "new".
TEST_F(ModelMapTest, TwoModelsForOneDeviceTheHigherVersionWins) {
  std::vector<TLAModelEntry> models;
  ASSERT_TRUE(Read(Info("old", Oid(kOidA, "2.0")) + Info("new", Oid(kOidA, "3.0")) +
                       Info("same", Oid(kOidA, "3.0")),
                   kOidA, models));
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].plugin, "new");
}

TEST_F(ModelMapTest, MalformedMapsAreRefused) {
  std::vector<TLAModelEntry> models;
  const std::string no_version = "<tle:MachineOID>" + kOidA + "</tle:MachineOID>";
  // In order: no TargetInterpreters, no Plugin, a sysObjectID without version, and a map without
  // any DeviceInfo. An empty TargetInterpreters element is different: that model is skipped and
  // the read succeeds.
  const std::string cases[] = {
      "<tle:DeviceInfo><tle:Plugin>a</tle:Plugin><tle:Model>s-model</tle:Model></tle:DeviceInfo>",
      "<tle:DeviceInfo><tle:TargetInterpreters>" + Oid(kOidA, "3.0") +
          "</tle:TargetInterpreters><tle:Model>s-model</tle:Model></tle:DeviceInfo>",
      Info("a", no_version),
      "",
  };
  for (const std::string& infos : cases) EXPECT_FALSE(Read(infos, "", models)) << infos;
  // A sysObjectID without version is harmless when it does not match the device.
  EXPECT_TRUE(Read(Info("a", Oid(kOidA, "3.0") + "<tle:MachineOID>9.9</tle:MachineOID>"), kOidA,
                   models));
  tla::MapElement root;
  fd::test::write_text(dir.file("broken.xml"), "<tle:Map xmlns:tle=\"urn:x\">");
  EXPECT_FALSE(tla::LoadMapFile(dir.file("broken.xml"), root));
  // This document is well formed, unlike the unclosed one above, so it is the document type
  // declaration that gets it refused.
  fd::test::write_text(dir.file("dtd.xml"),
                       "<!DOCTYPE m [<!ENTITY e \"x\">]><tle:Map xmlns:tle=\"urn:x\"/>");
  EXPECT_FALSE(tla::LoadMapFile(dir.file("dtd.xml"), root));
  EXPECT_FALSE(tla::LoadMapFile(dir.file("missing.xml"), root));
}

}  // namespace
