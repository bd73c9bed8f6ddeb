// The owner (30001) and import (30004) dialogs offscreen: their controls
// follow the rules, refusals keep them open, and what they hand back.
#include "CRVDSJTImportDlg.h"
#include "CRVDSJTOwnerDlg.h"
#include "JTDialogSeam.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVQVStringList.h>

#include <fd/ui.h>
#include <fd/ui_test_seam.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

using qvstd::CQVString;

namespace {

// The node name "JobTemplate" is what paths such as "JobTemplate#1" look up, so it has to match
// them. Only id, owner type and owner vary between entries.
CRVPropertyMapListOrStruct* Entry(const char* id, const char* type, const char* owner) {
  auto* e = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "JobTemplate");
  e->append(new CRVPropertyMapString("JTIdentifier", id));
  e->append(new CRVPropertyMapString("JTName", "Scan"));
  e->append(new CRVPropertyMapString("OwnerType", type));
  e->append(new CRVPropertyMapString("JTOwner", owner));
  e->append(new CRVPropertyMapBool("eMailboxIn", true));
  return e;
}

// Attaches the new list to parent before returning it, so callers can ignore the result. With
// {"alice", "bob"} and "UserId" it gets two children, both named UserId.
CRVPropertyMap* List(CRVPropertyMapListOrStruct* parent, const char* name, std::vector<const char*> values,
                     const char* item) {
  auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, name);
  for (const char* v : values) list->append(new CRVPropertyMapString(item, v));
  parent->append(list);
  return list;
}

// Root with two entries of different owners and a limitation.
CRVPropertyMap* MakeMap() {
  auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
  auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "JobTemplateList");
  // Both entries share the owner type but differ in owner, which makes a selection of the two
  // mixed. Append order gives their path numbers, counted from 1: alice is #1, bob is #2.
  list->append(Entry("3", "UserId", "alice"));
  list->append(Entry("4", "UserId", "bob"));
  root->append(list);
  auto* limitation = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Limitation");
  List(limitation, "UserIDList", {"alice", "bob"}, "UserId");
  List(limitation, "MailBoxIDList", {"12"}, "MailBoxId");
  // The mailbox range 1 to 99 covers the listed 12 and the 7 that the save test ends up with.
  limitation->append(new CRVPropertyMapNumberUnsigned("MailBoxIDMin", 1));
  limitation->append(new CRVPropertyMapNumberUnsigned("MailBoxIDMax", 99));
  limitation->append(new CRVPropertyMapNumberUnsigned("TallyonMode", 0));
  root->append(limitation);
  return root;
}

// Builds a fresh target and map for each test, because the dialogs write into the map and one
// test's new owners must not reach the next.
class JobTemplateDialogs : public ::testing::Test {
 protected:
  // Qt needs an application object before any widget is created. QApplication keeps references to
  // argc and argv for its whole life, hence the statics.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "rvuijobtpl_ops_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    m_target = new CRVDSJTServiceTarget();
    m_target->SetPropertyMap(MakeMap());
  }
  void TearDown() override { m_target->destroy(); }
  // Searches the target's current map on each call, so a lookup after DoModal sees what the dialog
  // wrote.
  CRVPropertyMap* Node(const char* path) { return m_target->GetPropertyMap()->getNodeByPath(path); }

  CRVDSJTServiceTarget* m_target = nullptr;
};

// Finds a control by its object name, which is the decimal control id. The result is null unless
// both the name and the widget type W match.
template <class W>
W* Control(QDialog* dialog, int id) {
  return dialog->findChild<W*>(QString::number(id));
}

TEST_F(JobTemplateDialogs, OwnerDialogOfMixedOwnersWaitsForAChoiceAndRefusesABadUserID) {
  CRVQVStringList paths;
  paths.Append("Root/JobTemplateList/JobTemplate#1");
  paths.Append("Root/JobTemplateList/JobTemplate#2");
  int result = -1;
  // Here the entries come as paths and the list node is null; the save test does the reverse. The
  // 2 matches the number of paths.
  CRVDSJTOwnerDlg dialog(&paths, nullptr, m_target, 2, Node("Root/Limitation"), &result);
  fd::ui::BoxAnswerer boxes;
  // The callback works the dialog while DoModal is running, so the answerer must exist before that
  // call.
  rvuijobtpl::testing::JTDialogAnswerer answerer([&](int id, QDialog* d) {
    EXPECT_EQ(id, 30001);
    // With owners alice and bob there is no common owner to start from, so both buttons stay
    // disabled until a radio button is clicked.
    EXPECT_FALSE(Control<QPushButton>(d, 30334)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(d, 3)->isEnabled());
    Control<QRadioButton>(d, 30316)->click();
    EXPECT_TRUE(Control<QPushButton>(d, 30334)->isEnabled());
    QComboBox* user = Control<QComboBox>(d, 1048);
    EXPECT_EQ(user->count(), 3);
    user->lineEdit()->setText("car;ol");
    // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to imitate
    // typing.
    emit user->lineEdit()->textEdited("car;ol");
    Control<QPushButton>(d, 30334)->click();
    EXPECT_TRUE(d->isVisible());  // refused: the dialog stays
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(fd::test::CutCaptions(d), std::vector<std::string>{}) << "30001";
    const QImage shot = d->grab().toImage();
    EXPECT_TRUE(shot.save(FD_TEST_BINARY_DIR "/rvuijobtpl_owner_30001.png"));
    // The same dialog is used again, showing that a refusal leaves it able to accept a corrected
    // name.
    user->lineEdit()->setText("carol");
    emit user->lineEdit()->textEdited("carol");
    Control<QPushButton>(d, 30334)->click();
    return 0;
  });
  dialog.DoModal();
  EXPECT_EQ(result, CRVDSJTOwnerDlg::kResultApplicationOnly);
  EXPECT_EQ(dialog.GetOwnerType(), "UserId");
  EXPECT_EQ(dialog.GetOwner(), "carol");
}

