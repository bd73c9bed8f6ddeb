/*
 * Lets the user edit which attributes are shown and in what order, with the controls acting as a
 * front for AttrCustomizeModel. The constructor builds the widgets, wraps the list in an adapter
 * for the model, starts the model on the active service and then draws the tree. User actions go
 * to the model first, and Sync then copies its state back to the buttons, the check box and the
 * path field. Tree rows hold bare pointers to the model's nodes, so ShowTree has to run whenever
 * the model replaces its tree. Edits reach the service through Store when the dialog is accepted.
 */
#include "views/CRVAttrCustomizeDlg.h"

#include "views/CRVListCtrlExt.h"
#include "views/FrameStrings.h"

#include <shell/CRVServiceMgr.h>

#include <fd/ui.h>
#include <rvcommon/IRVService.h>

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

using Border = CRVResizer::CBorder;

// How the controls follow a change of the dialog's size.
constexpr Border kKeepLeft{1, 0, 1}, kKeepTop{1, 0, 2}, kKeepRight{1, 0, 3}, kKeepBottom{1, 0, 4};
// Refers to side 4 of control 2000, the list, so that the controls using it as their top border
// follow the list's lower edge.
constexpr Border kBelowList{1, 2000, 4};
// The numbers are those BuildControls passes to place(), so a control's id has to be changed in
// both spots. The two labels and the show-all box (2010) have no row here.
constexpr CRVResizer::CBorderInfo kLayout[] = {
    {2007, kKeepLeft, kKeepTop, {2, 0, 3}, kKeepBottom},
    {2000, {1, 2007, 3}, kKeepTop, kKeepRight, {2, 2007, 2}},
    {2006, kKeepRight, kKeepTop, kKeepRight, {1, 2000, 2}},
    {1103, kKeepLeft, {1, 2007, 4}, {1, 2007, 3}, {1, 2007, 4}},
    {2008, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {2009, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {2011, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {2002, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {1098, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {2001, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {1, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
    {2, kKeepRight, kBelowList, kKeepRight, kKeepBottom},
};

const char* const kFilter = "MB2 Files (*.mb2);;All Files (*.*)";

// Dialog units of FONT in pixels: a quarter of the average character
// width across, an eighth of the character height down.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it. An advance of 312 gives 12, then 13 / 2 = 6 pixels.
    m_x = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    m_y = metrics.height();
  }
  // Adding half the divisor rounds to the nearest pixel instead of down: 7 units at m_x = 6 are
  // 10.5 pixels, computed as 44 / 4 = 11.
  int X(int units) const { return (units * m_x + 2) / 4; }
  int Y(int units) const { return (units * m_y + 4) / 8; }
  // Width and height are converted by themselves, not from the far corner, so controls of equal
  // units get equal pixel sizes wherever they stand.
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

 private:
  int m_x = 1;
  int m_y = 1;
};

QString Frame(unsigned id) { return QString::fromUtf8(tleframe::FrameString(id).c_str()); }

// Reads back the node pointer that ShowTree stored in the row. It is a borrowed pointer, good only
// while the model keeps that node; no row gives null.
const AttrCustomizeModel::TreeItem* ModelItem(const QTreeWidgetItem* item) {
  return item ? static_cast<const AttrCustomizeModel::TreeItem*>(item->data(0, Qt::UserRole).value<void*>())
              : nullptr;
}

}  // namespace

// The order matters: the list must exist before the adapter that refers to it, and the adapter
// before the model. The columns are in place before Start is called.
CRVAttrCustomizeDlg::CRVAttrCustomizeDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Attribute Definitions");
  setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(QFont("Tahoma", 9));
  BuildControls();
  m_listAccess = std::make_unique<AttrListOf<CRVListCtrlExt>>(*m_list);
  m_model = std::make_unique<AttrCustomizeModel>(*m_listAccess);

  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  m_service = services ? services->GetActiveService() : nullptr;
  SetUpList();
  if (!m_model->Start(m_service, RootText())) {
    // Nothing to show: no service, or its definitions could not be copied.
    while (m_list->GetColumnCount() > 0) m_list->DeleteColumn(0);
  }
  ShowTree();
  Sync();

  // The initial size doubles as the minimum, so the layout only ever has to grow from the
  // positions set in BuildControls.
  setMinimumSize(size());
  m_resizer.Init(this, nullptr, kLayout, static_cast<int>(std::size(kLayout)));
  // Set last, because resizeEvent must not use the resizer before Init has run.
  m_laidOut = true;
}

CRVAttrCustomizeDlg::~CRVAttrCustomizeDlg() = default;

void CRVAttrCustomizeDlg::BuildControls() {
  const DialogUnits du(font());
  resize(du.X(399), du.Y(276));
  auto place = [&](QWidget* control, int id, int x, int y, int w, int h) {
    // An id of 0 marks a control that nothing looks up by number, so it gets no object name.
    if (id) control->setObjectName(QString::number(id));
    control->setGeometry(du.Rect(x, y, w, h));
  };
  place(new QLabel("Please set the display mode of the attributes.", this), 0, 7, 7, 385, 8);
  place(new QLabel("The attribute display setting here will be reflected in displaying the list of attributes.",
                   this),
        0, 7, 20, 385, 8);
  m_showAll = new QCheckBox("Show all &attributes", this);
  place(m_showAll, 2010, 7, 39, 144, 10);
  m_checkAll = new QCheckBox("Check all items &shown", this);
  place(m_checkAll, 2006, 281, 39, 109, 10);
  m_tree = new QTreeWidget(this);
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  place(m_tree, 2007, 11, 52, 84, 160);
  m_list = new CRVListCtrlExt(this);
  place(m_list, 2000, 110, 52, 282, 160);
  m_path = new QLineEdit(this);
  m_path->setReadOnly(true);
  place(m_path, 1103, 11, 217, 84, 14);
  m_moveUp = new QPushButton("Move Up", this);
  place(m_moveUp, 2008, 147, 217, 54, 14);
  m_moveDown = new QPushButton("Move Down", this);
  place(m_moveDown, 2009, 205, 217, 54, 14);
  auto* exporter = new QPushButton("&Export Attribute Definitions...", this);
  place(exporter, 2011, 264, 217, 128, 14);
  auto* importer = new QPushButton("&Import Attribute Definitions...", this);
  place(importer, 2002, 264, 234, 128, 14);
  m_ok = new QPushButton("OK", this);
  m_ok->setDefault(true);
  place(m_ok, 1, 128, 255, 50, 14);
  auto* cancel = new QPushButton("Cancel", this);
  place(cancel, 2, 181, 255, 50, 14);
  auto* reset = new QPushButton("Default", this);
  place(reset, 2001, 235, 255, 50, 14);
  place(new QPushButton("Help", this), 1098, 342, 255, 50, 14);

  connect(m_moveUp, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::OnMoveUp);
  connect(m_moveDown, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::OnMoveDown);
  connect(exporter, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::OnExport);
  connect(importer, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::OnImport);
  connect(m_checkAll, &QCheckBox::clicked, this, &CRVAttrCustomizeDlg::OnCheckAll);
  // The clicked signal comes from a click and not from setChecked, so Sync can set the box without
  // running OnShowAll again.
  connect(m_showAll, &QCheckBox::clicked, this, &CRVAttrCustomizeDlg::OnShowAll);
  connect(reset, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::OnDefault);
  connect(m_ok, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CRVAttrCustomizeDlg::reject);
  // Clearing the current row arrives here as null and passes a null selection to the model.
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    m_model->SelectItem(const_cast<AttrCustomizeModel::TreeItem*>(ModelItem(current)));
    Sync();
  });
  // Needed beside currentItemChanged, which stays silent when the clicked row is already the
  // current one.
  connect(m_tree, &QTreeWidget::itemClicked, this, [this] {
    m_model->TreeClicked();
    Sync();
    m_tree->setFocus();
    if (m_tree->currentItem()) m_tree->scrollToItem(m_tree->currentItem());
  });
  connect(m_list, &CRVListCtrlExt::listCtrlExtValueChanged, this, [this](int row, int column) {
    m_model->ValueChanged(row, column);
    Sync();
  });
  // The list and the tree act on arrow keys themselves, so the filter has to see their key presses
  // first. The filter on the dialog covers those that reach the dialog itself.
  installEventFilter(this);
  m_list->installEventFilter(this);
  m_tree->installEventFilter(this);
}

void CRVAttrCustomizeDlg::SetUpList() {
  m_list->SetFullRowSelect(true);
  m_list->SetShowSelectionAlways(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Column widths are shares of 64ths, and a column after the first five gets what is left less 2
  // pixels. With w = 640 the five are 60, 150, 150, 80 and 130, together 570, which leaves 68.
  const int w = m_list->width() - 2;
  const int widths[] = {w * 6 / 64, w * 15 / 64, w * 15 / 64, w * 8 / 64, w * 13 / 64};
  int used = 0;
  for (int column = 0; column < AttrCustomizeModel::kColumnCount; ++column) {
    const int width = column < 5 ? widths[column] : w - used - 2;
    // Header texts have consecutive ids, so column n uses 61481 + n and a new column needs its
    // text at the matching place.
    m_list->InsertColumn(column, Frame(61481 + column), Qt::AlignHCenter, width);
    used += width;
  }
}

// Gives an empty text when there is no service manager or no active service.
QString CRVAttrCustomizeDlg::RootText() const {
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  return services && m_service ? QString::fromUtf8(services->GetServiceDisplayName(m_service).c_str()) : QString();
}

// Rebuilds all rows from the model's tree. Signals are blocked because clearing and refilling
// would otherwise report current-row changes to the model, possibly with pointers to nodes it has
// already dropped.
void CRVAttrCustomizeDlg::ShowTree() {
  const QSignalBlocker quiet(m_tree);
  m_tree->clear();
  const AttrCustomizeModel::TreeItem* root = m_model->Root();
  if (!root) return;
  // A std::function rather than auto, since the lambda has to call itself by name for each level
  // of children.
  std::function<void(QTreeWidgetItem*, const AttrCustomizeModel::TreeItem*)> add =
      [&](QTreeWidgetItem* parent, const AttrCustomizeModel::TreeItem* item) {
        for (const auto& child : item->children) {
          auto* shown = new QTreeWidgetItem(parent, QStringList(child->text));
          shown->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(child.get())));
          add(shown, child.get());
        }
      };
  auto* top = new QTreeWidgetItem(m_tree, QStringList(root->text));
  top->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(const_cast<AttrCustomizeModel::TreeItem*>(root))));
  add(top, root);
  top->setExpanded(true);
  // Leaves no row current, so the user's first choice counts as a change and reaches SelectItem.
  m_tree->setCurrentItem(nullptr);
}

