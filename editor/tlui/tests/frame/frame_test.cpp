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
#include "TLEPanelListCtrl.h"
#include "TLEPropertyItem.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"
#include "TLESetupWizard.h"
#include "flow_fixture.h"
#include "tlui.h"

#include <TLCore/TLHeaderInfo.h>
#include <tldevadapter.h>

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <fd/hive.h>
#include <fd/paths.h>
#include <fd/registry.h>
#include <fd/testsupport.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport/caption_check.h>
#include <fd/testsupport/user_input.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include <chrono>
#include <deque>
#include <memory>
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

// The answerer of the running test's message boxes.
std::unique_ptr<fd::ui::BoxAnswerer>& box_answerer() {
  static std::unique_ptr<fd::ui::BoxAnswerer> answerer;
  return answerer;
}
const fd::ui::BoxAnswerer& boxes() { return *box_answerer(); }
// Answers the next boxes with ANSWERS (then OK), forgetting earlier ones.
void Answer(std::deque<int> answers = {}) {
  box_answerer().reset();
  box_answerer() = std::make_unique<fd::ui::BoxAnswerer>(std::move(answers));
}
std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const auto& r : boxes().requests()) texts.push_back(r.text);
  return texts;
}

// Runs ACTION once the next modal dialog is up; a dialog the action did not
// end fails the test, with the boxes asked so far.
void WhenModal(std::function<void(QWidget*)> action) {
  fd::test::WhenModal(std::move(action), [](QWidget*) {
    ADD_FAILURE() << "the dialog stayed open";
    for (const auto& box : boxes().requests()) ADD_FAILURE() << box.text;
  });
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
  EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
  const QImage image = widget->grab().toImage();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QString(FD_TEST_BINARY_DIR) + "/" + name));
}

// A drag with the left button from FROM of CONTROL to TO of its window, as
// the user drags: pressed where the control is shown, moved, released.
std::string Drag(QWidget* control, const QPoint& from, const QPoint& to) {
  if (std::string why = fd::test::Unreachable(control, from); !why.empty()) return why;
  QWidget* top = control->window();
  QWindow* window = top->windowHandle();
  const QPoint start = control->mapTo(top, from);
  QTest::mouseMove(window, start);
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, start + (to - start) * step / 4);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  QApplication::processEvents();
  return {};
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

// The machine hive's record of an editor installed as this test program (its
// name and folder) under KEY, and the window sizes stored there.
struct InstalledEditor {
  explicit InstalledEditor(std::string key) : editor(std::move(key)) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    fd::registry::Key record;
    made = record.create(HKEY_LOCAL_MACHINE, editor) && sizes.create(HKEY_LOCAL_MACHINE, editor + "\\WindowSize");
    record.set_string("Name", program.filename().string());
    record.set_string("InstallDir", program.parent_path().string());
  }
  // The size stored as NAME now; -1 where none is.
  int Stored(const char* name) const {
    fd::registry::Key k;
    std::uint32_t value = 0;
    if (!k.open(HKEY_LOCAL_MACHINE, editor + "\\WindowSize") || !k.get_dword(name, value)) return -1;
    return static_cast<int>(value);
  }
  std::string editor;
  fd::registry::Key sizes;
  bool made = false;
};

class FrameSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Answer();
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
    box_answerer().reset();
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
  // Runs the loop a while; whether the frame is gone.
  static bool Closed(QPointer<TLEFrame> frame) {
    for (int i = 0; i < 20 && frame; ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !frame;
  }
  // Pads the document's description so that the next save writes BYTES.
  static void PadTo(TLEFrame* frame, std::size_t bytes, bool embedded) {
    TLCore::TLDirectionsDocument* document = frame->Document();
    auto measure = [&] {
      frame->FlowView()->GetController().ValidateForSave();
      frame->FlowView()->GetController().CommitToDocument();
      frame->StampHeader();
      TLCore::TLCoreConfiguration::GetInstance().SetOption(TLA_IsSupportedFunc(3, 0) != 0);
      if (embedded) {
        document->WriteToBuff();
        return std::strlen(document->GetBuff());
      }
      fd::test::TempDir scratch("tlui_pad");
      document->Write(scratch.file("t.xml").c_str());
      return static_cast<std::size_t>(fs::file_size(scratch.file("t.xml")));
    };
    document->GetHeaderInfo()->SetDescription("x");
    const std::size_t base = measure();
    ASSERT_LT(base, bytes);
    document->GetHeaderInfo()->SetDescription(std::string(bytes - base + 1, 'x').c_str());
    ASSERT_EQ(measure(), bytes);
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
    ASSERT_EQ(fd::test::Click(ButtonOf(flow, 7)), "");
    QApplication::processEvents();
    ASSERT_TRUE(frame->ItemView()->IsEntryEnabled(8));
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), TLELoadString(2205));
    EXPECT_EQ(frame->PaneBar()->Caption().toStdString(), TLELoadString(2106));
    TLEOutlookBar* bar = frame->ItemView()->GetBar();
    int entry = 0;
    while (TLEItemView::kKinds[entry] != 8) ++entry;
    const QPoint print_entry(bar->width() / 2, entry * TLEOutlookBar::kItemHeight + 35);
    // Below the palette's visible part: scrolled to with the pager's button.
    QToolButton* down = nullptr;
    for (QToolButton* button : frame->ItemView()->GetPager()->findChildren<QToolButton*>())
      if (button->arrowType() == Qt::DownArrow) down = button;
    ASSERT_NE(down, nullptr);
    for (int i = 0; i < 10 && !fd::test::Unreachable(bar, print_entry).empty(); ++i)
      ASSERT_EQ(fd::test::Click(down), "");
    ASSERT_EQ(Drag(bar, print_entry, flow->viewport()->mapTo(frame, flow->viewport()->rect().center())),
              "");
    ASSERT_NE(ButtonOf(flow, 8), nullptr);
    // The window manager gives the frame back its activation when the drag's
    // picture (a window of its own) goes.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([frame] { return QApplication::activeWindow() == frame; }));

    // The mail's subject changed in the settings page.
    ASSERT_EQ(fd::test::Click(ButtonOf(flow, 7)), "");
    QApplication::processEvents();
    TLEAttributeView* settings = frame->AttributePage();
    const int subject = RowOf(settings, 70050);
    ASSERT_GE(subject, 0);
    ASSERT_EQ(fd::test::Click(settings->List()->viewport(), {ValuePoint(settings, subject)}), "");
    QWidget* edit = settings->List()->EditorWindow();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Monthly");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(settings->List()->GetItem(subject)->DisplayText(), "Monthly");

    // The same setting made an operator input on the second page.
    ASSERT_EQ(fd::test::ClickTab(frame->PaneBar()->Tabs(), 1), "");
    ASSERT_EQ(frame->PaneBar()->GetActiveView(), frame->DetailPage());
    TLEDetailAttributeView* detail = frame->DetailPage();
    TLEPropertyListCtrl* list = detail->List();
    const int category = RowOf(detail, 70050);
    ASSERT_GE(category, 0);
    const QRect row = list->visualItemRect(list->item(category));
    ASSERT_EQ(fd::test::Click(list->viewport(), {QPoint(8, row.center().y())}), "");
    ASSERT_EQ(list->GetItem(category + 1)->Code(), TLE_ROW_EDITABLE);
    ASSERT_EQ(fd::test::Click(list->viewport(), {ValuePoint(detail, category + 1)}), "");
    auto* combo = dynamic_cast<QComboBox*>(list->EditorWindow());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(fd::test::Choose(combo, 0), "");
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
  for (const auto& text : BoxTexts()) ADD_FAILURE() << text;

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
  for (const auto& text : BoxTexts()) ADD_FAILURE() << text;
}