TEST_F(JobTemplateDialogs, OwnerDialogSaveToDeviceWritesTheTypedMailboxWithoutLeadingZeros) {
  int result = -1;
  CRVDSJTOwnerDlg dialog(nullptr, Node("Root/JobTemplateList"), m_target, 9999, Node("Root/Limitation"), &result);
  // Saving to the device raises a question box, and this scripted Yes lets it go ahead.
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
  rvuijobtpl::testing::JTDialogAnswerer answerer([&](int, QDialog* d) {
    Control<QRadioButton>(d, 30317)->click();
    QComboBox* mailbox = Control<QComboBox>(d, 1049);
    mailbox->lineEdit()->setText("007");
    emit mailbox->lineEdit()->textEdited("007");
    // The text is already "7" before the button is clicked, so the zeros are dropped during
    // editing and not at save time.
    EXPECT_EQ(mailbox->currentText(), "7");
    Control<QPushButton>(d, 3)->click();
    return 0;
  });
  dialog.DoModal();
  EXPECT_EQ(result, CRVDSJTOwnerDlg::kResultSaveToDevice);
  EXPECT_EQ(dialog.GetOwner(), "7");
  // Both entries carry the new owner, as changed values.
  for (const char* path :
       {"Root/JobTemplateList/JobTemplate#1/JTOwner", "Root/JobTemplateList/JobTemplate#2/JTOwner"}) {
    CRVPropertyMapString* owner = Node(path)->getPropertyMapString();
    EXPECT_EQ(owner->getValue(), "7");
    // Besides the value, the state must change, so that the entries formerly owned by alice and
    // bob both count as modified.
    EXPECT_EQ(owner->getState(), CRVPropertyMap::TemporarilyModified);
  }
}

TEST_F(JobTemplateDialogs, ImportDialogAsksForFilesFirst) {
  {
    // An empty answer stands for a file picker closed without a choice. The inner scope ends this
    // answerer before the next one is installed.
    fd::ui::FileDialogAnswerer files({""});
    // Starts at an unrelated value so the next check proves that the constructor itself sets the
    // result.
    int result = 5;
    CRVDSJTImportDlg dialog(m_target, &result);
    EXPECT_EQ(result, CRVDSJTImportDlg::kNoFile);
    EXPECT_EQ(dialog.DoModal(), CRVDSJTImportDlg::kNoFile);
  }
  // One answer carries both chosen paths, separated by a newline.
  fd::ui::FileDialogAnswerer files({"/data/b.xml\n/data/a.xml"});
  // Answers are used in order: No for the first click, Yes for the second.
  fd::ui::BoxAnswerer boxes({fd::ui::IDNO, fd::ui::IDYES});
  int result = -1;
  CRVDSJTImportDlg dialog(m_target, &result);
  // Stops the test here if no request was recorded, since the next lines index element 0. The
  // picker has already run in the constructor, before DoModal.
  ASSERT_EQ(files.requests().size(), 1u);
  EXPECT_EQ(files.requests()[0].kind, fd::ui::FileDialog::kOpenMany);
  EXPECT_EQ(files.requests()[0].filter, "XML Files (*.xml)");
  rvuijobtpl::testing::JTDialogAnswerer answerer([&](int id, QDialog* d) {
    EXPECT_EQ(id, 30004);
    EXPECT_EQ(fd::test::CutCaptions(d), std::vector<std::string>{}) << "30004";
    EXPECT_TRUE(d->grab().toImage().save(FD_TEST_BINARY_DIR "/rvuijobtpl_import_30004.png"));
    Control<QPushButton>(d, 1002)->click();  // declined: stays open
    EXPECT_TRUE(d->isVisible());
    Control<QPushButton>(d, 1002)->click();
    return 0;
  });
  dialog.DoModal();
  EXPECT_EQ(result, CRVDSJTImportDlg::kResultSaveToDevice);
  CQVString first, second;
  // The files keep the order they were picked in: b.xml stays ahead of a.xml, unsorted. GetItem
  // counts from 0.
  dialog.GetFiles().GetItem(0, first);
  dialog.GetFiles().GetItem(1, second);
  EXPECT_EQ(first, "/data/b.xml");
  EXPECT_EQ(second, "/data/a.xml");
}

}  // namespace
