/*
 * Runs the editor's main window: it opens or creates a document, shows the palette, the flow and
 * the attribute pane, and saves and closes. The instruction info has to be set first, since
 * OpenDocument finds the file and the targets through it; AfterOpen then builds the flow. Menu and
 * toolbar share one action per command, and a change of selection recomputes their state. Leaving
 * goes through close_confirmed_, which tells closeEvent that the question about changes is
 * settled, while the session's last result carries the outcome. Window sizes are read in the
 * constructor and stored at closing.
 */
#include "TLEFrame.h"

#include "TLEAttributeView.h"
#include "TLEDetailDialogs.h"
#include "TLEFlowCheckTree.h"
#include "TLEFlowView.h"
#include "TLEHelp.h"
#include "TLEItemHelpers.h"
#include "TLEItemView.h"
#include "TLEModelInfo.h"
#include "TLEPaneBar.h"
#include "TLESession.h"
#include "TLESetupWizard.h"
#include "dialogs/TLEDialogSupport.h"

#include <BlAbout.h>
#include <TLCore/TLDirectionsDocument.h>
#include <fd/hive.h>
#include <fd/paths.h>
#include <fd/screen_fit.h>
#include <fd/ui.h>
#include <tldevadapter.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The services of the flow: editor type, status-bar text, pane caption.
struct ServiceRow {
  int type;
  unsigned status;
  unsigned caption;
};
// Box kinds 2, 3 and 4 differ inside the flow but show the same status text and caption.
constexpr ServiceRow kServiceRows[] = {
    {0, 2200, 2108}, {1, 2201, 2100}, {2, 2202, 2101}, {3, 2202, 2101},
    {4, 2202, 2101}, {9, 2203, 2105}, {8, 2204, 2104}, {7, 2205, 2106},
    {5, 2206, 2102}, {6, 2207, 2103}, {10, 2208, 2107},
};

// Null for a kind without a row; UpdateSelectionDisplay then leaves the display as it is.
const ServiceRow* RowOf(int type) {
  for (const ServiceRow& row : kServiceRows)
    if (row.type == type) return &row;
  return nullptr;
}

// The menus of the frame: the menu a command stands in, its text and its
// keys (empty: none).  Zero command: a separator.
struct MenuRow {
  // Index into kMenuTitles, and so into menus_, which BuildMenus fills in that order.
  int menu;
  unsigned command;
  unsigned text;
  const char* keys;
};
// The header's keyword attribute (the human keyword of a template).
constexpr int kHeaderKeyword = 76008;

constexpr unsigned kMenuTitles[] = {3000, 3001, 3002, 3003, 3004};
// The rows are added in this order, so it is the order seen in the menus. A toolbar command must
// have a row here, because the toolbar borrows its action.
constexpr MenuRow kMenuRows[] = {
    {0, TLE_CMD_SAVE, 3010, "Ctrl+S"},
    {0, TLE_CMD_PROPERTIES, 3012, ""},
    {0, TLE_CMD_INFORMATION, 3013, ""},
    {0, TLE_CMD_CHOOSE_MODELS, 3014, ""},
    {0, 0, 0, ""},
    {0, TLE_CMD_EXIT, 3011, ""},
    {1, TLE_CMD_CUT, 32815, "Ctrl+X"},
    {1, TLE_CMD_COPY, 32816, "Ctrl+C"},
    {1, TLE_CMD_PASTE, 32817, "Ctrl+V"},
    {1, TLE_CMD_DELETE, 32818, "Del"},
    {1, 0, 0, ""},
    {1, TLE_CMD_MOVE_UP, 32823, ""},
    {1, TLE_CMD_MOVE_DOWN, 32820, ""},
    {1, 0, 0, ""},
    {1, TLE_CMD_RESET, 32821, ""},
    {2, TLE_CMD_INSERT_SCAN, 3020, ""},
    {2, TLE_CMD_INSERT_BOX, 3021, ""},
    {2, TLE_CMD_INSERT_PRINT, 3022, ""},
    {2, TLE_CMD_INSERT_FAX, 3023, ""},
    {2, TLE_CMD_INSERT_IFAX, 3024, ""},
    {2, TLE_CMD_INSERT_FILE_TRANSFER, 3025, ""},
    {2, TLE_CMD_INSERT_MAIL, 3026, ""},
    {2, TLE_CMD_INSERT_EXTERNAL, 3027, ""},
    {3, TLE_CMD_PANE_BAR, 3017, ""},
    {4, TLE_CMD_HELP, 3015, "F1"},
    {4, TLE_CMD_ABOUT, 3016, ""},
};

// Buttons of toolbar 129 (zero: a separator).  The buttons take their
// pictures in this order from the toolbar strips: bitmap 4042 (normal) and
// 4043 (hot, under the mouse), each cut into pictures of 22 x 20 with
// magenta transparent.
constexpr unsigned kToolRows[] = {
    TLE_CMD_SAVE,    0, TLE_CMD_CUT,       TLE_CMD_COPY, TLE_CMD_PASTE, TLE_CMD_DELETE, 0,
    TLE_CMD_MOVE_UP, TLE_CMD_MOVE_DOWN, 0, TLE_CMD_HELP,
};
constexpr unsigned kToolStrip = 4042;
constexpr unsigned kToolStripHot = 4043;
constexpr QSize kToolPicture(22, 20);

