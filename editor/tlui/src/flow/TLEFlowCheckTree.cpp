/*
 * Tests whether the settings of a flow fit the capability rows of the current model, and adapts
 * their operator inputs when the model changes. The tree mirrors the service items: each node
 * holds one check per readable setting and a subtree for the items that follow. A check records at
 * construction how its input differs from the row then in force, while later calls look the row up
 * again. A repair therefore needs a tree built before the change and run after it, which is the
 * order TLEChangeModelsAndRepair() keeps. Nodes and checks keep plain pointers to items and
 * inputs, so these must outlive the tree.
 */
#include "TLEFlowCheckTree.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>

#include <cstring>
#include <string>

namespace {

using TLCore::TLEditItemDetailInfo;
using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Serial numbers shared by every node and every check while the library is
// loaded; incremented before each use, so the first is 1.
int g_node_serial = 0;
int g_check_serial = 0;

// A row without a value list counts as having no candidates.
int row_candidate_count(const TLEAttsInfo& row) {
  int count = 0;
  while (row.values && row.values[count] != TLE_VALUES_END) ++count;
  return count;
}

bool row_has_candidate(const TLEAttsInfo& row, int value) {
  for (int i = 0; row.values && row.values[i] != TLE_VALUES_END; ++i)
    if (row.values[i] == value) return true;
  return false;
}

// A count that cannot be read is treated as 0, so loops over the candidates do nothing.
int candidate_count(TLEditItemDetailInfo* input) {
  int count = 0;
  if (input->GetCandidateCount(count) != 0) return 0;
  return count;
}

// Inputs of other types, passwords and choices among them, have their limits neither compared nor
// repaired.
bool is_limited(TLEditItemDetailInfo* input) {
  auto type = input->GetType();
  return type == TLEditItemDetailInfo::eString || type == TLEditItemDetailInfo::eNumeric;
}

// Strings are limited by length and numbers by value. Whatever is not eString goes to the value
// functions, so callers ask is_limited() first. The result is 0 on success.
int get_min(TLEditItemDetailInfo* input, int& value) {
  return input->GetType() == TLEditItemDetailInfo::eString ? input->GetMinLength(value)
                                                           : input->GetMinValue(value);
}
int get_max(TLEditItemDetailInfo* input, int& value) {
  return input->GetType() == TLEditItemDetailInfo::eString ? input->GetMaxLength(value)
                                                           : input->GetMaxValue(value);
}
int set_min(TLEditItemDetailInfo* input, int value) {
  return input->GetType() == TLEditItemDetailInfo::eString ? input->SetMinLength(value)
                                                           : input->SetMinValue(value);
}
int set_max(TLEditItemDetailInfo* input, int value) {
  return input->GetType() == TLEditItemDetailInfo::eString ? input->SetMaxLength(value)
                                                           : input->SetMaxValue(value);
}

std::string text_of(const TLVariant& value) {
  if (value.IsUndefined()) return {};
  const char* text = static_cast<const char*>(value);
  return text ? text : "";
}

// Keyword choice: drops candidates the row lacks (last to first), then adds
// the row's missing candidates unless the input offered only some of the
// old model's candidates.
bool repair_keyword_candidates(TLEditItemDetailInfo* input, const TLEAttsInfo& row,
                               bool candidates_differed) {
  bool changed = false;
  // Backwards, because a removal shifts the candidates behind it: removing index 2 leaves 0 and 1,
  // still to be visited, where they were.
  for (int i = candidate_count(input) - 1; i >= 0; --i) {
    int value = 0;
    if (input->GetCandidateValue(i, value) != 0) continue;
    if (row_has_candidate(row, value)) continue;
    if (input->RemoveCandidateValue(i) == 0) changed = true;
  }
  // An input with 3 of the old row's 5 candidates loses those the new row lacks but gains none.
  // One with all 5 is filled up to the new row's list. The loop below needs a non-null value list,
  // which RepairInput() has tested.
  if (candidates_differed) return changed;
  for (int k = 0; row.values[k] != TLE_VALUES_END; ++k) {
    int keyword = row.values[k];
    bool present = false;
    // Counted again for each keyword because the list grows as candidates are added. A keyword
    // that stands twice in the row is thus added once.
    int count = candidate_count(input);
    for (int i = 0; i < count && !present; ++i) {
      int value = 0;
      present = input->GetCandidateValue(i, value) == 0 && value == keyword;
    }
    if (present) continue;
    TLVariant value(oid(keyword));
    std::string label = text_of(value);
    if (input->AddCandidateValue(label.c_str(), value, keyword == row.defaultValue) == 0)
      changed = true;
  }
  return changed;
}

// Text choice: drops candidates whose length lies outside the row's bounds.
bool repair_text_candidates(TLEditItemDetailInfo* input, const TLEAttsInfo& row) {
  bool changed = false;
  for (int i = candidate_count(input) - 1; i >= 0; --i) {
    TLVariant value;
    // A candidate that cannot be read is left in place.
    if (input->GetCandidateValue(i, value) != 0) continue;
    std::string text = text_of(value);
    if (!TLEIsLengthOutside(text.c_str(), row.minimum, row.maximum)) continue;
    if (input->RemoveCandidateValue(i) == 0) changed = true;
  }
  return changed;
}

// A limit left at the old model's bound follows the new bound; a narrowed
// limit stays unless the new bounds exclude it.  Min and max change together
// or not at all.
bool repair_limits(TLEditItemDetailInfo* input, const TLEAttsInfo& row,
                   const TLEInputDifferences& differences) {
  int min = 0, max = 0;
  if (get_min(input, min) != 0 || get_max(input, max) != 0) return false;
  bool min_changed = false;
  // With old bounds 1 to 10, an untouched input of 1 to 10 follows new bounds 0 to 20 on both
  // sides. An input narrowed to 3 to 8 under new bounds 1 to 5 keeps its minimum of 3, and its
  // maximum drops to 5.
  if (row.minimum > min || (!differences.min && row.minimum < min)) {
    if (set_min(input, row.minimum) != 0) return false;
    min_changed = true;
  }
  if (row.maximum < max || (!differences.max && row.maximum > max)) {
    if (set_max(input, row.maximum) != 0) {
      // Puts the old minimum back, so that a refused maximum does not leave the input half
      // changed.
      if (min_changed) set_min(input, min);
      return false;
    }
    return true;
  }
  return min_changed;
}

}  // namespace

