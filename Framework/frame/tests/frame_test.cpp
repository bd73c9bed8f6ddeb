// The main window offscreen over recording panes: its menus, toolbar and
// accelerators, where commands go, the layout kept between runs and the
// exit question; screenshots of the window, a menu and the question.
#include "label_check.h"
#include <fd/testsupport/caption_check.h>
#include <fd/testsupport/user_input.h>

#include <frame/CMainFrame.h>
#include <frame/CRavelinApp.h>
#include <frame/WindowLayout.h>

#include <shell/CRVController.h>
#include <shell/ShellDialogs.h>

#include <fd/ui.h>
#include <fd/ui_test_seam.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tleframe;

// Panes that record the commands they get.
class RecordingPanes : public FramePanes {
 public:
  explicit RecordingPanes(QSplitter* splitter) : tree(new QTreeView(splitter)), list(new QTreeView(splitter)) {}
  QWidget* TreeWidget() override { return tree; }
  QWidget* ListWidget() override { return list; }
  void TreeDispatch(unsigned int id, std::intptr_t) override { tree_commands.push_back(id); }
  CRVItem* GetSelectedItem() override { return nullptr; }
  CRVServiceItem* GetSelectedServiceItem() override { return nullptr; }
  void SelectNode(RVTreeNodeHandle) override {}
  void DeleteChildNodes(RVTreeNodeHandle) override {}
  void InsertChildItems(CRVItem*, RVTreeNodeHandle) override {}
  void InsertItems(const std::vector<std::pair<RVTreeNodeHandle, CRVItem*>>&) override {}
  void DeleteNode(RVTreeNodeHandle) override {}
  void RefreshTargetItem(CRVServiceTargetItem*) override {}
  void RefreshAllIcons() override {}
  void ApplyMappingChanges() override {}
  void DeleteSelectedTarget() override {}
  void ListDispatch(unsigned int id, std::intptr_t) override { list_commands.push_back(id); }
  void GetSelectedItems(std::vector<CRVItem*>& items) override { items.clear(); }
  CRVItem* GetFocusedFirstItem() override { return nullptr; }
  CRVItem* GetFirstItem() override { return nullptr; }
  void SelectAll() override { ++select_all; }
  void ShowItem(CRVItem*) override {}
  void DeleteSelectedTargets() override {}

  QTreeView* tree;
  QTreeView* list;
  std::vector<unsigned> tree_commands;
  std::vector<unsigned> list_commands;
  int select_all = 0;
};

int g_argc = 1;
char g_name[] = "tleframe_frame_window_test";
char* g_argv[] = {g_name, nullptr};

class Frame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // CTest runs each case as a process of its own, side by side: each gets
    // its own user settings, so one case's closing frame never writes the
    // layout another case is reading back.
    const std::string config = std::string(FD_TEST_BINARY_DIR) + "/frame-config-" + std::to_string(::getpid());
    std::filesystem::remove_all(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (!QApplication::instance()) new QApplication(g_argc, g_argv);
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(std::string(FD_TEST_BINARY_DIR) + "/frame-config-" + std::to_string(::getpid()),
                                ignored);
  }

  // A frame of 900 x 500, or of no size of its own yet when not SIZED.
  std::unique_ptr<CMainFrame> Make(bool sized = true) {
    auto frame = std::make_unique<CMainFrame>([this](QSplitter* splitter, FrameHost*) {
      auto panes = std::make_unique<RecordingPanes>(splitter);
      this->panes = panes.get();
      return panes;
    });
    if (sized) frame->resize(900, 500);
    return frame;
  }

  static void Save(QWidget* widget, const char* name) {
    EXPECT_EQ(label_check::LoneMnemonicLabels(widget), std::vector<std::string>{}) << name;
    EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
    const QString path = QString(FD_TEST_BINARY_DIR) + "/" + name + ".png";
    EXPECT_TRUE(widget->grab().save(path)) << name;
  }

  RecordingPanes* panes = nullptr;
};