// Picture INDEX of a toolbar strip, its magenta made transparent.
QPixmap StripPicture(const QPixmap& strip, int index) {
  // Picture 2 is cut from x 44 to 65. A null strip gives a null picture, which is passed on so
  // that the button stays without an icon.
  QPixmap picture = strip.copy(QRect(QPoint(index * kToolPicture.width(), 0), kToolPicture));
  if (picture.isNull()) return picture;
  picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255)));
  return picture;
}

// The look of a disabled button: the picture's shape in light greys, so that
// no colour of the enabled picture is left.
QPixmap DisabledPicture(const QPixmap& picture) {
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      // Maps grey 0 to 128 and 255 to 255, so the dark half of the range is never used;
      // transparent pixels are left as they are.
      const int grey = 128 + qGray(pixel) / 2;
      image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel)));
    }
  }
  return QPixmap::fromImage(image);
}

constexpr const char* kWindowSize = "\\WindowSize";
// The stored pane size is the right dock bar's: the pane bar's width and the
// dock bar's edge.  The dock bars always leave the frame's client (the
// splitter) this much room.
constexpr int kDockBarEdge = 4;
constexpr int kClientRoom = 25;
// When set, it runs the wizard in place of exec(), and its return value is taken as the dialog's
// answer.
TLEFrame::WizardRunner g_wizard_runner = nullptr;

// The frame's client: the splitter of the palette and the flow.  Made
// narrower than the two need (the pane's edge dragged across), the flow gives
// way first; then the palette is cut off at the client's edge, not made
// narrower: it keeps the width the user gave it, and that is the width kept
// for the next opening.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {}
  void Hold(QSplitter* splitter, int palette_width) {
    splitter_ = splitter;
    // Held apart from the splitter's own sizes, so that a resize does not change it: setSizes
    // emits no splitterMoved, and only a move of the handle does.
    palette_width_ = palette_width;
    // The user's own change of the palette's width.
    connect(splitter, &QSplitter::splitterMoved, this,
            [this] { palette_width_ = splitter_->sizes().value(0); });
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!splitter_) return;
    const int room = palette_width_ + splitter_->handleWidth();
    // With a palette of 150 and a handle of 5, a client 100 wide still gets a splitter of 155, cut
    // off at the edge with no room for the flow; at 400 the flow gets 245.
    splitter_->setGeometry(0, 0, std::max(width(), room), height());
    splitter_->setSizes({palette_width_, std::max(0, splitter_->width() - room)});
  }

 private:
  QSplitter* splitter_ = nullptr;
  int palette_width_ = 0;
};

