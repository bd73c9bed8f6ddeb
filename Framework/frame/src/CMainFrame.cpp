#include "frame/CMainFrame.h"

#include "frame/CRavelinApp.h"
#include "frame/CredentialNotice.h"

#include <shell/CRVController.h>
#include <shell/CRVScopeTrace.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVUIMgr.h>
#include <shell/LogSession.h>
#include <shell/ShellDialogs.h>
#include <views/CRVItem.h>
#include <views/CRVServiceItem.h>
#include <views/FrameStrings.h>

#include <BlLogging.h>
#include <fd/paths.h>
#include <fd/resource.h>
#include <fd/screen_fit.h>
#include <fd/ui.h>
#include <fd/work_holder.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <memory>

namespace {

// How many event loops run on the GUI thread (the application's own, the
// local loops of dialogs and sessions inside it).
int LoopLevel() { return QThread::currentThread()->loopLevel(); }

constexpr int kHeldFollowsExit = tleframe::SessionEnd::kHeldFollowsExit;

constexpr int kToolBarResource = 120;
constexpr int kProgramIcon = 120;
constexpr unsigned kExitCaption = 61491;
constexpr unsigned kExitText = 61490;
// The frame's commands as window messages (WM_COMMAND), posted by the panes.
constexpr unsigned kCommandMessage = 0x0111;

// The pictures of the program's resource module, loaded once.
fd::resource::Handle PictureModule() {
  static const fd::resource::Handle module = fd::resource::load(fd::paths::lib_dir(), "tleframeres");
  return module;
}

QPixmap LoadPicture(fd::resource::Picture kind, int id) {
  std::string bytes;
  QPixmap pixmap;
  if (fd::resource::load_picture(PictureModule(), kind, static_cast<unsigned>(id), bytes))
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
  return pixmap;
}

// The status text of command ID is the part of its string before "\n", the
// tool tip the part after it.
QString ToolTip(int id) {
  const QString text = QString::fromUtf8(tleframe::FrameString(static_cast<unsigned>(id)).c_str());
  const int cut = text.indexOf('\n');
  return cut < 0 ? QString() : text.mid(cut + 1);
}
QString StatusTip(int id) {
  const QString text = QString::fromUtf8(tleframe::FrameString(static_cast<unsigned>(id)).c_str());
  const int cut = text.indexOf('\n');
  return cut < 0 ? text : text.left(cut);
}

}  // namespace

namespace tleframe {

std::vector<int> ToolbarStripImages() {
  // The strip holds 13 images; removing 3, 0, 0, 3, 3 and then the last
  // leaves one image per button.
  std::vector<int> images;
  for (int i = 0; i < 13; ++i) images.push_back(i);
  for (int index : {3, 0, 0, 3, 3}) images.erase(images.begin() + index);
  images.pop_back();
  return images;
}

}  // namespace tleframe

CMainFrame::CMainFrame(tleframe::FramePaneFactory panes)
    : m_paneFactory(panes ? std::move(panes) : tleframe::DefaultPaneFactory()) {
  setObjectName("CMainFrame");
  m_session = std::make_unique<tleframe::SessionEnd>(
      this, [this] { return OnQuit(); }, [this] { m_session->UserWorksOn(); }, [this] { OnLoopWatch(); });
  // The window holding the frame learns whether a No of the session's end
  // stands: its own question's Yes then offers no save that would be dropped.
  m_session->OnAnswerChange([this] {
    if (fd::ui::WorkHolder* work = HeldWork())
      work->set_changes_dropped(m_session->Answered() && m_session->Answer() == fd::ui::IDNO);
  });
  {
    CRVScopeTrace trace(GetLogSession(), this, "CMainFrame::OnCreate()");
    m_bCreated = CreateToolBar();
    if (m_bCreated) {
      setWindowIcon(QIcon(LoadPicture(fd::resource::Picture::kIcon, kProgramIcon)));
      CreateMenus();
      m_pUIMgr = CRVUIMgr::GetInstance();
      m_pUIMgr->SetToolBar(m_wndToolBar);
      m_pUIMgr->SetMenuBar(menuBar());
    }
  }
  if (m_bCreated) m_bCreated = OnCreateClient();
  if (!m_bCreated) return;
  if (m_pUIMgr)
    m_pUIMgr->SetSelectionSource([this] {
      CRVUIMgr::Selection selection;
      const tleframe::CommandContext context = GetCommandContext();
      selection.view = context.viewKind == tleframe::kViewTree   ? CRVUIMgr::Selection::kTree
                       : context.viewKind == tleframe::kViewList ? CRVUIMgr::Selection::kList
                                                                 : CRVUIMgr::Selection::kNone;
      selection.treeItem = context.treeItem;
      selection.listItems = context.listItems;
      return selection;
    });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { TrackFocus(now); });
  // The first pane is the active view until the focus moves: the commands of
  // the tree's selection (the service selected at start) are ready at once.
  m_activeView = tleframe::kViewTree;
  RefreshCommandStates();
}

