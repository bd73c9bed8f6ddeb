// A check tree over the flow of service items: for every item, one check per
// attribute that the item's capability table lists and the item holds.  It
// finds the first attribute whose value the selected device models do not
// accept, and repairs the operator inputs (candidates and limits) so that they
// follow the models' capability rows.  A tree reflects the flow at the time it
// was built: destroy it before the flow changes shape.
#pragma once

#include <tlui_export.h>

#include <TLCore/TLVariant.h>
#include <tldevbase.h>

#include <functional>
#include <memory>
#include <vector>

namespace TLCore {
class TLDocumentProcess;
class TLEditItemDetailInfo;
class TLServiceItem;
}  // namespace TLCore

// How an operator input compared with the capability row when its check was
// made.
struct TLEInputDifferences {
  bool candidates = false;  // a choice whose candidate count differs from the row's
  bool min = false;         // min length / min value differs from the row's lower bound
  bool max = false;         // max length / max value differs from the row's upper bound
};

class TLUI_EXPORT TLEAttributeCheck {
 public:
  TLEAttributeCheck(TLCore::TLServiceItem* item, int attribute);
  TLEAttributeCheck(const TLEAttributeCheck&) = delete;
  TLEAttributeCheck& operator=(const TLEAttributeCheck&) = delete;

  int GetSerial() const { return serial_; }
  int GetAttribute() const { return attribute_; }
  TLCore::TLServiceItem* GetItem() const { return item_; }
  // The operator input attached to the attribute; null when the item has none.
  TLCore::TLEditItemDetailInfo* GetInput() const { return input_; }
  const TLEInputDifferences& GetDifferences() const { return differences_; }

  const char* GetAttributeDisplayName() const;
  // 0 when the models have no row for the attribute.
  int GetCheckClass() const;
  TLCore::TLVariant GetCurrentValue() const;
  bool GetRow(TLEAttsInfo& row) const;
  bool IsConsistent() const;
  // Whether the operator input changed.
  bool Repair();

  // The same steps against a given row (what the members do with GetRow).
  // Class 1 keyword choice, 2 text, 3 number, 0 anything else.
  static int InputClass(TLCore::TLEditItemDetailInfo* input, const TLEAttsInfo& row);
  static int CheckClass(TLCore::TLEditItemDetailInfo* input, const TLEAttsInfo& row);
  static bool IsValueConsistent(const TLCore::TLVariant& value, int check_class,
                                const TLEAttsInfo& row);
  static TLEInputDifferences Compare(TLCore::TLEditItemDetailInfo* input, const TLEAttsInfo& row);
  static bool RepairInput(TLCore::TLEditItemDetailInfo* input, const TLEAttsInfo& row,
                          const TLEInputDifferences& differences);

 private:
  int serial_;
  TLCore::TLEditItemDetailInfo* input_ = nullptr;
  TLCore::TLServiceItem* item_;
  int attribute_;
  TLEInputDifferences differences_;
};

class TLEFlowCheckNode;

class TLUI_EXPORT TLEFlowCheckTree {
 public:
  // One node per top-level service item of PROCESS, in order, each with the
  // tree of its following items.
  explicit TLEFlowCheckTree(TLCore::TLDocumentProcess* process);
  ~TLEFlowCheckTree();
  TLEFlowCheckTree(const TLEFlowCheckTree&) = delete;
  TLEFlowCheckTree& operator=(const TLEFlowCheckTree&) = delete;

  // Appends every node, depth first, a node before its children; the count
  // of OUT afterwards.
  int CollectNodes(std::vector<TLEFlowCheckNode*>& out) const;
  void FillAllMissingDefaults();
  // False with the first active node holding an inconsistent check and that
  // check; true when everything is consistent.
  bool FindFirstMismatch(TLEFlowCheckNode*& node, TLEAttributeCheck*& check) const;
  // Repairs every check of every node; whether anything changed.
  bool RepairAll();

 private:
  friend class TLEFlowCheckNode;
  explicit TLEFlowCheckTree(TLCore::TLServiceItem* parent);
  std::vector<std::unique_ptr<TLEFlowCheckNode>> nodes_;
};

class TLUI_EXPORT TLEFlowCheckNode {
 public:
  explicit TLEFlowCheckNode(TLCore::TLServiceItem* item);
  TLEFlowCheckNode(const TLEFlowCheckNode&) = delete;
  TLEFlowCheckNode& operator=(const TLEFlowCheckNode&) = delete;

  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  int GetSerial() const { return serial_; }
  TLCore::TLServiceItem* GetItem() const { return item_; }
  const std::vector<std::unique_ptr<TLEAttributeCheck>>& GetChecks() const { return checks_; }
  const TLEFlowCheckTree& GetChildren() const { return children_; }
  TLEFlowCheckTree& GetChildren() { return children_; }

 private:
  bool active_ = true;
  int serial_;
  TLCore::TLServiceItem* item_;
  std::vector<std::unique_ptr<TLEAttributeCheck>> checks_;
  TLEFlowCheckTree children_;
};

// A change of the device models with the operator inputs following it: the
// inputs of PROCESS are compared with the models chosen so far before CHANGE
// applies new ones, and repaired against the new ones afterwards, so that a
// limit left at the old model's bound takes the new bound and a list that
// offered all the old model's candidates offers all the new one's.  CHANGE's
// answer; nothing is repaired when it refuses (or PROCESS is null).
TLUI_EXPORT bool TLEChangeModelsAndRepair(TLCore::TLDocumentProcess* process,
                                          const std::function<bool()>& change);
