// The user's clicks and keys: what a user could not reach is refused, naming
// the control and why; what they can reach gets the click through its
// window, so that a modal window blocks it and a combo box's list, a tree's
// branch sign and an item's check box answer it as they answer the user.
#include "fd/testsupport/user_input.h"
#include "fd/testsupport/user_sweep.h"
#include "fd/testsupport.h"
#include "fd/testsupport/own_process.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

using fd::test::Click;

class UserInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "fd_user_input_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle("Fixture");
    layout_ = new QVBoxLayout(window_.get());
  }
  template <class W>
  W* Add(W* w, const char* name) {
    w->setObjectName(name);
    layout_->addWidget(w);
    return w;
  }
  void Show() {
    window_->resize(320, 400);
    window_->move(10, 10);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  std::unique_ptr<QWidget> window_;
  QVBoxLayout* layout_ = nullptr;
};

// Each control a user cannot click, though isVisible() says it is shown.
TEST_F(UserInputTest, RefusesWhatTheUserCannotReachNamingIt) {
  auto* disabled = Add(new QPushButton("&Disabled"), "disabled");
  disabled->setEnabled(false);
  auto* squeezed = Add(new QTabBar, "squeezed");
  squeezed->addTab("Details");
  squeezed->setFixedHeight(0);
  auto* covered = Add(new QPushButton("Covered"), "covered");
  auto* cover = new QLabel("cover", window_.get());
  cover->setObjectName("cover");
  cover->setAutoFillBackground(true);
  auto* outside = new QPushButton("Outside", window_.get());
  outside->setObjectName("outside");
  Show();
  cover->setGeometry(covered->geometry());
  cover->raise();
  cover->show();
  outside->setGeometry(300, 380, 80, 40);  // its centre beyond the window's right edge
  outside->show();
  ASSERT_TRUE(squeezed->isVisible());

  const struct {
    QWidget* control;
    std::string why;
  } cases[] = {
      {disabled, "QPushButton \"disabled\" \"Disabled\" in \"Fixture\" is disabled"},
      {squeezed, "QTabBar \"squeezed\" in \"Fixture\" has no size ("},
      {covered, "QPushButton \"covered\" \"Covered\" in \"Fixture\" is not what its window has at "},
      {outside, "QPushButton \"outside\" \"Outside\" in \"Fixture\" lies outside its window (at 339,399 of 320x400)"},
  };
  int clicks = 0;
  for (const auto& c : cases)
    if (auto* b = qobject_cast<QPushButton*>(c.control))
      QObject::connect(b, &QPushButton::clicked, [&clicks] { ++clicks; });
  for (const auto& c : cases) {
    const std::string why = Click(c.control);
    EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;
  }
  EXPECT_NE(Click(covered).find("QLabel \"cover\" \"cover\" in \"Fixture\" is"), std::string::npos);
  EXPECT_EQ(fd::test::ClickTab(squeezed, 0).substr(0, 30), "QTabBar \"squeezed\" in \"Fixture");
  EXPECT_EQ(clicks, 0);

  // Moved off every screen, the window's controls are out of reach as well.
  auto* reachable = Add(new QPushButton("Reachable"), "reachable");
  QApplication::processEvents();
  EXPECT_EQ(Click(reachable), "");
  window_->move(20000, 20000);
  QApplication::processEvents();
  EXPECT_NE(Click(reachable).find("lies off the screen"), std::string::npos) << Click(reachable);
}

// The click goes by the window: the button gets it, unless a modal dialog
// blocks its window, as it blocks the user's click.
TEST_F(UserInputTest, ClicksThroughTheWindowWhichAModalDialogBlocks) {
  auto* button = Add(new QPushButton("Go"), "go");
  Show();
  QSignalSpy clicked(button, &QPushButton::clicked);
  EXPECT_EQ(Click(button), "");
  EXPECT_EQ(clicked.count(), 1);

  QDialog modal(window_.get());
  modal.setModal(true);
  modal.open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
  EXPECT_EQ(Click(button), "");  // sent, and blocked
  EXPECT_EQ(clicked.count(), 1);
  modal.reject();
  QApplication::processEvents();
  EXPECT_EQ(Click(button), "");
  EXPECT_EQ(clicked.count(), 2);
}

