// Any bytes as a sequence of edits followed by a job-template document: the
// bytes before the first '<' are the edits, the rest is the document.  When
// the library reads the document, the flow runs its opening checks and
// builds; the edits (delete, move, insert, change a value, undo) are made as
// a user makes them, through the flow's commands and their enabling rules;
// then the flow validates, commits and the document is written.  The written
// text must read back into the flow the view showed (the same services in
// the same tree), and a document without edits keeps every service.  A
// document is refused or kept whole, never a crash.
#include "TLEFlowController.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <fd/ui_test_seam.h>
#include <tldevadapter.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

int CountItems(TLCore::TLServiceItem* item, int depth = 0) {
  if (!item || depth > 10000) return 0;
  int count = 1;
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
    count += CountItems(item->GetNextServiceItem(i), depth + 1);
  return count;
}

int CountAll(TLCore::TLDirectionsDocument* document) {
  TLCore::TLDocumentProcess* process = document->GetDocumentProcess();
  int count = 0;
  for (int i = 0; process && i < process->GetNextServiceItemCount(); ++i)
    count += CountItems(process->GetNextServiceItem(i));
  return count;
}

// The tree of services the flow shows: each node's kind with its followers
// in branch order, e.g. "0(1(7,5))".
void AppendShape(const TLEFlowNode* node, std::string& out) {
  out += std::to_string(node->GetKind());
  if (node->GetChildren().empty()) return;
  out += '(';
  for (std::size_t i = 0; i < node->GetChildren().size(); ++i) {
    if (i > 0) out += ',';
    AppendShape(node->GetChildren()[i], out);
  }
  out += ')';
}

std::string Shape(const TLEFlowController& flow) {
  std::string out;
  AppendShape(flow.GetRoot(), out);
  return out;
}

constexpr unsigned kInsertCommands[] = {
    TLE_CMD_INSERT_SCAN,  TLE_CMD_INSERT_BOX,  TLE_CMD_INSERT_PRINT,         TLE_CMD_INSERT_FAX,
    TLE_CMD_INSERT_IFAX, TLE_CMD_INSERT_MAIL, TLE_CMD_INSERT_FILE_TRANSFER, TLE_CMD_INSERT_EXTERNAL};

// Plays the edits of the input on the flow.  The flow offers no undo of its
// own: an undo takes the last edit back by its inverse where the flow has
// one (an inserted service deleted, a move up moved down again, a changed
// value set back) and is ignored otherwise.
class EditPlayer {
 public:
  explicit EditPlayer(TLEFlowController& flow) : flow_(flow) {}