TEST_F(FrameSession, SaveAndCloseResults) {
  enum Act { kCloseBox, kExit, kSave };
  const struct {
    const char* what;
    bool read_only, modified;
    Act act;
    std::deque<int> answers;
    bool closed;
    int result;
    bool written;
  } cases[] = {
      {"close box, unchanged", false, false, kCloseBox, {}, true, 20, false},
      {"close box, changed, no", false, true, kCloseBox, {fd::ui::IDNO}, true, 20, false},
      {"close box, changed, cancel", false, true, kCloseBox, {fd::ui::IDCANCEL}, false, 0, false},
      {"close box, changed, yes", false, true, kCloseBox, {fd::ui::IDYES}, true, 0, true},
      {"exit, changed, no", false, true, kExit, {fd::ui::IDNO}, true, 20, false},
      {"exit, changed, cancel", false, true, kExit, {fd::ui::IDCANCEL}, false, 0, false},
      {"exit, unchanged", false, false, kExit, {}, true, 20, false},
      {"close box, read-only and changed", true, true, kCloseBox, {}, true, 20, false},
      {"save, read-only", true, true, kSave, {}, true, 0, false},
      {"save", false, false, kSave, {}, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fd::test::write_text(job_, Fixture());
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    Answer(c.answers);
    QPointer<TLEFrame> frame = Start(c.read_only ? "-r" : "");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle().toStdString(), TLELoadString(c.read_only ? 201 : 200));
    TLESetModified(c.modified);
    if (c.act == kCloseBox) frame->close();
    if (c.act == kExit) frame->CommandAction(TLE_CMD_EXIT)->trigger();
    if (c.act == kSave) frame->CommandAction(TLE_CMD_SAVE)->trigger();
    EXPECT_EQ(Closed(frame), c.closed);
    EXPECT_EQ(UIC_GetLastError(), c.result);
    EXPECT_EQ(fd::test::read_text(job_) != Fixture(), c.written);
    EXPECT_EQ(boxes().requests().size(), c.answers.size());
    if (frame) {
      TLESetModified(false);
      frame->close();
      EXPECT_TRUE(Closed(frame));
    }
    UIC_Term();
  }
}

TEST_F(FrameSession, FailedSaveKeepsTheWindowAndWhatStoodThere) {
  TLEFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  QPointer<TLEFrame> window(frame);
  // A folder has taken the template's place: it cannot be replaced.
  fs::remove(job_);
  fs::create_directory(job_);
  fd::test::write_text(job_ + "/kept", "kept");
  Answer({fd::ui::IDYES});
  TLESetModified(true);
  frame->close();
  EXPECT_FALSE(Closed(window));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            TLELoadString(1009),
                            "The job template " + job_ + " could not be saved."}));
  EXPECT_EQ(UIC_GetLastError(), 0);
  EXPECT_EQ(fd::test::read_text(job_ + "/kept"), "kept");
  // No temporary file is left beside it (the private temporary folder is
  // shared with the other tests' saves running at the same time).
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left.size(), 2u);  // the folder and the instruction file
}