// Keys go to the window's focus widget, and the window's shortcuts see them.
TEST_F(UserInputTest, KeysGoToTheFocusWidgetAndTheShortcuts) {
  auto* first = Add(new QLineEdit, "first");
  auto* second = Add(new QLineEdit, "second");
  auto* shortcut = new QShortcut(QKeySequence("Ctrl+K"), window_.get());
  Show();
  QSignalSpy returned(second, &QLineEdit::returnPressed);
  QSignalSpy shortcuts(shortcut, &QShortcut::activated);
  EXPECT_EQ(Click(second), "");
  EXPECT_EQ(fd::test::Type(window_.get(), "ab"), "");
  EXPECT_EQ(fd::test::Key(window_.get(), Qt::Key_Return), "");
  EXPECT_EQ(fd::test::Key(first, Qt::Key_K, Qt::ControlModifier), "");  // any widget of the window names it
  EXPECT_EQ(second->text(), "ab");
  EXPECT_EQ(first->text(), "");
  EXPECT_EQ(returned.count(), 1);
  EXPECT_EQ(shortcuts.count(), 1);
  EXPECT_EQ(fd::test::Key(window_.get(), Qt::Key_Tab), "");
  EXPECT_EQ(window_->focusWidget(), first);
}

// Tabs, rows inside a closed tree branch, check boxes and a combo box's
// list, each as the user clicks them.
TEST_F(UserInputTest, ClicksTabsRowsCheckBoxesAndListEntries) {
  auto* tabs = Add(new QTabBar, "tabs");
  tabs->addTab("General");
  tabs->addTab("Details");
  auto* tree = Add(new QTreeView, "tree");
  auto* model = new QStandardItemModel(tree);
  auto* north = new QStandardItem("north");
  north->appendRow(new QStandardItem("north-1"));
  model->appendRow(north);
  tree->setModel(model);
  tree->setRootIsDecorated(false);  // no branch sign: the user selects and presses Right
  auto* list = Add(new QListWidget, "list");
  auto* item = new QListWidgetItem("Checked", list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  auto* box = Add(new QComboBox, "box");
  box->addItems({"one", "two", "three"});
  Show();

  EXPECT_EQ(fd::test::ClickTab(tabs, 1), "");
  EXPECT_EQ(tabs->currentIndex(), 1);

  const QModelIndex inner = model->index(0, 0, model->index(0, 0));
  EXPECT_EQ(fd::test::ClickRow(tree, inner), "");
  EXPECT_TRUE(tree->isExpanded(model->index(0, 0)));
  EXPECT_EQ(tree->currentIndex(), inner);

  // A click on the text only selects; on the box it checks.
  EXPECT_EQ(fd::test::ClickRow(list, list->model()->index(0, 0)), "");
  EXPECT_EQ(item->checkState(), Qt::Unchecked);
  EXPECT_EQ(fd::test::ClickCheck(list, list->model()->index(0, 0)), "");
  EXPECT_EQ(item->checkState(), Qt::Checked);

  QSignalSpy activated(box, &QComboBox::activated);
  EXPECT_EQ(fd::test::Choose(box, 2), "");
  EXPECT_EQ(box->currentIndex(), 2);
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.first().first().toInt(), 2);
  EXPECT_FALSE(box->view()->window()->isVisible());
}

// The sweep finds what a user cannot reach in a window: a tab bar laid out
// with no height, the controls after a text box that keeps Tab; what it
// leaves out it names with the reason.
TEST_F(UserInputTest, TheSweepFindsWhatTheUserCannotReach) {
  auto* squeezed = Add(new QTabBar, "squeezed");
  squeezed->addTab("General");
  squeezed->addTab("Details");
  squeezed->setFixedHeight(0);
  auto* first = Add(new QLineEdit, "first");
  Add(new QPlainTextEdit, "keeper");  // keeps Tab for itself: the keys end there
  auto* skipped = Add(new QPushButton("Skipped"), "skipped");
  Add(new QLineEdit, "last");
  auto* internal = Add(new QPushButton("Internal"), "internal");
  internal->setFocusPolicy(Qt::NoFocus);
  Show();
  skipped->setFocusPolicy(Qt::StrongFocus);
  first->setFocus();
  QApplication::processEvents();

  const fd::test::Sweep sweep = fd::test::SweepWindow(window_.get(), [internal](const QWidget* w) {
    return w == internal ? std::string("pressed by the program only") : std::string();
  });
  ASSERT_EQ(sweep.unreachable.size(), 2u) << ::testing::PrintToString(sweep.unreachable);
  EXPECT_EQ(sweep.unreachable[0].rfind("tab \"General\" of QTabBar \"squeezed\" in \"Fixture\" is not shown", 0), 0u);
  EXPECT_EQ(sweep.missed_by_tab,
            (std::vector<std::string>{"QTabBar \"squeezed\" in \"Fixture\"", "QPushButton \"skipped\" \"Skipped\" in \"Fixture\"",
                                      "QLineEdit \"last\" in \"Fixture\""}));
  EXPECT_EQ(sweep.left_out,
            (std::vector<std::string>{"QPushButton \"internal\" \"Internal\" in \"Fixture\": pressed by the program only"}));
  EXPECT_EQ(sweep.focus_positions.size(), 2u);
}