std::string ProgramPath() {
  std::error_code error;
  // The link names the running binary; if it cannot be read the path is empty, and the error code
  // keeps the call from throwing.
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace

TLEFrameIf* TLEMakeEditorFrame() { return new TLEFrame; }

void TLEFrame::SetWizardRunner(WizardRunner runner) { g_wizard_runner = runner; }

std::string TLEFrame::TemplateFolder() { return fd::paths::share_dir() + "/editor/data"; }

std::string TLEFrame::TemplateFile(int kind) {
  // Kinds without a template return an empty name, which makes OpenNewDocument give up.
  switch (kind) {
    case 1: return "ScanToTiff.xml";
    case 3: return "ScanToMail.xml";
    case 4: return "Scan.xml";
    case 5: return "Box.xml";
    default: return {};
  }
}

TLEFrame::TLEFrame() {
  // The frame deletes itself once it has closed, so it has to be created with new, as
  // TLEMakeEditorFrame does, and its pointer must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("TLEFrame");
  // Comes before the sizes are used: it overwrites the defaults in layout_ with the stored ones.
  FindProductKey();
  resize(layout_.frameWidth, layout_.frameHeight);
  setWindowTitle(TLEText(200));
  setWindowIcon(QIcon(TLELoadPixmap(128)));

  // The menus come first, since BuildToolBar takes its actions out of the map that BuildMenus
  // fills.
  BuildMenus();
  BuildToolBar();
  statusBar()->setObjectName(QString::number(0xE801));
  statusBar()->showMessage(TLEText(57345));

  auto* client = new ClientArea(this);
  splitter_ = new QSplitter(Qt::Horizontal, client);
  splitter_->setObjectName(QString::number(0xE900));
  palette_ = new TLEItemView(splitter_);
  flow_ = new TLEFlowView(this, splitter_);
  flow_->GetController().SetOwnerWindow(this);
  splitter_->addWidget(palette_);
  splitter_->addWidget(flow_);
  splitter_->setStretchFactor(1, 1);
  // The flow is given at least 100 even if the stored palette is nearly as wide as the frame.
  splitter_->setSizes({layout_.paletteWidth, std::max(100, layout_.frameWidth - layout_.paletteWidth)});
  client->Hold(splitter_, layout_.paletteWidth);
  // The main window's layout never makes its central widget narrower than
  // this: a stored pane size larger than the window, or the pane's edge
  // dragged across, leaves the client its room.
  client->setMinimumWidth(kClientRoom);
  setCentralWidget(client);

  pane_ = new TLETabControlBar(this, TLE_CMD_PANE_BAR, QString(), 200, 100);
  attributes_ = new TLEAttributeView(nullptr, flow_);
  details_ = new TLEDetailAttributeView(nullptr, flow_);
  pane_->AddView(TLEText(2050), attributes_);
  pane_->AddView(TLEText(2051), details_);
  pane_->SetActiveView(0);
  addDockWidget(Qt::RightDockWidgetArea, pane_);
  // The pane itself gets the dock bar's size less the bar's edge: the width
  // the stored size was taken from.
  resizeDocks({pane_}, {std::max(0, layout_.dockSizes[3] - kDockBarEdge)}, Qt::Horizontal);
  pane_->SetCaption(QString());
  // The pane can also be hidden or shown without the menu command, and this keeps the tick in
  // step.
  connect(pane_, &QDockWidget::visibilityChanged, this, [this](bool) {
    if (QAction* action = CommandAction(TLE_CMD_PANE_BAR)) action->setChecked(pane_->isVisible());
  });

  if (QScreen* screen = QApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // The flow's Tab handling leaves Ctrl+Tab alone, so the shortcut works with the focus on a flow
  // button too.
  auto* next_pane = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  next_pane->setContext(Qt::WindowShortcut);
  connect(next_pane, &QShortcut::activated, this, [this] { ToggleFocus(); });
  // No document is open yet, so the pages start out empty and the palette disabled.
  ClearSelectionDisplay();
}

TLEFrame::~TLEFrame() = default;

// ---- creation

void TLEFrame::BuildMenus() {
  for (unsigned title : kMenuTitles) {
    QMenu* menu = menuBar()->addMenu(TLEText(title));
    // The states are worked out anew each time a menu opens, because they depend on more than the
    // selection.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    menus_.push_back(menu);
  }
  for (const MenuRow& row : kMenuRows) {
    QMenu* menu = menus_[row.menu];
    if (row.command == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(TLEText(row.text));
    // RemoveMenuCommand finds the action again by this decimal name.
    action->setObjectName(QString::number(row.command));
    if (*row.keys) action->setShortcut(QKeySequence(QString::fromLatin1(row.keys)));
    const unsigned command = row.command;
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    actions_[command] = action;
  }
  QAction* pane = actions_[TLE_CMD_PANE_BAR];
  pane->setCheckable(true);
  pane->setChecked(true);
}

void TLEFrame::BuildToolBar() {
  toolbar_ = addToolBar(QString());
  toolbar_->setObjectName(QString::number(0xE800));
  toolbar_->setIconSize(kToolPicture);
  const QPixmap strip = TLELoadPixmap(kToolStrip, true);
  const QPixmap hot = TLELoadPixmap(kToolStripHot, true);
  // Counts buttons only: a separator takes no picture, so cut, after save and a separator, gets
  // picture 1.
  int picture = 0;
  for (unsigned command : kToolRows) {
    if (command == 0) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = actions_[command];
    const QPixmap normal = StripPicture(strip, picture);
    QIcon icon;
    if (!normal.isNull()) {
      icon.addPixmap(normal, QIcon::Normal);
      icon.addPixmap(DisabledPicture(normal), QIcon::Disabled);
      const QPixmap under_mouse = StripPicture(hot, picture);
      icon.addPixmap(under_mouse.isNull() ? normal : under_mouse, QIcon::Active);
    }
    action->setIcon(icon);
    toolbar_->addAction(action);
    ++picture;
  }
}

void TLEFrame::FindProductKey() {
  const std::string program = ProgramPath();
  const std::string folder = fs::path(program).parent_path().string();
  // Embedded, the running binary is the host program, so the editor's own name is used instead of
  // the file name.
  const std::string name = TLEIsEmbedded() ? "tleditor" : fs::path(program).filename().string();
  std::string key;
  if (FindRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Welby", folder.c_str(), name.c_str(), key) !=
      0)
    return;
  product_key_ = key;
  TLERegKey layout;
  if (layout.Open(HKEY_LOCAL_MACHINE, (key + kWindowSize).c_str()) == TLE_REG_OK) {
    // Each name is tied to the field it fills; a value that cannot be read leaves that field's
    // default.
    const std::pair<const char*, int*> values[] = {
        {"FrameWidth", &layout_.frameWidth},
        {"FrameHeight", &layout_.frameHeight},
        {"ItemPaneWidth", &layout_.paletteWidth},
        {"AttributePaneWidth", &layout_.dockSizes[3]},
    };
    for (const auto& [name_of, field] : values) {
      std::uint32_t value = 0;
      if (layout.QueryDword(value, name_of) == TLE_REG_OK) *field = static_cast<int>(value);
    }
    // A palette stored too narrow to show its entries (squeezed away, 0
    // included) opens at its first width again.
    if (layout_.paletteWidth < TLEItemView::kSmallestWidth)
      layout_.paletteWidth = TLEFrameLayout().paletteWidth;
  }
  TLERegKey product;
  if (product.Open(HKEY_LOCAL_MACHINE, key.c_str()) != TLE_REG_OK) {
    TLE_LOG_RESULT(TLE_READ_REG_FAIL);
    return;
  }
  std::vector<char> text(16384);
  std::uint32_t size = static_cast<std::uint32_t>(text.size());
  // The version stays empty if it cannot be read; it ends up in the creator text of new documents.
  if (product.Query(text.data(), "Version", &size) == TLE_REG_OK) product_version_ = text.data();
}

void TLEFrame::SaveLayout() {
  // A maximised or minimised size is not the user's normal one, and without a product key there is
  // no place to write to.
  if (product_key_.empty() || isMaximized() || isMinimized()) return;
  TLERegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, (product_key_ + kWindowSize).c_str()) != TLE_REG_OK) {
    TLE_LOG_RESULT(TLE_WRITE_REG_FAIL);
    return;
  }
  // The window's own size (what the next start gives resize()); the window
  // manager's decorations are not the frame's.  A window fitted to a smaller
  // screen keeps the size it was given while the user leaves it.
  const QSize outer = fd::ui::asked_geometry(this).size();
  // Adds back the edge that the constructor takes off: a pane 221 wide is stored as 225 and opens
  // at 221 again. A floating pane, or one docked elsewhere, stores 225 whatever its size.
  const int pane_width = !pane_->isFloating() && dockWidgetArea(pane_) == Qt::RightDockWidgetArea
                             ? pane_->width() + kDockBarEdge
                             : 225;
  const std::pair<const char*, int> values[] = {
      {"FrameWidth", outer.width()},
      {"FrameHeight", outer.height()},
      {"ItemPaneWidth", palette_->width()},
      {"AttributePaneWidth", pane_width},
  };
  for (const auto& [name, value] : values) {
    if (key.SetDword(static_cast<std::uint32_t>(value), name) != TLE_REG_OK) {
      TLE_LOG_RESULT(TLE_WRITE_REG_FAIL);
      return;
    }
  }
}

// ---- session set-up

void TLEFrame::SetReadOnly(bool read_only) {
  // Read-only changes the title and makes SaveDocument skip the writing, and closeEvent then asks
  // no question.
  read_only_ = read_only;
  setWindowTitle(TLEText(read_only ? 201 : 200));
}

void TLEFrame::SetInstructionInfo(const TLEInstructionInfo& info) {
  info_ = info;
  // A record without a title goes into the trace right under the one before, as the box's number
  // under its name.
  const std::pair<const char*, std::string> records[] = {
      {"----- Instruction File -----", info.InstructionFile},
      {"----- Instruction File ID -----", std::to_string(info.InstructionFileID)},
      {"----- Machine OID -----", info.MachineOID},
      {"----- Box Name -----", info.BoxName},
      {nullptr, std::to_string(info.BoxIdentifier)},
      {"----- Association Name -----", info.associationName},
      {"----- Association By -----", info.associatedBy},
  };
  for (const auto& [title, value] : records) {
    if (title) TLE_TRACE(title);
    TLE_TRACE(value.c_str());
  }
}

bool TLEFrame::OpenDocumentFile(const std::string& path) {
  TLCore::TLDirectionsDocument* document = nullptr;
  // Both a non-zero code and a missing document count as failure; document_ then keeps its former
  // value.
  if (TLCore::TLDirectionsDocument::CreateInstance(path.c_str(), &document) != 0 || !document) {
    TLEMessageBox(TLEInsertTexts(TLELoadString(1012), {path}), fd::ui::MB_ICONERROR, this);
    TLESetLastResult(TLE_INVALID_FILE_FORMAT);
    return false;
  }
  document_ = document;
  TLESetCurrentDocument(document);
  return true;
}

bool TLEFrame::OpenDocumentText(const char* xml) {
  TLCore::TLDirectionsDocument* document = nullptr;
  if (TLCore::TLDirectionsDocument::CreateInstanceEx(xml, &document) != 0 || !document) {
    TLEMessageBox(TLEInsertTexts(TLELoadString(1012), {info_.InstructionFile}),
                  fd::ui::MB_ICONERROR, this);
    TLESetLastResult(TLE_INVALID_FILE_FORMAT);
    return false;
  }
  document_ = document;
  TLESetCurrentDocument(document);
  return true;
}

bool TLEFrame::OpenDocument(const char* xml) {
  const bool embedded = TLEIsEmbedded();
  std::error_code error;
  // Embedded, a null text means a new document; otherwise a path that is no regular file does.
  const bool new_document =
      embedded ? xml == nullptr : !fs::is_regular_file(info_.InstructionFile, error);
  if (!new_document) {
    if (embedded ? !OpenDocumentText(xml) : !OpenDocumentFile(info_.InstructionFile)) return false;
    if (!embedded) document_path_ = info_.InstructionFile;
  }
  // Runs after loading because it takes the header of an existing document, or null for a new one.
  if (!targets_.Resolve(info_, new_document ? nullptr : document_->GetHeaderInfo())) return false;
  const bool device = TLEIsDeviceCase(targets_.Case());
  TLCore::TLHeaderInfo* header = new_document ? nullptr : document_->GetHeaderInfo();
  if (device) {
    if (!targets_.IsDeviceModelOid(info_.MachineOID)) {
      TLEMessageBox(1000u, fd::ui::MB_ICONERROR, this);
      TLESetLastResult(TLE_INVALID_ARG);
      return false;
    }
    // In the device case the machine comes with the instruction info, so the choice of models is
    // taken out of the menu.
    RemoveMenuCommand(TLE_CMD_CHOOSE_MODELS, true);
    if (header && !targets_.CheckVersion(header->GetVersion(), info_.InstructionFile)) return false;
  }
  RemoveMenuCommand(TLE_CMD_INSERT_EXTERNAL, false);
  if (new_document) return OpenNewDocument();

  const char* sysoid = device ? info_.MachineOID.c_str() : nullptr;
  targets_.SetDocumentVersion(header, sysoid);
  // The order matters: LoadSupportedServices works on flags_, which CheckDocument is given next.
  LoadSupportedServices(sysoid);
  if (!targets_.CheckDocument(document_, flags_, info_.InstructionFile)) return false;
  UpdateSelectionDisplay();
  return true;
}

bool TLEFrame::OpenNewDocument() {
  const bool device = TLEIsDeviceCase(targets_.Case());
  TLEModelChoiceList* choices = targets_.Choices().empty() ? nullptr : &targets_.Choices();
  TLESetupWizard wizard(QString(), this, this, &flags_, choices);
  wizard.m_strDeviceOid = device ? info_.MachineOID : std::string();
  const int answer = g_wizard_runner ? g_wizard_runner(wizard) : wizard.exec();
  if (answer != QDialog::Accepted) return false;
  UpdateSelectionDisplay();
  const std::string file = TemplateFile(wizard.m_nTemplateKind);
  if (file.empty()) return false;
  const std::string path = TemplateFolder() + "/" + file;
  if (!OpenDocumentFile(path)) return false;
  // This is the template's path. Saving does not use it: WriteDocument goes to
  // info_.InstructionFile or, embedded, to the document's buffer.
  document_path_ = path;
  TLCore::TLHeaderInfo* header = document_->GetHeaderInfo();
  header->SetName(wizard.m_strName.c_str());
  header->SetDescription(wizard.m_strComment.c_str());
  const std::time_t now = std::time(nullptr);
  header->SetCreationDateTime(now);
  header->SetModificationDateTime(now);
  header->SetCreatedBy(("Task Line Editor " + product_version_).c_str());
  if (device) {
    targets_.SetDocumentVersion(header, info_.MachineOID.c_str());
  } else {
    targets_.SetDocumentVersion(header, nullptr);
    UpdateSelectionDisplay();
  }
  // Counts as modified from the start, so closing the untouched new document still asks about
  // saving.
  TLESetModified(true);
  return true;
}

void TLEFrame::AfterOpen() {
  if (!flow_->BuildFromDocument(document_)) {
    // A refused document is left as it is on disk, even when the user
    // accepted a correction before the refusal (which set the modified
    // flag): the frame closes without asking to save, and the session keeps
    // the refusal's result.
    TLESetModified(false);
    close_confirmed_ = true;
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  std::vector<std::string> addresses;
  // Only the first address is kept, as the dialog edits a single one; a document with no address
  // leaves the notification switched off.
  info_present_ = flow_->GetController().ReadErrorNotification(addresses, info_first_, info_second_);
  info_used_ = !addresses.empty();
  info_text_ = info_used_ ? addresses.front() : std::string();
  flow_->setFocus();
}

// Searches from the first or the last menu and stops at the first hit. The action leaves the menu,
// the toolbar and the map together, since UpdateCommands walks the map and would otherwise reach a
// deleted action.
void TLEFrame::RemoveMenuCommand(unsigned command, bool from_last) {
  const int count = static_cast<int>(menus_.size());
  for (int n = 0; n < count; ++n) {
    QMenu* menu = menus_[from_last ? count - 1 - n : n];
    for (QAction* action : menu->actions()) {
      if (action->objectName() != QString::number(command)) continue;
      menu->removeAction(action);
      toolbar_->removeAction(action);
      actions_.erase(command);
      action->deleteLater();
      return;
    }
  }
}

// ---- commands

QAction* TLEFrame::CommandAction(unsigned command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

bool TLEFrame::IsCommandEnabled(unsigned command) const {
  if (TLEFlowController::IsFlowCommand(command)) return flow_->IsCommandEnabled(command);
  switch (command) {
    case TLE_CMD_CHOOSE_MODELS:
      return targets_.ChoiceAllowed() && document_ != nullptr;
    case TLE_CMD_INFORMATION: {
      const char* sysoid = info_.MachineOID.c_str();
      // Needs a yes from the adapter, a flow without non-editable items, and a fax or file
      // transfer in it; missing one of the three disables the command.
      return TLA_IsSupportedFunc(1, reinterpret_cast<std::intptr_t>(sysoid)) != 0 &&
             !flow_->GetController().HasNonEditableItem() &&
             flow_->GetController().HasFaxOrFileTransfer();
    }
    case TLE_CMD_SAVE:
    case TLE_CMD_PROPERTIES:
      return document_ != nullptr;
    default:
      return true;
  }
}

void TLEFrame::UpdateCommands() {
  for (auto& [command, action] : actions_) action->setEnabled(IsCommandEnabled(command));
}

void TLEFrame::OnCommand(unsigned command) {
  if (TLEFlowController::IsFlowCommand(command)) {
    // The view itself drops a command that is not enabled.
    flow_->RunCommand(command);
    return;
  }
  switch (command) {
    case TLE_CMD_SAVE:
      if (IsCommandEnabled(command)) Save();
      return;
    case TLE_CMD_EXIT:
      Exit();
      return;
    case TLE_CMD_PROPERTIES: {
      if (!document_) return;
      // The keyword is the models' to offer: editable only where their
      // header table lists it.
      TLEAttsInfo keyword_row;
      TLEHeaderPropertyDlg dialog(document_->GetHeaderInfo(),
                                  TLEFindAttsInfo(TLE_SVC_HEADER, kHeaderKeyword, keyword_row));
      if (dialog.exec() == QDialog::Accepted) TLESetModified(true);
      return;
    }
    case TLE_CMD_HELP:
      if (QWidget* page = pane_->GetActiveView()) page->setFocus();
      UpdateSelectionDisplay();
      TLEHelp().SetContext(0).Show(this);
      return;
    case TLE_CMD_PANE_BAR:
      pane_->setVisible(!pane_->isVisible());
      if (QAction* action = CommandAction(command)) action->setChecked(pane_->isVisible());
      return;
    case TLE_CMD_ABOUT:
      NBlAbout::ShowDialog(TLELoadString(0xE000).c_str(), nullptr, this, true);
      return;
    case TLE_CMD_INFORMATION:
      if (IsCommandEnabled(command)) ShowInformation();
      return;
    case TLE_CMD_CHOOSE_MODELS:
      if (IsCommandEnabled(command)) ChooseModels();
      return;
    default:
      return;
  }
}

void TLEFrame::Save() {
  if (!SaveDocument()) return;
  // Set so that closeEvent does not ask again. The close is posted, because it leads to the
  // frame's deletion and the command's handler is still running on it.
  close_confirmed_ = true;
  QTimer::singleShot(0, this, [this] { close(); });
}

bool TLEFrame::SaveDocument() {
  // The shown page may refuse to be left; a result of 0 stops the save before anything is
  // committed or written.
  if (QWidget* page = pane_->GetActiveView();
      page && fd::ui::send_message(page, WM_TLE_CANLEAVEPAGE) == 0)
    return false;
  if (!flow_->GetController().ValidateForSave()) return false;
  // A read-only document is validated but not written, and still counts as success. Otherwise the
  // flow is put into the document and the header stamped first, so that the check for combinations
  // and the writer see the current state.
  if (!read_only_) {
    flow_->GetController().CommitToDocument();
    StampHeader();
    TLCore::TLCoreConfiguration::GetInstance().SetOption(TLA_IsSupportedFunc(3, 0) != 0);
    if (document_->HasInvalidCombination()) {
      TLEMessageBox(57352u, fd::ui::MB_ICONEXCLAMATION, this);
      return false;
    }
    if (!WriteDocument()) return false;
  }
  TLESetLastResult(TLE_SUCCESS);
  return true;
}

bool TLEFrame::WriteDocument() {
  const std::string& target = info_.InstructionFile;
  auto too_large = [&] {
    TLEMessageBox(TLEInsertTexts(TLELoadString(57349), {target}), fd::ui::MB_ICONEXCLAMATION,
                  this);
    return false;
  };
  auto cannot_save = [&] {
    TLEMessageBox(TLEInsertTexts(TLELoadString(1023), {target}), fd::ui::MB_ICONERROR, this);
    return false;
  };
  // Embedded, the text stays in the document's buffer and no file is touched. The limit itself is
  // allowed; one byte more is refused.
  if (TLEIsEmbedded()) {
    if (document_->WriteToBuff() != 0 || !document_->GetBuff()) return cannot_save();
    if (std::strlen(document_->GetBuff()) > TLE_MAX_DOCUMENT_BYTES) return too_large();
    return true;
  }
  // The document goes to a temporary file first, so its size can be checked and a failed write
  // noticed while the target is still untouched.
  std::string temp;
  TLEMakeTempFileName(temp);
  if (temp.empty() || document_->Write(temp.c_str()) != 0) {
    if (!temp.empty()) ::unlink(temp.c_str());
    return cannot_save();
  }
  try {
    std::error_code error;
    const auto size = fs::file_size(temp, error);
    if (!error && size > TLE_MAX_DOCUMENT_BYTES) {
      ::unlink(temp.c_str());
      return too_large();
    }
    // The job-template file is replaced in one step and keeps its mode; a
    // failure leaves the old file as it was.
    struct stat old {};
    // Keeps the permission bits alone: a regular file's mode 0100644 becomes 0644. A target that
    // stat cannot find gets 0600, open to its owner only.
    const unsigned mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    std::string content;
    if (!error && fd::paths::read_file(temp, content) &&
        fd::paths::write_file_atomic(target, content, mode)) {
      ::unlink(temp.c_str());
      return true;
    }
    TLE_LOG_RESULT(TLE_MOVE_TEMP_FILE_FAIL);
  } catch (...) {
  }
  ::unlink(temp.c_str());
  // Reached after a failed replacement and after an exception, with the temporary file removed by
  // then.
  TLE_LOG_RESULT(TLE_WRITE_XML_FAIL);
  return cannot_save();
}

int TLEFrame::AnswerUnderTheSessionEnd(int answer) const {
  if (answer != fd::ui::IDYES || !changes_dropped_) return answer;
  // The user confirmed "All changes made will not be saved" while this
  // question was up: no save is offered that the session's end would drop.
  TLE_TRACE("----- The desktop session's end dropped the change: its Yes is taken as No -----");
  return fd::ui::IDNO;
}

void TLEFrame::Exit() {
  if (TLEIsModified()) {
    const int answer = AnswerUnderTheSessionEnd(
        TLEMessageBox(1009u, fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONEXCLAMATION, this));
    if (answer == fd::ui::IDCANCEL) return;
    // Save closes the frame only if it succeeds, so after a failed save the window stays open with
    // the change.
    if (answer == fd::ui::IDYES) {
      Save();
      return;
    }
  }
  close_confirmed_ = true;
  // Leaving without a save is reported as cancelled, also when nothing was changed.
  TLESetLastResult(TLE_CANCELED);
  QTimer::singleShot(0, this, [this] { close(); });
}

// A read-only document never holds changes, and neither does one whose closing is already settled.
bool TLEFrame::holds_changes() const { return !close_confirmed_ && !read_only_ && TLEIsModified(); }

int TLEFrame::ask_about_changes() {
  const int answer = TLEMessageBox(1009u, fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONEXCLAMATION, this);
  // Yes saves at once. A save that fails is reported as Cancel, so the caller does not take the
  // change for saved.
  if (answer == fd::ui::IDYES && !SaveDocument()) return fd::ui::IDCANCEL;
  return answer;
}

void TLEFrame::close_with_answer(int answer) {
  // Yes saves again what the question's Yes saved (nothing has changed since
  // without a key or mouse press, after which the session's end asks anew);
  // a save that fails has told why, and the change is dropped.
  const bool saved = answer == fd::ui::IDYES && holds_changes() && SaveDocument();
  // Set after the save, since holds_changes answers no once it is set.
  close_confirmed_ = true;
  if (!saved) TLESetLastResult(TLE_CANCELED);
  close();
}

void TLEFrame::closeEvent(QCloseEvent* event) {
  // Runs on each attempt, even one the user then cancels.
  SaveLayout();
  if (!close_confirmed_) {
    if (TLEIsModified() && !read_only_) {
      const int answer = AnswerUnderTheSessionEnd(
          TLEMessageBox(1009u, fd::ui::MB_YESNOCANCEL | fd::ui::MB_ICONEXCLAMATION, this));
      if (answer == fd::ui::IDCANCEL) {
        event->ignore();
        return;
      }
      if (answer == fd::ui::IDYES) {
        // The window closes once the document is saved, in this close: the
        // closer (the program's quit) learns whether the window went.
        if (!SaveDocument()) {
          event->ignore();
          return;
        }
        close_confirmed_ = true;
      }
    }
    // Closed without a save, a result still standing at success becomes cancelled, while an error
    // already recorded is kept.
    if (!close_confirmed_ && TLEGetLastResult() == TLE_SUCCESS) TLESetLastResult(TLE_CANCELED);
  }
  event->accept();
}

void TLEFrame::ChooseModels() {
  for (const TLEModelChoice& choice : targets_.Choices()) {
    // One selected first-generation model is enough: the notice is shown and the choice is not
    // offered.
    if (choice.selected && choice.firstGeneration) {
      TLEModelNoticeDlg notice;
      notice.exec();
      return;
    }
  }
  const bool accepted =
      TLEChangeModelsAndRepair(document_ ? document_->GetDocumentProcess() : nullptr, [this] {
        // The dialog's OK applies the new models to the capability tables.
        TLEModelListDlg dialog(targets_.Choices(), this);
        if (dialog.exec() != QDialog::Accepted) return false;
        // The new choice is taken over on OK only; after Cancel the old list stands and false is
        // returned.
        targets_.Choices() = dialog.Choices();
        TLESetModified(true);
        return true;
      });
  if (!accepted) return;
  UpdateSelectionDisplay();
  if (document_) targets_.SetDocumentVersion(document_->GetHeaderInfo(), nullptr);
}

void TLEFrame::ShowInformation() {
  // Without a notification in the document the comment starts out from a text with the document's
  // name, empty if it has none.
  if (!info_present_ && document_) {
    const char* name = document_->GetHeaderInfo()->GetName();
    info_second_ = TLEInsertTexts(TLELoadString(57346), {name ? name : ""});
    info_present_ = true;
  }
  TLEErrorNotificationDlg dialog;
  dialog.values = {info_text_, info_first_, info_second_, info_used_};
  if (dialog.exec() != QDialog::Accepted) return;
  info_text_ = dialog.values.address;
  info_first_ = dialog.values.subject;
  info_second_ = dialog.values.comment;
  info_used_ = dialog.values.enabled;
  TLESetModified(true);
  TLEFlowController& flow = flow_->GetController();
  // Cleared before applying, so no old entry is left behind; with the notification switched off,
  // clearing is all that happens.
  flow.ClearErrorNotification();
  if (info_used_) {
    std::vector<std::string> list;
    if (!info_text_.empty()) list.push_back(info_text_);
    flow.ApplyErrorNotification(list, info_first_, info_second_);
  }
}

void TLEFrame::StampHeader() {
  if (document_) targets_.StampHeader(document_->GetHeaderInfo(), info_, std::time(nullptr));
}

// ---- selection display and services

bool TLEFrame::IsServiceSupported(int editor_type) {
  return TLEIsServiceSupported(flags_, editor_type);
}

void TLEFrame::LoadSupportedServices(const char* sysoid) {
  targets_.LoadSupportedServices(sysoid, flags_);
}

void TLEFrame::EnableServiceButtons(bool enable) {
  for (int kind : TLEItemView::kKinds) palette_->EnableEntry(kind, enable && IsServiceSupported(kind));
}

void TLEFrame::SendToPages(TLCore::TLServiceItem* item, int editor_type) {
  // Goes to hidden pages too, so a page already has the item when it is brought to the front. The
  // pointer travels as a message parameter.
  for (int page = 0; page < pane_->GetPageCount(); ++page)
    pane_->SendToPage(page, WM_TLE_SHOWITEM, reinterpret_cast<std::intptr_t>(item), editor_type);
}

void TLEFrame::ShowItemInViews(TLCore::TLServiceItem* item, int editor_type) {
  SendToPages(item, editor_type);
}

void TLEFrame::UpdateSelectionDisplay() {
  TLEFlowController& flow = flow_->GetController();
  TLEFlowNode* node = flow.GetSelected();
  if (!node) return;
  const ServiceRow* row = RowOf(node->GetKind());
  if (!row) return;
  statusBar()->showMessage(TLEText(row->status));
  pane_->SetCaption(TLEText(row->caption));
  for (int kind : TLEItemView::kKinds) {
    // An entry is enabled when the flow is below its button limit, the node is editable and takes
    // this kind as a follower, and the service is supported.
    palette_->EnableEntry(kind, flow.GetNodeCount() < TLE_FLOW_MAX_BUTTONS &&
                                    node->IsEditable() &&
                                    node->IsAvailableNext(TLE_OP_APPEND, kind) &&
                                    IsServiceSupported(kind));
  }
  if (node->GetKind() == 0) {
    // For the start the document travels in place of an item. The receiver must look at the type,
    // 0, before it uses the pointer, because this is no service item.
    SendToPages(reinterpret_cast<TLCore::TLServiceItem*>(document_), 0);
  } else {
    SendToPages(node->GetItem(), node->GetKind());
  }
  UpdateCommands();
}

void TLEFrame::ClearSelectionDisplay() {
  // Kind -1: the pages show nothing (0 would be the start item's overview).
  SendToPages(nullptr, -1);
  statusBar()->showMessage(TLEText(57345));
  for (int kind : TLEItemView::kKinds) palette_->EnableEntry(kind, false);
  UpdateCommands();
}

bool TLEFrame::GetInformationValues(std::vector<std::string>& list, std::string& first,
                                    std::string& second) {
  // The list ends up with one address or none; whether the notification is in use is the return
  // value, independent of that.
  list.clear();
  if (!info_text_.empty()) list.push_back(info_text_);
  first = info_first_;
  second = info_second_;
  return info_used_;
}

bool TLEFrame::ApplyModelChoice() { return targets_.ApplyModelChoice(); }

bool TLEFrame::CheckFlow() { return flow_->GetController().CheckAgainstDevice(); }

TLCore::TLServiceItem* TLEFrame::GetSelectedFlowItem(int* editor_type) {
  TLEFlowNode* node = flow_->GetController().GetSelected();
  if (editor_type) *editor_type = node ? node->GetKind() : 0;
  // Null both for no selection and for the start; the type is 0 in both cases as well, so the two
  // cannot be told apart here.
  return node && node->GetKind() != 0 ? node->GetItem() : nullptr;
}

bool TLEFrame::IsAssociatedWith(const std::string& name, const std::string& by) {
  // Empty names match nothing, even when the stored association is empty too.
  return !name.empty() && !by.empty() && name == info_.associationName &&
         by == info_.associatedBy;
}

// ---- messages, pages and keys

int TLEFrame::OnPageChange() {
  QWidget* shown = pane_->GetActiveView();
  // The new page is already in front when this runs. The page being left is asked; a 0 from it
  // brings it back and refuses the change, any other answer refreshes the page entered.
  auto switch_to = [&](TLEAttributePane* left, TLEAttributePane* entered) {
    if (fd::ui::send_message(left, WM_TLE_CANLEAVEPAGE) != 0) {
      entered->RefreshValues();
      return 1;
    }
    pane_->SetActiveView(pane_->IndexOf(left));
    return 0;
  };
  if (shown == attributes_) return switch_to(details_, attributes_);
  if (shown == details_) return switch_to(attributes_, details_);
  return 1;
}

bool TLEFrame::event(QEvent* event) {
  // Messages of other kinds are consumed here without a result and do not reach QMainWindow.
  if (fd::ui::MessageEvent* message = fd::ui::MessageEvent::from(event)) {
    if (message->message() == WM_TLE_PAGECHANGE) {
      message->set_result(OnPageChange());
      return true;
    }
    if (message->message() == TLE_CMD_UPDATE_SELECTION) {
      UpdateSelectionDisplay();
      return true;
    }
    return true;
  }
  return QMainWindow::event(event);
}

void TLEFrame::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Once only: the pane is repainted after the frame's first paint.
  if (first_paint_) {
    first_paint_ = false;
    pane_->update();
  }
}

void TLEFrame::ToggleFocus() {
  QWidget* focus = QApplication::focusWidget();
  // The view passes its focus on to the selected button, so its descendants count as well. With no
  // focus at all the flow gets it.
  const bool in_flow = focus && (focus == flow_ || flow_->isAncestorOf(focus));
  if (in_flow) {
    // The bar hands the focus to its tab bar: the arrow keys change the
    // page there, Tab goes on into the page.  A floating bar is a window of
    // its own, which the focus reaches only once it is active.
    if (pane_->isFloating()) pane_->activateWindow();
    pane_->setFocus(Qt::ShortcutFocusReason);
  } else {
    if (pane_->isFloating()) activateWindow();
    flow_->setFocus();
  }
}
