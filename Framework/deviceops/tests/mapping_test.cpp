// The mapping of services to devices over two test services and the real
// target manager: the model's cells, the grid's texts and commands, OK and
// its failure, deleting devices, the recorded changes.
#include "deviceops_support.h"

#include <deviceops/CRVSTMapping.h>
#include <deviceops/CRVSTMappingDlg.h>

#include <shell/CRVServiceMgr.h>
#include <views/CRVListCtrlExt.h>
#include <views/CRVListCtrlHeader.h>

#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

using namespace deviceops_test;

namespace {

// One call of the dialog's recorder, kept by value so that it can be checked long after the call.
// An add of 1 is a new pair of service and device, 0 a removed one, whose target stays empty.
struct Change {
  IRVService* service;
  std::string target;
  int add;
};

// Starts with three devices in different positions: d1 is held by both services, d2 by the address
// book alone, and d3 by neither, because its type is one they do not support.
class Mapping : public DeviceOps {
 protected:
  void SetUp() override {
    DeviceOps::SetUp();
    WriteDeviceTypes(DeviceType("test-product", "Test Product", "6.3") +
                     DeviceType("other-type", "Other Product", "6.3"));
    MakeManagers();
    jobs = Load("Job Templates");
    book = Load("Address Book");
    d1 = world->AddDevice("10.0.0.1");
    d2 = world->AddDevice("10.0.0.2");
    // The third device goes through the target manager directly, because it needs the type
    // "other-type"; those made by AddDevice show up as "Test Product".
    CRVCommonTarget other;
    ASSERT_EQ(world->targets->AddTarget(CRVCommonTarget::kDevice, "other-type", "10.0.0.3", other), 0);
    d3 = other.GetTargetID().c_str();
    Hold(jobs, d1);
    Hold(book, d1);
    Hold(book, d2);
    // Hold has just left its own entries in the probes. They are cleared so that a test can
    // compare add_calls with exactly what the dialog did.
    ProbeOf(jobs).add_calls.clear();
    ProbeOf(book).add_calls.clear();
  }
  // Puts a device into a service behind the dialog's back. It returns nothing because ASSERT_EQ
  // can be used only in a void function.
  void Hold(IRVService* service, const std::string& id) {
    IRVServiceTarget* target = nullptr;
    ASSERT_EQ(service->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false, target), 0);
  }
  // Brings the dialog to its filled state without a modal loop, so the test keeps control and can
  // call the command handlers itself. The manager and the recorder are handed over before
  // OnInitDialog.
  void Open(CRVSTMappingDlg& dialog) {
    dialog.SetServiceMgr(mgr);
    dialog.SetRecorder([this](IRVService* service, IRVServiceTarget* target, int add) {
      // A removed target is gone already: only its address is kept.
      changes.push_back({service, add ? target->GetTargetID().c_str() : "", add});
    });
    dialog.OnInitDialog();
  }
  // The grid row of the device at ADDRESS (the grid may be sorted).
  static int Row(CRVSTMappingDlg& dialog, const char* address) {
    CRVListCtrlExt* list = dialog.GetList();
    for (int r = 0; r < list->GetItemCount(); ++r)
      if (list->GetItemText(r, 1) == address) return r;
    // The deletion test relies on -1 for an address that has left the grid; the other helpers
    // expect the address to be there.
    return -1;
  }
  static std::string Cell(CRVSTMappingDlg& dialog, const char* address, int column) {
    return dialog.GetList()->GetItemText(Row(dialog, address), column).toStdString();
  }
  // Gives 1 for a ticked box, 0 for an empty one and -1 for a cell without a box.
  static int Check(CRVSTMappingDlg& dialog, const char* address, int column) {
    return dialog.GetList()->GetCheck(Row(dialog, address), column);
  }
  // What a click on the cell's box does.
  static void Click(CRVSTMappingDlg& dialog, const char* address, int column, int state) {
    // The box is set first and the dialog told afterwards, so OnValueChanged meets the new state
    // and can still put it back, as it does when its question is answered No.
    const int row = Row(dialog, address);
    dialog.GetList()->SetCheck(row, column, state);
    dialog.OnValueChanged(row, column);
  }
  // Asks the service itself rather than the grid, so it shows whether a change was really carried
  // out. FindServiceTarget answers 0 when the device is found.
  bool Holds(IRVService* service, const std::string& id) {
    IRVServiceTarget* target = nullptr;
    return service->FindServiceTarget(id.c_str(), target) == 0;
  }

