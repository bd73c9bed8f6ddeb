/*
 * Lets a service's attribute display styles be edited through a tree and a list, on the working
 * copy m_style that only Store hands back to the service. Start fetches the copy, BuildTree
 * mirrors its nodes as tree items, and FillList or AddSubtreeRows turns nodes into rows. Each row
 * carries its node's pointer, and ApplyList writes the cells back through it. ApplyList therefore
 * has to run before rows are cleared if their edits are to be kept, and before UpdateOk, which
 * reads the nodes and not the rows.
 */
#include "views/AttrCustomizeModel.h"

#include "views/FrameStrings.h"

#include <rvcommon/CRVAttributeDisplayStyleFile.h>
#include <rvcommon/IRVService.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using ADS = CRVAttributeDisplayStyle;

namespace {

// The alignment words the drop-down offers and the list is read back with.
const char* const kCentre = "中央";
const char* const kLeft = "左";
const char* const kRight = "右";

QString Text(const qvstd::CQVString& text) { return QString::fromUtf8(text.c_str()); }
QString Frame(unsigned id) { return Text(tleframe::FrameString(id)); }

// NODE's children in priority order (equal priorities keep their order).
std::vector<ADS*> ByPriority(const ADS* node) {
  // Sorts a copy of the child pointers, so the node's own child order stays as it is.
  std::vector<ADS*> children;
  for (unsigned i = 0; i < node->count(); ++i) children.push_back((*node)[i]);
  std::stable_sort(children.begin(), children.end(),
                   [](const ADS* a, const ADS* b) { return a && b && a->getPriority() < b->getPriority(); });
  return children;
}

// Whether NODE is ANCESTOR or lies below it.
bool IsWithin(const ADS* node, const ADS* ancestor) {
  // A null NODE gives false, which also ends the row scan in ValueChanged.
  for (; node; node = node->getParent())
    if (node == ancestor) return true;
  return false;
}

// Leaves NODE itself alone; its own flag comes from its row in ApplyList.
void HideBelow(ADS* node) {
  for (unsigned i = 0; i < node->count(); ++i) {
    if (ADS* child = (*node)[i]) {
      child->setVisible(false);
      HideBelow(child);
    }
  }
}

}  // namespace

// The order of m_alignments matters: AddRow preselects index 1 (left), and ApplyList maps 0 to
// centre, 1 to left and 2 to right. ROWS is held by reference and must outlive the model.
AttrCustomizeModel::AttrCustomizeModel(AttrList& rows)
    : m_rows(rows),
      m_alignments{QString::fromUtf8(kCentre), QString::fromUtf8(kLeft), QString::fromUtf8(kRight)} {}

bool AttrCustomizeModel::Start(IRVService* service, const QString& root_text) {
  m_service = service;
  if (!service || service->GetAttributeDisplayStyle(m_style) != NRVResult::kSuccess) return false;
  m_started = true;
  BuildTree(root_text);
  FillList(&m_style);
  UpdateOk();
  return true;
}

void AttrCustomizeModel::BuildTree(const QString& root_text) {
  // The selection points into the old tree, which the next line destroys.
  m_selected = nullptr;
  m_root = std::make_unique<TreeItem>();
  m_root->text = root_text;
  m_root->node = &m_style;
  AddTreeChildren(m_root.get());
}

void AttrCustomizeModel::AddTreeChildren(TreeItem* item) {
  // A node that answers false here becomes a leaf, even if it has children.
  if (!item->node->sortByPriority()) return;
  for (unsigned i = 0; i < item->node->count(); ++i) {
    ADS* child = (*item->node)[i];
    if (!child) continue;
    auto sub = std::make_unique<TreeItem>();
    sub->text = Text(child->getAttrName());
    sub->node = child;
    sub->parent = item;
    AddTreeChildren(sub.get());
    // The items live on the heap, so growing the vector does not move them and the parent pointers
    // and m_selected stay valid.
    item->children.push_back(std::move(sub));
  }
}

void AttrCustomizeModel::SelectItem(TreeItem* item) {
  m_selected = item;
  if (!item || !item->node) return;
  // The rows still show the previous nodes; their edits must be written before the rows go.
  ApplyList();
  m_path = PathOf(item);
  m_rows.DeleteAllItems();
  FillList(item->node);
}

QString AttrCustomizeModel::PathOf(const TreeItem* item) {
  QString path;
  // Builds from the leaf upwards: for C below B below A the path grows from "C" to "B : C" to "A :
  // B : C".
  for (; item; item = item->parent) path = path.isEmpty() ? item->text : item->text + " : " + path;
  return path;
}

void AttrCustomizeModel::TreeClicked() {
  if (!m_showAll) return;
  m_showAll = false;
  ApplyList();
  m_movesEnabled = true;
  if (m_selected && m_selected->node) {
    m_rows.DeleteAllItems();
    FillList(m_selected->node);
  }
}