QTreeWidgetItem* CRVAttrCustomizeDlg::TreeItemOf(const AttrCustomizeModel::TreeItem* model_item) const {
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
    if (ModelItem(*it) == model_item) return *it;
  return nullptr;
}

// Run this after a model change that can affect the buttons, the show-all box or the path. The
// model's answer wins over what the check box shows, and the repaint brings changed cells to the
// screen.
void CRVAttrCustomizeDlg::Sync() {
  m_ok->setEnabled(m_model->OkEnabled());
  m_moveUp->setEnabled(m_model->MovesEnabled());
  m_moveDown->setEnabled(m_model->MovesEnabled());
  const QSignalBlocker quiet(m_showAll);
  m_showAll->setChecked(m_model->ShowAllChecked());
  m_path->setText(m_model->PathText());
  m_list->viewport()->update();
}

// An id of 0 means there is nothing to tell, so results of the model can be passed in unchecked.
void CRVAttrCustomizeDlg::ShowMessage(unsigned id) {
  if (id) fd::ui::message_box(this, tleframe::FrameString(id).c_str(), windowTitle().toStdString(), fd::ui::MB_OK);
}

void CRVAttrCustomizeDlg::OnMoveUp() {
  m_model->MoveUp();
  m_list->setFocus();
}

void CRVAttrCustomizeDlg::OnMoveDown() {
  m_model->MoveDown();
  m_list->setFocus();
}