  IRVService* jobs = nullptr;
  IRVService* book = nullptr;
  std::string d1, d2, d3;
  std::vector<Change> changes;
};

// Two fixed columns, type and address, come before the services, so a service's column is its
// index in the model plus 2: the job templates are service 0 and column 2.
constexpr int kJobs = 2, kBook = 3;
// The text of an unchanged cell that has a box. A changed one has the star in front of the same
// five blanks, and a cell without a box has no text.
constexpr const char kFiller[] = "     ";
constexpr const char kChanged[] = "*     ";

TEST_F(Mapping, BuildsOneCellPerDeviceAndService) {
  CRVSTMappingMgr model;
  ASSERT_EQ(model.Build(mgr, nullptr), 0);
  ASSERT_EQ(model.GetServiceCount(), 2);
  CRVSTMapping* mapping = model.GetMapping();
  ASSERT_EQ(mapping->GetRowCount(), 3);
  struct Expect {
    // Rows follow d1, d2, d3 and services follow jobs, book. Row 1, service 0 is therefore d2 in
    // the job templates: supported but not held, hence true and false. Row 2 is d3, false
    // throughout.
    int row, service;
    bool supported, enabled;
  } const cells[] = {{0, 0, true, true}, {0, 1, true, true}, {1, 0, true, false},
                     {1, 1, true, true}, {2, 0, false, false}, {2, 1, false, false}};
  for (const Expect& e : cells) {
    const CRVSTMappingItem* item = mapping->GetRow(e.row)->GetItem(e.service);
    EXPECT_EQ(item->IsSupported(), e.supported) << e.row << "/" << e.service;
    EXPECT_EQ(item->IsEnabled(), e.enabled) << e.row << "/" << e.service;
    // Right after Build nothing is pending, so the tick equals what the service holds.
    EXPECT_EQ(item->IsChecked(), e.enabled) << e.row << "/" << e.service;
    EXPECT_FALSE(item->IsChanged());
  }
  // Adding what is there and removing what is not are refused.
  EXPECT_EQ(mapping->GetRow(0)->GetItem(0)->Add(), -7);
  EXPECT_EQ(mapping->GetRow(1)->GetItem(0)->Remove(), -7);
  // Here the device is not held either, so the refusal comes from its unsupported type.
  EXPECT_EQ(mapping->GetRow(2)->GetItem(0)->Add(), -7);
  EXPECT_EQ(mapping->FindRow(mapping->GetRow(1)->GetTarget()), 1);
}

TEST_F(Mapping, GridShowsBoxesAndChangeMarks) {
  CRVSTMappingDlg dialog;
  Open(dialog);
  CRVListCtrlExt* list = dialog.GetList();
  ASSERT_EQ(list->GetColumnCount(), 4);
  EXPECT_EQ(list->ColumnHeading(0).toStdString(), "Device Type");
  EXPECT_EQ(list->ColumnHeading(1).toStdString(), "IP Address / Host Name");
  EXPECT_EQ(list->ColumnHeading(kJobs).toStdString(), "Job Templates");
  EXPECT_EQ(Cell(dialog, "10.0.0.3", 0), "Other Product");
  // No box and no text tell an unsupported device from one that is merely not held, which has an
  // empty box and the filler.
  EXPECT_EQ(Check(dialog, "10.0.0.3", kJobs), -1);
  EXPECT_EQ(Cell(dialog, "10.0.0.3", kJobs), "");
  EXPECT_EQ(Check(dialog, "10.0.0.2", kJobs), 0);
  EXPECT_EQ(Cell(dialog, "10.0.0.2", kJobs), kFiller);

  Click(dialog, "10.0.0.2", kJobs, 1);
  EXPECT_EQ(Cell(dialog, "10.0.0.2", kJobs), kChanged);
  // The mark compares the tick with what the service holds, not with the last click: going from 0
  // to 1 and back to 0 leaves nothing to apply, so the star goes.
  Click(dialog, "10.0.0.2", kJobs, 0);
  EXPECT_EQ(Cell(dialog, "10.0.0.2", kJobs), kFiller);
  Click(dialog, "10.0.0.2", kJobs, 1);
  list->SetCurSel(Row(dialog, "10.0.0.2"));
  dialog.show();
  Screenshot(&dialog, "mapping");
  // It never gets smaller than it opened.
  const QSize opened = dialog.size();
  // Half the opening size is asked for, and the dialog must keep the full one.
  dialog.resize(opened.width() / 2, opened.height() / 2);
  EXPECT_EQ(dialog.size(), opened);
}

