/*
 * Copies the edit groups of the current document into a tree of nodes and writes the rearranged
 * tree back. The constructor reads groups and items and looks up, through the document's process,
 * the service step that each item belongs to. While the user edits, only nodes change; an item
 * node keeps the group and item index it was read from. Apply uses those two indexes to take the
 * items out of the old groups and put them into newly created ones in tree order.
 */
#include "TLEPanelTree.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace {

using TLCore::TLOIDs;

constexpr int kLabelAttribute = 77002;

TLCore::TLSetupNode* CurrentSetupNode() {
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  return document ? document->GetSetupNode() : nullptr;
}

// Looks through the item's own attributes first, then depth first through the items that follow
// it, and stops at the first match. The step is filled only on a match.
bool SearchStep(TLCore::TLServiceItem* item, std::intptr_t identity, TLEItemStep& step) {
  if (!item) return false;
  const TLEAttsInfo* rows = nullptr;
  int count = GetItemCapabilityRows(item, &rows);
  for (int r = 0; rows && r < count; ++r) {
    auto id = static_cast<TLOIDs>(rows[r].attribute);
    TLCore::TLAttributeMeta* meta = item->GetMeta() ? item->GetMeta()->GetAttribute(id) : nullptr;
    // An attribute matches when its id on this item equals the address passed as identity.
    if (!meta || item->GetAttributeID(meta) != identity) continue;
    step.serviceType = GetItemServiceType(item);
    const char* display = meta->GetDisplayName();
    step.displayName = display ? display : "";
    TLCore::TLVariant label;
    int rc = item->GetAttributeValue(label, static_cast<TLOIDs>(kLabelAttribute), 0);
    // A label that can't be read is logged and left empty; the step still counts as found.
    if (rc != 0) {
      TLE_LOG_RESULT(TLEConvertCoreResult(rc));
      step.label.clear();
    } else {
      // An undefined value is not converted; it gives an empty label.
      const char* text = label.IsUndefined() ? nullptr : static_cast<const char*>(label);
      step.label = text ? text : "";
    }
    return true;
  }
  for (int n = 0; n < item->GetNextServiceItemCount(); ++n)
    if (SearchStep(item->GetNextServiceItem(n), identity, step)) return true;
  return false;
}

}  // namespace

bool FindItemStep(TLCore::TLEditItemDetailInfo* input, TLEItemStep& step) {
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLDocumentProcess* process = document ? document->GetDocumentProcess() : nullptr;
  if (!input || !process) return false;
  // The address of the input's detail info, taken as a number, is what ties the input to an
  // attribute in the process.
  auto identity = reinterpret_cast<std::intptr_t>(&input->GetDetailInfo());
  for (int i = 0; i < process->GetNextServiceItemCount(); ++i)
    if (SearchStep(process->GetNextServiceItem(i), identity, step)) return true;
  return false;
}

// The row order matters: the setting dialog appends these icons to its image list in the same
// order.
const std::vector<TLEServiceIconRow>& TLEServiceIconTable() {
  static const std::vector<TLEServiceIconRow> table = {
      {1, 4005, 2100}, {2, 4006, 2101}, {9, 4010, 2105}, {7, 4011, 2106},
      {8, 4009, 2104}, {5, 4007, 2102}, {6, 4008, 2103},
  };
  return table;
}

int GetServiceIconIndex(int editor_type) {
  // Types 3 and 4 share the icon of type 2, which is in the second row and so gives 1 + 3 = 4.
  if (editor_type == 3 || editor_type == 4) editor_type = 2;
  const auto& table = TLEServiceIconTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].serviceType == editor_type) return static_cast<int>(i) + 3;
  // An unlisted type gets image 0, the same as the root.
  return 0;
}

TLEPanelTree::TLEPanelTree() {
  root_ = NewNode();
  root_->type = TLEPanelNode::kRoot;
  root_->label = TLELoadString(2252);
  root_->indent = 0;
  root_->image = 0;
  TLCore::TLSetupNode* setup = CurrentSetupNode();
  // Without a setup node the tree is just its root, and editable_ keeps its initial value.
  if (!setup) return;
  for (int g = 0; g < setup->GetEditGroupCount(); ++g) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(g);
    // A skipped group still uses up its number, so g stays the position in the document that Apply
    // needs.
    if (!group) continue;
    TLEPanelNode* node = NewNode();
    node->type = TLEPanelNode::kGroup;
    node->label = group->GetLabel() ? group->GetLabel() : "";
    node->name = group->GetName() ? group->GetName() : "";
    node->indent = 1;
    node->image = 1;
    BuildItemNodes(group, node, g);
    root_->children.push_back(node);
    node->parent = root_;
  }
  editable_ = setup->GetEditGroupCount() > 0;
}