CMainFrame::~CMainFrame() {
  CRVServiceMgr::GetInstance()->SetSelectedServiceItemSource({});
  if (m_pUIMgr) {
    m_pUIMgr->SetSelectionSource({});
    m_pUIMgr->SetToolBar(nullptr);
    m_pUIMgr->SetMenuBar(nullptr);
  }
}

QAction* CMainFrame::MakeAction(int id, const char* text) {
  auto* action = new QAction(QString::fromUtf8(text), this);
  action->setData(id);
  action->setToolTip(ToolTip(id));
  action->setStatusTip(StatusTip(id));
  action->setProperty("frameCommand", true);
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(static_cast<std::uintptr_t>(id), 0); });
  m_actions[id] = action;
  return action;
}

QAction* CMainFrame::GetAction(int id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

bool CMainFrame::CreateToolBar() {
  using namespace tleframe;
  m_wndToolBar = new QToolBar(this);
  m_wndToolBar->setObjectName(QString::number(kToolBarResource));
  m_wndToolBar->setMovable(true);
  m_wndToolBar->setFloatable(true);
  m_wndToolBar->setIconSize(QSize(22, 20));

  // Normal, hot and disabled images of each button from the three strips.
  const QPixmap normal = LoadPicture(fd::resource::Picture::kBitmap, 264);
  const QPixmap hot = LoadPicture(fd::resource::Picture::kBitmap, 263);
  const QPixmap disabled = LoadPicture(fd::resource::Picture::kBitmap, 265);
  if (normal.isNull()) {
    GetLogSession()->LogWrite(1, "Failed to create toolbar");
    return false;
  }
  auto image = [](const QPixmap& strip, int index) {
    if (strip.isNull()) return QPixmap();
    QImage picture = strip.copy(index * 22, 0, 22, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixel(x, y) == qRgb(255, 0, 255)) picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(picture);
  };
  const std::vector<int> strip = ToolbarStripImages();
  const int buttons[] = {kCmdSave, -1, kCmdTargetAddAttr, kCmdTargetAddSearch, -1, kCmdTargetDelete, -1,
                         kCmdGetAttributes, kCmdSaveAttributes, -1, kCmdSelectAll};
  const char* texts[] = {"Save Current Job Status", nullptr, "Add Device", "Search and Add Device", nullptr,
                         "Delete Device", nullptr, "Get Attributes from Device", "Save Attributes to Device",
                         nullptr, "Select All"};
  std::size_t picture = 0;
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    if (buttons[i] < 0) {
      m_wndToolBar->addSeparator();
      continue;
    }
    QAction* action = GetAction(buttons[i]) ? GetAction(buttons[i]) : MakeAction(buttons[i], texts[i]);
    QIcon icon;
    icon.addPixmap(image(normal, strip[picture]), QIcon::Normal);
    icon.addPixmap(image(hot, strip[picture]), QIcon::Active);
    icon.addPixmap(image(disabled, strip[picture]), QIcon::Disabled);
    ++picture;
    action->setIcon(icon);
    m_wndToolBar->addAction(action);
  }
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);
  return true;
}

