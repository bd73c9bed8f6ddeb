// What the panel setting editor works on: the node tree built from the setup
// node of the current document (groups, their operator-input items and the
// service step behind each item), and the rebuild of the setup node's edit
// groups from the edited tree.
#pragma once

#include <tlui_export.h>

#include "TLEPanelNode.h"

#include <memory>
#include <string>
#include <vector>

namespace TLCore {
class TLEditGroup;
class TLEditItemDetailInfo;
class TLSetupNode;
}  // namespace TLCore

// The service step an operator-input item is bound to.
struct TLEItemStep {
  int serviceType = 0;       // editor service type
  std::string displayName;   // the attribute's display name
  std::string label;         // the step's label (empty when it cannot be read)
};

// Searches the current document's flow, depth first, for the service item
// one of whose capability-table attributes carries INPUT; false when none.
TLUI_EXPORT bool FindItemStep(TLCore::TLEditItemDetailInfo* input, TLEItemStep& step);

// Image of an editor service type in the panel's image list: 3 to 9 for the
// service icons (types 3 and 4 count as 2), 0 for a type without one.
TLUI_EXPORT int GetServiceIconIndex(int editor_type);
// Icon and name string of each image 3..9 of the panel's image list.
struct TLEServiceIconRow {
  int serviceType;
  unsigned icon;
  unsigned name;
};
TLUI_EXPORT const std::vector<TLEServiceIconRow>& TLEServiceIconTable();

class TLUI_EXPORT TLEPanelTree {
 public:
  // Builds the tree from the current document's setup node.
  TLEPanelTree();
  TLEPanelTree(const TLEPanelTree&) = delete;
  TLEPanelTree& operator=(const TLEPanelTree&) = delete;

  TLEPanelNode* Root() { return root_; }
  // True when the setup node held an edit group when the tree was built.
  bool IsEditable() const { return editable_; }
  TLEPanelNode* NewNode();
  // A new group node labelled with string 2253.
  TLEPanelNode* NewGroup();
  // The item and step nodes of GROUP (the edit group at GROUP_INDEX) under
  // GROUP_NODE; answers whether any step was found.
  bool BuildItemNodes(TLCore::TLEditGroup* group, TLEPanelNode* group_node, int group_index);

  // Rebuilds the setup node's edit groups from the tree: items keep their
  // names and take their nodes' labels, items left out are deleted, groups
  // without a name get a new unique one, empty groups are removed.
  void Apply();

 private:
  std::vector<std::unique_ptr<TLEPanelNode>> nodes_;
  TLEPanelNode* root_ = nullptr;
  bool editable_ = false;
};