// ---- TLEAttributeCheck ------------------------------------------------------

TLEAttributeCheck::TLEAttributeCheck(TLCore::TLServiceItem* item, int attribute)
    : serial_(++g_check_serial), item_(item), attribute_(attribute) {
  TLCore::TLAttributeMeta* meta =
      item && item->GetMeta() ? item->GetMeta()->GetAttribute(oid(attribute)) : nullptr;
  if (meta) {
    TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(meta);
    // The item hands out a reference and so cannot report a missing input by null; the type
    // eUnknownItem is taken to mean there is none.
    if (input.GetType() != TLEditItemDetailInfo::eUnknownItem) input_ = &input;
  }
  TLEAttsInfo row;
  // Kept from now on, because after a model change the lookup yields the new row and the old
  // bounds are no longer at hand.
  if (input_ && GetRow(row)) differences_ = Compare(input_, row);
}

const char* TLEAttributeCheck::GetAttributeDisplayName() const {
  TLCore::TLAttributeMeta* meta =
      item_ && item_->GetMeta() ? item_->GetMeta()->GetAttribute(oid(attribute_)) : nullptr;
  return meta ? meta->GetDisplayName() : nullptr;
}

int TLEAttributeCheck::GetCheckClass() const {
  TLEAttsInfo row;
  return GetRow(row) ? CheckClass(input_, row) : 0;
}

TLVariant TLEAttributeCheck::GetCurrentValue() const {
  TLVariant value;
  if (item_) item_->GetAttributeValue(value, oid(attribute_), 0);
  return value;
}

// The row is looked up on every call and not stored, so a check that outlives a model change works
// with the new row.
bool TLEAttributeCheck::GetRow(TLEAttsInfo& row) const {
  return item_ && TLEFindAttsInfo(GetItemServiceType(item_), attribute_, row);
}

// A setting for which the model has no row counts as inconsistent.
bool TLEAttributeCheck::IsConsistent() const {
  TLEAttsInfo row;
  if (!GetRow(row)) return false;
  return IsValueConsistent(GetCurrentValue(), CheckClass(input_, row), row);
}