TEST_F(FrameSession, DocumentsUpTo200000BytesAreSaved) {
  for (bool embedded : {false, true}) {
    for (std::size_t bytes : {std::size_t{200000}, std::size_t{200001}}) {
      SCOPED_TRACE(std::to_string(bytes) + (embedded ? " embedded" : " stand-alone"));
      fd::test::write_text(job_, Fixture());
      TLEResetCommandLineForTest();
      TLESetLastResult(0);
      Answer();
      const bool saved = bytes == 200000;
      bool stayed = false;
      auto edit = [&] {
        TLEFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NO_FATAL_FAILURE(PadTo(frame, bytes, embedded));
        QPointer<TLEFrame> window(frame);
        frame->CommandAction(TLE_CMD_SAVE)->trigger();
        stayed = !Closed(window);
        if (window) {
          TLESetModified(false);
          window->close();
        }
      };
      if (embedded) {
        QWidget owner;
        QTimer::singleShot(0, edit);
        const std::string fixture = Fixture();
        EXPECT_EQ(UIC_InitEx(&owner, nullptr, "15", fixture.c_str()), saved ? 0 : 20);
        unsigned size = 0;
        UIC_GetXMLBuff(nullptr, &size);
        if (saved) {
          EXPECT_EQ(size, bytes + 1);
        }
        UIC_TermEx();
      } else {
        ASSERT_NE(Start(), nullptr);
        edit();
        EXPECT_EQ(fs::file_size(job_), saved ? bytes : Fixture().size());
        UIC_Term();
      }
      EXPECT_EQ(stayed, !saved);
      if (saved) {
        for (const auto& text : BoxTexts()) ADD_FAILURE() << text;
      } else {
        const std::string name = embedded ? "Job template" : job_;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The job template " + name +
                                                       " is too large to be saved."});
      }
    }
  }
}

TEST_F(FrameSession, LayoutKeptUnderTheInstalledEditorsKey) {
  // A machine hive of its own: other tests' frames find no key in it.
  fd::test::TempDir etc("tlui_frame_etc");
  const fd::test::ScopedEnv own_etc("FLEETDESK_ETC", etc.path());
  const std::string base = "SOFTWARE\\Welby\\FrameTest";
  fd::registry::delete_key(HKEY_LOCAL_MACHINE, base);
  {
    // Without the editor's key: the built-in sizes, nothing written.
    TLEFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ProductKey(), "");
    EXPECT_EQ(frame->size(), QSize(640, 400));
    EXPECT_EQ(frame->Splitter()->sizes().at(0), 100);
    EXPECT_EQ(frame->Layout().dockSizes[3], 225);
    QPointer<TLEFrame> window(frame);
    frame->close();
    EXPECT_TRUE(Closed(window));
    fd::registry::Key key;
    EXPECT_FALSE(key.open(HKEY_LOCAL_MACHINE, base));
    UIC_Term();
  }
  InstalledEditor installed(base + "\\Editor");
  ASSERT_TRUE(installed.made);
  fd::registry::Key key;
  ASSERT_TRUE(key.open(HKEY_LOCAL_MACHINE, installed.editor));
  key.set_string("Version", "9.1");
  fd::registry::Key& sizes = installed.sizes;
  // Sizes the test's screen (800 x 600) holds: a larger window would be
  // fitted to it.
  sizes.set_dword("FrameWidth", 760);
  sizes.set_dword("FrameHeight", 520);
  sizes.set_dword("ItemPaneWidth", 120);
  sizes.set_dword("AttributePaneWidth", 300);
  auto stored = [&](const char* name) { return installed.Stored(name); };
  {
    TLESetLastResult(0);
    TLEFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ProductKey(), base + "\\Editor");
    EXPECT_EQ(frame->ProductVersion(), "9.1");
    EXPECT_EQ(frame->size(), QSize(760, 520));
    EXPECT_EQ(frame->Layout().paletteWidth, 120);
    EXPECT_EQ(frame->Layout().dockSizes[3], 300);
    frame->resize(900, 560);
    QApplication::processEvents();
    const QSize outer = frame->size();
    QPointer<TLEFrame> window(frame);
    frame->close();
    EXPECT_TRUE(Closed(window));
    EXPECT_EQ(stored("FrameWidth"), outer.width());
    EXPECT_EQ(stored("FrameHeight"), outer.height());
    EXPECT_GT(stored("ItemPaneWidth"), 0);
    EXPECT_GT(stored("AttributePaneWidth"), 4);
    UIC_Term();
  }
  {
    // Closed while maximised: the stored sizes stay.
    TLESetLastResult(0);
    TLEFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const int width = stored("FrameWidth"), height = stored("FrameHeight");
    frame->showMaximized();
    QApplication::processEvents();
    QPointer<TLEFrame> window(frame);
    frame->close();
    EXPECT_TRUE(Closed(window));
    EXPECT_EQ(stored("FrameWidth"), width);
    EXPECT_EQ(stored("FrameHeight"), height);
  }
}

// The attribute pane's width is kept as the right dock bar's size (the pane
// bar's width and the bar's 4-pixel edge) and comes back as the pane's own
// width: opened and closed again and again, the pane keeps its width.  A
// stored size too large for the window leaves the frame's client (the
// splitter) its 25 pixels.
TEST_F(FrameSession, AttributePaneKeepsItsWidthFromOpeningToOpening) {
  fd::test::TempDir etc("tlui_frame_pane_etc");
  const fd::test::ScopedEnv own_etc("FLEETDESK_ETC", etc.path());
  InstalledEditor installed("SOFTWARE\\Welby\\PaneTest\\Editor");
  ASSERT_TRUE(installed.made);
  fd::registry::Key& sizes = installed.sizes;
  sizes.set_dword("FrameWidth", 640);
  sizes.set_dword("FrameHeight", 400);
  auto stored_pane = [&] { return installed.Stored("AttributePaneWidth"); };
  // Opens the editor, runs ACT on its frame, closes it again.
  auto opening = [&](const std::function<void(TLEFrame*)>& act) {
    TLESetLastResult(0);
    TLEFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    act(frame);
    QPointer<TLEFrame> window(frame);
    frame->close();
    EXPECT_TRUE(Closed(window));
    UIC_Term();
  };

  for (int pane : {304, 229}) {
    sizes.set_dword("AttributePaneWidth", static_cast<std::uint32_t>(pane));
    for (int count = 1; count <= 4; ++count) {
      opening([&](TLEFrame* frame) {
        EXPECT_EQ(frame->PaneBar()->width(), pane - 4) << "stored " << pane << ", opening " << count;
      });
      EXPECT_EQ(stored_pane(), pane) << "opening " << count;
    }
  }

  sizes.set_dword("AttributePaneWidth", 5000);
  opening([&](TLEFrame* frame) {
    EXPECT_TRUE(frame->centralWidget()->isAncestorOf(frame->Splitter()));
    EXPECT_EQ(frame->centralWidget()->width(), 25);
    EXPECT_EQ(frame->ItemView()->width(), 100);
    EXPECT_LT(frame->PaneBar()->geometry().right(), frame->width());
  });
  // What comes back is what the pane had.
  EXPECT_LT(stored_pane(), 640);
}

