// The editor frame with real widgets (offscreen), as a user drives it: a
// template opened from an instruction file, a model chosen, a service added
// from the palette, a setting changed, an operator input made, saved; the
// same embedded; the results of saving and closing; the layout settings;
// screenshots of the frame and the floating pane bar.
#include "TLEFrame.h"

#include "TLEAttributeView.h"
#include "TLEDetailDialogs.h"
#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLEItemHelpers.h"
#include "TLEItemView.h"
#include "TLEModelInfo.h"
#include "TLEPaneBar.h"
#include "TLEPropertyItem.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"
#include "flow_fixture.h"
#include "tlui.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <fd/hive.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace flowtest;

constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";
constexpr const char* kZ3340 = "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1";

std::string Fixture() {
  return fd::test::read_text(std::string(FD_TEST_SOURCE_DIR) + "/data/frame/scan_to_mail.xml");
}

TLEFrame* OpenFrame() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<TLEFrame*>(window); frame && frame->isVisible()) return frame;
  return nullptr;
}

// Runs the event loop until WINDOW is gone (or 20 s passed).
bool WaitGone(QPointer<QWidget> window) {
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (window && std::chrono::steady_clock::now() < stop) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return !window;
}

fd::ui::BoxAnswerer*& box_answerer() {
  static fd::ui::BoxAnswerer* answerer = nullptr;
  return answerer;
}
const fd::ui::BoxAnswerer& boxes() { return *box_answerer(); }

// Runs ACTION once the next modal dialog is up.
void WhenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    timer->stop();
    timer->deleteLater();
    action(modal);
    // A dialog the action did not end would hold the test forever.
    if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      for (const auto& box : boxes().requests()) ADD_FAILURE() << box.text;
      dialog->reject();
    }
  });
  timer->start();
}

TLEItemButton* ButtonOf(TLEFlowView* flow, int kind) {
  for (TLEFlowNode* node : flow->GetController().GetTabOrder())
    if (node->GetKind() == kind) return flow->GetButton(node);
  return nullptr;
}

int RowOf(TLEAttributePane* view, int code) {
  TLEPropertyListCtrl* list = view->List();
  for (int i = 0; i < list->Count(); ++i)
    if (list->GetItem(i)->Code() == code) return i;
  return -1;
}

QPoint ValuePoint(TLEAttributePane* view, int row) {
  return TLEPropertyListCtrl::ValueCellRect(view->List()->visualItemRect(view->List()->item(row)))
      .center();
}

void Shot(QWidget* widget, const char* name) {
  const QImage image = widget->grab().toImage();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QString(FD_TEST_BINARY_DIR) + "/" + name));
}

// Items of the document's flow, depth first.
std::vector<TLCore::TLServiceItem*> Items(TLCore::TLDirectionsDocument* document) {
  std::vector<TLCore::TLServiceItem*> out, stack;
  TLCore::TLDocumentProcess* process = document->GetDocumentProcess();
  for (int i = process->GetNextServiceItemCount() - 1; i >= 0; --i)
    stack.push_back(process->GetNextServiceItem(i));
  while (!stack.empty()) {
    TLCore::TLServiceItem* item = stack.back();
    stack.pop_back();
    out.push_back(item);
    for (int i = item->GetNextServiceItemCount() - 1; i >= 0; --i)
      stack.push_back(item->GetNextServiceItem(i));
  }
  return out;
}

