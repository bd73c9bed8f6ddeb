// The list CSV importer driven by a test subclass over a small List: the
// three modes, rejected lines and their report, cancelling, the refresh
// notice through a stand-in event observer, and the message boxes (answered
// through the test seam of the UI layer).
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVListCSVImporter.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/IRVEventObserver.h>

#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;

namespace {

// One recorded UpdateNotify call. The path is copied into a std::string, while target is a
// borrowed pointer kept for comparing identity.
struct Notice {
  int mode;
  IRVServiceTarget* target;
  std::string path;
};

class Observer : public IRVEventObserver {
 public:
  // Not recorded: the tests look at UpdateNotify calls only.
  NRVResult::ECode NotifyEvent() override { return NRVResult::kSuccess; }
  NRVResult::ECode UpdateNotify(int mode, IRVServiceTarget* target, CQVString path) override {
    notices.push_back({mode, target, path.c_str()});
    return NRVResult::kSuccess;
  }
  std::vector<Notice> notices;
};

class Target : public CRVCommonServiceTarget {
 public:
  IRVEventObserver* GetEventObserver() const override { return observer; }
  // Borrowed and replaceable, so a test can put in its own observer between imports.
  IRVEventObserver* observer = nullptr;
};

// The names must match the header line that the fixture writes and the child names made by
// entry(). The importer's constructor passes the length, 2, separately.
csv_struct kColumns[] = {{"Name", true, true}, {"Value", false, false}};

// Returns a new item that the caller owns until it is appended to a list; the two value nodes go
// along with it.
CRVPropertyMap* entry(const char* name, const char* value) {
  auto* item = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Entry");
  item->append(new CRVPropertyMapString("Name", name));
  item->append(new CRVPropertyMapString("Value", value));
  return item;
}

// Does not check for a missing child, so the item must be a structure that has one of that name.
std::string text_of(CRVPropertyMap* item, const char* child) {
  return item->getPropertyMapListOrStruct()->find(child)->getPropertyMapString()->getValue().c_str();
}

// Imports into the List "Entries" of its root by the key column Name.
class Importer : public CRVListCSVImporter {
 public:
  Importer(Target* target, CRVPropertyMapListOrStruct* list, const std::string& path)
      : CRVListCSVImporter(target, kColumns, 2, "1.0", "Svc"), list_(list) {
    // Sets the path directly, which is why select_import_file can answer csv_ok without asking
    // anyone.
    m_file_path = path;
  }

  csv_error_code select_import_file() override { return csv_ok; }
  csv_error_code select_export_file() override { return csv_cancel; }
  EImportOption SelectImportMode() override { return mode; }
  csv_error_code BeginImport() override {
    // FindItem walks m_pList, so the list has to be set here before any line is looked up.
    m_pList = list_;
    return csv_ok;
  }
  csv_error_code InitializeItem(CRVPropertyMap*) override { return csv_ok; }
  // A row listed in rejects adds the given number of error records and returns its code without
  // touching the item; other rows copy both cells. Rows count from 1, so key 3 stands for the
  // third data line.
  csv_error_code FillItem(CRVPropertyMap* item, int row) override {
    auto it = rejects.find(row);
    if (it != rejects.end()) {
      for (int i = 0; i < it->second.records; ++i) add_error(row, it->second.code);
      return it->second.code;
    }
    auto* fields = item->getPropertyMapListOrStruct();
    fields->find("Name")->getPropertyMapString()->setValue(m_cell["Name"][row]);
    fields->find("Value")->getPropertyMapString()->setValue(m_cell["Value"][row]);
    return csv_ok;
  }
  CRVPropertyMap* CreateItem() override { return entry("", ""); }
  bool CanImport() override { return can_import; }
  // Linear search by the Name cell that returns the first match. The pointer still belongs to the
  // list, and item is left alone when nothing matches.
  bool FindItem(int row, CRVPropertyMap*& item) override {
    for (unsigned i = 0; i < m_pList->count(); ++i) {
      if (text_of((*m_pList)[i], "Name") == m_cell["Name"][row]) {
        item = (*m_pList)[i];
        return true;
      }
    }
    return false;
  }
  void GetErrorMessage(csv_error_code code, mfcstd::CString& text) override {
    text.Format("Line %%d failed (%d)", static_cast<int>(code));
    if (code == csv_import_done) text = "Imported.";
  }
  void GetErrorCaption(csv_error_code code, mfcstd::CString& caption) override {
    caption.Format("Caption %d", static_cast<int>(code));
  }
  // Keeps the report for the tests instead of showing it. Each call adds one string, whatever
  // number of lines it has.
  void ShowErrorDetail(mfcstd::CString& details) override { shown_details.push_back(details.str()); }