// The pane's edge dragged across the window as far as it goes: the client
// keeps its 25 pixels, the flow gives way and the palette is cut off, not
// narrowed; its own width is kept, and the next opening shows it whole once
// the edge is dragged back.  A palette stored too narrow to show its entries
// opens at 100.
TEST_F(FrameSession, PaletteKeepsItsWidthWhenThePaneIsDraggedAcross) {
  fd::test::TempDir etc("tlui_frame_palette_etc");
  const fd::test::ScopedEnv own_etc("FLEETDESK_ETC", etc.path());
  InstalledEditor installed("SOFTWARE\\Welby\\PaletteTest\\Editor");
  ASSERT_TRUE(installed.made);
  fd::registry::Key& sizes = installed.sizes;
  sizes.set_dword("FrameWidth", 640);
  sizes.set_dword("FrameHeight", 400);
  sizes.set_dword("AttributePaneWidth", 229);
  auto stored_palette = [&] { return installed.Stored("ItemPaneWidth"); };
  // The pane's edge (the gap between the client and the pane) pressed and
  // dragged to X of the window.
  auto drag_edge = [](TLEFrame* frame, int x) {
    const QRect client = frame->centralWidget()->geometry();
    const QPoint edge((client.right() + frame->PaneBar()->x()) / 2 + 1, client.center().y());
    ASSERT_EQ(frame->childAt(edge), nullptr) << "no gap at " << edge.x();
    ASSERT_EQ(Drag(frame, edge, QPoint(x, edge.y())), "");
  };
  auto opening = [&](const std::function<void(TLEFrame*)>& act) {
    TLESetLastResult(0);
    TLEFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    act(frame);
    QPointer<TLEFrame> window(frame);
    frame->close();
    EXPECT_TRUE(Closed(window));
    UIC_Term();
  };

  sizes.set_dword("ItemPaneWidth", 120);
  opening([&](TLEFrame* frame) {
    ASSERT_EQ(frame->ItemView()->width(), 120);
    drag_edge(frame, 0);
    EXPECT_EQ(frame->centralWidget()->width(), 25);
    EXPECT_EQ(frame->ItemView()->width(), 120);
    EXPECT_EQ(frame->FlowView()->width(), 0);
  });
  EXPECT_EQ(stored_palette(), 120);
  opening([&](TLEFrame* frame) {
    drag_edge(frame, 400);
    EXPECT_EQ(frame->ItemView()->width(), 120);
    TLEOutlookBar* bar = frame->ItemView()->GetBar();
    EXPECT_EQ(fd::test::Unreachable(bar, QPoint(bar->width() / 2, 35)), "");
  });

  for (const auto& [stored, opened] : {std::pair{0, 100}, {20, 100}, {47, 100}, {48, 48}, {130, 130}}) {
    sizes.set_dword("ItemPaneWidth", static_cast<std::uint32_t>(stored));
    opening([&, opened = opened](TLEFrame* frame) { EXPECT_EQ(frame->ItemView()->width(), opened); });
    EXPECT_EQ(stored_palette(), opened) << "stored " << stored;
  }
}

TEST_F(FrameSession, RefusedDocumentsCloseTheFrameWithTheirResult) {
  const struct {
    const char* what;
    std::string instruction;
    std::string document;
    int result;
  } cases[] = {
      {"unreadable document", "", "<broken", 30},
      {"secure mail", "", [] {
         std::string t = Fixture();
         t.replace(t.find("</jt:TargetInterpreters>"), 24,
                   "</jt:TargetInterpreters><jt:ExecutionHints><jt:Resources><jt:Resource>"
                   "Distribute/SMTP/Secure</jt:Resource></jt:Resources></jt:ExecutionHints>");
         return t;
       }(), 30},
      {"version", "", [] {
         std::string t = Fixture();
         t.replace(t.find("jt:version=\"3.0\""), 16, "jt:version=\"9.9\"");
         return t;
       }(), 40},
      {"profile 1", "", [] {
         std::string t = Fixture();
         t.replace(t.find("jt:profile=\"2\""), 14, "jt:profile=\"1\"");
         return t;
       }(), 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    Answer();
    fd::test::write_text(job_, c.document);
    WriteInstruction(c.instruction);
    UIC_Init(("-f " + instruction_).c_str());
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(OpenFrame(), nullptr);
    EXPECT_EQ(UIC_GetLastError(), c.result);
    EXPECT_EQ(boxes().requests().size(), 1u);
    UIC_Term();
  }
}

TEST_F(FrameSession, PaneBarPagesCloseButtonAndFloatingShot) {
  TLEFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  TLETabControlBar* bar = frame->PaneBar();
  EXPECT_EQ(bar->objectName(), "32814");
  ASSERT_EQ(bar->GetPageCount(), 2);
  EXPECT_EQ(bar->GetActiveView(), frame->AttributePage());
  EXPECT_TRUE(frame->AttributePage()->isEnabled());
  EXPECT_FALSE(frame->DetailPage()->isEnabled());
  bar->SetActiveView(-1);
  EXPECT_EQ(bar->GetActiveIndex(), 0);

  // The close button hides the bar; command 32814 shows it again.
  QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(frame->CommandAction(TLE_CMD_PANE_BAR)->isChecked());
  frame->CommandAction(TLE_CMD_PANE_BAR)->trigger();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(frame->CommandAction(TLE_CMD_PANE_BAR)->isChecked());

  // Ctrl+Tab moves the focus between the flow and the pane bar.
  frame->FlowView()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(frame, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(bar->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(frame, Qt::Key_Tab, Qt::ControlModifier);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == frame->FlowView() || frame->FlowView()->isAncestorOf(focus));

  bar->setFloating(true);
  QApplication::processEvents();
  EXPECT_FALSE(bar->CloseButton()->isVisible());
  EXPECT_GE(bar->minimumSizeHint().width(), TLETabControlBar::kMinimumFloating);
  Shot(bar, "tlui_pane_bar_floating.png");
  bar->setFloating(false);
}

// Counts the Return and Enter presses delivered to a widget.
struct EnterCount : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) ++count;
    }
    return false;
  }
};