// In a dialog Return presses the default button and Escape cancels; a
// dialog without a default button, or one whose Escape does not end it, is
// named.  A key that closes a main window is found at the focus it had.
TEST_F(UserInputTest, ReturnAndEscapeDoWhatTheWindowPromises) {
  struct Case {
    bool default_button;
    bool escape_ignored;
    std::string after_return;
    std::string after_escape;
  } cases[] = {
      {true, false, "", ""},
      {false, false, "QDialog has no default button", ""},
      {true, true, "", "Escape at QLineEdit in \"Ask\" did not cancel QDialog \"Ask\""},
  };
  for (const Case& c : cases) {
    auto make = [&] {
      auto dialog = std::make_unique<QDialog>(window_.get());
      if (c.default_button) dialog->setWindowTitle("Ask");
      auto* layout = new QVBoxLayout(dialog.get());
      layout->addWidget(new QLineEdit);
      auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
      layout->addWidget(buttons);
      QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
      QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);

      if (c.escape_ignored) {
        struct Sticky : QObject {
          bool eventFilter(QObject*, QEvent* e) override {
            return e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
          }
        };
        auto* sticky = new Sticky;
        sticky->setParent(dialog.get());  // goes with the dialog
        dialog->findChild<QLineEdit*>()->installEventFilter(sticky);
      }
      dialog->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
      // The button box makes its OK the default when shown.
      for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b)) {
          push->setAutoDefault(false);
          push->setDefault(false);
        }
      if (c.default_button) buttons->button(QDialogButtonBox::Ok)->setDefault(true);
      dialog->findChild<QLineEdit*>()->setFocus();
      QApplication::processEvents();
      return dialog;
    };
    auto dialog = make();
    const std::string returned = fd::test::ReturnPressesTheDefault(dialog.get());
    EXPECT_EQ(returned.substr(0, c.after_return.size()), c.after_return) << returned;
    EXPECT_EQ(returned.empty(), c.after_return.empty()) << returned;
    if (c.default_button && !c.escape_ignored) {
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    dialog = make();
    EXPECT_EQ(fd::test::EscapeCancels(dialog.get()), c.after_escape);
  }

  // A window that a Return at its second edit closes.
  auto* first = Add(new QLineEdit, "first");
  auto* closing = Add(new QLineEdit, "closing");
  QObject::connect(closing, &QLineEdit::returnPressed, window_.get(), &QWidget::close);
  Show();
  first->setFocus();
  const std::vector<std::string> faults = fd::test::KeysKeepTheWindow(window_.get(), {first, closing});
  EXPECT_EQ(faults, (std::vector<std::string>{"Return at QLineEdit \"closing\" in \"Fixture\" closed the window"}));
}

// The screen a sweep runs on, 640x480 as described: a control of a window
// that reaches below it is off the screen for the user.
TEST(UserInputScreen, AnOffscreenScreenOfTheSizeAsked) {
  const fd::test::OwnProcessRun run =
      fd::test::run_test_on_screen("UserInputScreen.AnOffscreenScreenOfTheSizeAsked", 640, 480, std::chrono::minutes(2));
  if (run.outcome != fd::test::OwnProcessRun::kInside) {
    EXPECT_EQ(run.outcome, fd::test::OwnProcessRun::kPassed) << run.message;
    return;
  }
  ASSERT_EQ(QApplication::instance(), nullptr);
  int argc = 1;
  char name[] = "fd_user_input_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_NE(QApplication::primaryScreen(), nullptr);
  EXPECT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 640, 480));
  QWidget window;
  window.setWindowTitle("Tall");
  auto* below = new QPushButton("Below", &window);
  below->setGeometry(10, 560, 80, 30);
  window.setGeometry(0, 0, 300, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_NE(Click(below).find("lies off the screen"), std::string::npos) << Click(below);
}

}  // namespace
