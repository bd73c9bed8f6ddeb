// Both panes offscreen in a splitter over fake services: what the tree and
// the lists show (with screenshots), a dragged column kept for its item, and
// keys reaching the frame's seam.
#include "pane_support.h"

#include <views/CRVLeftView.h>
#include <views/CRVRightView.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVPropertyItem.h>
#include <views/CRVTreeMgr.h>

#include <fd/testsupport/user_input.h>

#include <shell/CRVUIMgr.h>

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace views_test;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "pane_view_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The application object exists before any widget of the fixture.
struct WithApp {
  WithApp() { app(); }
};

class PaneViews : public ::testing::Test, WithApp {
 protected:
  void SetUp() override {
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
    CRVUIMgr::GetInstance()->Init();
    splitter.resize(900, 360);
    left = new CRVLeftView(&splitter);
    right = new CRVRightView(&splitter);
    splitter.setSizes({260, 640});
    left->SetRightView(right);
    right->SetLeftView(left);
    left->SetPaneHost(&host);
    right->SetPaneHost(&host);
    left->OnInitialUpdate();
    right->OnInitialUpdate();
    splitter.show();
    QApplication::processEvents();
  }

  void Select(CRVItem* item) {
    left->SelectNode(item->GetTreeItem());
    QApplication::processEvents();
  }
  void Save(const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(splitter.grab().toImage().save(QString(FD_TEST_BINARY_DIR) + "/" + name));
  }
  QString Cell(int row, int column) { return right->model()->index(row, column).data().toString(); }

  PaneWorld w;
  RecordingHost host;
  QSplitter splitter;
  CRVLeftView* left = nullptr;
  CRVRightView* right = nullptr;
};

TEST_F(PaneViews, TreeAndListsOfDevicesAttributesAndElements) {
  // The initial update selected service A: its device list.
  EXPECT_EQ(left->GetSelectedItem(), w.ServiceItem(w.a));
  EXPECT_EQ(right->model()->rowCount(), 3);
  EXPECT_EQ(right->model()->headerData(0, Qt::Horizontal).toString(), "Status");
  EXPECT_EQ(Cell(1, 1), "A1");
  EXPECT_EQ(right->header()->sectionSize(0), 100);
  auto* tree_model = static_cast<QStandardItemModel*>(left->model());
  EXPECT_EQ(tree_model->rowCount(), 1);  // the root
  EXPECT_EQ(left->sizeHintForRow(0), CRVLeftView::kItemHeight);
  Save("panes_devices.png");

  Select(w.Device(w.a, 0));
  EXPECT_EQ(right->model()->rowCount(), 3);
  EXPECT_EQ(Cell(1, 1), "Hosts");
  EXPECT_EQ(Cell(1, 2), "2");
  Save("panes_attributes.png");

  Select(w.Device(w.a, 0)->GetChild(1));
  EXPECT_EQ(right->model()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "10.0.0.1");
  Save("panes_elements.png");
}

TEST_F(PaneViews, DraggedColumnIsRestoredAfterShowingAnotherItem) {
  CRVItem* device = w.Device(w.a, 0);
  Select(device);
  right->header()->moveSection(2, 0);  // as a drag of the value column
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(right, &out);
  Select(w.ServiceItem(w.b));
  EXPECT_EQ(right->header()->visualIndex(0), 0);
  Select(device);
  EXPECT_EQ(right->header()->visualIndex(2), 0);
  EXPECT_EQ(right->header()->visualIndex(0), 1);
}

TEST_F(PaneViews, KeysReachTheFrame) {
  Select(w.Device(w.a, 1));
  left->setFocus();
  QTest::keyClick(left, Qt::Key_Delete);
  QTest::keyClick(left, Qt::Key_F6);
  EXPECT_EQ(host.posted, (std::vector<unsigned>{32775}));
  EXPECT_EQ(host.next_from, (std::vector<IRVPaneHost::Pane>{IRVPaneHost::kTreePane}));
  // Escape in the list is swallowed; a device row's Delete posts too.
  Select(w.ServiceItem(w.a));
  right->Pane().GetList()->SetRowSelected(0, true);
  QTest::keyClick(right, Qt::Key_Delete);
  EXPECT_EQ(host.posted, (std::vector<unsigned>{32775, 32775}));
}

// A list element added by a command (as a pasted job template is, before
// the device gives it its number) whose first member is empty: its node is
// named by its first member that is not, never left without a label.
TEST_F(PaneViews, ElementAddedWithAnEmptyFirstMemberIsNamedByTheNextMember) {
  CRVServiceTargetItem* device = w.Device(w.a, 0);
  FakeTarget* target = w.a.targets.at(0);
  CRVItem* hosts = device->GetChild(1);
  ASSERT_EQ(std::string(static_cast<CRVPropertyItem*>(hosts)->GetAttrName().c_str()), "Hosts");
  Select(device);
  ASSERT_EQ(fd::test::ClickRow(left, left->IndexOf(hosts->GetTreeItem())), "");
  ASSERT_EQ(left->GetSelectedItem(), hosts);

  // The command adds the element and reports the list changed, as the paste
  // does; the tree applies the report after the command.
  const struct {
    const char* name;
    std::vector<Node> members;
    const char* label;
  } cases[] = {
      {"Host#2", {Scalar("Address", ""), Scalar("Label", "spare printer")}, "spare printer"},
      {"Host#3", {Scalar("Address", ""), Scalar("Label", "")}, "Host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The command is given on the list, as the paste is: its elements are
    // made anew by the report, so none of them may stand selected.
    ASSERT_EQ(fd::test::ClickRow(left, left->IndexOf(hosts->GetTreeItem())), "");
    Node element = Struct(c.name, c.members);
    element.display = "Host";
    target->map.children[1].children.push_back(element);
    ASSERT_EQ(CRVTreeMgr::GetInstance()->UpdateNotify(2, target, "Root/Hosts"), NRVResult::kSuccess);
    left->dispatch(60000, 0);
    QApplication::processEvents();
    hosts = device->GetChild(1);
    CRVItem* added = hosts->GetChild(static_cast<unsigned>(hosts->GetChildCount() - 1));
    const QModelIndex node = left->IndexOf(added->GetTreeItem());
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(node.data().toString().toStdString(), c.label);
    ASSERT_EQ(fd::test::ClickRow(left, node), "");
    EXPECT_EQ(left->GetSelectedItem(), added);
  }
  // The elements with a first member keep being named by it.
  EXPECT_EQ(left->IndexOf(hosts->GetChild(0)->GetTreeItem()).data().toString().toStdString(), "10.0.0.1");
}

}  // namespace