void CMainFrame::CreateMenus() {
  using namespace tleframe;
  QMenuBar* bar = menuBar();
  auto command = [this](QMenu* menu, int id, const char* text, std::initializer_list<QKeySequence> keys = {}) {
    QAction* action = GetAction(id);
    if (!action) action = MakeAction(id, text);
    action->setText(QString::fromUtf8(text));
    if (keys.size() > 0) action->setShortcuts(QList<QKeySequence>(keys));
    menu->addAction(action);
    return action;
  };
  QMenu* file = bar->addMenu("&File");
  command(file, kCmdSave, "&Save Current Job Status", {QKeySequence("Ctrl+S")});
  file->addSeparator();
  command(file, kCmdFileImport, "&Import Device Settings...");
  command(file, kCmdFileExport, "&Export Device Settings...");
  file->addSeparator();
  command(file, kCmdExit, "E&xit", {QKeySequence("Alt+F4")});

  QMenu* edit = bar->addMenu("&Edit");
  // Each item of the menu has a mnemonic of its own: D is Delete Device's.
  command(edit, kCmdTargetAddAttr, "Add D&evice...");
  command(edit, kCmdTargetAddSearch, "Sea&rch and Add Device...");
  edit->addSeparator();
  command(edit, kCmdGetAttributes, "&Get Attributes from Device ", {QKeySequence("Alt+G")});
  edit->addSeparator();
  command(edit, kCmdTargetDelete, "&Delete Device", {QKeySequence("Alt+D")});
  edit->addSeparator();
  command(edit, kCmdTargetCopy, "&Copy Device");
  command(edit, kCmdPasteDevice, "&Paste Device", {QKeySequence("Ctrl+V")});
  edit->addSeparator();
  command(edit, kCmdSaveAttributes, "&Save Attributes to Device", {QKeySequence("Alt+S")});
  edit->addSeparator();
  command(edit, kCmdSelectAll, "Select &All", {QKeySequence("Ctrl+A"), QKeySequence("Alt+A")});
  edit->addSeparator();
  command(edit, kCmdTargetSetting, "Device Ide&ntity Info...", {QKeySequence("Alt+N")});
  command(edit, kCmdTargetSettingPort, "Dev&ice Communication Settings...");
  edit->addSeparator();
  command(edit, kCmdPasswordChange, "Change Pass&word...", {QKeySequence("Alt+K")});

  QMenu* view = bar->addMenu("&View");
  command(view, kCmdToolbar, "&Toolbar", {QKeySequence("Alt+T")})->setCheckable(true);
  view->addSeparator();
  command(view, kCmdTargetNameSet, "Device Di&splay Mode...");
  command(view, kCmdServiceTargetMapping, "&Mapping of Services and Devices...");
  command(view, kCmdAttrCustomize, "&Attribute Definitions...");

  QMenu* service = bar->addMenu("Se&rvice");
  QAction* placeholder = service->addAction(QString::fromUtf8(FrameString(61553).c_str()));
  if (placeholder->text().isEmpty()) placeholder->setText("(No extended function for this service)");
  placeholder->setData(kCmdNoServiceFunction);
  placeholder->setEnabled(false);
  // The service's own items carry their command ids; they go to the panes.
  connect(service, &QMenu::triggered, this, [this](QAction* action) {
    if (action->property("frameCommand").toBool()) return;
    const int id = CommandId(action);
    if (id != 0) OnCommand(static_cast<std::uintptr_t>(id), 0);
  });

  QMenu* help = bar->addMenu("&Help");
  command(help, kCmdHelp, "&Help", {QKeySequence(Qt::Key_F1)});
  help->addSeparator();
  QMenu* home = help->addMenu("Ho&mepage");
  command(home, kCmdVendorHomePage, "Homepage");
  help->addSeparator();
  command(help, kCmdVersion, "&About...");

  // Commands without a menu item of their own: reached through the panes'
  // context menus and the services' items.
  for (auto [id, text] : {std::pair<int, const char*>{kCmdUndoAll, "Undo All"}, {kCmdSortAscending, "Sort Ascending"},
                          {kCmdSortDescending, "Sort Descending"}, {kCmdTargetValueMapping, "Value Mapping"},
                          {kCmdProductHomePage, "Product Homepage"}, {kCmdQvSoftwareHelp, "Software Help"},
                          {kCmdTargetSpecifyAdd, "Specify and Add Managed Device"}})
    if (!GetAction(id)) MakeAction(id, text);
  // Alt+Up and Alt+Down move list rows: ids below the frame's range, so
  // they reach the active pane.
  for (auto [id, key] : {std::pair<int, const char*>{kCmdListMoveUp, "Alt+Up"}, {kCmdListMoveDown, "Alt+Down"}}) {
    QAction* action = MakeAction(id, "");
    action->setShortcut(QKeySequence(key));
    addAction(action);
  }

  for (QMenu* menu : {file, edit, view, service, help})
    connect(menu, &QMenu::aboutToShow, this, [this] {
      OnInitMenu();
      RefreshCommandStates();
    });
}

