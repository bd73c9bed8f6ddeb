// The user's clicks and keys: what a user could not reach is refused, naming
// the control and why; what they can reach gets the click through its
// window, so that a modal window blocks it and a combo box's list, a tree's
// branch sign and an item's check box answer it as they answer the user.
#include "fd/testsupport/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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

}  // namespace