// The pane's pages as the user reaches them, docked and floating, in the
// stand-alone editor and in the one the main program opens: a click on a
// tab shows its page; Ctrl+Tab from the flow gives the focus to the tab
// bar, where the arrow keys change the page and Return and Enter reach the
// active page once and end there: the editor stays.
TEST_F(FrameSession, PanePagesReachedByMouseAndKeys) {
  const struct {
    const char* what;
    bool floating, embedded;
  } cases[] = {
      {"docked", false, false},
      {"floating", true, false},
      {"embedded, docked", false, true},
      {"embedded, floating", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto act = [&](TLEFrame* frame) {
      TLETabControlBar* bar = frame->PaneBar();
      QTabBar* tabs = bar->Tabs();
      if (c.floating) {
        // A double click on the docked bar's top strip floats it.
        ASSERT_EQ(fd::test::DoubleClick(bar->titleBarWidget()), "");
        ASSERT_TRUE(bar->isFloating());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
      }
      ASSERT_EQ(fd::test::ClickTab(tabs, 1), "");
      EXPECT_EQ(bar->GetActiveView(), frame->DetailPage());
      ASSERT_EQ(fd::test::ClickTab(tabs, 0), "");
      EXPECT_EQ(bar->GetActiveView(), frame->AttributePage());

      // The window the keys go to (a floating bar is a window of its own).
      auto active = [](QWidget* window) {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
      };
      ASSERT_EQ(fd::test::Click(ButtonOf(frame->FlowView(), 7)), "");
      QApplication::processEvents();
      if (c.floating) {
        // What the window manager does on that click.
        frame->activateWindow();
        ASSERT_TRUE(active(frame));
      }
      ASSERT_EQ(fd::test::Key(frame, Qt::Key_Tab, Qt::ControlModifier), "");
      if (c.floating) {
        ASSERT_TRUE(active(bar));
      }
      ASSERT_EQ(QApplication::focusWidget(), tabs) << fd::test::Name(QApplication::focusWidget());
      ASSERT_EQ(fd::test::Key(tabs, Qt::Key_Right), "");
      EXPECT_EQ(bar->GetActiveView(), frame->DetailPage());
      EnterCount entered;
      frame->DetailPage()->installEventFilter(&entered);
      for (int key : {Qt::Key_Return, Qt::Key_Enter}) ASSERT_EQ(fd::test::Key(tabs, key), "");
      QApplication::processEvents();
      frame->DetailPage()->removeEventFilter(&entered);
      EXPECT_EQ(entered.count, 2);
      EXPECT_TRUE(frame->isVisible());
      EXPECT_EQ(QApplication::focusWidget(), tabs);
      ASSERT_EQ(fd::test::Key(tabs, Qt::Key_Left), "");
      EXPECT_EQ(bar->GetActiveView(), frame->AttributePage());
      // Tab goes on into the page; Ctrl+Tab back to the flow.
      ASSERT_EQ(fd::test::Key(tabs, Qt::Key_Tab), "");
      EXPECT_TRUE(frame->AttributePage()->isAncestorOf(QApplication::focusWidget()));
      ASSERT_EQ(fd::test::Key(tabs, Qt::Key_Tab, Qt::ControlModifier), "");
      if (c.floating) {
        ASSERT_TRUE(active(frame));
      }
      QWidget* focus = QApplication::focusWidget();
      EXPECT_TRUE(focus && frame->FlowView()->isAncestorOf(focus));
    };
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    if (c.embedded) {
      QWidget owner;
      bool acted = false;
      QTimer::singleShot(0, [&] {
        TLEFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        act(frame);
        acted = true;
        TLESetModified(false);
        frame->close();
      });
      const std::string fixture = Fixture();
      UIC_InitEx(&owner, nullptr, "15", fixture.c_str());
      EXPECT_TRUE(acted);
      UIC_TermEx();
    } else {
      TLEFrame* frame = Start();
      ASSERT_NE(frame, nullptr);
      act(frame);
      QPointer<TLEFrame> window(frame);
      TLESetModified(false);
      frame->close();
      EXPECT_TRUE(Closed(window));
      UIC_Term();
    }
  }
}

// A page that refuses to be left keeps the pane bar on it.
TEST(PaneBar, PagesAndTheFramesVeto) {
  struct Page : QWidget {
    bool leave = true;
    bool event(QEvent* e) override {
      if (auto* m = fd::ui::MessageEvent::from(e)) {
        m->set_result(leave ? 1 : 0);
        return true;
      }
      return QWidget::event(e);
    }
  };
  struct Frame : QWidget {
    TLETabControlBar* bar = nullptr;
    int requests = 0;
    bool event(QEvent* e) override {
      if (auto* m = fd::ui::MessageEvent::from(e); m && m->message() == WM_TLE_PAGECHANGE) {
        ++requests;
        return true;
      }
      return QWidget::event(e);
    }
  } frame;
  auto* bar = new TLETabControlBar(&frame, 7, "Pages", 200, 100);
  Page* pages[3] = {new Page, new Page, new Page};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(bar->AddView(QString::number(i), pages[i]));
  EXPECT_FALSE(bar->AddView("none", nullptr));
  EXPECT_EQ(bar->GetActiveIndex(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->isEnabled(), i == 2) << i;
  bar->SetActiveView(-1);
  EXPECT_EQ(bar->GetActiveIndex(), 2);
  bar->Tabs()->setCurrentIndex(0);
  EXPECT_EQ(bar->GetActiveView(), pages[0]);
  EXPECT_EQ(frame.requests, 1);
  bar->SetActiveView(1);  // not a tab change: no request
  EXPECT_EQ(frame.requests, 1);
  EXPECT_EQ(bar->SendToPage(5, WM_TLE_CANLEAVEPAGE), 0);
  pages[1]->leave = false;
  EXPECT_EQ(bar->SendToPage(1, WM_TLE_CANLEAVEPAGE), 0);
  EXPECT_EQ(bar->SendToPage(2, WM_TLE_CANLEAVEPAGE), 1);
  EXPECT_EQ(bar->minimumSizeHint(), QSize(TLETabControlBar::kMinimumAcross, TLETabControlBar::kMinimumAcross));
}

TEST_F(FrameSession, PageChangeAskedOfThePageLeft) {
  TLEFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  // The mail selected; an edit the settings page cannot commit keeps it.
  QTest::mouseClick(ButtonOf(frame->FlowView(), 7), Qt::LeftButton);
  QApplication::processEvents();
  TLEAttributeView* settings = frame->AttributePage();
  const int address = RowOf(settings, 70150);
  ASSERT_GE(address, 0);
  QTest::mouseClick(settings->List()->viewport(), Qt::LeftButton, {}, ValuePoint(settings, address));
  auto* edit = settings->List()->EditorWindow();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  ASSERT_EQ(fd::test::ClickTab(frame->PaneBar()->Tabs(), 1), "");
  EXPECT_EQ(frame->PaneBar()->GetActiveView(), settings);
  EXPECT_EQ(frame->PaneBar()->Tabs()->currentIndex(), 0);
  EXPECT_EQ(boxes().requests().size(), 1u);
}

// New templates: each starter template opened through the wizard, named,
// and saved as the job-template file the instruction names.
int g_wizard_kind = 0;
int AnswerWizard(TLESetupWizard& wizard) {
  wizard.m_nTemplateKind = g_wizard_kind;
  wizard.m_strName = "New one";
  wizard.m_strComment = "Made by the test";
  return g_wizard_kind ? QDialog::Accepted : QDialog::Rejected;
}

TEST_F(FrameSession, NewTemplatesStartFromEachStarter) {
  TLEFrame::SetWizardRunner(&AnswerWizard);
  for (int kind : {1, 3, 4, 5, 0}) {
    SCOPED_TRACE(kind);
    g_wizard_kind = kind;
    fs::remove(job_);
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    Answer({fd::ui::IDYES});
    TLEFrame* frame = Start();
    if (kind == 0) {  // cancelled
      EXPECT_EQ(frame, nullptr);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      EXPECT_EQ(UIC_GetLastError(), 20);
      EXPECT_FALSE(fs::exists(job_));
      UIC_Term();
      continue;
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(TLEIsModified());
    EXPECT_EQ(frame->DocumentPath(), TLEFrame::TemplateFolder() + "/" + TLEFrame::TemplateFile(kind));
    TLCore::TLHeaderInfo* header = frame->Document()->GetHeaderInfo();
    EXPECT_STREQ(header->GetName(), "New one");
    EXPECT_STREQ(header->GetDescription(), "Made by the test");
    EXPECT_EQ(std::string(header->GetCreatedBy()).rfind("Task Line Editor ", 0), 0u);
    EXPECT_GE(frame->FlowView()->GetController().GetNodeCount(), 3);
    QPointer<TLEFrame> window(frame);
    frame->close();  // asks; yes saves
    EXPECT_TRUE(Closed(window));
    EXPECT_EQ(UIC_GetLastError(), 0);
    for (const auto& text : BoxTexts()) EXPECT_EQ(text, TLELoadString(1009));
    EXPECT_EQ(fd::test::run({fd::test::find_program("xmllint"), "--noout", job_}), 0);
    EXPECT_NE(fd::test::read_text(job_).find("New one"), std::string::npos);
    UIC_Term();
  }
  TLEFrame::SetWizardRunner(nullptr);
}

// Only the row of SERIES checked in a model list, by clicks on the check
// boxes (the series checked before the other is unchecked).
void CheckOnly(QListWidget* list, int series) {
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < list->count(); ++i)
      if ((list->item(i)->checkState() == Qt::Checked) != (i == series) && (i == series) == (pass == 0)) {
        ASSERT_EQ(fd::test::ClickCheck(list, list->model()->index(i, 0)), "");
      }
}

// A scan template saved and opened again, as the user does it: for each scan
// starter and both series, new through the wizard, saved; opened again,
// Device Models... > OK accepts it before the scan step was ever shown, and
// the scan step shows the magnification as the keyword its list selects.
TEST_F(FrameSession, ScanTemplateSavedIsAcceptedWhenOpenedAgain) {
  TLEFrame::SetWizardRunner(nullptr);
  for (int kind : {1, 3, 4}) {
    for (int series : {0, 1}) {
      SCOPED_TRACE("starter " + std::to_string(kind) + ", series " + std::to_string(series));
      fs::remove(job_);
      TLEResetCommandLineForTest();
      TLESetLastResult(0);
      Answer();
      // The wizard: the series, the starter, the name it offers, Finish.
      WhenModal([&](QWidget* modal) {
        auto* wizard = dynamic_cast<TLESetupWizard*>(modal);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NE(wizard->DevicePage(), nullptr);
        ASSERT_NO_FATAL_FAILURE(CheckOnly(wizard->DevicePage()->List(), series));
        ASSERT_EQ(fd::test::Click(wizard->button(QWizard::NextButton)), "");
        QListWidget* starters = wizard->ChoicePage()->List();
        for (int i = 0; i < starters->count(); ++i)
          if (starters->item(i)->data(Qt::UserRole).toInt() == kind) {
            ASSERT_EQ(fd::test::ClickRow(starters, starters->model()->index(i, 0)), "");
          }
        ASSERT_EQ(fd::test::Click(wizard->button(QWizard::NextButton)), "");
        ASSERT_EQ(fd::test::Click(wizard->button(QWizard::FinishButton)), "");
      });
      TLEFrame* frame = Start();
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(frame->Targets().Choices()[series].selected);
      frame->CommandAction(TLE_CMD_SAVE)->trigger();
      EXPECT_EQ(Finish(frame), 0);
      UIC_Term();
      ASSERT_NE(fd::test::read_text(job_).find("<jt:Isotropic>100</jt:Isotropic>"), std::string::npos);

      TLEResetCommandLineForTest();
      Answer();
      frame = Start();
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(frame->Targets().Choices()[series].selected);
      // Device Models... > OK, the models left as they are.
      bool accepted = false;
      WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TLEModelListDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(fd::test::Click(dialog->OkButton()), "");
        accepted = !dialog->isVisible() && dialog->result() == QDialog::Accepted;
      });
      frame->CommandAction(TLE_CMD_CHOOSE_MODELS)->trigger();
      EXPECT_TRUE(accepted);
      for (const auto& text : BoxTexts()) ADD_FAILURE() << text;

      // The window system gives the frame back the focus the dialog had.
      frame->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
      ASSERT_EQ(fd::test::Click(ButtonOf(frame->FlowView(), 1)), "");
      QApplication::processEvents();
      TLEAttributeView* settings = frame->AttributePage();
      const int magnification = RowOf(settings, 71420);
      ASSERT_GE(magnification, 0);
      TLEPropertyListCtrl* list = settings->List();
      ASSERT_EQ(fd::test::Click(list->viewport(), {ValuePoint(settings, magnification)}), "");
      auto* combo = dynamic_cast<QComboBox*>(list->EditorWindow());
      ASSERT_NE(combo, nullptr);
      ASSERT_GE(combo->currentIndex(), 0) << "nothing selected";
      EXPECT_EQ(combo->itemData(combo->currentIndex()).toInt(), 71301);
      TLESetModified(false);
      QPointer<TLEFrame> window(frame);
      frame->close();
      EXPECT_TRUE(Closed(window));
      UIC_Term();
    }
  }
}

