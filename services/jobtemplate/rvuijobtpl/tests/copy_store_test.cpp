// The job-template clipboard, the export file name and committing pasted
// entries.
#include "CRVDSJTCopyStore.h"
#include "JTExportName.h"

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVQVStringList.h>

#include <gtest/gtest.h>

#include <memory>

using qvstd::CQVString;

namespace {

// Returns a heap node that the caller owns until a list or a smart pointer takes it over.
CRVPropertyMapListOrStruct* Entry(const char* id, CRVPropertyMap::EStateType state = CRVPropertyMap::Origin) {
  auto* e = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "JobTemplate");
  e->append(new CRVPropertyMapString("JTIdentifier", id));
  e->append(new CRVPropertyMapString("JTName", "Scan"));
  // Comes after the appends so that the two child strings get the state as well as the entry.
  e->setAllNodeState(state);
  return e;
}

TEST(CopyStore, KeepsDeepCopiesNamedWithoutNumber) {
  CRVPropertyMapListOrStruct list(CRVPropertyMap::List, "JobTemplateList");
  list.append(Entry("1"));
  CRVDSJTCopyStore store;
  EXPECT_FALSE(store.Add(nullptr));
  ASSERT_TRUE(store.Add(list[0]));
  // Appending to the list turned "JobTemplate" into "JobTemplate#1". The store drops the number on
  // its copy only, so the original must still carry it.
  EXPECT_EQ(list[0]->getAttrName(), "JobTemplate#1");
  CRVPropertyMap* copy = nullptr;
  ASSERT_TRUE(store.GetItem(0, copy));
  EXPECT_NE(copy, list[0]);
  EXPECT_EQ(copy->getAttrName(), "JobTemplate");
  // Without a parent the copy is independent of the source list and may outlive it.
  EXPECT_EQ(copy->getParentPropertyMap(), nullptr);
  // One entry was added, so index 0 is the last valid one and 1 is refused.
  EXPECT_FALSE(store.GetItem(1, copy));
  store.SetDeviceType("1.3.6.1.4.1.99.1");
  // Clear empties the entries but keeps the recorded device type.
  store.Clear();
  EXPECT_EQ(store.GetCount(), 0u);
  EXPECT_EQ(store.GetDeviceType(), "1.3.6.1.4.1.99.1");
}

class CopyFromTarget : public ::testing::Test {
 protected:
  // Builds a list whose two entries, numbered #1 and #2, are both marked deleted, under a target
  // ID that no managed device has. The target takes over the whole tree, which is why TearDown
  // destroys only the target.
  void SetUp() override {
    auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
    auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "JobTemplateList");
    list->append(Entry("1", CRVPropertyMap::Deleted));
    list->append(Entry("2", CRVPropertyMap::Deleted));
    root->append(list);
    root->append(new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Limitation"));
    m_target = new CRVCommonServiceTarget("no-such-target", root);
  }
  void TearDown() override { m_target->destroy(); }
  CRVCommonServiceTarget* m_target = nullptr;
};

TEST_F(CopyFromTarget, ArgumentsAndEntryNames) {
  CRVDSJTCopyStore store;
  CRVQVStringList paths;
  EXPECT_EQ(CopySelectedJobTemplates(nullptr, m_target, &paths), NRVResult::kInvalidArgument);
  EXPECT_EQ(CopyAllJobTemplates(&store, nullptr), NRVResult::kInvalidArgument);
  // An empty selection is a success with nothing copied, unlike a null store or target, which is
  // an invalid argument.
  EXPECT_EQ(CopySelectedJobTemplates(&store, m_target, &paths), NRVResult::kSuccess);
  // This path names the list itself instead of an entry in it, which is a different error from an
  // entry that does not exist.
  paths.Append("Root/JobTemplateList");
  EXPECT_EQ(CopySelectedJobTemplates(&store, m_target, &paths), NRVResult::kNotSupported);
  CRVQVStringList missing;
  missing.Append("Root/JobTemplateList/JobTemplate#9");
  EXPECT_EQ(CopySelectedJobTemplates(&store, m_target, &missing), NRVResult::kFailed);
}

TEST_F(CopyFromTarget, DeletedEntriesAreSkipped) {
  CRVDSJTCopyStore store;
  std::unique_ptr<CRVPropertyMapListOrStruct> old(Entry("old"));  // the store keeps a copy
  store.Add(old.get());  // replaced by the next copy
  // The managed target is unknown, so the source type cannot be recorded;
  // the deleted entries were skipped before that.
  EXPECT_NE(CopyAllJobTemplates(&store, m_target), NRVResult::kSuccess);
  // The store held one entry before the call, so 0 shows both that the old content was dropped and
  // that neither deleted entry was copied, even though the call failed.
  EXPECT_EQ(store.GetCount(), 0u);
  EXPECT_EQ(PasteJobTemplates(&store, nullptr, m_target), NRVResult::kInvalidArgument);
}

TEST_F(CopyFromTarget, AppendedPasteIsAddedWithCommittedOriginsAtTheEnd) {
  // Held by a raw pointer because a successful append hands the entry to the target's list.
  CRVPropertyMapListOrStruct* entry = Entry("7");
  entry->setAttrName("JobTemplate#3");
  // Makes the value differ from its origin, "Scan", so that the later check can tell whether the
  // append committed "Edited" as the new origin.
  entry->find("JTName")->getPropertyMapString()->setValue("Edited");
  ASSERT_EQ(AppendPastedJobTemplate(m_target, entry, false), NRVResult::kSuccess);
  auto* list = m_target->GetPropertyMap()->getNodeByPath("Root/JobTemplateList")->getPropertyMapListOrStruct();
  ASSERT_EQ(list->count(), 3u);
  // Pointer equality shows that the entry itself was taken, not a copy of it.
  EXPECT_EQ((*list)[2], entry);
  EXPECT_EQ(entry->getAttrName(), "JobTemplate#3");  // numbered by the list as it is appended
  EXPECT_EQ(entry->getState(), CRVPropertyMap::Added);
  CRVPropertyMapString* name = entry->find("JTName")->getPropertyMapString();
  EXPECT_EQ(name->getState(), CRVPropertyMap::Added);
  EXPECT_EQ(name->getValueOrigin(), "Edited");
  // Lives on the stack, so a list that took it would later free memory it does not own; a refusal
  // must leave ownership with the caller.
  CRVPropertyMapString leaf("x", "y");  // not a container: refused, and not taken
  EXPECT_EQ(AppendPastedJobTemplate(m_target, &leaf, false), NRVResult::kInvalidArgument);
  EXPECT_EQ(CommitOriginValues(nullptr), NRVResult::kInvalidArgument);
}

TEST(ExportName, ReplacesTheNineCharactersAFileNameCannotHold) {
  struct Row {
    const char* id;
    const char* name;
    const char* file;
  };
  // The second row covers / and ?, the third the other seven characters. There the separator plus
  // seven replacements give eight underscores after the 4. Empty id and name still leave both
  // separators, hence JT__.xml.
  const Row rows[] = {
      {"12", "Scan to box", "JT_12_Scan to box.xml"},
      {"3", "a/b?c", "JT_3_a_b_c.xml"},
      {"4", "\\:*<>|\"", "JT_4________.xml"},
      {"", "", "JT__.xml"},
  };
  for (const Row& r : rows) EXPECT_EQ(rvuijobtpl::JTExportFileName(r.id, r.name), r.file) << r.name;
}

}  // namespace