class FrameSession : public ::testing::Test {
 protected:
  void SetUp() override {
    box_answerer() = &boxes_;
    TLESetFrameFactory(&TLEMakeEditorFrame);
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    job_ = dir_.file("Monthly report.xml");
    fd::test::write_text(job_, Fixture());
    instruction_ = dir_.file("instruction.xml");
    WriteInstruction("");
  }
  void TearDown() override {
    if (TLEFrame* frame = OpenFrame()) {
      TLESetModified(false);
      QPointer<QWidget> window(frame);
      frame->close();
      WaitGone(window);
    }
    UIC_Term();
    TLESetCurrentDocument(nullptr);
    TLEResetCommandLineForTest();
    TLESetModified(false);
  }
  void WriteInstruction(const std::string& extra) {
    fd::test::write_text(instruction_, "<?xml version=\"1.0\"?>\n<Instruction><InstructionFile>" +
                                           job_ + "</InstructionFile>" + extra +
                                           "</Instruction>\n");
  }
  // A stand-alone session on the instruction file; its frame (null: refused).
  TLEFrame* Start(const std::string& options = "") {
    UIC_Init((options + " -f \"" + instruction_ + "\"").c_str());
    TLEFrame* frame = OpenFrame();
    if (frame) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
      frame->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    return frame;
  }
  // Runs the loop until the frame is gone; the session's result.
  int Finish(TLEFrame* frame) {
    EXPECT_TRUE(WaitGone(frame));
    return UIC_GetLastError();
  }

  // The user's main path in an open frame, up to the save command.
  void EditAlongTheMainPath(TLEFrame* frame) {
    TLEFlowView* flow = frame->FlowView();
    ASSERT_EQ(flow->GetController().GetNodeCount(), 3);

    // Device models (32832): the second model is added to the first.
    ASSERT_EQ(frame->Targets().Choices().size(), 2u);
    EXPECT_TRUE(frame->Targets().Choices()[0].selected);
    EXPECT_FALSE(frame->Targets().Choices()[1].selected);
    ASSERT_TRUE(frame->CommandAction(TLE_CMD_CHOOSE_MODELS));
    WhenModal([](QWidget* modal) {
      auto* dialog = dynamic_cast<TLEModelListDlg*>(modal);
      ASSERT_NE(dialog, nullptr);
      Shot(dialog, "tlui_frame_models.png");
      dialog->List()->item(1)->setCheckState(Qt::Checked);
      dialog->accept();
    });
    frame->CommandAction(TLE_CMD_CHOOSE_MODELS)->trigger();
    EXPECT_TRUE(frame->Targets().Choices()[1].selected);
    EXPECT_TRUE(TLEIsModified());

    // A print service dragged from the palette after the mail.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::mouseClick(ButtonOf(flow, 7), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(frame->ItemView()->IsEntryEnabled(8));
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), TLELoadString(2205));
    EXPECT_EQ(frame->PaneBar()->Caption().toStdString(), TLELoadString(2106));
    TLEOutlookBar* bar = frame->ItemView()->GetBar();
    int entry = 0;
    while (TLEItemView::kKinds[entry] != 8) ++entry;
    const QPoint print_entry(bar->width() / 2, entry * TLEOutlookBar::kItemHeight + 35);
    const QPoint drop = bar->mapFromGlobal(flow->viewport()->mapToGlobal(QPoint(300, 300)));
    QTest::mouseMove(bar, print_entry);
    QTest::mousePress(bar, Qt::LeftButton, {}, print_entry);
    QTest::mouseMove(bar, drop);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, drop);
    ASSERT_NE(ButtonOf(flow, 8), nullptr);

    // The mail's subject changed in the settings page.
    QTest::mouseClick(ButtonOf(flow, 7), Qt::LeftButton);
    QApplication::processEvents();
    TLEAttributeView* settings = frame->AttributePage();
    const int subject = RowOf(settings, 70050);
    ASSERT_GE(subject, 0);
    QTest::mouseClick(settings->List()->viewport(), Qt::LeftButton, {}, ValuePoint(settings, subject));
    QWidget* edit = settings->List()->EditorWindow();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Monthly");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(settings->List()->GetItem(subject)->DisplayText(), "Monthly");

    // The same setting made an operator input on the second page.
    QTabBar* tabs = frame->PaneBar()->Tabs();
    tabs->setCurrentIndex(1);
    ASSERT_EQ(frame->PaneBar()->GetActiveView(), frame->DetailPage());
    TLEDetailAttributeView* detail = frame->DetailPage();
    TLEPropertyListCtrl* list = detail->List();
    const int category = RowOf(detail, 70050);
    ASSERT_GE(category, 0);
    const QRect row = list->visualItemRect(list->item(category));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(8, row.center().y()));
    ASSERT_EQ(list->GetItem(category + 1)->Code(), TLE_ROW_EDITABLE);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ValuePoint(detail, category + 1));
    auto* combo = dynamic_cast<QComboBox*>(list->EditorWindow());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(list->GetItem(category + 1)->Value().id, TLE_STR_YES);
    EXPECT_EQ(TLECountOperatorInputs(), 1);
    Shot(frame, "tlui_frame.png");
  }

  // The saved text carries every change of the main path.
  void ExpectMainPathSaved(const std::string& text) {
    TLCore::TLDirectionsDocument* document = Load(text);
    ASSERT_NE(document, nullptr);
    bool printed = false;
    std::string subject;
    for (TLCore::TLServiceItem* item : Items(document)) {
      if (GetItemServiceType(item) == 8) printed = true;
      if (GetItemServiceType(item) == 7) subject = Text(item, 70050);
    }
    EXPECT_TRUE(printed);
    EXPECT_EQ(subject, "Monthly");
    EXPECT_EQ(TLECountOperatorInputs(), 1);
    TLCore::TLHeaderInfo* header = document->GetHeaderInfo();
    EXPECT_EQ(header->GetProfile(), 2);
    ASSERT_EQ(header->GetTargetInterpreterCount(), 4);
    EXPECT_STREQ(header->GetTargetInterpreter(0), kZ2210);
    EXPECT_STREQ(header->GetTargetInterpreter(2), kZ3340);
    EXPECT_NE(header->GetModificationDateTime(), 0);
  }

  fd::test::TempDir dir_{"tlui_frame"};
  std::string job_, instruction_;
  fd::ui::BoxAnswerer boxes_;
};