bool TLEAttributeCheck::Repair() {
  TLEAttsInfo row;
  if (!GetRow(row)) return false;
  return RepairInput(input_, row, differences_);
}

// Class 1 stands for keywords, 2 for text, 3 for numbers and 0 for none of these. eChoice does not
// say what its candidates are, so the row's types decide: text comes before integers, on/off gives
// 0, and what remains is a keyword choice.
int TLEAttributeCheck::InputClass(TLEditItemDetailInfo* input, const TLEAttsInfo& row) {
  if (!input) return 0;
  switch (input->GetType()) {
    case TLEditItemDetailInfo::eChoice:
      if (row.types & TLE_VT_TEXT_CHOICE) return 2;
      if (row.types & TLE_VT_INTEGER_CHOICE) return 3;
      if (row.types & TLE_VT_ON_OFF) return 0;
      return 1;
    case TLEditItemDetailInfo::eString: return 2;
    case TLEditItemDetailInfo::eNumeric: return 3;
    default: return 0;
  }
}

// The input has the first say and the row's type is the fallback. A text row without an input
// gives 2 this way.
int TLEAttributeCheck::CheckClass(TLEditItemDetailInfo* input, const TLEAttsInfo& row) {
  int check_class = InputClass(input, row);
  if (check_class != 0) return check_class;
  switch (row.type) {
    case TLE_VT_KEYWORD: return 1;
    case TLE_VT_TEXT:
    case TLE_VT_PASSWORD:
    case TLE_VT_DESTINATION: return 2;
    case TLE_VT_NUMBER: return 3;
    default: return 0;
  }
}

// Keywords must be among the row's values and text must fit the row's length bounds. Other
// classes, numbers included, pass without a test.
bool TLEAttributeCheck::IsValueConsistent(const TLVariant& value, int check_class,
                                          const TLEAttsInfo& row) {
  switch (check_class) {
    case 1: {
      if (!row.values) return false;
      // A keyword whose text is a number was read back from the template as
      // that number: the keyword it names is the value.
      int keyword = 0;
      if (TLEListedKeywordOf(row, value, keyword)) return true;
      // A value held as an object id is compared by number; anything else is compared by name with
      // the row's keywords.
      if (value.GetType() == TLCore::eVtOID) return row_has_candidate(row, static_cast<int>(value));
      const char* name = value.IsUndefined() ? nullptr : value.GetName();
      if (!name) return false;
      for (int i = 0; row.values[i] != TLE_VALUES_END; ++i) {
        const char* candidate = TLVariant(oid(row.values[i])).GetName();
        if (candidate && std::strcmp(name, candidate) == 0) return true;
      }
      return false;
    }
    case 2: {
      std::string text = text_of(value);
      // Empty text passes even if the row's minimum length is above 0.
      return text.empty() || !TLEIsLengthOutside(text.c_str(), row.minimum, row.maximum);
    }
    default: return true;
  }
}

// Records where an input departs from the row. Candidates are compared by count alone, so 3 of 5
// is a difference, and an input without candidates is not. A limit that cannot be read counts as
// equal.
TLEInputDifferences TLEAttributeCheck::Compare(TLEditItemDetailInfo* input,
                                               const TLEAttsInfo& row) {
  TLEInputDifferences out;
  if (!input) return out;
  if (input->GetType() == TLEditItemDetailInfo::eChoice) {
    int count = candidate_count(input);
    out.candidates = count > 0 && row.values && count != row_candidate_count(row);
  }
  if (is_limited(input)) {
    int min = 0, max = 0;
    out.min = get_min(input, min) == 0 && min != row.minimum;
    out.max = get_max(input, max) == 0 && max != row.maximum;
  }
  return out;
}

// Brings an input in line with the row and tells whether anything changed. Candidates are repaired
// for keyword and text choices; those of a number choice stay as they are.
bool TLEAttributeCheck::RepairInput(TLEditItemDetailInfo* input, const TLEAttsInfo& row,
                                    const TLEInputDifferences& differences) {
  if (!input) return false;
  bool changed = false;
  if (input->GetType() == TLEditItemDetailInfo::eChoice && candidate_count(input) > 0) {
    int input_class = InputClass(input, row);
    if (input_class == 1 && row.values)
      changed = repair_keyword_candidates(input, row, differences.candidates);
    else if (input_class == 2)
      changed = repair_text_candidates(input, row);
  }
  if (is_limited(input) && repair_limits(input, row, differences)) changed = true;
  return changed;
}