bool CMainFrame::OnCreateClient() {
  m_wndSplitter = new QSplitter(Qt::Horizontal, this);
  m_wndSplitter->setObjectName("splitter");
  m_wndSplitter->setChildrenCollapsible(false);
  std::string stored;
  const bool have = tleframe::ReadSettingValue("PanePos", stored);
  const tleframe::PaneSizes sizes = tleframe::PaneSizesOrDefault(have ? std::optional(stored) : std::nullopt);
  m_panes = m_paneFactory(m_wndSplitter, this);
  if (!m_panes || !m_panes->TreeWidget() || !m_panes->ListWidget()) {
    m_panes.reset();
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    return false;
  }
  m_wndSplitter->setSizes({sizes.treeWidth, sizes.listWidth});
  m_wndSplitter->setStretchFactor(1, 1);
  setCentralWidget(m_wndSplitter);
  for (QWidget* pane : {m_panes->TreeWidget(), m_panes->ListWidget()}) pane->installEventFilter(this);
  m_panes->SetSelectionChanged([this] { RefreshCommandStates(); });
  tleframe::FramePanes* panes_ptr = m_panes.get();
  CRVServiceMgr::GetInstance()->SetSelectedServiceItemSource([panes_ptr] { return panes_ptr->GetSelectedServiceItem(); });
  return true;
}

CRVLeftView* CMainFrame::GetLeftView() const { return m_panes ? m_panes->LeftView() : nullptr; }
CRVRightView* CMainFrame::GetRightView() const { return m_panes ? m_panes->RightView() : nullptr; }

void CMainFrame::ActivateFrame(int nCmdShow) {
  using namespace tleframe;
  nCmdShow = ResolveShowCommand(nCmdShow, isVisible(), isMinimized());
  raise();
  if (nCmdShow == -1) return;
  std::string stored;
  const bool have = ReadSettingValue("WindowPos", stored);
  const std::optional<WindowPlacement> placement = PlacementToApply(have ? std::optional(stored) : std::nullopt, nCmdShow);
  unsigned show = static_cast<unsigned>(nCmdShow);
  if (placement) {
    const int width = placement->right - placement->left;
    const int height = placement->bottom - placement->top;
    if (width > 0 && height > 0) {
      setGeometry(placement->left, placement->top, width, height);
      m_bMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) ? 1 : 0;
    }
    show = placement->showCmd;
  } else if (!testAttribute(Qt::WA_Resized)) {
    // No stored placement and no size given yet: the window opens once at a
    // size that shows both panes, within the screen's free area.
    QSize size(1100, 700);
    if (const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen())
      size = size.boundedTo(where->availableGeometry().size());
    resize(size);
  }
  switch (show) {
    case SW_HIDE:
      hide();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      showMaximized();
      break;
    case SW_RESTORE:
      if (isMinimized())
        showNormal();
      else
        this->show();
      break;
    case SW_SHOWNORMAL:
      showNormal();
      break;
    default:
      this->show();
      break;
  }
  raise();
  activateWindow();
  tleframe::TellWhyCredentialsShowEmpty(this);
}

void CMainFrame::OnSize() {
  if (isMinimized()) {
    m_bMinimized = 1;
  } else if (isMaximized()) {
    m_bMaximized = 1;
  } else {
    m_bMinimized = 0;
    m_bMaximized = 0;
  }
}

void CMainFrame::SaveLayout() {
  using namespace tleframe;
  if (m_panes) {
    auto screen_rect = [](QWidget* pane) {
      const QPoint origin = pane->mapToGlobal(QPoint(0, 0));
      return Rect{origin.x(), origin.y(), origin.x() + pane->width(), origin.y() + pane->height()};
    };
    WriteSettingValue("PanePos", FormatPanePos(screen_rect(m_panes->TreeWidget()), screen_rect(m_panes->ListWidget())));
  }
  WindowPlacement current;
  // A window fitted to a smaller screen keeps the size it was restored at
  // while the user does not change it.
  const QRect normal = fd::ui::asked_geometry(this);
  current.showCmd = isMinimized() ? SW_SHOWMINIMIZED : isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  current.left = normal.left();
  current.top = normal.top();
  current.right = normal.left() + normal.width();
  current.bottom = normal.top() + normal.height();
  WriteSettingValue("WindowPos", FormatWindowPos(PlacementForClose(current, isMinimized(), isMaximized(),
                                                                   m_bMinimized != 0, m_bMaximized != 0)));
}