// A correction accepted on opening (which marks the document modified) and
// then a refusal: the frame closes without asking to save, the file keeps its
// bytes and the session keeps the refusal's result.
TEST_F(FrameSession, DocumentRefusedAfterAnAcceptedCorrectionIsNotWritten) {
  std::string text = Fixture();
  const std::size_t from = text.find("<jt:DocumentProcess>");
  const std::size_t to = text.find("</jt:DocumentProcess>") + 21;
  // A mail in a replaced format (corrected on request), and a fork inside a
  // branch, which the flow cannot place.
  text.replace(from, to - from,
               "<jt:DocumentProcess>" +
                   Sequence({Scan(), Concurrence({Sequence({Mail("", Keyword(70105)),
                                                            Concurrence({Mail(), Print()})}),
                                                  Print()})}) +
                   "</jt:DocumentProcess>");
  fd::test::write_text(job_, text);
  // Yes to the correction, OK to the refusal, Yes to a question to save.
  Answer({fd::ui::IDYES, fd::ui::IDOK, fd::ui::IDYES});
  UIC_Init(("-f \"" + instruction_ + "\"").c_str());
  for (int i = 0; i < 20 && OpenFrame(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(OpenFrame(), nullptr);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            TLELoadString(1027),
                            TLEInsertTexts(TLELoadString(1030), {"Monthly report"})}));
  EXPECT_EQ(UIC_GetLastError(), 30);
  EXPECT_EQ(fd::test::read_text(job_), text);
}

