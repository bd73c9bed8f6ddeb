/*
 * Runs the dialog in which the user arranges panel groups and items. A TLEPanelTree holds the
 * working copy, the list control shows and changes it, and the buttons and the context menu both
 * lead to RunOperation. After an operation or a selection change UpdateButtons asks the list which
 * operations the row allows. The document is written only by accept, so cancelling drops the
 * changes.
 */
#include "TLEPanelSetting.h"

#include "TLEHelp.h"
#include "TLEPanelListCtrl.h"
#include "TLEPanelTree.h"
#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kRootIcon = 4075;
constexpr unsigned kNodeIcon = 4076;

QPixmap Icon(unsigned id) {
  QPixmap pixmap = TLELoadPixmap(id);
  if (pixmap.isNull()) {
    // A missing icon becomes a transparent one, so the other images keep their places and the rows
    // their layout.
    pixmap = QPixmap(16, 16);
    pixmap.fill(Qt::transparent);
  }
  // The proportions are kept, so a picture of 32 by 16 ends up 16 by 8.
  return pixmap.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TLEPanelSetting::TLEPanelSetting(QWidget* parent) : QDialog(parent) {
  TLESetControlId(this, 4068);
  setWindowTitle(TLEText(2250));
  list_ = new TLEPanelListCtrl(this);
  list_->setHeaderLabels({TLEText(2250), TLEText(2251)});
  list_->setMinimumSize(360, 240);

  auto* buttons = new QVBoxLayout;
  // The same text ids as in TLEPanelMenuCommand, so buttons and menu entries read alike.
  const std::pair<int, unsigned> kButtons[] = {
      {kNewGroup, 32826}, {kUp, 32824}, {kDown, 32825}, {kRename, 32827}, {kDelete, 32828}};
  for (auto [id, text] : kButtons) {
    QPushButton* button = TLEMakeButton(this, id, TLEText(text));
    // Disabled until a row is selected, as UpdateButtons needs one to judge by.
    button->setEnabled(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* ok = TLEMakeButton(this, 1, TLEText(32829));
  auto* cancel = TLEMakeButton(this, 2, TLEText(32830));
  auto* help = TLEMakeButton(this, kHelp, TLEText(32831));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  // The order is fixed by the image numbers in the nodes: 0 for the root, 1 for groups, 2 for
  // items, and the service icons from 3 on, as GetServiceIconIndex counts them.
  std::vector<QPixmap> images = {Icon(kRootIcon), Icon(kNodeIcon), Icon(kNodeIcon)};
  for (const TLEServiceIconRow& row : TLEServiceIconTable()) images.push_back(Icon(row.icon));
  list_->SetImages(std::move(images));

  tree_ = std::make_unique<TLEPanelTree>();
  // The rows keep plain pointers into tree_, so the tree has to live as long as the list uses
  // them. Only the root gets a row at first.
  list_->Rows().SetRoot(tree_->Root());
  list_->InsertNodeRow(tree_->Root(), 0);
  list_->SetEditable(tree_->IsEditable());
  ok->setEnabled(tree_->IsEditable());
  list_->header()->resizeSection(0, list_->minimumWidth() / 2);

  // Both callbacks use tree_ and the buttons, so they are set once those exist.
  list_->onSelectionChanged = [this] { UpdateButtons(); };
  list_->onOperation = [this](int operation) { RunOperation(operation); };
  connect(Button(kNewGroup), &QPushButton::clicked, this, [this] { RunOperation(TLE_PANEL_NEW_GROUP); });
  connect(Button(kUp), &QPushButton::clicked, this, [this] { RunOperation(TLE_PANEL_UP); });
  connect(Button(kDown), &QPushButton::clicked, this, [this] { RunOperation(TLE_PANEL_DOWN); });
  connect(Button(kRename), &QPushButton::clicked, this, [this] { RunOperation(TLE_PANEL_RENAME); });
  connect(Button(kDelete), &QPushButton::clicked, this, [this] { RunOperation(TLE_PANEL_DELETE); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [this] { TLEHelp().SetContext(kHelpContext).Show(this); });
}

// Defined here, where TLEPanelTree is a complete type, as destroying tree_ requires.
TLEPanelSetting::~TLEPanelSetting() = default;

QPushButton* TLEPanelSetting::Button(int id) const { return TLEControl<QPushButton>(this, id); }

void TLEPanelSetting::UpdateButtons() {
  int row = list_->SelectedRow();
  // Without a selected row the buttons keep their present state.
  if (!tree_->IsEditable() || row < 0) return;
  Button(kNewGroup)->setEnabled(list_->CanDo(TLE_PANEL_NEW_GROUP, row));
  Button(kDown)->setEnabled(list_->CanDo(TLE_PANEL_DOWN, row));
  Button(kUp)->setEnabled(list_->CanDo(TLE_PANEL_UP, row));
  Button(kRename)->setEnabled(list_->CanDo(TLE_PANEL_RENAME, row));
  Button(kDelete)->setEnabled(list_->CanDo(TLE_PANEL_DELETE, row));
}

void TLEPanelSetting::RunOperation(int operation) {
  int row = list_->SelectedRow();
  switch (operation) {
    // The tree creates and owns the group node; AppendGroup links it below the root.
    case TLE_PANEL_NEW_GROUP: list_->AppendGroup(tree_->NewGroup()); break;
    case TLE_PANEL_DELETE:
      if (list_->CanDelete(row)) {
        list_->DeleteNode(row);
      } else {
        TLEWarn(1022, this);
        Button(kDelete)->setFocus();
      }
      break;
    // This only opens the editor; the new label arrives later through EndLabelEdit.
    case TLE_PANEL_RENAME: list_->EditLabel(row); break;
    case TLE_PANEL_UP: list_->MoveUp(row); break;
    case TLE_PANEL_DOWN: list_->MoveDown(row); break;
    default: break;
  }
  // A move can change what is allowed even where the selected row number stays the same.
  UpdateButtons();
}

void TLEPanelSetting::accept() {
  // Must run before the base class closes the dialog with an accepted result.
  if (tree_) tree_->Apply();
  QDialog::accept();
}

bool TLERunPanelSetting(QWidget* parent) {
  TLEPanelSetting dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The document is marked as modified on any accepted run, whether or not something was
  // rearranged.
  TLESetModified(true);
  return true;
}
