// The editor's windows swept as its user meets them (fd/testsupport/
// user_sweep.h), each at its default size and again on a 640x480 screen:
// the frame with each page of the pane, docked, and the pane floating; the
// wizard's pages; the dialogs of the editor's commands.  Every enabled
// control must pass the click's check and every control that takes the
// focus be reached from the keyboard (Tab, Ctrl+Tab between the frame's
// parts); in the frame Return and Escape at each focus position keep the
// editor open and ask no question twice; in a dialog Return presses the
// default button and Escape cancels.
#include "TLEFrame.h"

#include "TLEAttributeView.h"
#include "TLEPaneBar.h"
#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLEItemView.h"
#include "TLEFlowController.h"
#include "TLESession.h"
#include "TLESetupWizard.h"
#include "flow_fixture.h"
#include "tlui.h"

#include <fd/testsupport.h>
#include <fd/testsupport/own_process.h>
#include <fd/testsupport/user_input.h>
#include <fd/testsupport/user_sweep.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWizard>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A fault the sweep finds that is known and being mended on its own:
// shown, and not failed, while it lasts; named by a part of its text.
// None now.
struct KnownFault {
  const char* part;
  const char* reason;
};
const std::vector<KnownFault> kKnownFaults = {};

std::string Screen() {
  const QScreen* screen = QApplication::primaryScreen();
  return std::to_string(screen->geometry().width()) + "x" + std::to_string(screen->geometry().height()) + " screen";
}

// Expects FAULTS (found in WINDOW) empty but for the known ones.
void ExpectNone(const std::string& window, const char* what, const std::vector<std::string>& faults) {
  for (const std::string& fault : faults) {
    if (fault.empty()) continue;
    const KnownFault* known = nullptr;
    for (const KnownFault& k : kKnownFaults)
      if (fault.find(k.part) != std::string::npos) known = &k;
    if (known)
      std::printf("known, %s: %s (%s, %s)\n", known->reason, fault.c_str(), window.c_str(), Screen().c_str());
    else
      ADD_FAILURE() << window << " on a " << Screen() << ", " << what << ": " << fault;
  }
}

void ExpectSwept(const std::string& window, const fd::test::Sweep& sweep) {
  ExpectNone(window, "out of the user's reach", sweep.unreachable);
  ExpectNone(window, "not reached by the keys", sweep.missed_by_tab);
  for (const std::string& left : sweep.left_out) std::printf("left out of %s: %s\n", window.c_str(), left.c_str());
  std::string keys;
  for (const QPointer<QWidget>& p : sweep.focus_positions) keys += "\n  " + fd::test::Name(p);
  std::printf("%s: the keys reach%s\n", window.c_str(), keys.c_str());
  EXPECT_FALSE(sweep.focus_positions.empty()) << window << ": the keys reach no control";
}

// What the keys of the editor's frame do not reach, and why.
std::string LeftOutOfKeys(const QWidget* w) {
  for (const QWidget* up = w; up; up = up->parentWidget())
    if (dynamic_cast<const TLEItemView*>(up))
      return "the palette: its entries are dragged with the mouse, the Insert menu is their keyboard's way";
  return {};
}


class EditorSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes_ = std::make_unique<fd::ui::BoxAnswerer>(std::deque<int>{}, fd::ui::IDCANCEL);
    TLESetFrameFactory(&TLEMakeEditorFrame);
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    job_ = dir_.file("Monthly report.xml");
    fd::test::write_text(job_, fd::test::read_text(std::string(FD_TEST_SOURCE_DIR) + "/data/frame/scan_to_mail.xml"));
    instruction_ = dir_.file("instruction.xml");
    fd::test::write_text(instruction_, "<?xml version=\"1.0\"?>\n<Instruction><InstructionFile>" + job_ +
                                           "</InstructionFile></Instruction>\n");
  }
  void TearDown() override {
    if (frame_) {
      TLESetModified(false);
      QPointer<QWidget> window(frame_.data());
      frame_->close();
      for (int i = 0; i < 100 && window; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
    UIC_Term();
    TLEFrame::SetWizardRunner(nullptr);
    boxes_.reset();
    TLESetCurrentDocument(nullptr);
    TLEResetCommandLineForTest();
    TLESetModified(false);
  }
  TLEFrame* Start() {
    UIC_Init(("-f \"" + instruction_ + "\"").c_str());
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* frame = dynamic_cast<TLEFrame*>(window); frame && frame->isVisible()) frame_ = frame;
    if (frame_) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(frame_));
      frame_->activateWindow();
      QApplication::processEvents();
    }
    return frame_;
  }
  // No question was asked twice for one key: the boxes asked since the last key.
  std::string AskedTwice() {
    std::string twice;
    std::set<std::string> asked;
    const auto& requests = boxes_->requests();
    for (std::size_t i = asked_; i < requests.size(); ++i)
      if (!asked.insert(requests[i].text).second) twice = "asked twice: \"" + requests[i].text + "\"";
    asked_ = requests.size();
    return twice;
  }
  // The frame swept; its keys at every focus position.
  void SweepFrame(const std::string& name, QWidget* window) {
    SCOPED_TRACE(name);
    const fd::test::Sweep sweep = fd::test::SweepWindow(window, {}, {QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)}, LeftOutOfKeys);
    ExpectSwept(name, sweep);
    std::vector<std::string> opened;
    asked_ = boxes_->requests().size();
    ExpectNone(name, "a key at a focus position",
               fd::test::KeysKeepTheWindow(window, sweep.focus_positions,
                                           [this](const std::string&) { return AskedTwice(); }, &opened));
    for (const std::string& o : opened) std::printf("%s: a key opened %s\n", name.c_str(), o.c_str());
  }
  // The dialog command COMMAND opens, swept, then Escape in it, then Return.
  void SweepDialog(const std::string& name, unsigned command) {
    SCOPED_TRACE(name);
    QAction* action = frame_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(frame_->IsCommandEnabled(command)) << name;
    action->setEnabled(true);  // as the menu enables it when it opens
    bool seen = false;
    asked_ = boxes_->requests().size();
    fd::test::WhenModal([&](QWidget* modal) {
      seen = true;
      ExpectSwept(name, fd::test::SweepWindow(modal));
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        ExpectNone(name, "Escape", {fd::test::EscapeCancels(dialog), AskedTwice()});
    });
    action->trigger();
    ASSERT_TRUE(seen) << name << " opened no dialog";
    seen = false;
    fd::test::WhenModal([&](QWidget* modal) {
      seen = true;
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        ExpectNone(name, "Return", {fd::test::ReturnPressesTheDefault(dialog), AskedTwice()});
    });
    action->trigger();
    EXPECT_TRUE(seen);
  }

  fd::test::TempDir dir_{"tlui_sweep"};
  std::string job_;
  std::string instruction_;
  std::unique_ptr<fd::ui::BoxAnswerer> boxes_;
  std::size_t asked_ = 0;
  QPointer<TLEFrame> frame_;
};

// The frame with the scan selected: the pane's first page, its second page
// (by a click on its tab), then the pane floating.
TEST_F(EditorSweep, TheFrameWithEachPanePageDockedAndFloating) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  ASSERT_NE(Start(), nullptr);
  TLEFlowView* flow = frame_->FlowView();
  TLEItemButton* scan = nullptr;
  for (TLEFlowNode* node : flow->GetController().GetTabOrder())
    if (node->GetKind() == 1) scan = flow->GetButton(node);
  ASSERT_NE(scan, nullptr);
  ASSERT_EQ(fd::test::Click(scan), "");
  SweepFrame("the frame, the pane's first page docked", frame_);

  // The keys moved the selection: the scan again.
  ASSERT_EQ(fd::test::Click(scan), "");
  TLETabControlBar* pane = frame_->PaneBar();
  const std::string tab = fd::test::ClickTab(pane->Tabs(), 1);
  ExpectNone("the frame", "the pane's second tab", {tab});
  if (tab.empty()) {
    EXPECT_EQ(pane->GetActiveIndex(), 1);
    SweepFrame("the frame, the pane's second page docked", frame_);
  }

  // Floating: the bar is a window of its own.
  ASSERT_EQ(fd::test::Click(scan), "");
  ASSERT_EQ(fd::test::ClickTab(pane->Tabs(), 0), "");
  pane->setFloating(true);
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
  SweepFrame("the floating pane", pane);
  SweepFrame("the frame beside the floating pane", frame_);
  pane->setFloating(false);
}

