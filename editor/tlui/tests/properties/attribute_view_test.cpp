// The attribute panes with real widgets (offscreen): a value changed in
// place and left with Tab, a setting made an operator input on the second
// page, a category expanded from its gutter, each time checked in the
// document written and read back; and screenshots of the views and editors.
#include "TLEAttributeView.h"
#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"
#include "flow_fixture.h"

#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>
#include <tldevadapter.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace {

using namespace flowtest;
using TLCore::TLOIDs;
using TLCore::TLVariant;

constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

class AttributeViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TLELoadResourceLibrary());
    ASSERT_EQ(TLA_Init(kZ2210), 0);
    ASSERT_TRUE(TLEUpdateCapabilities());
    window_ = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    flow_ = new TLEFlowView(&frame_);
    settings_ = new TLEAttributeView(nullptr, flow_);
    detail_ = new TLEDetailAttributeView(nullptr, flow_);
    layout->addWidget(flow_);
    layout->addWidget(settings_);
    layout->addWidget(detail_);
    window_->resize(1000, 420);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    TLESetCurrentDocument(nullptr);
    TLA_Term();
  }
  void Open(const std::string& process) {
    document_ = Load(Document(process));
    ASSERT_NE(document_, nullptr);
    ASSERT_TRUE(flow_->BuildFromDocument(document_));
  }
  // Selects the node of KIND in the flow and shows it in VIEW.
  TLCore::TLServiceItem* ShowKind(TLEAttributePane* view, int kind) {
    for (TLEFlowNode* node : flow_->GetController().GetTabOrder()) {
      if (node->GetKind() != kind) continue;
      flow_->GetController().Select(node);
      EXPECT_EQ(fd::ui::send_message(view, WM_TLE_SHOWITEM, reinterpret_cast<std::intptr_t>(node->GetItem()),
                                     kind),
                1);
      return node->GetItem();
    }
    ADD_FAILURE() << "no node " << kind;
    return nullptr;
  }
  int Row(TLEAttributePane* view, int code) {
    TLEPropertyListCtrl* list = view->List();
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetItem(i)->Code() == code) return i;
    ADD_FAILURE() << "no row " << code;
    return -1;
  }
  QPoint ValuePoint(TLEAttributePane* view, int row) {
    return TLEPropertyListCtrl::ValueCellRect(view->List()->visualItemRect(view->List()->item(row))).center();
  }
  // Reads the written document back; the first value of ATTRIBUTE of the
  // first item of KIND.
  std::string Saved(int kind, int attribute) {
    settings_->ShowItem(nullptr, 1);
    detail_->ShowItem(nullptr, 1);
    flow_->GetController().CommitToDocument();
    std::string text = Written(document_);
    document_ = Load(text);
    TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
    std::vector<TLCore::TLServiceItem*> stack;
    for (int i = 0; i < process->GetNextServiceItemCount(); ++i) stack.push_back(process->GetNextServiceItem(i));
    while (!stack.empty()) {
      TLCore::TLServiceItem* item = stack.back();
      stack.pop_back();
      if (GetItemServiceType(item) == kind) return Text(item, attribute);
      for (int i = 0; i < item->GetNextServiceItemCount(); ++i) stack.push_back(item->GetNextServiceItem(i));
    }
    return "<missing>";
  }
  void Shot(QWidget* widget, const char* name) {
    EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString(FD_TEST_BINARY_DIR) + "/" + name));
  }

  RecordingFrame frame_;
  std::unique_ptr<QWidget> window_;
  TLEFlowView* flow_ = nullptr;
  TLEAttributeView* settings_ = nullptr;
  TLEDetailAttributeView* detail_ = nullptr;
  TLCore::TLDirectionsDocument* document_ = nullptr;
};

TEST_F(AttributeViews, ValueChangedInPlaceAndLeftWithTabIsSaved) {
  Open(Sequence({Scan(), Mail()}));
  ShowKind(settings_, 7);
  EXPECT_TRUE(settings_->List()->isVisible());
  EXPECT_TRUE(settings_->LeftCaption()->isVisible());
  int row = Row(settings_, 70050);
  QTest::mouseClick(settings_->List()->viewport(), Qt::LeftButton, {}, ValuePoint(settings_, row));
  auto* edit = dynamic_cast<TLEInPlaceEditImp*>(settings_->List()->EditorWindow());
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClicks(edit, "Monthly");
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(settings_->List()->hasFocus());
  EXPECT_EQ(settings_->List()->GetItem(row)->DisplayText(), "Monthly");
  Shot(settings_, "tlui_attribute_view.png");
  EXPECT_EQ(Saved(7, 70050), "Monthly");
}