bool CMainFrame::OnClose() {
  using namespace tleframe;
  CRVScopeTrace trace(GetLogSession(), this, "CMainFrame::OnClose()");
  SaveLayout();

  int answer;
  if (m_session->ExitQuestion()) {
    m_session->UserQuestionOpens(nullptr);
    answer = m_session->ExitQuestion()();
  } else {
    CRVExitMsgDlg dialog;
    dialog.m_strCaption = FrameString(kExitCaption);
    dialog.m_strText = FrameString(kExitText);
    m_session->UserQuestionOpens(&dialog);
    answer = dialog.DoModal();
  }
  if (m_session->UserQuestionCloses()) {
    // The session manager's save request came while this question was open
    // and took its answer as the session end's: the job status has been
    // saved (Yes) or dropped (No), or the session's end cancelled (Cancel).
    // The window closes after Yes and No, with nothing saved or dropped
    // again; after Cancel the program runs on.
    GetLogSession()->LogWrite(4, "The exit question answered the session's end too: %d", answer);
    return answer == fd::ui::IDYES || answer == fd::ui::IDNO;
  }
  // The session manager's quit came while this question was open and waits
  // for its answer: nothing keeps the program now.  The quit withdrew the
  // question's Cancel; a Cancel that still comes (a test's answer) keeps
  // the user's work as Yes does, and the quit asks no second question.
  if (m_session->QuitPutOff() && answer != fd::ui::IDNO) {
    if (answer != fd::ui::IDYES) GetLogSession()->LogWrite(4, "Exit question cancelled under the session's end: saved");
    answer = fd::ui::IDYES;
  }
  if (answer == fd::ui::IDYES) {
    if (CRavelinApp* app = CRavelinApp::GetApp()) app->SetSaveOnExit(true);
    return true;
  }
  if (answer == fd::ui::IDNO) {
    CRVController::GetInstance()->Finalize(CRVController::kFinalizeModeDiscard);
    GetLogSession()->LogWrite(4, "Finalization: kFinalizeModeDiscard");
    return true;
  }
  return false;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Under a running save (Save Current Job Status) the frame is in its modal
  // state: a close request is refused, never a second Finalize beside it.
  if (fd::ui::work_running()) {
    event->ignore();
    return;
  }
  // A window of another module that disabled the frame and runs its own
  // loop (the embedded job-template editor) holds the frame as its owner:
  // the close is refused without a question, and the window that holds the
  // frame comes forward.  The window manager still hands the disabled frame
  // its close (the close button, Alt+F4); the application's quit closes
  // that window itself (OnQuit).
  if (!isEnabled()) {
    event->ignore();
    if (QWidget* holder = WindowHoldingTheFrame()) {
      holder->raise();
      holder->activateWindow();
    }
    return;
  }
  // The application quits for the desktop session's end, whose question
  // has been answered and acted on: the frame closes without asking again.
  if (!event->spontaneous() && m_session->Answered() && m_session->QuitCloses()) {
    SaveLayout();
    if (m_session->SaveAtTheQuit())
      if (CRavelinApp* app = CRavelinApp::GetApp()) app->SetSaveOnExit(true);
    event->accept();
    return;
  }
  if (OnClose())
    event->accept();
  else
    event->ignore();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) OnSize();
  // The frame is disabled by the window that is to hold it, from the command
  // that opens that window: the loop that ran the command runs at this level.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) m_session->HeldFrom(LoopLevel());
}

void CMainFrame::OnLoopWatch() {
  const int level = LoopLevel();
  // The closes of the session end's quit are over.  When the program still
  // runs and no quit waits, a window refused its close: the user works on
  // there, and the next quit asks.
  if (m_session->ClosesEnded(level) && !m_session->QuitPutOff() && isVisible()) m_session->Forget();
  if (m_session->QuitDue(level, !fd::ui::work_running() && !QApplication::activeModalWidget())) {
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
  }
  m_session->StopLoopWatchWhenIdle();
}

fd::ui::WorkHolder* CMainFrame::HeldWork() const {
  if (isEnabled()) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible())
      if (auto* work = dynamic_cast<fd::ui::WorkHolder*>(w)) return work;
  return nullptr;
}