void AttrCustomizeModel::FillList(const CRVAttributeDisplayStyle* node) {
  if (!node) return;
  for (unsigned i = 0; i < node->count(); ++i)
    if (ADS* child = (*node)[i]) AddRow(child);
}

// The alignment cell keeps a pointer to m_alignments, so the model must outlive the rows it fills.
void AttrCustomizeModel::AddRow(CRVAttributeDisplayStyle* node) {
  const int row = m_rows.InsertItem(m_rows.GetItemCount(), QString());
  if (row < 0) return;
  m_rows.SetCheck(row, kVisible, node->getVisible() ? 1 : 0);
  m_rows.SetItemText(row, kAttrName, Text(node->getAttrName()));
  m_rows.SetItemText(row, kDisplayName, Text(node->getDisplayName()));
  m_rows.SetCellEditable(row, kDisplayName, true);
  m_rows.SetItemText(row, kLength, QString::number(node->getMaxDisplayLength()));
  m_rows.SetCellSpin(row, kLength, true, 1, 64);
  // The drop-down first: it shows its initial choice, which the node's own
  // alignment text then replaces (an unedited cell keeps the alignment).
  m_rows.SetCellCombo(row, kAlignment, true, &m_alignments, 1);
  m_rows.SetItemText(row, kAlignment, AlignmentText(node->getAlignment()));
  m_rows.SetItemText(row, kType, TypeText(node->getAttrType()));
  // The pointer travels with the row when it is moved, so RowNode still finds the right node.
  m_rows.SetItemData(row, reinterpret_cast<std::intptr_t>(node));
}

void AttrCustomizeModel::AddSubtreeRows(CRVAttributeDisplayStyle* node) {
  AddRow(node);
  for (ADS* child : ByPriority(node))
    if (child) AddSubtreeRows(child);
}

CRVAttributeDisplayStyle* AttrCustomizeModel::RowNode(int row) const {
  return reinterpret_cast<ADS*>(m_rows.GetItemData(row));
}

// Position becomes priority: row 0 gets 1, row 1 gets 2. In the show-all list the numbers run
// across levels, but siblings keep their relative order because parents and children are listed
// depth first.
void AttrCustomizeModel::ApplyList() {
  for (int row = 0; row < m_rows.GetItemCount(); ++row) {
    ADS* node = RowNode(row);
    if (!node) continue;
    node->setPriority(static_cast<std::uint32_t>(row + 1));
    node->setVisible(m_rows.GetCheck(row, kVisible) == 1);
    node->setDisplayName(m_rows.GetItemText(row, kDisplayName).toUtf8().constData());
    node->setMaxDisplayLength(
        static_cast<std::uint32_t>(std::atoi(m_rows.GetItemText(row, kLength).toUtf8().constData())));
    // A text that is none of the three words leaves the node's alignment unchanged.
    const QString alignment = m_rows.GetItemText(row, kAlignment);
    if (alignment == m_alignments[1]) node->setAlignment(kAlignLeft);
    else if (alignment == m_alignments[2]) node->setAlignment(kAlignRight);
    else if (alignment == m_alignments[0]) node->setAlignment(kAlignCenter);
  }
  // The show-all list has a row for the root too, whose box may be cleared; the root stays visible
  // regardless.
  m_style.setVisible(true);
}

bool AttrCustomizeModel::HasVisibleAttribute(const CRVAttributeDisplayStyle* node) const {
  if (!node) return false;
  // The root does not count, as ApplyList makes it visible every time.
  if (node->getVisible() && node != &m_style) return true;
  for (unsigned i = 0; i < node->count(); ++i)
    if (HasVisibleAttribute((*node)[i])) return true;
  return false;
}

void AttrCustomizeModel::UpdateOk() { m_okEnabled = m_started && HasVisibleAttribute(&m_style); }

// A shown attribute needs its ancestors shown, and a hidden one hides everything below it. Cells
// without a box report -1 and go straight to ApplyList.
void AttrCustomizeModel::ValueChanged(int row, int column) {
  const int state = m_rows.GetCheck(row, column);
  ADS* node = RowNode(row);
  if (!node) return;
  if (state == 1) {
    for (ADS* up = node->getParent(); up; up = up->getParent()) {
      // Rows showing an ancestor must be checked as well, or the ApplyList below would write their
      // old unchecked state back.
      up->setVisible(true);
      for (int above = 0; above < row; ++above)
        if (RowNode(above) == up) m_rows.SetCheck(above, kVisible, 1);
    }
  } else if (state == 0) {
    // With all attributes listed, a node's descendants are the rows directly after it, and the
    // first row outside ends the run. Otherwise they have no rows, so their nodes are changed
    // directly.
    if (m_showAll) {
      for (int below = row + 1; below < m_rows.GetItemCount() && IsWithin(RowNode(below), node); ++below)
        m_rows.SetCheck(below, kVisible, 0);
    } else {
      HideBelow(node);
    }
  }
  ApplyList();
  UpdateOk();
}

