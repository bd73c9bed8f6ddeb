// The attribute-definitions dialog offscreen: built over the active service
// of the service manager, its two display modes (screenshots), OK disabled
// when the service's definitions cannot be copied, a message after export.
#include "label_check.h"
#include <fd/testsupport/caption_check.h>
#include "model_support.h"

#include "views/CRVAttrCustomizeDlg.h"
#include "views/CRVListCtrlExt.h"
#include "views/CRVServiceItem.h"

#include <shell/CRVServiceMgr.h>

#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using views_test::FakeService;
using ADS = CRVAttributeDisplayStyle;

namespace {

// Created on the first call and never deleted, so it is there for the widgets of later tests. Qt
// keeps references to argc and argv, which is why both are static.
QApplication& app() {
  static int argc = 1;
  static char name[] = "attr_dialog_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The name doubles as display name, so a test can look for the same word in the tree and the list.
// The returned node can be the parent of the next call, as Net is for Port; with a null parent it
// stays unattached.
ADS* Add(ADS* parent, const char* name, ADS::EAttributeType type, unsigned priority, bool visible) {
  auto* node = new ADS(name);
  node->setAttrType(type);
  node->setDisplayName(name);
  node->setPriority(priority);
  node->setVisible(visible);
  node->setMaxDisplayLength(10);
  if (parent) parent->append(node);
  return node;
}

class AttrDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    service.style = std::make_unique<ADS>("Root");
    Add(service.style.get(), "Name", ADS::ADSString, 1, true);
    ADS* net = Add(service.style.get(), "Net", ADS::ADSStructure, 2, true);
    Add(net, "Port", ADS::ADSNumberUnsigned, 1, true);
    Add(service.style.get(), "Hidden", ADS::ADSBoolean, 3, false);
    item.SetName("Service A");
    item.SetService(&service);
    CRVServiceMgr* services = CRVServiceMgr::GetInstance();
    ASSERT_TRUE(services->AppendService(&service, nullptr));
    services->SetServiceItem(&item, &service);
    services->SetSelectedServiceItemSource([this] { return &item; });
  }
  // Runs while the fixture's members still exist. The manager was handed raw pointers to service
  // and item and a callback that captures this, so it must go first.
  void TearDown() override { CRVServiceMgr::DestroyInstance(); }
  template <class W>
  W* Control(CRVAttrCustomizeDlg& dialog, int id) {
    // Controls are found by their numeric id as object name: id 1 is the child named "1". A wrong
    // id or widget type gives null.
    return dialog.findChild<W*>(QString::number(id));
  }
  void Save(QWidget& widget, const char* name) {
    EXPECT_EQ(label_check::LoneMnemonicLabels(&widget), std::vector<std::string>{}) << name;
    EXPECT_EQ(fd::test::CutCaptions(&widget), std::vector<std::string>{}) << name;
    EXPECT_TRUE(widget.grab().toImage().save(QString(FD_TEST_BINARY_DIR) + "/" + name));
  }

  // Declared before item, which points to it: members are destroyed in reverse order, so item goes
  // first.
  FakeService service{"Svc"};
  CRVServiceItem item;
};

TEST_F(AttrDialog, NodeAndShowAllModes) {
  CRVAttrCustomizeDlg dialog;
  dialog.show();
  ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.Tree()->topLevelItem(0)->text(0), "Service A");
  // Name, Net and Hidden, the direct children of Root: a definition marked invisible is listed
  // too, while Port waits below Net.
  EXPECT_EQ(dialog.List()->GetItemCount(), 3);
  EXPECT_EQ(dialog.List()->ColumnHeading(1), "Attribute Name");
  EXPECT_TRUE(Control<QPushButton>(dialog, 1)->isEnabled());
  EXPECT_EQ(dialog.minimumSize(), dialog.size());

  QTreeWidgetItem* net = dialog.Tree()->topLevelItem(0)->child(1);
  ASSERT_NE(net, nullptr);
  dialog.Tree()->setCurrentItem(net);
  EXPECT_EQ(Control<QLineEdit>(dialog, 1103)->text(), "Service A : Net");
  EXPECT_EQ(dialog.List()->GetItemText(0, 1), "Port");
  Save(dialog, "attr_dialog_nodes.png");

  Control<QCheckBox>(dialog, 2010)->click();
  // Five rows match the whole fixture: Root, Name, Net, Port and Hidden.
  EXPECT_EQ(dialog.List()->GetItemCount(), 5);
  EXPECT_FALSE(Control<QPushButton>(dialog, 2008)->isEnabled());
  Save(dialog, "attr_dialog_all.png");

  // OK hands the definitions to the service.
  Control<QPushButton>(dialog, 1)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(service.store_calls, 1);
}

TEST_F(AttrDialog, CopyFailureDisablesOk) {
  service.style.reset();
  CRVAttrCustomizeDlg dialog;
  EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
  EXPECT_EQ(dialog.List()->GetItemCount(), 0);
  EXPECT_FALSE(Control<QPushButton>(dialog, 1)->isEnabled());
  // Called directly, because a click on the disabled button would do nothing; accept itself has to
  // leave the service alone when there was nothing to copy.
  dialog.accept();
  EXPECT_EQ(service.store_calls, 0);
}

TEST_F(AttrDialog, ExportShowsItsMessage) {
  fd::test::TempDir dir;
  CRVAttrCustomizeDlg dialog;
  // Both answerers stand ready before the click, since the export asks for its file and shows its
  // message before click returns.
  fd::ui::FileDialogAnswerer files({dir.file("out.mb2")});
  fd::ui::BoxAnswerer boxes;
  Control<QPushButton>(dialog, 2011)->click();
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "Device settings exported successfully.");
  ASSERT_EQ(files.requests().size(), 1u);
  EXPECT_EQ(files.requests()[0].kind, fd::ui::FileDialog::kSave);
}

}  // namespace