TEST_F(AttributeViews, RefusedValueKeepsTheRowAndItsEditor) {
  Open(Sequence({Scan(), Mail()}));
  ShowKind(settings_, 7);
  fd::ui::BoxAnswerer boxes;
  int row = Row(settings_, 70150);
  QTest::mouseClick(settings_->List()->viewport(), Qt::LeftButton, {}, ValuePoint(settings_, row));
  auto* edit = dynamic_cast<TLEInPlaceEditImp*>(settings_->List()->EditorWindow());
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  // A click on the next row: the commit is refused, the row stays selected.
  QTest::mouseMove(settings_->List()->viewport(), ValuePoint(settings_, row + 1));
  QTest::mouseClick(settings_->List()->viewport(), Qt::LeftButton, {}, ValuePoint(settings_, row + 1));
  EXPECT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(settings_->List()->EditIndex(), row);
  EXPECT_EQ(settings_->List()->currentRow(), row);
  EXPECT_NE(settings_->List()->EditorWindow(), nullptr);
  // The editor opened again shows the stored address, which was kept.
  auto* again = dynamic_cast<TLEInPlaceEditImp*>(settings_->List()->EditorWindow());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetText(), "a@example.com");
  EXPECT_EQ(fd::ui::send_message(settings_, WM_TLE_ENDEDIT), 1);
  EXPECT_EQ(Saved(7, 70150), "a@example.com");
}

TEST_F(AttributeViews, SettingMadeAnOperatorInputOnTheSecondPageIsSaved) {
  Open(Sequence({Scan(), Mail()}));
  TLCore::TLServiceItem* mail = ShowKind(detail_, 7);
  ASSERT_EQ(mail->SetAttributeValue(oid(70050), TLVariant("Scan"), 0), 0);
  TLEPropertyListCtrl* list = detail_->List();
  int category = Row(detail_, 70050);
  ASSERT_TRUE(list->GetItem(category)->IsCategory());
  // Expanded from its gutter; a click on the name only selects.
  QRect entry = list->visualItemRect(list->item(category));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(entry.left() + 60, entry.center().y()));
  EXPECT_FALSE(static_cast<TLEPropertyItemCategory*>(list->GetItem(category))->IsExpanded());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(8, entry.center().y()));
  ASSERT_TRUE(static_cast<TLEPropertyItemCategory*>(list->GetItem(category))->IsExpanded());
  ASSERT_EQ(list->GetItem(category + 1)->Code(), TLE_ROW_EDITABLE);

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ValuePoint(detail_, category + 1));
  auto* combo = dynamic_cast<TLEInPlaceComboBoxImp*>(list->EditorWindow());
  ASSERT_NE(combo, nullptr);
  Shot(detail_, "tlui_detail_attribute_view.png");
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  EXPECT_EQ(list->GetItem(category + 1)->Value().id, TLE_STR_YES);
  TLCore::TLEditItemDetailInfo& input =
      mail->GetEditItemDetailInfo(mail->GetMeta()->GetAttribute(oid(70050)));
  EXPECT_EQ(input.GetType(), TLCore::TLEditItemDetailInfo::eString);
  EXPECT_EQ(TLECountOperatorInputs(), 1);

  // The settings view refreshed after the switch shows the same value.
  EXPECT_NE(fd::ui::send_message(detail_, WM_TLE_ENDEDIT), 0);
  ShowKind(settings_, 7);
  settings_->RefreshValues();
  EXPECT_EQ(settings_->List()->GetItem(Row(settings_, 70050))->DisplayText(), "Scan");

  Saved(7, 70050);
  EXPECT_EQ(TLECountOperatorInputs(), 1);
  EXPECT_NE(Written(document_).find("jt:StringType"), std::string::npos);
}

TEST_F(AttributeViews, ShowItemAnswers) {
  Open(Sequence({Scan(), Mail()}));
  EXPECT_EQ(fd::ui::send_message(settings_, WM_TLE_SHOWITEM, 0, 7), 1);
  EXPECT_FALSE(settings_->List()->isVisible());
  EXPECT_FALSE(settings_->RightCaption()->isVisible());
  // Without a selected flow item the rows are built but the answer is 0.
  flow_->GetController().Select(nullptr);
  TLCore::TLServiceItem* scan = document_->GetDocumentProcess()->GetNextServiceItem(0);
  EXPECT_EQ(fd::ui::send_message(settings_, WM_TLE_SHOWITEM, reinterpret_cast<std::intptr_t>(scan), 1), 0);
  EXPECT_GT(settings_->List()->Count(), 0);
  // The operator-input view shows nothing for the start item.
  EXPECT_EQ(fd::ui::send_message(detail_, WM_TLE_SHOWITEM, 0, 0), 1);
  EXPECT_FALSE(detail_->List()->isVisible());
}