// Moves the first selected row only. The node learns its new priority at the next ApplyList: row 2
// moved up becomes row 1 and gets priority 2.
void AttrCustomizeModel::MoveUp() {
  if (!m_movesEnabled) return;
  const int row = m_rows.FindNextSelectedItem(-1);
  if (row >= 0) m_rows.MoveRowUp(row, 1);
}

void AttrCustomizeModel::MoveDown() {
  if (!m_movesEnabled) return;
  const int row = m_rows.FindNextSelectedItem(-1);
  if (row >= 0) m_rows.MoveRowDown(row, 1);
}

void AttrCustomizeModel::SetShowAll(bool on) {
  ApplyList();
  UpdateOk();
  m_showAll = on;
  // Moves are off while everything is listed, because ValueChanged relies on each subtree being
  // one unbroken run of rows.
  m_movesEnabled = !on;
  if (on) {
    m_rows.DeleteAllItems();
    AddSubtreeRows(&m_style);
  } else if (m_selected && m_selected->node) {
    m_rows.DeleteAllItems();
    FillList(m_selected->node);
  }
}

void AttrCustomizeModel::CheckAll(bool on) {
  m_checkAll = on;
  if (on) {
    // Set directly, since the nodes do not have the new checks until the next ApplyList and
    // UpdateOk would read their old state.
    m_okEnabled = m_started;
    for (int row = 0; row < m_rows.GetItemCount(); ++row) m_rows.SetCheck(row, kVisible, 1);
    return;
  }
  for (int row = 0; row < m_rows.GetItemCount(); ++row) m_rows.SetCheck(row, kVisible, 0);
  ApplyList();
  UpdateOk();
}

// Returns 0 when nothing was attempted, else the number for success (61468) or failure (61469).
// Pending edits reach the nodes even when PATH is empty.
unsigned AttrCustomizeModel::Export(const std::string& path) {
  ApplyList();
  if (path.empty() || !m_service) return 0;
  const NRVResult::ECode rc =
      CRVAttributeDisplayStyleFile::SetAttributeDisplayStyle(path.c_str(), m_service->GetServiceName(), &m_style);
  return rc == NRVResult::kSuccess ? 61468 : 61469;
}

unsigned AttrCustomizeModel::Import(const std::string& path) {
  ApplyList();
  if (path.empty() || !m_service) return 0;
  ADS* loaded = nullptr;
  const NRVResult::ECode rc =
      CRVAttributeDisplayStyleFile::GetAttributeDisplayStyle(path.c_str(), m_service->GetServiceName(), loaded);
  // Takes ownership before the result is checked, so a style handed out along with an error is
  // freed too.
  std::unique_ptr<ADS> owner(loaded);
  if (rc != NRVResult::kSuccess || !loaded) return 61467;
  m_style = *loaded;
  m_rows.DeleteAllItems();
  // The conditional yields a copy of the text, which BuildTree needs because it destroys the old
  // root before reading its argument.
  BuildTree(m_root ? m_root->text : QString());
  FillList(&m_style);
  UpdateOk();
  return 61466;
}

// Drops unapplied row edits. The list is empty afterwards, also on a refusal, until rows are
// filled again, for example by SelectItem.
bool AttrCustomizeModel::Default(const QString& root_text) {
  m_rows.DeleteAllItems();
  if (!m_service) return false;
  // Into a copy first, so that a refusal leaves the working styles whole.
  ADS origin;
  if (m_service->GetAttributeDisplayStyleOrigin(origin) != NRVResult::kSuccess) return false;
  m_style = origin;
  if (m_showAll) {
    m_showAll = false;
    m_movesEnabled = true;
  }
  BuildTree(root_text);
  UpdateOk();
  return true;
}

bool AttrCustomizeModel::Store() {
  // Nothing was loaded, so there is nothing to save and that counts as success.
  if (!m_started) return true;
  ApplyList();
  return m_service->SetAttributeDisplayStyle(m_style) == NRVResult::kSuccess;
}

// Values 2, 3 and 4 share one text, so the number cannot be recovered from the text alone.
QString AttrCustomizeModel::AlignmentText(int alignment) {
  switch (alignment) {
    case 1:
      return Frame(61538);
    case 2:
    case 3:
    case 4:
      return Frame(61536);
    default:
      return Frame(61537);
  }
}

QString AttrCustomizeModel::TypeText(int type) {
  switch (type) {
    case 0: return Frame(61535);
    case 1: return Frame(61526);
    case 2: return Frame(61531);
    case 13: return Frame(61530);
    case 14: return Frame(61529);
    case 15: return Frame(61528);
    case 16: return Frame(61525);
    case 17: return Frame(61527);
    case 18: return Frame(61532);
    case 19: return Frame(61533);
    case 20: return Frame(61534);
    case 21: return Frame(61539);
    // Types not listed, such as 3 to 12, show an empty cell.
    default: return QString();
  }
}