  struct Reject {
    csv_error_code code;
    // May differ from one, so tests can make more records than there are lines, or stop a line
    // without any record.
    int records;  // records the hook adds itself
  };
  EImportOption mode = IMPORT_OVERWRITE;
  bool can_import = true;
  std::map<int, Reject> rejects;
  std::vector<std::string> shown_details;

 private:
  CRVPropertyMapListOrStruct* list_;
};

class ListImport : public ::testing::Test {
 protected:
  // Builds Root/Entries with A, B and C. B alone is marked as Added, so that replacing the list
  // can treat a new item differently from an original one.
  ListImport() : root_(CRVPropertyMap::Structure, "Root") {
    list_ = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Entries");
    root_.append(list_);
    list_->append(entry("A", "a0"));
    list_->append(entry("B", "b0"));
    list_->append(entry("C", "c0"));
    (*list_)[1]->getPropertyMapListOrStruct()->setAllNodeState(CRVPropertyMap::Added);
    target_.observer = &observer_;
  }

  std::unique_ptr<Importer> importer(const std::string& lines) {
    std::string path = dir_.file("list.csv");
    // Version and service have to agree with the "1.0" and "Svc" given to the importer's
    // constructor. Tests supply just the data lines.
    fd::test::write_text(path, "Version:1.0,Service:Svc\r\nName,Value\r\n" + lines);
    return std::make_unique<Importer>(&target_, list_, path);
  }

  CRVPropertyMap* item(const char* name) {
    for (unsigned i = 0; i < list_->count(); ++i)
      if (text_of((*list_)[i], "Name") == name) return (*list_)[i];
    return nullptr;
  }
  // Dereferences the result of item() without a check, so the name must be in the list.
  CRVPropertyMap::EStateType state(const char* name) {
    return item(name)->getPropertyMapListOrStruct()->getAndRefreshState();
  }

  fd::test::TempDir dir_{"listimport"};
  fd::ui::BoxAnswerer boxes_;
  CRVPropertyMapListOrStruct root_;
  // Points into root_, to which the list was appended, and must not be deleted separately.
  CRVPropertyMapListOrStruct* list_;
  Observer observer_;
  Target target_;
};

}  // namespace