TEST_F(Mapping, HeaderClicksSortButHighlightNoColumn) {
  CRVSTMappingDlg dialog;
  Open(dialog);
  dialog.show();
  CRVListCtrlExt* list = dialog.GetList();
  CRVListCtrlHeader* header = list->Header();
  ASSERT_EQ(list->GetColumnCount(), 4);
  for (int c = 0; c < list->GetColumnCount(); ++c) EXPECT_EQ(header->GetColumnStyle(c), 0) << c;
  // The first row must differ from the sorted order at the start, or the click below would prove
  // nothing.
  ASSERT_EQ(list->GetItemText(0, 0).toStdString(), "Test Product");
  auto click = [&](int column) {
    // The point is given in the viewport's coordinates, ten pixels inside the section, to keep
    // clear of the border where a press would begin resizing the column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  };
  click(0);  // "Device Type"
  EXPECT_EQ(list->SortColumn(), 0);
  EXPECT_EQ(list->GetItemText(0, 0).toStdString(), "Other Product");
  EXPECT_EQ(header->GetPressedColumn(), -1);
  click(kJobs);  // a service's column: not sortable, not highlighted either
  // The sort by column 0 from the click before must survive, not be reset.
  EXPECT_EQ(list->SortColumn(), 0);
  EXPECT_EQ(header->GetPressedColumn(), -1);
}

TEST_F(Mapping, UncheckingEditedTargetsAsks) {
  ProbeOf(book).edited_targets = {d1, d2};
  CRVSTMappingDlg dialog;
  Open(dialog);
  {
    // Gives the scripted answers to message boxes and records them while it is in scope. A block
    // of its own for each step keeps the counts apart.
    fd::ui::BoxAnswerer boxes({fd::ui::IDNO});
    Click(dialog, "10.0.0.1", kBook, 0);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_NE(boxes.requests()[0].text.find("The device is being modified."), std::string::npos);
    EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION);
    // After No the tick is back and the cell carries no star, as if it had never been clicked.
    EXPECT_EQ(Check(dialog, "10.0.0.1", kBook), 1);
    EXPECT_EQ(Cell(dialog, "10.0.0.1", kBook), kFiller);
  }
  {
    // A column with two edited targets asks once.
    fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
    dialog.OnColumnCommand(CRVSTMappingDlg::kColumnUncheckAll, kBook);
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(Check(dialog, "10.0.0.1", kBook), 0);
    EXPECT_EQ(Check(dialog, "10.0.0.2", kBook), 0);
    EXPECT_EQ(Cell(dialog, "10.0.0.2", kBook), kChanged);
    EXPECT_EQ(Check(dialog, "10.0.0.3", kBook), -1);  // skipped: not supported
  }
  {
    // Check All asks nothing; rows: only the selected ones.
    fd::ui::BoxAnswerer boxes;
    // The first device was unticked by the column command above. Ticking it again brings it back
    // to what the service holds, so its cell must show the filler and not the star.
    dialog.OnColumnCommand(CRVSTMappingDlg::kColumnCheckAll, kBook);
    dialog.GetList()->SetCurSel(Row(dialog, "10.0.0.2"));
    dialog.OnRowCommand(CRVSTMappingDlg::kRowCheckAll);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_EQ(Check(dialog, "10.0.0.2", kJobs), 1);
    EXPECT_EQ(Check(dialog, "10.0.0.1", kBook), 1);
    EXPECT_EQ(Cell(dialog, "10.0.0.1", kBook), kFiller);
  }
  {
    fd::ui::BoxAnswerer boxes({fd::ui::IDNO});
    // The second device is still selected and is being edited in the address book, so the row
    // command has to ask, and No keeps that tick.
    dialog.OnRowCommand(CRVSTMappingDlg::kRowUncheckAll);
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(Check(dialog, "10.0.0.2", kBook), 1);
  }
}

