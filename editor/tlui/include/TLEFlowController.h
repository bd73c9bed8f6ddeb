// The flow of a job template without any window: the nodes of the flow view
// with their service items, the selection, the commands (insert, cut, copy,
// paste, delete, move, reset) with their enabling rules, the clipboard of one
// service's settings, drops of one node onto another, and the bridge to the
// document: building the flow from an opened document with its checks,
// writing the order back, validating before a save, checking against a new
// model selection and the error-notification settings.  The flow view and
// the item buttons only show it and forward input to it.
#pragma once

#include <tlui_export.h>

#include "TLEFlowNode.h"

#include <TLCore/TLVariant.h>

#include <memory>
#include <string>
#include <vector>

class TLEFrameIf;
namespace TLCore {
class TLDirectionsDocument;
class TLServiceItem;
}  // namespace TLCore

// Command numbers of the flow (menus, toolbar and the context menu).
enum TLEFlowCommand : unsigned {
  TLE_CMD_INSERT_SCAN = 32794,
  TLE_CMD_INSERT_BOX = 32795,
  TLE_CMD_INSERT_PRINT = 32796,
  TLE_CMD_INSERT_FAX = 32797,
  TLE_CMD_INSERT_IFAX = 32798,
  TLE_CMD_INSERT_FILE_TRANSFER = 32799,
  TLE_CMD_INSERT_MAIL = 32800,
  TLE_CMD_INSERT_EXTERNAL = 32801,
  TLE_CMD_CUT = 32815,
  TLE_CMD_COPY = 32816,
  TLE_CMD_PASTE = 32817,
  TLE_CMD_DELETE = 32818,
  TLE_CMD_MOVE_DOWN = 32820,
  TLE_CMD_RESET = 32821,
  TLE_CMD_MOVE_UP = 32823,
};

// Most buttons (start node included) the commands let a flow hold.
constexpr int TLE_FLOW_MAX_BUTTONS = 32;

// One copied setting: a simple setting (structure 70000) or a member of a
// structured setting.
struct TLEClipValue {
  TLCore::TLVariant value;
  int attribute = 70000;
  int structure = 70000;
};

// The settings of one copied service.
class TLUI_EXPORT TLEFlowClipboard {
 public:
  bool HasContent() const { return !values_.empty(); }
  int GetKind() const { return kind_; }
  const std::vector<TLEClipValue>& GetValues() const { return values_; }
  const std::vector<TLEClipValue>& GetStructured() const { return structured_; }
  // The first value of every setting of KIND's capability table, and every
  // value of every member of every structured setting of ITEM.
  void Copy(TLCore::TLServiceItem* item, int kind);
  // Writes them into ITEM; failures are logged and the next value follows.
  void Paste(TLCore::TLServiceItem* item) const;

 private:
  int kind_ = 0;
  std::vector<TLEClipValue> values_;
  std::vector<TLEClipValue> structured_;
};

// What the flow tells its view.
class TLUI_EXPORT TLEFlowObserver {
 public:
  virtual ~TLEFlowObserver();
  virtual void OnNodeAdded(TLEFlowNode*) {}
  // Before the node is destroyed.
  virtual void OnNodeRemoved(TLEFlowNode*) {}
  // Cells changed: place every button again and repaint.
  virtual void OnLayoutChanged() {}
  virtual void OnScrollSizeChanged() {}
  // The selection moved to NODE (null: cleared); the view focuses its button.
  virtual void OnSelectionChanged(TLEFlowNode*) {}
  // Scroll so that NODE's corner is visible.
  virtual void OnShowNode(TLEFlowNode*) {}
};

class TLUI_EXPORT TLEFlowController : private TLEFlowNodeHost {
 public:
  // FRAME may be null: every service counts as supported and the frame's
  // notifications are skipped.
  explicit TLEFlowController(TLEFrameIf* frame = nullptr);
  ~TLEFlowController() override;
  TLEFlowController(const TLEFlowController&) = delete;
  TLEFlowController& operator=(const TLEFlowController&) = delete;

  void SetObserver(TLEFlowObserver* observer) { observer_ = observer; }
  void SetFrame(TLEFrameIf* frame) { frame_ = frame; }
  // Message boxes' owner window.
  void SetOwnerWindow(class QWidget* owner) { owner_ = owner; }