TEST_F(Frame, MenusToolbarAndAccelerators) {
  auto frame = Make();
  ASSERT_TRUE(frame->IsCreated());
  const QList<QAction*> menus = frame->menuBar()->actions();
  ASSERT_EQ(menus.size(), 5);
  QStringList titles;
  for (QAction* menu : menus) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "Se&rvice", "&Help"}));

  auto ids = [](QWidget* owner) {
    std::vector<int> out;
    for (QAction* action : owner->actions()) out.push_back(action->isSeparator() ? 0 : CommandId(action));
    return out;
  };
  EXPECT_EQ(ids(menus[0]->menu()), (std::vector<int>{32820, 0, 32771, 32772, 0, 32773}));
  EXPECT_EQ(ids(menus[1]->menu()), (std::vector<int>{32782, 32783, 0, 40000, 0, 32775, 0, 32776, 32777, 0, 40001, 0,
                                                     32793, 0, 32774, 32833, 0, 32841}));
  EXPECT_EQ(ids(menus[2]->menu()), (std::vector<int>{32779, 0, 32802, 32784, 32785}));
  EXPECT_EQ(ids(menus[3]->menu()), (std::vector<int>{32834}));
  EXPECT_EQ(ids(frame->GetToolBar()), (std::vector<int>{32820, 0, 32782, 32783, 0, 32775, 0, 40000, 40001, 0, 32793}));

  struct Key {
    const char* keys;
    int id;
  } keys[] = {{"Ctrl+A", 32793}, {"Alt+A", 32793}, {"Alt+D", 32775}, {"Alt+G", 40000}, {"Alt+K", 32841},
              {"Alt+N", 32774},  {"Ctrl+S", 32820}, {"Alt+S", 40001}, {"Alt+T", 32779}, {"F1", 32788},
              {"Alt+Down", 2009}, {"Alt+Up", 2008}, {"Ctrl+V", 32777}};
  for (const Key& key : keys) {
    QAction* action = frame->GetAction(key.id);
    ASSERT_NE(action, nullptr) << key.id;
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(key.keys))) << key.keys;
  }
  EXPECT_EQ(frame->GetAction(32775)->toolTip(), "Delete Device");
  // The toolbar's buttons carry their images.
  EXPECT_FALSE(frame->GetAction(32820)->icon().isNull());
}

// Each menu of the shown window, opened with Alt and its title's letter as
// the user opens it: the letter of every item is its own, so that a letter
// pressed in the open menu picks one item and does not cycle between two.
TEST_F(Frame, EachMenuOpensByItsLetterAndItsItemsHaveLettersOfTheirOwn) {
  auto frame = Make();
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  auto letter = [](const QString& text) {
    const int amp = text.indexOf('&');
    return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toLower() : QChar();
  };
  for (QAction* title : frame->menuBar()->actions()) {
    SCOPED_TRACE(title->text().toStdString());
    const QChar key = letter(title->text());
    ASSERT_FALSE(key.isNull());
    QMenu* menu = title->menu();
    ASSERT_EQ(fd::test::Key(frame.get(), Qt::Key_A + (key.unicode() - 'a'), Qt::AltModifier), "");
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    std::map<QChar, std::vector<std::string>> items;
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->isVisible() && !letter(action->text()).isNull())
        items[letter(action->text())].push_back(action->text().toStdString());
    for (const auto& [shared, texts] : items)
      EXPECT_EQ(texts.size(), 1u) << "letter " << QString(shared).toStdString() << ": " << texts[0] << ", "
                                  << texts.back();
    ASSERT_EQ(fd::test::Key(menu, Qt::Key_Escape), "");
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
  }
}