// The header dialog offers the keyword for editing only where the models'
// header table lists it.
TEST_F(FrameSession, HeaderKeywordEditableWhereTheModelsListIt) {
  TLEFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  TLEAttsInfo* saved = HEADER_INFO;
  const std::int32_t saved_size = SIZEOF_HEADER_INFO;
  TLEAttsInfo with_keyword[] = {TLEAttsInfo(76008, 2, 2, 0, 12, 0, nullptr, 0),
                                TLEAttsInfo(76009, 8, 8, 0, 1, 0, nullptr, 0)};
  TLEAttsInfo without_keyword[] = {TLEAttsInfo(76009, 8, 8, 0, 1, 0, nullptr, 0)};
  const struct {
    const char* what;
    TLEAttsInfo* rows;
    std::int32_t size;
    bool editable;
  } cases[] = {
      {"row 76008 present", with_keyword, 2, true},
      {"row 76008 absent", without_keyword, 1, false},
      {"no header table", nullptr, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HEADER_INFO = c.rows;
    SIZEOF_HEADER_INFO = c.size;
    bool read_only = !c.editable;
    bool seen = false;
    WhenModal([&](QWidget* modal) {
      auto* dialog = dynamic_cast<TLEHeaderPropertyDlg*>(modal);
      ASSERT_NE(dialog, nullptr);
      auto* keyword = dialog->findChild<QPlainTextEdit*>("4040");
      ASSERT_NE(keyword, nullptr);
      seen = true;
      read_only = keyword->isReadOnly();
      dialog->reject();
    });
    frame->CommandAction(TLE_CMD_PROPERTIES)->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(read_only, !c.editable);
  }
  HEADER_INFO = saved;
  SIZEOF_HEADER_INFO = saved_size;
}

// Choosing other device models: an operator input that offered every format
// of the model chosen before offers every format of the model chosen now.
TEST_F(FrameSession, OperatorInputFollowsTheModelsChosen) {
  TLEFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  TLCore::TLServiceItem* mail = nullptr;
  for (TLCore::TLServiceItem* item : Items(frame->Document()))
    if (GetItemServiceType(item) == 7) mail = item;
  ASSERT_NE(mail, nullptr);
  const auto format = static_cast<TLCore::TLOIDs>(70100);
  TLCore::TLSetupNode* setup = frame->Document()->GetSetupNode();
  setup->AddEditGroup(setup->CreateEditGroup("g", "Formats"));
  TLCore::TLEditItemDetailInfo* input = nullptr;
  ASSERT_EQ(TLCore::TLEditItemDetailInfo::CreateInstance(TLCore::TLEditItemDetailInfo::eChoice, input), 0);
  input->SetName("format");
  input->SetLabel("Format");
  // Every format the first model offers (the second adds one of its own).
  for (int keyword : {70101, 70104, 70103, 70106})
    input->AddCandidateValue("f", TLCore::TLVariant(static_cast<TLCore::TLOIDs>(keyword)), false);
  ASSERT_EQ(mail->SetEditItemDetailInfo(input, mail->GetMeta()->GetAttribute(format)), 0);

  WhenModal([](QWidget* modal) {
    auto* dialog = dynamic_cast<TLEModelListDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->List()->item(0)->setCheckState(Qt::Unchecked);
    dialog->List()->item(1)->setCheckState(Qt::Checked);
    dialog->accept();
  });
  frame->CommandAction(TLE_CMD_CHOOSE_MODELS)->trigger();
  ASSERT_TRUE(frame->Targets().Choices()[1].selected);
  ASSERT_FALSE(frame->Targets().Choices()[0].selected);
  int count = 0;
  input->GetCandidateCount(count);
  std::vector<int> offered;
  for (int i = 0; i < count; ++i) {
    int value = 0;
    input->GetCandidateValue(i, value);
    offered.push_back(value);
  }
  EXPECT_EQ(offered, (std::vector<int>{70101, 70104, 70103, 70106, 70146}));
}

}  // namespace