  TLEFlowNode* GetRoot() const { return nodes_.front().get(); }
  // Every node, the start node first, then in order of creation.
  std::vector<TLEFlowNode*> GetNodes() const;
  int GetNodeCount() const { return static_cast<int>(nodes_.size()); }
  const std::vector<TLEFlowNode*>& GetTabOrder() const { return tab_order_; }
  TLEFlowNode* GetSelected() const { return selected_; }
  // Selects NODE (null clears) and tells the view.
  void Select(TLEFlowNode* node);
  // The node after the selected one in tab order whose ENABLED answers true,
  // else the first node; null when nothing is selected.
  TLEFlowNode* NextInTabOrder(bool (*enabled)(TLEFlowNode*) = nullptr) const;
  // Scroll extent: the largest button corner + 66 in both directions.
  void GetScrollSize(int& width, int& height) const;
  TLEFlowClipboard& GetClipboard() { return clipboard_; }
  TLCore::TLDirectionsDocument* GetDocument() const { return document_; }

  // Appends a node of KIND after TARGET showing ITEM (null: a new item);
  // null when refused.  The selection does not move.
  TLEFlowNode* InsertNode(TLEFlowNode* target, int kind, TLCore::TLServiceItem* item);
  // A palette drop: a new node of KIND after the selected node.
  TLEFlowNode* InsertFromPalette(int kind);
  // DRAGGED moves after TARGET when the rules allow; else message 1011.
  bool DropNode(TLEFlowNode* dragged, TLEFlowNode* target);
  bool CanPaste() const;

  // Commands and their enabling rules.
  bool IsCommandEnabled(unsigned command) const;
  // Whether COMMAND is one of the flow's.
  static bool IsFlowCommand(unsigned command);
  void RunCommand(unsigned command);

  // Document side.
  static bool IsItemEditable(TLCore::TLServiceItem* item);
  // Builds the flow of DOCUMENT (after its opening checks); false refuses
  // the document with the session's last result set.
  bool BuildFromDocument(TLCore::TLDirectionsDocument* document);
  // Writes the flow's order into the document; deletes removed services.
  int CommitToDocument();
  bool ValidateForSave();
  bool CheckAgainstDevice();
  void SetErrorNotification(TLCore::TLServiceItem* item, const std::vector<std::string>& addresses,
                            const std::string& subject, const std::string& comment);
  void ApplyErrorNotification(const std::vector<std::string>& addresses,
                              const std::string& subject, const std::string& comment);
  void ClearErrorNotification();
  bool ReadErrorNotification(std::vector<std::string>& addresses, std::string& subject,
                             std::string& comment) const;
  bool HasNonEditableItem() const;
  bool HasFaxOrFileTransfer() const;

 private:
  void OnNodeFocus(TLEFlowNode* node) override;
  TLEFlowNode* AddNode(int kind, TLCore::TLServiceItem* item);
  void DestroyNode(TLEFlowNode* node);
  void RebuildTabOrder();
  void LayoutChanged();
  bool InsertRule(unsigned command, int kind) const;
  bool EditRule(int op) const;
  TLCore::TLServiceItem* CreateServiceItem(int kind, TLCore::TLServiceItem* parent);
  void RemoveKindAttributes(TLEFlowNode* node);
  void Delete();
  void ClearOperatorInput();
  bool OpeningChecks();
  bool BuildBranch(TLCore::TLServiceItem* item, TLEFlowNode* node);
  void ModifiedAndSelectionChanged();

  TLEFrameIf* frame_;
  TLEFlowObserver* observer_ = nullptr;
  class QWidget* owner_ = nullptr;
  std::vector<std::unique_ptr<TLEFlowNode>> nodes_;
  std::vector<TLEFlowNode*> tab_order_;
  // Every service item a node was made for; the commit deletes those whose
  // node is gone.
  std::vector<TLCore::TLServiceItem*> items_;
  TLEFlowNode* selected_ = nullptr;
  TLCore::TLDirectionsDocument* document_ = nullptr;
  TLEFlowClipboard clipboard_;
  // While building: the frame is told once at the end.
  bool building_ = false;
};

// Kind whose insert command COMMAND is (0 for other commands).
TLUI_EXPORT int TLEInsertCommandKind(unsigned command);
// Whether TEXT is a valid retry count (0 to 5) / interval (30 to 300): not
// empty, only "+-0123456789", and the leading number in range.
TLUI_EXPORT bool TLEIsValidRetryCount(const char* text);
TLUI_EXPORT bool TLEIsValidRetryInterval(const char* text);