TEST_F(Frame, CommandsGoToTheFrameOrTheActivePane) {
  auto frame = Make();
  frame->show();
  // The tree is the active pane from the start.
  EXPECT_EQ(frame->GetActiveViewKind(), kViewTree);
  // No active pane: pane commands go nowhere.
  frame->SetActiveView(kViewNone);
  frame->OnCommand(40000, 0);
  EXPECT_TRUE(panes->tree_commands.empty() && panes->list_commands.empty());

  frame->SetActiveView(kViewTree);
  for (unsigned id : {40000u, 40001u, 32778u, 2008u, 45123u}) frame->OnCommand(id, 0);
  EXPECT_EQ(panes->tree_commands, (std::vector<unsigned>{40000, 40001, 32778, 2008, 45123}));

  frame->SetActiveView(kViewList);
  frame->OnCommand(32778, 0);
  frame->GetAction(40000)->setEnabled(true);  // no selection here lists it
  frame->GetAction(40000)->trigger();         // menu / toolbar item of a pane command
  EXPECT_EQ(panes->list_commands, (std::vector<unsigned>{32778, 40000}));

  // A frame command: Select All makes the list active and selects its rows.
  frame->SetActiveView(kViewTree);
  EXPECT_TRUE(frame->OnCommand(32793, 0));
  EXPECT_EQ(panes->select_all, 1);
  EXPECT_EQ(frame->GetActiveViewKind(), kViewList);
  EXPECT_TRUE(panes->list_commands.size() == 2);  // nothing else reached the pane

  // A command the panes post (Delete on a device) reaches the frame later.
  frame->PostFrameCommand(32779);
  EXPECT_TRUE(frame->GetToolBar()->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(frame->GetToolBar()->isVisible());
  EXPECT_FALSE(frame->GetAction(32779)->isChecked());
}

TEST_F(Frame, LayoutIsKeptWhateverTheExitAnswer) {
  WriteSettingValue("PanePos", "bad");
  WriteSettingValue("WindowPos", "");
  {
    auto frame = Make();
    frame->ActivateFrame(-1);
    QApplication::processEvents();
    // Defaults on a first start.
    EXPECT_EQ(frame->GetSplitter()->sizes().value(0), 250);
    frame->GetSplitter()->setSizes({300, 600});
    frame->SetExitQuestion([] { return fd::ui::IDCANCEL; });
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
  }
  std::string pane_pos, window_pos;
  ASSERT_TRUE(ReadSettingValue("PanePos", pane_pos));
  ASSERT_TRUE(ReadSettingValue("WindowPos", window_pos));
  const auto sizes = ParsePanePos(pane_pos);
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->treeWidth, 300);
  const auto placement = ParseWindowPos(window_pos);
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->showCmd, SW_SHOWNORMAL);
  EXPECT_EQ(placement->right - placement->left, 900);

  // The next window comes back with the stored widths.
  auto frame = Make();
  frame->ActivateFrame(-1);
  QApplication::processEvents();
  EXPECT_EQ(frame->GetSplitter()->sizes().value(0), 300);
  frame->SetExitQuestion([] { return fd::ui::IDCANCEL; });
}

// With no stored placement the window opens once at a size that shows both
// panes, bounded by the screen's free area; a size given later stays.
TEST_F(Frame, FirstStartShowsBothPanes) {
  WriteSettingValue("PanePos", "");
  WriteSettingValue("WindowPos", "");
  auto frame = Make(false);
  frame->ActivateFrame(-1);
  QApplication::processEvents();
  ASSERT_NE(frame->screen(), nullptr);
  const QSize free = frame->screen()->availableGeometry().size();
  EXPECT_EQ(frame->size(), QSize(1100, 700).boundedTo(free)) << free.width() << "x" << free.height();
  EXPECT_EQ(frame->GetSplitter()->sizes().value(0), 250);
  EXPECT_GE(frame->GetSplitter()->sizes().value(1), 250);
  EXPECT_TRUE(frame->GetSplitter()->widget(1)->isVisible());

  frame->resize(700, 450);
  frame->hide();
  frame->ActivateFrame(-1);
  QApplication::processEvents();
  EXPECT_EQ(frame->size(), QSize(700, 450));
  frame->SetExitQuestion([] { return fd::ui::IDCANCEL; });
}

TEST_F(Frame, ExitAnswers) {
  CRavelinApp app;
  {
    auto frame = Make();
    frame->show();
    frame->SetExitQuestion([] { return fd::ui::IDYES; });
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(app.GetSaveOnExit());
  }
  app.SetSaveOnExit(false);
  {
    auto frame = Make();
    frame->show();
    frame->SetExitQuestion([] { return fd::ui::IDNO; });
    frame->OnMenuExit();  // Exit reaches the close
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(app.GetSaveOnExit());
  }
}

TEST_F(Frame, Screenshots) {
  auto frame = Make();
  frame->setWindowTitle("Task Line Editor");
  frame->show();
  QApplication::processEvents();
  Save(frame.get(), "main_window");

  // Each pop-up of the menu bar, opened under its title.
  const char* const menu_names[] = {"menu_file", "menu_edit", "menu_view", "menu_service", "menu_help"};
  const QList<QAction*> titles = frame->menuBar()->actions();
  ASSERT_EQ(titles.size(), 5);
  for (int i = 0; i < 5; ++i) {
    QMenu* menu = titles.at(i)->menu();
    menu->popup(frame->mapToGlobal(frame->menuBar()->actionGeometry(titles.at(i)).bottomLeft()));
    QApplication::processEvents();
    Save(menu, menu_names[i]);
    menu->hide();
  }

  // The exit question over the main window.
  CRVExitMsgDlg question(frame.get());
  question.m_strCaption = "Exit";
  question.m_strText = "Do you want to save current job status?\n(The settings will not be saved to device.)";
  question.Prepare();
  question.show();
  QApplication::processEvents();
  Save(&question, "exit_question_over_main");
  question.hide();
  frame->SetExitQuestion([] { return fd::ui::IDCANCEL; });
}

}  // namespace