namespace {

// What the window shows now: its backing store, as last painted (a grab of a
// widget would paint it anew).
QImage Painted(QWidget* window) {
  return window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
}

// A step added under the scan, beside the mail already there, is drawn with
// its branch connector at once: each way a user adds one.
TEST_F(FrameSession, StepAddedUnderABranchIsDrawnWithItsConnector) {
  enum Way { kMenu, kPaste, kPalette };
  const struct {
    const char* what;
    Way way;
    unsigned command;
    int kind;
  } cases[] = {
      {"Insert > Print", kMenu, TLE_CMD_INSERT_PRINT, 8},
      {"Insert > E-mail", kMenu, TLE_CMD_INSERT_MAIL, 7},
      {"Insert > File Transfer", kMenu, TLE_CMD_INSERT_FILE_TRANSFER, 9},
      {"Copy and Paste of the e-mail", kPaste, 0, 7},
      {"File Transfer dragged from the palette", kPalette, 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    TLEFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    TLEFlowView* flow = frame->FlowView();
    if (c.way == kPaste) {
      ASSERT_EQ(fd::test::Click(ButtonOf(flow, 7)), "");
      QApplication::processEvents();
      ASSERT_EQ(fd::test::Key(frame, Qt::Key_C, Qt::ControlModifier), "");
    }
    TLEItemButton* scan = ButtonOf(flow, 1);
    ASSERT_EQ(fd::test::Click(scan), "");
    QApplication::processEvents();
    ASSERT_EQ(scan->GetNode()->GetChildren().size(), 1u);
    if (c.way == kMenu) frame->CommandAction(c.command)->trigger();
    if (c.way == kPaste) {
      ASSERT_EQ(fd::test::Key(frame, Qt::Key_V, Qt::ControlModifier), "");
    }
    if (c.way == kPalette) {
      TLEOutlookBar* bar = frame->ItemView()->GetBar();
      int entry = 0;
      while (TLEItemView::kKinds[entry] != c.kind) ++entry;
      const QPoint from(bar->width() / 2, entry * TLEOutlookBar::kItemHeight + 35);
      ASSERT_EQ(fd::test::Unreachable(flow->viewport(), QPoint(250, 250)), "");
      ASSERT_EQ(Drag(bar, from, flow->viewport()->mapTo(frame, QPoint(250, 250))), "");
    }
    ASSERT_EQ(scan->GetNode()->GetChildren().size(), 2u);
    ASSERT_EQ(scan->GetNode()->GetChildren()[1]->GetKind(), c.kind);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The scan's branch line down to the second row and the new step's stub.
    int x = 0, y = 0;
    scan->GetNode()->GetPosition(x, y);
    const int branch = x - TLE_FLOW_BUTTON_LEFT + TLE_FLOW_CELL + 11;
    const QImage shown = Painted(frame);
    for (const QPoint at : {QPoint(branch, TLE_FLOW_LINE_Y + TLE_FLOW_CELL / 2),
                            QPoint(branch + 6, TLE_FLOW_CELL + TLE_FLOW_LINE_Y)}) {
      const QPoint in_window = flow->viewport()->mapTo(frame, at);
      EXPECT_EQ(shown.pixelColor(in_window), QColor(0x00, 0x40, 0x80)) << at.x() << "," << at.y();
    }
    QPointer<TLEFrame> window(frame);
    TLESetModified(false);
    frame->close();
    EXPECT_TRUE(Closed(window));
    UIC_Term();
  }
}

}  // namespace