  void Play(const std::uint8_t* edits, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) Edit(edits[i], edits[i + 1]);
  }

 private:
  enum class Last { kNone, kInsert, kMoveUp, kMoveDown, kValue };

  TLEFlowNode* Pick(std::uint8_t which) const {
    const std::vector<TLEFlowNode*>& order = flow_.GetTabOrder();
    return order.empty() ? nullptr : order[which % order.size()];
  }
  bool Exists(const TLEFlowNode* node) const {
    const std::vector<TLEFlowNode*>& order = flow_.GetTabOrder();
    return std::find(order.begin(), order.end(), node) != order.end();
  }
  bool Run(TLEFlowNode* node, unsigned command) {
    flow_.Select(node);
    if (!flow_.IsCommandEnabled(command)) return false;
    flow_.RunCommand(command);
    return true;
  }

  void Edit(std::uint8_t op, std::uint8_t arg) {
    TLEFlowNode* node = Pick(arg);
    switch (op % 5) {
      case 0:  // delete
        Run(node, TLE_CMD_DELETE);
        last_ = Last::kNone;
        return;
      case 1:  // move: up, down, or dragged behind another node
        if (op & 0x10) {
          TLEFlowNode* target = Pick(static_cast<std::uint8_t>((op >> 5) ^ (arg >> 3)));
          if (node && target && node != flow_.GetRoot()) flow_.DropNode(node, target);
          last_ = Last::kNone;
        } else {
          const bool up = op & 0x08;
          last_ = Last::kNone;
          if (Run(node, up ? TLE_CMD_MOVE_UP : TLE_CMD_MOVE_DOWN)) {
            last_ = up ? Last::kMoveUp : Last::kMoveDown;
            last_node_ = node;
          }
        }
        return;
      case 2: {  // insert a service after the node
        const std::size_t before = flow_.GetTabOrder().size();
        last_ = Last::kNone;
        if (Run(node, kInsertCommands[(op >> 3) % std::size(kInsertCommands)]) &&
            flow_.GetTabOrder().size() > before) {
          last_ = Last::kInsert;
          last_node_ = flow_.GetNodes().back();
        }
        return;
      }
      case 3:  // change a value to one of its model's candidates
        ChangeValue(node, op >> 3);
        return;
      default:
        Undo();
        return;
    }
  }

  void ChangeValue(TLEFlowNode* node, int choice) {
    last_ = Last::kNone;
    TLCore::TLServiceItem* item = node ? node->GetItem() : nullptr;
    if (!item || !node->IsEditable() || !TLEFlowController::IsItemEditable(item)) return;
    const TLEAttsInfo* rows = TLEGetAttsTable(node->GetKind());
    const int count = TLEGetAttsTableSize(node->GetKind());
    if (!rows || count <= 0) return;
    const TLEAttsInfo& row = rows[choice % count];
    int candidates = 0;
    while (row.values && row.values[candidates] != TLE_VALUES_END) ++candidates;
    if (candidates == 0) return;
    const auto attribute = static_cast<TLCore::TLOIDs>(row.attribute);
    last_had_value_ = item->GetAttributeValue(last_value_, attribute, 0) == 0;
    const TLCore::TLVariant value(static_cast<TLCore::TLOIDs>(row.values[(choice >> 4) % candidates]));
    if (item->SetAttributeValue(attribute, value, 0) != 0) return;
    TLESetModified(true);
    last_ = Last::kValue;
    last_node_ = node;
    last_item_ = item;
    last_attribute_ = row.attribute;
  }

  void Undo() {
    const Last last = last_;
    last_ = Last::kNone;
    if (last == Last::kNone || !Exists(last_node_)) return;
    switch (last) {
      case Last::kInsert:
        Run(last_node_, TLE_CMD_DELETE);
        return;
      case Last::kMoveUp:
        Run(last_node_, TLE_CMD_MOVE_DOWN);
        return;
      case Last::kMoveDown:
        Run(last_node_, TLE_CMD_MOVE_UP);
        return;
      case Last::kValue: {
        if (last_node_->GetItem() != last_item_) return;
        const auto attribute = static_cast<TLCore::TLOIDs>(last_attribute_);
        if (last_had_value_) {
          last_item_->SetAttributeValue(attribute, last_value_, 0);
        } else {
          last_item_->RemoveAttributeValue(attribute);
        }
        return;
      }
      default:
        return;
    }
  }

  TLEFlowController& flow_;
  Last last_ = Last::kNone;
  TLEFlowNode* last_node_ = nullptr;
  TLCore::TLServiceItem* last_item_ = nullptr;
  int last_attribute_ = 0;
  bool last_had_value_ = false;
  TLCore::TLVariant last_value_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    TLA_Init("1.3.6.1.4.1.297.1.11.93.1.31.1.1.1");
    TLEUpdateCapabilities();
    return true;
  }();
  (void)ready;
  const std::uint8_t* start = static_cast<const std::uint8_t*>(std::memchr(data, '<', size));
  if (!start) return 0;
  const std::size_t edits = static_cast<std::size_t>(start - data);
  const std::string text(reinterpret_cast<const char*>(start), size - edits);
  TLCore::TLDirectionsDocument* document = nullptr;
  if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != 0 || !document)
    return 0;
  TLESetCurrentDocument(document);
  fd::ui::BoxAnswerer yes({}, fd::ui::IDYES);
  const int before = CountAll(document);
  std::string shown, written;
  {
    TLEFlowController flow;
    if (!flow.BuildFromDocument(document)) {
      TLESetCurrentDocument(nullptr);
      return 0;
    }
    EditPlayer(flow).Play(data, edits);
    flow.ValidateForSave();
    flow.CheckAgainstDevice();
    flow.CommitToDocument();
    if (edits < 2 && CountAll(document) != before) std::abort();
    if (document->WriteToBuff() != 0 || !document->GetBuff()) std::abort();
    shown = Shape(flow);
    written = document->GetBuff();
  }
  // The written text holds the services the flow showed, in the same tree.
  TLCore::TLDirectionsDocument* reread = nullptr;
  if (TLCore::TLDirectionsDocument::CreateInstanceEx(written.c_str(), &reread) != 0 || !reread)
    std::abort();
  TLESetCurrentDocument(reread);
  {
    TLEFlowController flow;
    if (!flow.BuildFromDocument(reread) || Shape(flow) != shown) std::abort();
  }
  TLESetCurrentDocument(nullptr);
  return 0;
}