TEST_F(FrameSession, UsersMainPathIsSavedIntoTheTemplateFile) {
  TLEFrame* frame = Start();
  ASSERT_NE(frame, nullptr) << UIC_GetLastError();
  EXPECT_EQ(frame->Targets().Case(), 8);
  EXPECT_EQ(frame->DocumentPath(), job_);
  ASSERT_NO_FATAL_FAILURE(EditAlongTheMainPath(frame));
  const std::string before = fd::test::read_text(job_);
  ::chmod(job_.c_str(), 0640);
  frame->CommandAction(TLE_CMD_SAVE)->trigger();
  EXPECT_EQ(Finish(frame), 0);
  for (const auto& box : boxes_.requests()) ADD_FAILURE() << box.text;

  const std::string saved = fd::test::read_text(job_);
  EXPECT_NE(saved, before);
  EXPECT_EQ(fd::test::run({fd::test::find_program("xmllint"), "--noout", job_}), 0);
  struct stat st {};
  ASSERT_EQ(::stat(job_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ExpectMainPathSaved(saved);
}

TEST_F(FrameSession, EmbeddedSessionsTwiceInARowGiveTheEditedText) {
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    QWidget owner;
    bool edited = false;
    QTimer::singleShot(0, [&] {
      TLEFrame* frame = OpenFrame();
      ASSERT_NE(frame, nullptr);
      EXPECT_FALSE(owner.isEnabled());
      ASSERT_NO_FATAL_FAILURE(EditAlongTheMainPath(frame));
      edited = true;
      frame->CommandAction(TLE_CMD_SAVE)->trigger();
    });
    const std::string fixture = Fixture();
    ASSERT_EQ(UIC_InitEx(&owner, nullptr, "15", fixture.c_str()), 0);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(owner.isEnabled());
    unsigned size = 0;
    ASSERT_EQ(UIC_GetXMLBuff(nullptr, &size), TLE_BUFFER_TOO_SMALL);
    std::string text(size, '\0');
    ASSERT_EQ(UIC_GetXMLBuff(text.data(), &size), 0);
    text.resize(size - 1);
    UIC_TermEx();
    ExpectMainPathSaved(text);
  }
  for (const auto& box : boxes_.requests()) ADD_FAILURE() << box.text;
}

}  // namespace
