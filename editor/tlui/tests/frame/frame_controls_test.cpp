// The editor frame's controls as the user meets them in a shown window: the
// toolbar's pictures as painted, enabled and disabled, and the keys of the
// pane's rows.
#include "TLEFrame.h"

#include "TLEAttributeView.h"
#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLEPropertyItem.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"
#include "tlui.h"

#include <fd/testsupport.h>
#include <fd/testsupport/user_input.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

TLEFrame* OpenFrame() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<TLEFrame*>(window); frame && frame->isVisible()) return frame;
  return nullptr;
}

class FrameControls : public ::testing::Test {
 protected:
  void SetUp() override {
    TLESetFrameFactory(&TLEMakeEditorFrame);
    TLEResetCommandLineForTest();
    TLESetLastResult(0);
    TLESetModified(false);
    job_ = dir_.file("job.xml");
    fd::test::write_text(job_, fd::test::read_text(std::string(FD_TEST_SOURCE_DIR) +
                                                   "/data/frame/scan_to_mail.xml"));
    instruction_ = dir_.file("instruction.xml");
    fd::test::write_text(instruction_, "<?xml version=\"1.0\"?>\n<Instruction><InstructionFile>" + job_ +
                                           "</InstructionFile></Instruction>\n");
    UIC_Init((" -f \"" + instruction_ + "\"").c_str());
    frame_ = OpenFrame();
    ASSERT_NE(frame_, nullptr) << UIC_GetLastError();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  }
  void TearDown() override {
    if (TLEFrame* frame = OpenFrame()) {
      TLESetModified(false);
      QPointer<QWidget> window(frame);
      frame->close();
      for (int i = 0; i < 200 && window; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
    UIC_Term();
    TLESetCurrentDocument(nullptr);
    TLEResetCommandLineForTest();
    TLESetModified(false);
  }
  // The flow's button of the first item of KIND.
  TLEItemButton* ButtonOf(int kind) {
    for (TLEFlowNode* node : frame_->FlowView()->GetController().GetTabOrder())
      if (node->GetKind() == kind) return frame_->FlowView()->GetButton(node);
    return nullptr;
  }
  // The row of the settings page whose title is TITLE; -1 when none.
  int RowOf(const std::string& title) {
    TLEPropertyListCtrl* list = frame_->AttributePage()->List();
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetItem(i)->Title() == title) return i;
    return -1;
  }
  QToolButton* ToolButton(unsigned command) {
    auto* bar = frame_->findChild<QToolBar*>(QString::number(0xE800));
    QAction* action = frame_->CommandAction(command);
    return bar && action ? qobject_cast<QToolButton*>(bar->widgetForAction(action)) : nullptr;
  }

  fd::test::TempDir dir_{"tlui_controls"};
  std::string job_, instruction_;
  TLEFrame* frame_ = nullptr;
};

// Where the opaque pixels of PICTURE appear unchanged in SHOT; false when
// nowhere.
bool Shows(const QImage& shot, const QImage& picture) {
  for (int y = 0; y + picture.height() <= shot.height(); ++y)
    for (int x = 0; x + picture.width() <= shot.width(); ++x) {
      bool same = true;
      for (int py = 0; py < picture.height() && same; ++py)
        for (int px = 0; px < picture.width() && same; ++px) {
          const QRgb p = picture.pixel(px, py);
          if (qAlpha(p) == 255) same = (shot.pixel(x + px, y + py) & 0xFFFFFF) == (p & 0xFFFFFF);
        }
      if (same) return true;
    }
  return false;
}

// Whether SHOT holds a pixel of colour (not a grey): a disabled button has
// none.
bool HasColour(const QImage& shot) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24) return true;
    }
  return false;
}