// The dialogs of the editor's commands: File > Properties, File > Device
// Models, Help > About (the common about box), and File > Information once
// the template has a file transfer (Insert > File Transfer).  Left out:
// Help > Help Topics, which opens the help viewer, a program of its own.
TEST_F(EditorSweep, TheDialogsOfTheEditorsCommands) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  ASSERT_NE(Start(), nullptr);
  SweepDialog("File > Properties", TLE_CMD_PROPERTIES);
  SweepDialog("File > Device Models", TLE_CMD_CHOOSE_MODELS);
  SweepDialog("Help > About", TLE_CMD_ABOUT);
  // File > Information is offered for a template with a file transfer.
  TLEFlowView* flow = frame_->FlowView();
  for (TLEFlowNode* node : flow->GetController().GetTabOrder())
    if (node->GetKind() == 1) {
      ASSERT_EQ(fd::test::Click(flow->GetButton(node)), "");
    }
  frame_->CommandAction(TLE_CMD_INSERT_FILE_TRANSFER)->setEnabled(true);
  frame_->CommandAction(TLE_CMD_INSERT_FILE_TRANSFER)->trigger();
  SweepDialog("File > Information", TLE_CMD_INFORMATION);
}

// The wizard of a new template, page by page (Next clicked as the user
// does), then cancelled.
TEST_F(EditorSweep, TheWizardsPages) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  std::filesystem::remove(job_);
  // Yes to a new template, Yes to the wizard's question whether to cancel.
  boxes_.reset();
  boxes_ = std::make_unique<fd::ui::BoxAnswerer>(std::deque<int>{fd::ui::IDYES, fd::ui::IDYES}, fd::ui::IDCANCEL);
  TLEFrame::SetWizardRunner([](TLESetupWizard& wizard) {
    fd::test::WhenModal([](QWidget* modal) {
      auto* shown = qobject_cast<QWizard*>(modal);
      ASSERT_NE(shown, nullptr);
      std::set<int> pages;
      for (int step = 0; step < 8 && pages.insert(shown->currentId()).second; ++step) {
        const std::string name = "the wizard's page " + std::to_string(step + 1) + " \"" +
                                 shown->currentPage()->title().toStdString() + "\"";
        ExpectSwept(name, fd::test::SweepWindow(shown));
        // What the page asks before Next: a row of its list chosen, a name typed.
        QAbstractButton* next = shown->button(QWizard::NextButton);
        if (!next->isVisible()) break;
        if (!next->isEnabled())
          if (auto* list = shown->currentPage()->findChild<QListWidget*>(); list && list->count() > 0) {
            ASSERT_EQ(fd::test::ClickRow(list, list->model()->index(0, 0)), "") << name;
            if (!next->isEnabled() && (list->item(0)->flags() & Qt::ItemIsUserCheckable)) {
              ASSERT_EQ(fd::test::ClickCheck(list, list->model()->index(0, 0)), "") << name;
            }
          }
        if (!next->isEnabled())
          for (QLineEdit* edit : shown->currentPage()->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isEnabled() && edit->text().isEmpty()) {
              ASSERT_EQ(fd::test::Click(edit), "") << name;
              ASSERT_EQ(fd::test::Type(shown, "Swept"), "") << name;
              break;
            }
        if (!next->isEnabled()) {
          std::printf("%s: Next stays disabled\n", name.c_str());
          break;
        }
        // Return presses the default button, Next.
        ExpectNone(name, "Return", {fd::test::ReturnPressesTheDefault(shown)});
      }
      ExpectNone("the wizard", "Escape", {fd::test::EscapeCancels(shown)});
    });
    return wizard.exec();
  });
  EXPECT_EQ(Start(), nullptr);  // cancelled
}

}  // namespace