TEST_F(ListImport, ReplaceAll) {
  // A gets a new value, C is repeated unchanged, and B and the later D are absent, which covers
  // each outcome of a full replacement.
  auto run = importer("A,a1\r\nC,c0\r\n");
  run->mode = CRVListCSVImporter::IMPORT_OVERWRITE_ALL;
  list_->append(entry("D", "d0"));
  run->import();
  EXPECT_EQ(list_->count(), 3u);  // B (Added) is gone
  EXPECT_EQ(item("B"), nullptr);
  EXPECT_EQ(text_of(item("A"), "Value"), "a1");
  EXPECT_EQ(state("A"), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(state("C"), CRVPropertyMap::Origin);
  // An original item that is absent from the file stays in the list, marked as Deleted; the count
  // of 3 is therefore A, C and D.
  EXPECT_EQ(state("D"), CRVPropertyMap::Deleted);
  ASSERT_EQ(boxes_.requests().size(), 1u);
  EXPECT_EQ(boxes_.requests()[0].text, "Imported.");
  EXPECT_EQ(boxes_.requests()[0].caption, "Caption 10");
  EXPECT_EQ(boxes_.requests()[0].type, fd::ui::MB_OK | fd::ui::MB_ICONINFORMATION);
  ASSERT_EQ(observer_.notices.size(), 1u);
  EXPECT_EQ(observer_.notices[0].mode, IRVEventObserver::kModeRefresh);
  EXPECT_EQ(observer_.notices[0].target, &target_);
  EXPECT_EQ(observer_.notices[0].path, "Root/Entries");
}

TEST_F(ListImport, OverwriteAndAdd) {
  auto run = importer("A,a1\r\nN,n0\r\n");
  run->import();
  ASSERT_EQ(list_->count(), 4u);
  EXPECT_EQ(text_of(item("A"), "Value"), "a1");
  EXPECT_EQ(state("A"), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(state("N"), CRVPropertyMap::Added);
  // The new item is numbered by its place in the list: three items were there, so it becomes the
  // fourth.
  EXPECT_EQ(item("N")->getAttrName(), CQVString("Entry#4"));
  EXPECT_EQ(state("C"), CRVPropertyMap::Origin);
  EXPECT_EQ(boxes_.requests().size(), 1u);  // 10
  EXPECT_EQ(observer_.notices.size(), 1u);
}

TEST_F(ListImport, AddOnlyRecordsExistingItems) {
  auto run = importer("A,a1\r\nN,n0\r\n");
  run->mode = CRVListCSVImporter::IMPORT_NOT_OVERWRITE;
  run->import();
  EXPECT_EQ(text_of(item("A"), "Value"), "a0");
  EXPECT_EQ(state("N"), CRVPropertyMap::Added);
  ASSERT_EQ(run->errors().size(), 1u);
  EXPECT_EQ(run->errors()[0]->row, 1);
  EXPECT_EQ(run->errors()[0]->code, csv_item_exists);
  // With error records present, the detail report takes the place of the message box; the refresh
  // notice is still sent for the added line.
  EXPECT_EQ(run->shown_details, std::vector<std::string>{"Line 1 failed (12)"});
  EXPECT_TRUE(boxes_.requests().empty());
  EXPECT_EQ(observer_.notices.size(), 1u);
}

TEST_F(ListImport, RejectedLineIsSkipped) {
  auto run = importer("P,1\r\nQ,2\r\nR,3\r\nS,4\r\nT,5\r\n");
  // Rows 3 and 5 are R and T. One record each leaves fewer records than lines, so the notice still
  // goes out.
  run->rejects[3] = {csv_missing_column, 1};
  run->rejects[5] = {csv_missing_column, 1};
  run->import();
  EXPECT_EQ(list_->count(), 6u);  // three before, P Q S added
  EXPECT_EQ(item("R"), nullptr);
  EXPECT_EQ(item("T"), nullptr);
  EXPECT_EQ(run->shown_details, std::vector<std::string>{"Line 3 failed (7)\nLine 5 failed (7)"});
  EXPECT_EQ(observer_.notices.size(), 1u);
}

TEST_F(ListImport, MoreErrorRecordsThanLinesSendNoNotice) {
  auto run = importer("P,1\r\nQ,2\r\n");
  run->rejects[1] = {csv_missing_column, 2};
  // Two records for the first line and one for the second make three, against two lines. The
  // notice is left out in this case, while the report is still shown once.
  run->rejects[2] = {csv_missing_column, 1};
  run->import();
  EXPECT_EQ(run->errors().size(), 3u);
  EXPECT_EQ(run->shown_details.size(), 1u);
  EXPECT_TRUE(observer_.notices.empty());
}

TEST_F(ListImport, CancelShowsNothing) {
  auto run = importer("A,a1\r\n");
  run->mode = CRVListCSVImporter::IMPORT_CANCEL;
  run->import();
  EXPECT_EQ(text_of(item("A"), "Value"), "a0");
  EXPECT_TRUE(boxes_.requests().empty());
  EXPECT_TRUE(run->shown_details.empty());
  EXPECT_TRUE(observer_.notices.empty());
}

TEST_F(ListImport, FailuresAreShownAsErrors) {
  struct Case {
    const char* name;
    std::string lines;
    bool can_import;
    // Zero means that no line stops the import, as rows start at 1.
    int stop_row;  // FillItem answers 9999 there
    csv_error_code code;
    // In the last case P was added before the stop at Q and is not taken back, so four items
    // remain.
    unsigned items;
  } cases[] = {
      {"no data line", "", true, 0, csv_format_error, 3},
      {"import refused", "P,1\r\n", false, 0, csv_unknown_error, 3},
      {"stopped in the second line", "P,1\r\nQ,2\r\n", true, 2, csv_unknown_error, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (list_->count() > 3) delete list_->remove(list_->count() - 1);
    // The recorded boxes pile up over the cases, so each case checks for exactly one more than
    // before.
    const size_t shown = boxes_.requests().size();
    Observer observer;
    // Each case gets its own observer, so the check for no notices does not depend on earlier
    // cases.
    target_.observer = &observer;
    auto run = importer(c.lines);
    run->can_import = c.can_import;
    // With no record added, the returned code alone ends the import, in contrast to
    // csv_missing_column, which only skips its line.
    if (c.stop_row) run->rejects[c.stop_row] = {csv_unknown_error, 0};
    run->import();
    EXPECT_EQ(list_->count(), c.items);
    ASSERT_EQ(boxes_.requests().size(), shown + 1);
    EXPECT_EQ(boxes_.requests().back().caption, "Caption " + std::to_string(c.code));
    EXPECT_EQ(boxes_.requests().back().type, fd::ui::MB_OK | fd::ui::MB_ICONERROR);
    EXPECT_TRUE(observer.notices.empty());
  }
}
