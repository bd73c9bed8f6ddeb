/*
 * In-memory tree and list controls that record what is done to them, and a populated set of
 * service and target items for pane tests. RecordingTree keeps its nodes by handle, where 0 means
 * no node and, as a parent, the top level; changes of selection go on to the pane. RecordingList
 * keeps the texts of each row in step with the columns. PaneWorld fills the shared tree, context
 * and service managers in its constructor and takes them down in its destructor.
 */
#include "pane_support.h"

#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>
#include <views/CRVTreePane.h>

#include <shell/CRVServiceMgr.h>

#include <rvcommon/CRVContextMgr.h>

#include <algorithm>
#include <numeric>

namespace views_test {

// ------------------------------------------------------------------ tree

RVTreeNodeHandle RecordingTree::InsertNode(RVTreeNodeHandle parent, const std::string& text) {
  // fail_after is the number of inserts that still succeed: with 2, two go through and the third
  // returns 0, as do later ones until it is set again. A negative value never fails.
  if (fail_after == 0) return 0;
  if (fail_after > 0) --fail_after;
  const RVTreeNodeHandle node = next++;
  nodes[node].parent = parent;
  nodes[node].text = text;
  (parent ? nodes.at(parent).children : roots).push_back(node);
  return node;
}

void RecordingTree::DeleteNode(RVTreeNodeHandle node) {
  // Whether the selection lies in the subtree is found by climbing from it to the top. This must
  // come before the erasing, since nodes.at throws for a handle that is gone.
  bool selection_inside = false;
  for (RVTreeNodeHandle at = selected; at; at = nodes.at(at).parent)
    if (at == node) selection_inside = true;
  // The subtree goes first, the way a tree control takes its children with it.
  std::vector<RVTreeNodeHandle> stack{node};
  std::vector<RVTreeNodeHandle> gone;
  while (!stack.empty()) {
    const RVTreeNodeHandle at = stack.back();
    stack.pop_back();
    gone.push_back(at);
    for (RVTreeNodeHandle child : nodes.at(at).children) stack.push_back(child);
  }
  const RVTreeNodeHandle parent = nodes.at(node).parent;
  auto& siblings = parent ? nodes.at(parent).children : roots;
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  // Erased only after the walk is complete and the parent has been read, because both need the
  // entries.
  for (RVTreeNodeHandle at : gone) nodes.erase(at);
  if (selection_inside) {
    // Reset first so that it does not name an erased node while the pane is told of the parent. If
    // a top-level node was deleted, the parent is 0 too, and SelectNode returns without a record
    // or a call.
    selected = 0;
    SelectNode(parent);
  }
}

// A deleted or unknown handle gives null here, while the navigation methods throw for it.
CRVItem* RecordingTree::GetNodeData(RVTreeNodeHandle node) {
  const auto found = nodes.find(node);
  return found == nodes.end() ? nullptr : found->second.item;
}

RVTreeNodeHandle RecordingTree::GetParentNode(RVTreeNodeHandle node) { return node ? nodes.at(node).parent : 0; }

RVTreeNodeHandle RecordingTree::GetFirstChildNode(RVTreeNodeHandle node) {
  const auto& children = node ? nodes.at(node).children : roots;
  return children.empty() ? 0 : children.front();
}

RVTreeNodeHandle RecordingTree::GetNextSiblingNode(RVTreeNodeHandle node) {
  // Needs a real node: 0 is not accepted here, unlike in GetFirstChildNode, where it means the top
  // level.
  const RVTreeNodeHandle parent = nodes.at(node).parent;
  const auto& siblings = parent ? nodes.at(parent).children : roots;
  auto at = std::find(siblings.begin(), siblings.end(), node);
  return ++at == siblings.end() ? 0 : *at;
}

void RecordingTree::SelectNode(RVTreeNodeHandle node) {
  if (node == selected) return;
  // Set before the pane is called, so a handler that selects another node in turn starts from the
  // new state. Selecting the current node again is neither recorded nor reported.
  selected = node;
  selections.push_back(node);
  if (pane) pane->OnSelChanged(node);
}

RVTreeNodeHandle RecordingTree::NodeOf(const CRVItem* item) const {
  for (const auto& [handle, node] : nodes)
    if (node.item == item) return handle;
  return 0;
}

std::vector<std::string> RecordingTree::ChildTexts(RVTreeNodeHandle node) const {
  std::vector<std::string> texts;
  for (RVTreeNodeHandle child : node ? nodes.at(node).children : roots) texts.push_back(nodes.at(child).text);
  return texts;
}

// ------------------------------------------------------------------ list

void RecordingList::DeleteColumn(int column) {
  columns.erase(columns.begin() + column);
  for (Row& row : rows) row.texts.erase(row.texts.begin() + column);
  // The old order may name a column that no longer exists, so it goes back to left to right: with
  // four columns before, it becomes 0, 1, 2.
  order.resize(columns.size());
  std::iota(order.begin(), order.end(), 0);
}

int RecordingList::InsertColumn(int column, const std::string& header, int format, int width) {
  columns.insert(columns.begin() + column, Column{header, format, width});
  // Existing rows get an empty text at the new position, which keeps their later texts under the
  // right headers.
  for (Row& row : rows) row.texts.insert(row.texts.begin() + column, std::string());
  order.resize(columns.size());
  std::iota(order.begin(), order.end(), 0);
  return column;
}

int RecordingList::InsertRow(int row, const std::string& text, int image, CRVItem* item) {
  Row record;
  record.texts.resize(columns.size());
  // Needs at least one column, as at(0) throws otherwise. The other columns start out empty.
  record.texts.at(0) = text;
  record.image = image;
  record.item = item;
  rows.insert(rows.begin() + row, record);
  return row;
}

void RecordingList::SortRows(const std::function<int(CRVItem*, CRVItem*)>& compare) {
  // Rows that compare equal keep their order, and a row moves whole, with its image and selection.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return compare(a.item, b.item) < 0; });
}

std::vector<std::string> RecordingList::Column0() const {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(row.texts.at(0));
  return texts;
}

std::vector<std::string> RecordingList::Headers() const {
  std::vector<std::string> texts;
  for (const Column& column : columns) texts.push_back(column.header);
  return texts;
}

void RecordingList::Select(std::vector<int> selected_rows) {
  // Replaces the old selection, so an empty vector deselects all rows.
  for (Row& row : rows) row.selected = false;
  for (int row : selected_rows) rows.at(row).selected = true;
}

// ----------------------------------------------------------------- world

PaneWorld::PaneWorld() {
  CRVTreeMgr* mgr = CRVTreeMgr::GetInstance();
  world = std::make_unique<TargetWorld>(mgr);
  ids.push_back(world->AddDevice("test-product", "printer-a.example"));
  ids.push_back(world->AddDevice("test-product", "printer-b.example"));
  ids.push_back(world->AddDevice("test-product", ""));
  const qvstd::CQVString folder = world->folder.c_str();
  CRVContextMgr::GetContextMgr(&folder);

  top = new CRVTopItem();
  top->SetName("Root");
  mgr->SetTopItem(top);
  category = new CRVCategoryItem();
  category->SetName("Devices");
  category->SetParent(top);
  top->AddChild(category);
  auto* broken = new CRVCategoryItem();
  broken->SetName("Broken");
  broken->SetParent(top);
  top->AddChild(broken);

  // The targets must exist before LoadTargetItems runs in the loop below. Service a gets one per
  // identifier, named A0, A1 and so on; b repeats the first identifier, so one device appears
  // under two services.
  for (std::size_t i = 0; i < ids.size(); ++i) a.AddTarget(ids[i], DeviceFixture("A" + std::to_string(i)));
  b.AddTarget(ids[0], DeviceFixture("B0"));
  for (FakeService* service : {&a, &b, &c}) {
    auto* item = new CRVServiceItem();
    item->SetName(service->name.c_str());
    CRVItem* parent = service == &c ? static_cast<CRVItem*>(broken) : category;
    item->SetParent(parent);
    parent->AddChild(item);
    // Service c stands for one that failed to load: its item has an error and no service or
    // targets, yet it is registered below like the others, so ServiceItem can look it up.
    if (service == &c) {
      item->SetLoadError(1);
    } else {
      item->SetService(service);
      item->LoadTargetItems();
    }
    CRVServiceMgr::GetInstance()->AppendService(service, nullptr);
    CRVServiceMgr::GetInstance()->SetServiceItem(item, service);
  }
}

PaneWorld::~PaneWorld() {
  CRVServiceMgr::DestroyInstance();
  delete CRVContextMgr::GetContextMgr(nullptr);
  CRVTreeMgr* mgr = CRVTreeMgr::GetInstance();
  mgr->ClearUpdatedItems();
  mgr->ClearModifiedItems();
  // TargetWorld was built on the tree manager, so it goes before the manager is destroyed.
  world.reset();
  mgr->Destroy();
}

CRVServiceItem* PaneWorld::ServiceItem(FakeService& service) {
  return CRVServiceMgr::GetInstance()->GetServiceItem(&service);
}

// INDEX follows the order of AddTarget, and one out of range throws; for c, which gets no targets,
// that is any index until a test adds one. The lookup passes the target itself, as identifiers
// repeat between a and b.
CRVServiceTargetItem* PaneWorld::Device(FakeService& service, int index) {
  return ServiceItem(service)->FindTargetItemByServiceTarget(service.targets.at(static_cast<std::size_t>(index)));
}

}  // namespace views_test