TEST_F(AttributeViews, OverviewAndEachEditorOpen) {
  Open(Sequence({Scan(), FileTransfer()}));
  TLCore::TLServiceItem* ft = ShowKind(detail_, 9);
  ASSERT_EQ(ft->SetAttributeValue(oid(72006), TLVariant("dir"), 0), 0);
  // Make the folder name an operator input, then show the overview.
  TLEPropertyListCtrl* list = detail_->List();
  list->ToggleCategory(Row(detail_, 72006));
  list->setCurrentRow(Row(detail_, TLE_ROW_EDITABLE));
  auto* combo = dynamic_cast<TLEInPlaceComboBoxImp*>(list->EditorWindow());
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  for (TLEFlowNode* node : flow_->GetController().GetTabOrder())
    if (node->GetKind() == 0) flow_->GetController().Select(node);
  EXPECT_EQ(fd::ui::send_message(settings_, WM_TLE_SHOWITEM, 0, 0), 1);
  ASSERT_EQ(settings_->List()->Count(), 1);
  settings_->List()->ToggleCategory(0);
  EXPECT_EQ(settings_->List()->Count(), 2);
  Shot(settings_, "tlui_attribute_overview.png");

  // One screenshot per editor: edit, edit with browse button, combo box,
  // spin, button.
  ShowKind(settings_, 9);
  struct Case {
    int code;
    const char* file;
  };
  ASSERT_EQ(ft->SetAttributeValue(oid(72001), TLVariant("smb://srv/share"), 0), 0);
  ASSERT_EQ(ft->SetAttributeValue(oid(77019), TLVariant("true"), 0), 0);
  ASSERT_EQ(ft->SetAttributeValue(oid(77020), TLVariant(2), 0), 0);
  ShowKind(settings_, 9);
  for (const Case& c : {Case{72006, "tlui_editor_edit.png"}, Case{72001, "tlui_editor_edit_button.png"},
                        Case{70100, "tlui_editor_combo.png"}, Case{77020, "tlui_editor_spin.png"},
                        Case{70123, "tlui_editor_button.png"}}) {
    settings_->List()->setCurrentRow(Row(settings_, c.code));
    ASSERT_NE(settings_->List()->EditorWindow(), nullptr) << c.code;
    EXPECT_TRUE(settings_->List()->EditorWindow()->isVisible()) << c.code;
    Shot(settings_, c.file);
  }
  auto* browse = dynamic_cast<TLEInPlaceEditButtonImp*>(
      (settings_->List()->setCurrentRow(Row(settings_, 72001)), settings_->List()->EditorWindow()));
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->Edit()->text().toStdString(), "\\\\srv\\share");
  // A cancelled folder browser changes nothing and commits nothing.
  fd::ui::FileDialogAnswerer folders({""});
  browse->Browse();
  EXPECT_EQ(browse->Edit()->text().toStdString(), "\\\\srv\\share");
  EXPECT_EQ(folders.requests().size(), 1u);
  EXPECT_EQ(folders.requests()[0].kind, fd::ui::FileDialog::kFolder);
}

TEST(FolderPaths, SmbMountsGiveTheirNetworkForm) {
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "//srv/share /mnt/share cifs rw 0 0\n"
      "//srv/other\\040dir /mnt/my\\040share smb3 rw 0 0\n";
  EXPECT_EQ(TLEFolderAsNetworkPath("/mnt/share/in/scans", mounts), "\\\\srv\\share\\in\\scans");
  EXPECT_EQ(TLEFolderAsNetworkPath("/mnt/share", mounts), "\\\\srv\\share");
  EXPECT_EQ(TLEFolderAsNetworkPath("/mnt/my share/x", mounts), "\\\\srv\\other dir\\x");
  EXPECT_EQ(TLEFolderAsNetworkPath("/mnt/shared", mounts), "/mnt/shared");
  EXPECT_EQ(TLEFolderAsNetworkPath("/home/u", mounts), "/home/u");
}

}  // namespace
