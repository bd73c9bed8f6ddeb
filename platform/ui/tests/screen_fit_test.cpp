// Windows larger than their screen: dialogs whose minimum the screen does
// not hold and a main window restored larger than the screen, reached by the
// user as shown.  Each test runs on the tests' screen and again on a screen of
// 640 x 480.
#include "fd/screen_fit.h"

#include <gtest/gtest.h>

#include <fd/testsupport/own_process.h>
#include <fd/testsupport/user_input.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

namespace {

class ScreenFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "fd_ui_screen_fit_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    fd::ui::fit_windows_to_screen();
  }
  static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // Whether a window of SIZE (its frame of 2 pixels a side on the offscreen
  // screen included) fits the screen.
  static bool Fits(QSize size) {
    return size.width() + 4 <= Screen().width() && size.height() + 4 <= Screen().height();
  }
};

// A dialog laid out by a layout: rows of edits above OK and Cancel, with a
// minimum of MINIMUM.
QDialog* LaidOutDialog(QSize minimum) {
  auto* dialog = new QDialog;
  dialog->setWindowTitle("Laid out");
  auto* layout = new QVBoxLayout(dialog);
  auto* body = new QLabel("settings", dialog);
  body->setMinimumSize(minimum - QSize(40, 80));
  layout->addWidget(body);
  layout->addWidget(new QLineEdit(dialog));
  auto* ok = new QPushButton("OK", dialog);
  ok->setObjectName("ok");
  ok->setDefault(true);
  layout->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

// A dialog whose controls sit at positions of their own, its minimum its
// size (as the dialogs built from a template are).
QDialog* PlacedDialog(QSize size) {
  auto* dialog = new QDialog;
  dialog->setWindowTitle("Placed");
  dialog->resize(size);
  (new QLineEdit(dialog))->setGeometry(10, 10, 200, 24);
  auto* ok = new QPushButton("OK", dialog);
  ok->setObjectName("ok");
  ok->setGeometry(size.width() - 180, size.height() - 34, 80, 24);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  dialog->setMinimumSize(size);
  return dialog;
}

// Each dialog, larger than the screen, is shown within it, and its OK is
// clicked where the user sees it once Tab reached it.
TEST_F(ScreenFit, DialogWhoseMinimumExceedsTheScreenScrollsItsControlsIntoReach) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  const struct {
    const char* name;
    std::function<QDialog*()> make;
  } cases[] = {
      {"laid out, 551 x 595", [] { return LaidOutDialog({551, 595}); }},
      {"placed, 698 x 483", [] { return PlacedDialog({698, 483}); }},
      {"placed, 400 x 300", [] { return PlacedDialog({400, 300}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " on " << Screen().width() << "x" << Screen().height());
    std::unique_ptr<QDialog> dialog(c.make());
    const QSize minimum = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    const bool scrolls = !Fits(minimum);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(Screen().contains(dialog->frameGeometry())) << dialog->frameGeometry().width() << "x"
                                                            << dialog->frameGeometry().height();
    QScrollArea* scroll = fd::ui::screen_fit_scroll_area(dialog.get());
    ASSERT_EQ(scroll != nullptr, scrolls);
    auto* ok = dialog->findChild<QPushButton*>("ok");
    ASSERT_NE(ok, nullptr);
    // The contents keep their size: nothing is squeezed below its minimum.
    if (scrolls) {
      const QWidget* contents = scroll->widget();
      EXPECT_GE(contents->width(), minimum.width());
      EXPECT_GE(contents->height(), minimum.height());
    }
    for (int tab = 0; tab < 4 && QApplication::focusWidget() != ok; ++tab)
      ASSERT_EQ(fd::test::Key(dialog.get(), Qt::Key_Tab), "");
    ASSERT_EQ(QApplication::focusWidget(), ok);
    ASSERT_EQ(fd::test::Click(ok), "");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
  }
}

// A main window restored at 1100 x 700 opens inside the screen; the size it
// was restored at is what it tells the one who stores it, until the user
// changes it.
TEST_F(ScreenFit, WindowRestoredLargerIsBroughtInsideAndKeepsTheStoredSize) {
  FD_TEST_ALSO_ON_SCREEN(640, 480);
  QMainWindow window;
  auto* button = new QPushButton("Right edge");
  window.setCentralWidget(new QWidget);
  auto* layout = new QVBoxLayout(window.centralWidget());
  layout->addWidget(button, 0, Qt::AlignRight | Qt::AlignBottom);
  const QRect stored(120, 90, 1100, 700);
  window.setGeometry(stored);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(Screen().contains(window.frameGeometry()));
  EXPECT_EQ(fd::test::Click(button), "");
  EXPECT_EQ(fd::ui::asked_geometry(&window), stored);

  // Moved by the user: the stored size, at the new place.
  window.move(window.pos() + QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(fd::ui::asked_geometry(&window).size(), stored.size());
  // Made smaller by the user: what the user made.
  window.resize(500, 400);
  QApplication::processEvents();
  EXPECT_EQ(fd::ui::asked_geometry(&window).size(), QSize(500, 400));
}

}  // namespace