TEST_F(Mapping, OkAddsAndRemovesAndRecords) {
  CRVSTMappingDlg dialog;
  Open(dialog);
  // The second device is clicked first on purpose: the recorded order below then shows that OK
  // goes by rows and not by clicks.
  Click(dialog, "10.0.0.2", kJobs, 1);
  Click(dialog, "10.0.0.1", kBook, 0);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), fd::ui::IDOK);
  EXPECT_EQ(ProbeOf(jobs).add_calls, std::vector<std::string>{d2 + ":0:0"});
  EXPECT_EQ(ProbeOf(book).delete_calls, std::vector<std::string>{d1});
  EXPECT_TRUE(Holds(jobs, d2));
  EXPECT_FALSE(Holds(book, d1));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].service, book);  // rows in order: the first device's removal first
  EXPECT_EQ(changes[0].add, 0);
  EXPECT_EQ(changes[1].service, jobs);
  EXPECT_EQ(changes[1].target, d2);
  EXPECT_EQ(changes[1].add, 1);
}

TEST_F(Mapping, FailedAddStopsAndStaysOpen) {
  // Set after SetUp has made its own adds, so the first scripted answer meets the dialog's first
  // add.
  ProbeOf(jobs).add_answers = {-3};
  CRVSTMappingDlg dialog;
  Open(dialog);
  dialog.show();
  Click(dialog, "10.0.0.1", kBook, 0);  // applied before the failure
  Click(dialog, "10.0.0.2", kJobs, 1);
  fd::ui::BoxAnswerer boxes;
  dialog.OnOK();
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "Error occurs when adding or deleting device(s).");
  EXPECT_TRUE(dialog.isVisible());
  // The removal made before the failure is not rolled back.
  EXPECT_FALSE(Holds(book, d1));
  EXPECT_FALSE(Holds(jobs, d2));
  // The grid is refilled from the model: the applied cell is no longer
  // changed, the failed one still is.
  EXPECT_EQ(Cell(dialog, "10.0.0.1", kBook), kFiller);
  EXPECT_EQ(Cell(dialog, "10.0.0.2", kJobs), kChanged);
  // Just the removal was recorded; the failed add left no entry.
  ASSERT_EQ(changes.size(), 1u);
}

TEST_F(Mapping, DeletingADeviceTakesEffectAtOnce) {
  CRVSTMappingDlg dialog;
  Open(dialog);
  dialog.show();
  {
    fd::ui::BoxAnswerer boxes;
    dialog.OnDeleteDevice();  // nothing selected: nothing asked
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_FALSE(dialog.GetDeleteButton()->isEnabled());
  }
  dialog.GetList()->SetCurSel(Row(dialog, "10.0.0.1"));
  {
    fd::ui::BoxAnswerer boxes({fd::ui::IDNO});
    dialog.OnDeleteDevice();
    ASSERT_EQ(boxes.requests().size(), 1u);
    // The second button is the default, so pressing Enter without thinking answers No.
    EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_YESNO | fd::ui::MB_ICONQUESTION | fd::ui::MB_DEFBUTTON2);
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 3);
  }
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
  dialog.OnDeleteDevice();
  EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
  EXPECT_EQ(Row(dialog, "10.0.0.1"), -1);
  // Both services held the device, so both must be told to drop it, although OK was never pressed.
  EXPECT_EQ(ProbeOf(jobs).delete_calls, std::vector<std::string>{d1});
  EXPECT_EQ(ProbeOf(book).delete_calls, std::vector<std::string>{d1});
  CRVCommonTarget gone;
  EXPECT_NE(world->targets->GetTargetByID(d1.c_str(), gone), 0);
  // One recorded removal for each of the two services that held the device.
  EXPECT_EQ(changes.size(), 2u);
  dialog.reject();  // Cancel undoes nothing
  EXPECT_FALSE(Holds(jobs, d1));
}

}  // namespace