void CRVAttrCustomizeDlg::OnExport() {
  // Runs before the file dialog, so it has taken place even if the user then cancels and the path
  // comes back empty.
  m_model->ApplyList();
  const std::string path = fd::ui::file_dialog({fd::ui::FileDialog::kSave, this, "", "", kFilter});
  if (!path.empty()) ShowMessage(m_model->Export(path));
}

void CRVAttrCustomizeDlg::OnImport() {
  m_model->ApplyList();
  const std::string path = fd::ui::file_dialog({fd::ui::FileDialog::kOpen, this, "", "", kFilter});
  if (path.empty()) return;
  const unsigned message = m_model->Import(path);
  // Only this result rebuilds the tree. Tree and controls are brought up to date before the
  // message box opens, so the dialog behind it already shows the new state.
  if (message == 61466) {
    ShowTree();
    m_tree->setFocus();
  }
  Sync();
  ShowMessage(message);
}

void CRVAttrCustomizeDlg::OnCheckAll() {
  m_model->CheckAll(m_checkAll->isChecked());
  Sync();
}

void CRVAttrCustomizeDlg::OnShowAll() {
  m_model->SetShowAll(m_showAll->isChecked());
  // Asks the model and not the check box, because the model may keep its mode; Sync then sets the
  // box to match.
  if (m_model->ShowAllChecked()) {
    m_tree->expandAll();
    if (m_tree->topLevelItemCount() > 0) m_tree->scrollToItem(m_tree->topLevelItem(0));
  } else {
    m_tree->setEnabled(true);
    m_tree->setFocus();
    if (m_tree->currentItem()) m_tree->scrollToItem(m_tree->currentItem());
  }
  Sync();
}

void CRVAttrCustomizeDlg::OnDefault() {
  // The rows are rebuilt only if the model reports success; otherwise they still point to its
  // current nodes.
  if (m_model->Default(RootText())) {
    m_tree->setEnabled(true);
    ShowTree();
    m_tree->setFocus();
  }
  Sync();
}

void CRVAttrCustomizeDlg::accept() {
  // Without a service there is nothing to store. A failed Store is reported, and the dialog closes
  // all the same.
  if (m_service && !m_model->Store()) ShowMessage(61478);
  QDialog::accept();
}

void CRVAttrCustomizeDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_laidOut) m_resizer.Move();
}

// Alt+Up and Alt+Down move the selected row outside the show-all mode.
bool CRVAttrCustomizeDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && !m_model->ShowAllChecked()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      if (key->key() == Qt::Key_Up) m_model->MoveUp();
      else m_model->MoveDown();
      m_list->setFocus();
      // Ends the handling here, so the same key press does not also move the current row in the
      // list or tree.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