// The tree owns its nodes until it is destroyed, also those deleted from the list. As they are
// held by pointer, their addresses stay valid while nodes_ grows.
TLEPanelNode* TLEPanelTree::NewNode() {
  nodes_.push_back(std::make_unique<TLEPanelNode>());
  return nodes_.back().get();
}

// Only creates the node: the caller links it. Its name is left unset, and Apply makes one up for
// an empty name.
TLEPanelNode* TLEPanelTree::NewGroup() {
  TLEPanelNode* node = NewNode();
  node->type = TLEPanelNode::kGroup;
  node->label = TLELoadString(2253);
  node->indent = 1;
  node->image = 1;
  return node;
}

// Adds a node for each item of the group and, where found, its step below it. Returns whether any
// step was found.
bool TLEPanelTree::BuildItemNodes(TLCore::TLEditGroup* group, TLEPanelNode* group_node,
                                  int group_index) {
  bool any_step = false;
  bool all_movable = true;
  for (int j = 0; j < group->GetEditItemDetailInfoCount(); ++j) {
    TLCore::TLEditItemDetailInfo* input = group->GetEditItemDetailInfo(j);
    if (!input) continue;
    TLEPanelNode* item = NewNode();
    item->type = TLEPanelNode::kItem;
    item->label = input->GetLabel() ? input->GetLabel() : "";
    item->indent = 2;
    item->image = 2;
    // The original position, which moves in the tree leave alone; Apply finds the item again by
    // it.
    item->itemIndex = j;
    item->groupIndex = group_index;
    const char* by = input->GetAssociatedBy();
    // An item with an associated owner named is fixed in place.
    item->movable = !by || !*by;
    all_movable = all_movable && item->movable;
    group_node->children.push_back(item);
    item->parent = group_node;
    TLEItemStep found;
    if (FindItemStep(input, found)) {
      TLEPanelNode* step = NewNode();
      step->type = TLEPanelNode::kStep;
      step->label = found.label;
      step->detail = found.displayName;
      step->indent = 3;
      step->image = GetServiceIconIndex(found.serviceType);
      item->children.push_back(step);
      step->parent = item;
      any_step = true;
    }
  }
  // One fixed item fixes the whole group; a group without items is movable.
  group_node->movable = all_movable;
  return any_step;
}

// Items are first taken out of the old groups, then the old groups are removed, then new ones are
// built from the tree. The order can't change, since removing a group deletes what it still holds.
void TLEPanelTree::Apply() {
  TLCore::TLSetupNode* setup = CurrentSetupNode();
  if (!setup) return;
  using Pair = std::pair<int, int>;
  std::vector<Pair> pairs;
  for (TLEPanelNode* group : root_->children)
    for (TLEPanelNode* item : group->children) pairs.emplace_back(item->groupIndex, item->itemIndex);
  // Highest positions first, so that the positions still to come stay valid.
  std::sort(pairs.begin(), pairs.end(), std::greater<Pair>());
  // Keyed by the original position, so an item is found whichever group it was moved to.
  std::map<Pair, TLCore::TLEditItemDetailInfo*> kept;
  for (const Pair& pair : pairs) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(pair.first);
    if (!group || pair.second >= group->GetEditItemDetailInfoCount()) continue;
    if (TLCore::TLEditItemDetailInfo* input = group->ExtractEditItemDetailInfo(pair.second))
      kept[pair] = input;
  }
  // Removing a group deletes the items it still holds: those deleted in the tree.
  while (setup->GetEditGroupCount() > 0)
    setup->RemoveEditGroup(setup->GetEditGroup(setup->GetEditGroupCount() - 1));
  for (TLEPanelNode* node : root_->children) {
    std::string name = node->name;
    // Groups read from the document keep their name; one without a name gets a new unique one.
    if (name.empty()) TLEMakeUniqueName(name);
    TLCore::TLEditGroup* group = setup->CreateEditGroup(name.c_str(), node->label.c_str());
    setup->AddEditGroup(group);
    int position = 0;
    for (TLEPanelNode* item : node->children) {
      auto it = kept.find({item->groupIndex, item->itemIndex});
      // An item that could not be taken out is skipped without using up a position.
      if (it == kept.end()) continue;
      it->second->SetLabel(item->label.c_str());
      int rc = group->InsertEditItemDetailInfo(it->second, position++);
      if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
    }
  }
  // Has to come last, because groups are added before their items are put in.
  RemoveEmptyEditGroups();
}