// ---- TLEFlowCheckNode / TLEFlowCheckTree -------------------------------------

TLEFlowCheckNode::TLEFlowCheckNode(TLCore::TLServiceItem* item)
    : serial_(++g_node_serial), item_(item), children_(item) {
  // children_(item) above has already built the subtree by this point. The recursion ends at items
  // with no followers. The item must not be null, which both tree constructors ensure.
  const TLEAttsInfo* rows = nullptr;
  int count = GetItemCapabilityRows(item, &rows);
  for (int i = 0; rows && i < count; ++i) {
    TLVariant value;
    // A setting whose value cannot be read gets no check.
    if (item->GetAttributeValue(value, oid(rows[i].attribute), 0) != 0) continue;
    checks_.push_back(std::make_unique<TLEAttributeCheck>(item, rows[i].attribute));
  }
}

// The first level comes from the process and the deeper ones from their parent item through the
// other constructor. A null process gives an empty tree.
TLEFlowCheckTree::TLEFlowCheckTree(TLCore::TLDocumentProcess* process) {
  for (int i = 0; process && i < process->GetNextServiceItemCount(); ++i)
    if (TLCore::TLServiceItem* item = process->GetNextServiceItem(i))
      nodes_.push_back(std::make_unique<TLEFlowCheckNode>(item));
}

TLEFlowCheckTree::TLEFlowCheckTree(TLCore::TLServiceItem* parent) {
  for (int i = 0; parent && i < parent->GetNextServiceItemCount(); ++i)
    if (TLCore::TLServiceItem* item = parent->GetNextServiceItem(i))
      nodes_.push_back(std::make_unique<TLEFlowCheckNode>(item));
}

TLEFlowCheckTree::~TLEFlowCheckTree() = default;

// Appends each node before its descendants. The result is the size of the whole vector: with 2
// entries already in it and 3 nodes in the tree, it is 5.
int TLEFlowCheckTree::CollectNodes(std::vector<TLEFlowCheckNode*>& out) const {
  for (const auto& node : nodes_) {
    out.push_back(node.get());
    node->GetChildren().CollectNodes(out);
  }
  return static_cast<int>(out.size());
}

// Checks are made while the tree is built, so a setting filled in here gets a check only in a tree
// built afterwards.
void TLEFlowCheckTree::FillAllMissingDefaults() {
  for (auto& node : nodes_) {
    FillMissingDefaults(node->GetItem());
    node->GetChildren().FillAllMissingDefaults();
  }
}

// Returns true if everything fits and then leaves both outputs alone; false means they name the
// first mismatch. An inactive node's own checks are skipped, but its children are still searched.
bool TLEFlowCheckTree::FindFirstMismatch(TLEFlowCheckNode*& node, TLEAttributeCheck*& check) const {
  for (const auto& candidate : nodes_) {
    if (candidate->IsActive()) {
      for (const auto& c : candidate->GetChecks()) {
        if (c->IsConsistent()) continue;
        node = candidate.get();
        check = c.get();
        return false;
      }
    }
    if (!candidate->GetChildren().FindFirstMismatch(node, check)) return false;
  }
  return true;
}

// Does not stop at the first change: every check and subtree is repaired, and inactive nodes are
// not left out.
bool TLEFlowCheckTree::RepairAll() {
  bool changed = false;
  for (auto& node : nodes_) {
    for (auto& check : node->GetChecks())
      if (check->Repair()) changed = true;
    if (node->GetChildren().RepairAll()) changed = true;
  }
  return changed;
}

// The callback runs even without a process. If it returns false, nothing is repaired. True means
// that the change went through, not that an input had to be altered. The callback must leave the
// items and their inputs alive, since the tree points to them.
bool TLEChangeModelsAndRepair(TLCore::TLDocumentProcess* process,
                              const std::function<bool()>& change) {
  // Before: each check notes how its input compared with the old rows.
  std::unique_ptr<TLEFlowCheckTree> tree;
  if (process) tree = std::make_unique<TLEFlowCheckTree>(process);
  if (!change()) return false;
  if (tree) tree->RepairAll();
  return true;
}