// Each button paints its own picture of the toolbar strip (and no other
// button's); a disabled one paints none of them and no colour.  The buttons
// change with the flow item the user clicks: the start item can be neither
// cut nor deleted, a mail can be, and a copied mail can be pasted after the
// scan.
TEST_F(FrameControls, ToolbarButtonsPaintTheirOwnPicturesAndADisabledLook) {
  QImage strip = TLELoadPixmap(4042, true).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(strip.size(), QSize(8 * 22, 20));
  std::vector<QImage> pictures;
  for (int i = 0; i < 8; ++i) {
    QImage picture = strip.copy(i * 22, 0, 22, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 22; ++x)
        if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) picture.setPixel(x, y, 0);
    pictures.push_back(picture);
  }
  const unsigned commands[] = {TLE_CMD_SAVE,    TLE_CMD_CUT,       TLE_CMD_COPY, TLE_CMD_PASTE,
                               TLE_CMD_DELETE, TLE_CMD_MOVE_UP, TLE_CMD_MOVE_DOWN, TLE_CMD_HELP};
  auto expect_painted = [&](const char* when, std::initializer_list<unsigned> disabled) {
    SCOPED_TRACE(when);
    for (int i = 0; i < 8; ++i) {
      QToolButton* button = ToolButton(commands[i]);
      ASSERT_NE(button, nullptr) << commands[i];
      const bool off = std::find(disabled.begin(), disabled.end(), commands[i]) != disabled.end();
      EXPECT_EQ(button->isEnabled(), !off) << commands[i];
      const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      for (int j = 0; j < 8; ++j)
        EXPECT_EQ(Shows(shot, pictures[j]), !off && i == j) << "button " << commands[i] << ", picture " << j;
      if (off) {
        EXPECT_FALSE(HasColour(shot)) << commands[i];
      }
    }
  };
  ASSERT_NE(ButtonOf(0), nullptr);
  ASSERT_NE(ButtonOf(1), nullptr);
  ASSERT_NE(ButtonOf(7), nullptr);
  ASSERT_EQ(fd::test::Click(ButtonOf(0)), "");
  expect_painted("the start item", {TLE_CMD_CUT, TLE_CMD_COPY, TLE_CMD_PASTE, TLE_CMD_DELETE, TLE_CMD_MOVE_UP,
                                    TLE_CMD_MOVE_DOWN});
  ASSERT_EQ(fd::test::Click(ButtonOf(7)), "");
  expect_painted("the mail", {TLE_CMD_PASTE, TLE_CMD_MOVE_UP, TLE_CMD_MOVE_DOWN});
  ASSERT_EQ(fd::test::Click(ToolButton(TLE_CMD_COPY)), "");
  ASSERT_EQ(fd::test::Click(ButtonOf(1)), "");
  expect_painted("the scan, the mail copied", {TLE_CMD_CUT, TLE_CMD_COPY, TLE_CMD_MOVE_UP, TLE_CMD_MOVE_DOWN});
}

// Runs ACTION on the next modal dialog once it is up; the dialogs it saw.
class ModalWatch {
 public:
  ModalWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!modal || modal == last_) return;
      last_ = modal;
      ++seen;
      modal->reject();
    });
    timer_.start(10);
  }
  int seen = 0;

 private:
  QTimer timer_;
  QPointer<QDialog> last_;
};

// Return on a setting row edited by its "..." button opens the row's dialog
// at once, as Return on the focused button does (and Space); on a row with
// a text, Return puts the focus into the text.
TEST_F(FrameControls, ReturnOnAButtonRowOrItsFocusedButtonOpensTheDialog) {
  ASSERT_EQ(fd::test::Click(ButtonOf(7)), "");
  TLEPropertyListCtrl* list = frame_->AttributePage()->List();
  const struct {
    const char* row;
    std::vector<int> keys;  // after a click on the row's title
    int dialogs;
    const char* focus;  // object name of the focus widget afterwards
  } cases[] = {
      {"Protection", {Qt::Key_Return}, 1, "8007"},
      {"Protection", {Qt::Key_Enter}, 1, "8007"},
      {"Protection", {Qt::Key_Tab, Qt::Key_Return}, 1, "8007"},
      {"Protection", {Qt::Key_Tab, Qt::Key_Space}, 1, "8007"},
      {"Signature", {Qt::Key_Return}, 1, "8007"},
      {"Subject", {Qt::Key_Return}, 0, "8006"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.keys.size() << " keys");
    const int row = RowOf(c.row);
    ASSERT_GE(row, 0);
    const QRect entry = list->visualItemRect(list->item(row));
    ASSERT_EQ(fd::test::Click(list->viewport(), {QPoint(TLEPropertyListCtrl::kGutter + 8, entry.center().y())}), "");
    ASSERT_EQ(QApplication::focusWidget(), list);
    ModalWatch watch;
    for (int key : c.keys) ASSERT_EQ(fd::test::Key(frame_, key), "");
    QTest::qWait(50);
    EXPECT_EQ(watch.seen, c.dialogs);
    // The frame's focus widget (the frame is active again once the dialog closed).
    ASSERT_NE(frame_->focusWidget(), nullptr);
    EXPECT_EQ(frame_->focusWidget()->objectName().toStdString(), c.focus);
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
  }
}

}  // namespace