QWidget* CMainFrame::WindowHoldingTheFrame() const {
  auto candidate = [this](QWidget* w) {
    if (!w || w == this || !w->isVisible() || !w->isEnabled()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
  };
  if (QWidget* active = QApplication::activeWindow(); candidate(active)) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (candidate(w)) return w;
  return nullptr;
}

void CMainFrame::OnEndSession(tleframe::SessionRequest& request) {
  if (!m_session->RequestCame()) return;
  // A running save ends first; the question and the save of the answer follow.
  if (fd::ui::wait_for_work()) {
    m_session->WorkEnded();
    AnswerSaveRequest(request);
    return;
  }
  // Here the GUI thread is inside a question that a run's work asked and
  // waits for: that work ends only once the user has answered it, and this
  // call returns at once.  The exit question and the save follow the work's
  // end, outside that question, once however often the request comes.
  fd::ui::after_work(this, [this] {
    m_session->WorkEnded();
    AnswerAfterTheWork();
  });
}

int CMainFrame::AskExitQuestion(bool cancellable) {
  if (m_session->ExitQuestion()) return m_session->ExitQuestion()();
  CRVExitMsgDlg dialog;
  dialog.m_strCaption = tleframe::FrameString(kExitCaption);
  dialog.m_strText = tleframe::FrameString(kExitText);
  if (!cancellable) dialog.WithdrawCancel();
  return dialog.DoModal();
}

int CMainFrame::AnswerOfTheUsersQuestion(QDialog* question) {
  // The question's own loop lies below this one: its exec returns only after
  // this request has returned, so the answer is taken when it is given.
  QPointer<QDialog> open(question);
  int answer = fd::ui::IDCANCEL;
  QEventLoop loop;
  connect(question, &QDialog::finished, &loop, [&](int result) {
    answer = result == QDialog::Rejected ? fd::ui::IDCANCEL : result;
    loop.quit();
  });
  connect(question, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (open && open->isVisible()) loop.exec();
  return answer;
}

void CMainFrame::AnswerSaveRequest(tleframe::SessionRequest& request) {
  BlLogging* log = GetLogSession();
  CRVController* controller = CRVController::GetInstance();
  m_session->BeginAsking();
  if (!request.allowsInteraction()) {
    // No question may be asked: the job status is saved, as the exit
    // question's Yes saves it.  The editor's change is asked about at the
    // quit.
    fd::ui::run_with_progress(nullptr, [controller] { controller->Finalize(CRVController::kFinalizeModeTemp); });
    log->LogWrite(4, "Session end without interaction: the job status is saved");
    m_session->EndAsking();
    m_session->Stand(fd::ui::IDYES, 0);
    return;
  }
  auto cancel = [&] {
    // The session goes on, and the program with it, as it was.
    request.cancel();
    log->LogWrite(4, "Session end cancelled");
    m_session->EndAsking();
    m_session->Forget();
  };
  int answer;
  if (QDialog* open = m_session->UserQuestion()) {
    // The user's own exit question (File > Exit) is open: it answers the
    // session's end too, no second question comes over it.  Its Cancel
    // cancels the session's end and the user's Exit; its Yes saves the job
    // status here, once (not again at the exit), its No drops it.
    m_session->TakeUserAnswer();
    answer = AnswerOfTheUsersQuestion(open);
  } else {
    answer = AskExitQuestion(true);
  }
  if (answer != fd::ui::IDYES && answer != fd::ui::IDNO) return cancel();
  if (answer == fd::ui::IDYES)
    fd::ui::run_with_progress(nullptr, [controller] { controller->Finalize(CRVController::kFinalizeModeTemp); });
  else
    controller->Finalize(CRVController::kFinalizeModeDiscard);
  // The editor is asked while the session manager still waits, unless its
  // own question (or another dialog of it) is open: that one is the user's
  // to answer, and the quit waits for it.  After No its change is dropped
  // as every other change is.
  int held = 0;
  fd::ui::WorkHolder* work = HeldWork();
  if (work && !QApplication::activeModalWidget() && work->holds_changes()) {
    held = answer == fd::ui::IDNO ? fd::ui::IDNO : work->ask_about_changes();
    if (held != fd::ui::IDYES && held != fd::ui::IDNO) return cancel();
  }
  m_session->EndAsking();
  m_session->Stand(answer, held);
}

void CMainFrame::AnswerAfterTheWork() {
  // The save request has been answered already: the session's end can no
  // longer be cancelled, and the program ends when the session manager
  // orders it.  The question offers no Cancel (a test's Cancel keeps the
  // user's work as Yes does); the editor's change follows the answer,
  // without a question of its own.
  m_session->BeginAsking();
  int answer = AskExitQuestion(false);
  if (answer != fd::ui::IDNO) answer = fd::ui::IDYES;
  if (answer == fd::ui::IDYES)
    fd::ui::run_with_progress(nullptr, [] { CRVController::GetInstance()->Finalize(CRVController::kFinalizeModeTemp); });
  else
    CRVController::GetInstance()->Finalize(CRVController::kFinalizeModeDiscard);
  m_session->EndAsking();
  m_session->Stand(answer, kHeldFollowsExit);
}

bool CMainFrame::OnQuit() {
  // A quit that comes while an earlier one waits waits with it.
  if (m_session->QuitPutOff()) return true;
  // The frame is gone (the program's own end): nothing is left to ask.
  if (!isVisible()) return false;
  const int level = LoopLevel();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal || fd::ui::work_running()) {
    // A question or dialog the user is being asked (the editor's, the
    // plug-in's Save dialog, a result box), or a work: the quit closes and
    // answers nothing; it comes again once that is over (the loop that ran
    // the modal window's command is back).  What the user answers in the
    // window holding the frame stands for that window: should it keep its
    // change, the change follows the exit question's answer.
    if (!isEnabled()) m_session->HeldFollowsExitUnlessAsked();
    // The user's own exit question can no longer keep the program: its
    // Cancel is withdrawn, in place.
    if (auto* question = dynamic_cast<CRVExitMsgDlg*>(m_session->UserQuestion());
        question && !question->CancelWithdrawn()) {
      question->WithdrawCancel();
      GetLogSession()->LogWrite(4, "The session ends the program: the exit question's Cancel is withdrawn");
    }
    m_session->PutOffQuit(modal ? level - 1 : level);
    return true;
  }
  BlLogging* log = GetLogSession();
  if (!m_session->Answered()) {
    // No answer stands (the session manager ended the session without a
    // save request, or the user worked on after it): the quit asks, once.
    // Nothing keeps the program now: the question offers no Cancel (a
    // test's Cancel keeps the user's work as Yes).
    m_session->BeginAsking();
    int answer = AskExitQuestion(false);
    m_session->EndAsking();
    if (answer != fd::ui::IDNO) answer = fd::ui::IDYES;
    if (answer == fd::ui::IDNO) {
      CRVController::GetInstance()->Finalize(CRVController::kFinalizeModeDiscard);
      log->LogWrite(4, "Finalization: kFinalizeModeDiscard");
    }
    m_session->Stand(answer, kHeldFollowsExit);
    m_session->SaveAtTheQuit(answer == fd::ui::IDYES);
  }
  if (!isEnabled()) {
    // A window of another module holds the frame: it closes first (the
    // editor with its answer, asking only when nothing answered it yet),
    // and the command that opened it finishes what it does after it (the
    // plug-in's Save dialog and its save); then the quit comes again.
    QPointer<QWidget> holder = WindowHoldingTheFrame();
    if (fd::ui::WorkHolder* work = HeldWork()) {
      holder = dynamic_cast<QWidget*>(work);
      int answer = m_session->Held();
      if (answer == 0 && work->holds_changes()) {
        m_session->BeginAsking();
        answer = work->ask_about_changes();
        m_session->EndAsking();
      }
      if (answer != fd::ui::IDYES && answer != fd::ui::IDNO)
        answer = m_session->Answer() == fd::ui::IDNO ? fd::ui::IDNO : fd::ui::IDYES;
      m_session->PutOffQuit(m_session->HeldFromLevel());
      work->close_with_answer(answer);
    } else if (holder) {
      m_session->PutOffQuit(m_session->HeldFromLevel());
      holder->close();
    } else {
      // The window that held the frame is closing already.
      m_session->PutOffQuit(m_session->HeldFromLevel());
    }
    if (holder && holder->isVisible()) {
      // The window stays (it refused its close): the program runs on, and a
      // later close asks as usual.
      m_session->QuitGoesOn();
      m_session->Forget();
    }
    return true;
  }
  m_session->BeginQuitCloses(level);
  return false;
}

bool CMainFrame::OnCommand(std::uintptr_t wparam, std::intptr_t lparam) {
  // While a command's work runs the frame is in its modal state, whichever
  // event loop delivers a command (a command a pane posted before the work
  // began, the run's own loop): the command is refused, never run beside
  // the work or later.
  if (fd::ui::work_running()) return false;
  // A command is the user's work after a session end's answer.
  m_session->UserWorksOn();
  const unsigned id = static_cast<unsigned>(wparam & 0xFFFF);
  bool handled = true;
  if (tleframe::RouteCommand(wparam) == tleframe::CommandRoute::kFrameTable) {
    handled = RunFrameCommand(static_cast<int>(id));
  } else if (m_panes) {
    if (m_activeView == tleframe::kViewTree)
      m_panes->TreeDispatch(id, lparam);
    else if (m_activeView == tleframe::kViewList)
      m_panes->ListDispatch(id, lparam);
  }
  RefreshCommandStates();
  return handled;
}

void CMainFrame::PostFrameCommand(unsigned id) { fd::ui::post_message(this, kCommandMessage, id, 0); }

bool CMainFrame::event(QEvent* event) {
  if (auto* message = fd::ui::MessageEvent::from(event)) {
    if (message->message() == kCommandMessage) {
      message->set_result(OnCommand(static_cast<std::uintptr_t>(message->wparam()), message->lparam()));
      return true;
    }
  }
  return QMainWindow::event(event);
}

void CMainFrame::SetActiveView(int kind) {
  if (!m_panes) return;
  if (kind == tleframe::kViewTree || kind == tleframe::kViewList) {
    m_activeView = kind;
    QWidget* pane = kind == tleframe::kViewTree ? m_panes->TreeWidget() : m_panes->ListWidget();
    pane->setFocus(Qt::OtherFocusReason);
  } else {
    m_activeView = tleframe::kViewNone;
  }
  RefreshCommandStates();
}

void CMainFrame::TrackFocus(QWidget* now) {
  if (!m_panes || !now) return;
  int kind = -1;
  for (QWidget* w = now; w; w = w->parentWidget()) {
    if (w == m_panes->TreeWidget()) kind = tleframe::kViewTree;
    if (w == m_panes->ListWidget()) kind = tleframe::kViewList;
    if (kind >= 0) break;
  }
  if (kind >= 0 && kind != m_activeView) {
    m_activeView = kind;
    RefreshCommandStates();
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && m_panes) {
    if (watched == m_panes->TreeWidget()) m_activeView = tleframe::kViewTree;
    if (watched == m_panes->ListWidget()) m_activeView = tleframe::kViewList;
  }
  return QMainWindow::eventFilter(watched, event);
}

std::vector<CRVItem*> CMainFrame::SelectedListItems() const {
  std::vector<CRVItem*> items;
  if (m_panes) m_panes->GetSelectedItems(items);
  return items;
}

tleframe::CommandContext CMainFrame::GetCommandContext() const {
  tleframe::CommandContext context;
  context.viewKind = m_activeView;
  context.toolbarVisible = m_wndToolBar && m_wndToolBar->isVisible();
  if (!m_panes) return context;
  context.treeItem = m_panes->GetSelectedItem();
  context.listItems = SelectedListItems();
  context.firstRowItem = m_panes->GetFirstItem();
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  context.activeService = services->GetActiveService();
  context.tallyonData = services->IsActiveServiceTallyonData();
  CRVUIMgr* ui = m_pUIMgr;
  context.isPasteSource = [ui](CRVItem* item) { return ui && ui->IsPasteSource(item); };
  if (ui) {
    CRVUIMgr::Selection selection;
    selection.view = m_activeView == tleframe::kViewTree   ? CRVUIMgr::Selection::kTree
                     : m_activeView == tleframe::kViewList ? CRVUIMgr::Selection::kList
                                                           : CRVUIMgr::Selection::kNone;
    selection.treeItem = context.treeItem;
    selection.listItems = context.listItems;
    ui->GetCommandStates(selection, context.listed);
  }
  return context;
}

void CMainFrame::RefreshCommandStates() {
  if (fd::ui::work_running()) {
    if (!m_refreshAfterWork) {
      m_refreshAfterWork = true;
      fd::ui::after_work(this, [this] {
        m_refreshAfterWork = false;
        RefreshCommandStates();
      });
    }
    return;
  }
  const tleframe::CommandContext context = GetCommandContext();
  for (const auto& [id, action] : m_actions) {
    if (id < static_cast<int>(tleframe::kFrameCmdFirst)) continue;
    const tleframe::CommandState state = tleframe::GetCommandState(id, context);
    action->setEnabled(state.enabled);
    if (action->isCheckable()) action->setChecked(state.checked);
  }
}

void CMainFrame::EnableMenuCommands(QMenu* popup, int kind) {
  if (!popup || !m_panes) return;
  // The pane the menu belongs to is where the user works: the command it
  // posts acts on that pane's selection.
  if (kind == tleframe::kViewTree || kind == tleframe::kViewList) m_activeView = kind;
  const tleframe::CommandContext context = GetCommandContext();
  std::function<void(QMenu*)> apply = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) {
        apply(action->menu());
        continue;
      }
      const int id = tleframe::CommandId(action);
      // The frame's own commands follow its rules; the items a service
      // added keep the state their service gave them.
      if (id >= static_cast<int>(tleframe::kFrameCmdFirst) && m_actions.count(id))
        action->setEnabled(tleframe::GetCommandState(id, context).enabled);
    }
  };
  apply(popup);
  RefreshCommandStates();
}

void CMainFrame::OnInitMenu() {
  if (!m_pUIMgr || !m_panes) return;
  std::vector<CRVItem*> selection;
  // A stand-in item for the blank area of the list.
  CRVCategoryItem blank;
  blank.SetType(7);
  if (m_activeView == tleframe::kViewNone) {
    CRVItem* first = m_panes->GetFocusedFirstItem();
    selection.push_back(first ? first : &blank);
  } else if (m_activeView == tleframe::kViewList) {
    selection = SelectedListItems();
    if (selection.empty()) selection.push_back(&blank);
  } else {
    selection.push_back(m_panes->GetSelectedItem());
  }
  if (selection.front()) m_pUIMgr->UpdateServiceMenu(selection);
}
