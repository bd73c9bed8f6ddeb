// The flow and its document: building the flow from an opened document with
// the checks and clean-ups an opened document gets, writing the order of the
// services back, validating before a save, checking against a new model
// selection, and the error-notification settings of fax and file transfer.
#include "TLEFlowController.h"

#include "TLEAttributeValidation.h"
#include "TLEFlowCheckTree.h"
#include "TLEFrameIf.h"
#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <fd/ui.h>
#include <tldevadapter.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TLCore::TLEditItemDetailInfo;
using TLCore::TLServiceItem;
using TLCore::TLVariant;

// Turns an opened document into the flow's nodes and writes the nodes back into the document's
// process. On opening, checks that may ask the user run first, then defaults are filled and nodes
// are inserted branch by branch while formats and magnifications are normalised; repairs run only
// once the whole flow has been placed. On writing back, the service items are unhooked from each
// other, relinked in node order, and those without a node are deleted. Nodes and document share
// the same item pointers, so a change made through one is seen through the other. Further methods
// validate before a save, test the flow against the current model and spread one error
// notification over several services.
constexpr int kFormat = 70100;
constexpr int kFormatReplacement = 70101;
constexpr int kFormatReplaced = 70105;
constexpr int kIsotropic = 71420;
constexpr int kMagnificationFirst = 71301;
constexpr int kMagnificationLast = 71331;
// Lies inside the first-to-last range above, so a candidate already set to this keyword is left as
// it is by NormaliseMagnification.
constexpr int kMagnificationAuto = 71330;
constexpr int kScanWidth = 71506;
constexpr int kScanHeight = 71507;
constexpr int kBoxNumber = 71800;
constexpr int kFaxBoxNumber = 73150;
constexpr int kNotifyAddress = 72009;
constexpr int kNotifySubject = 72010;
constexpr int kNotifyComment = 72011;
constexpr int kLabel = 77002;
constexpr int kAssociatedBy = 77011;
constexpr int kRetryCount = 77020;
constexpr int kRetryInterval = 77021;

TLCore::TLOIDs oid(int id) { return static_cast<TLCore::TLOIDs>(id); }

std::string TextOf(const TLVariant& value) {
  if (value.IsUndefined()) return {};
  const char* text = static_cast<const char*>(value);
  return text ? text : "";
}

// Yields the name the library gives a keyword id. Formats are compared by this name, not by
// number, so both sides of a comparison must come from GetName.
std::string KeywordText(int id) {
  const char* name = TLVariant(oid(id)).GetName();
  return name ? name : "";
}

// Keyword text of a value or candidate (empty when it has none).
std::string NameOf(const TLVariant& value) {
  if (value.IsUndefined()) return {};
  const char* name = value.GetName();
  return name ? name : "";
}

// Returns 0 for a null item or one without meta data, so callers can compare the kind without a
// null check of their own.
int KindOf(TLServiceItem* item) {
  TLCore::TLServiceItemMeta* meta = item ? item->GetMeta() : nullptr;
  return meta ? TLEToEditorServiceType(meta->GetServiceType()) : 0;
}

// The operator input bound to ATTRIBUTE; null when the item has none.
TLEditItemDetailInfo* InputOf(TLServiceItem* item, int attribute) {
  TLCore::TLServiceItemMeta* meta = item->GetMeta();
  TLCore::TLAttributeMeta* attribute_meta = meta ? meta->GetAttribute(oid(attribute)) : nullptr;
  if (!attribute_meta) return nullptr;
  TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(attribute_meta);
  // GetEditItemDetailInfo hands back a reference and cannot be null; the unknown type is what
  // marks an attribute without an input.
  return input.GetType() == TLEditItemDetailInfo::eUnknownItem ? nullptr : &input;
}

std::string LabelOf(TLServiceItem* item) {
  TLVariant label;
  if (!item || item->GetAttributeValue(label, oid(kLabel), 0) != 0) return {};
  return TextOf(label);
}

// Core calls report success as 0. A failure is only logged here, so the callers carry on with
// their next step.
void LogFailure(int core_result) {
  if (core_result != 0) TLE_LOG_RESULT(TLEConvertCoreResult(core_result));
}

// Counts over the item and all its followers. One item adds at most 2: one for its value and one
// for its candidate list, however many candidates match. With a matching value and three matching
// candidates the result is 2. OpeningChecks only asks whether the sum is above zero.
int CountFormatProblems(TLServiceItem* item) {
  int problems = 0;
  const int kind = KindOf(item);
  if (kind == 7 || kind == 9) {
    TLVariant format;
    const int result = item->GetAttributeValue(format, oid(kFormat), 0);
    if (result != 0) {
      LogFailure(result);
    } else if (NameOf(format) == KeywordText(kFormatReplaced)) {
      ++problems;
    }
  }
  if (TLEditItemDetailInfo* input = InputOf(item, kFormat);
      input && input->GetType() == TLEditItemDetailInfo::eChoice) {
    int count = 0;
    input->GetCandidateCount(count);
    for (int i = 0; i < count; ++i) {
      TLVariant candidate;
      if (input->GetCandidateValue(i, candidate) == 0 &&
          NameOf(candidate) == KeywordText(kFormatReplaced)) {
        ++problems;
        break;
      }
    }
  }
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
    problems += CountFormatProblems(item->GetNextServiceItem(i));
  return problems;
}

// False when the user refuses to have the scan size brought into range.
bool CheckScanSize(TLServiceItem* item) {
  // Other kinds pass unchecked. The function does not descend to followers, so only the items
  // handed in by OpeningChecks, the top-level ones, are looked at.
  if (KindOf(item) != 1) return true;
  TLVariant w, h;
  // Unless both sides can be read there is nothing to bring into range, and the item passes.
  if (item->GetAttributeValue(w, oid(kScanWidth), 0) != 0 ||
      item->GetAttributeValue(h, oid(kScanHeight), 0) != 0) {
    return true;
  }
  const int width = static_cast<int>(w), height = static_cast<int>(h);
  // Width is held to 15..297 and height to 15..432, each on its own: 300 x 400 becomes 297 x 400,
  // and 10 x 500 becomes 15 x 432. A size on a limit stays unchanged and raises no question.
  const int clamped_width = std::clamp(width, 15, 297);
  const int clamped_height = std::clamp(height, 15, 432);
  if (clamped_width == width && clamped_height == height) return true;
  if (TLEMessageBox(57350, fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION) != fd::ui::IDYES)
    return false;
  LogFailure(item->SetAttributeValue(oid(kScanWidth), TLVariant(clamped_width), 0));
  LogFailure(item->SetAttributeValue(oid(kScanHeight), TLVariant(clamped_height), 0));
  TLESetModified(true);
  return true;
}

// Null, empty text and text with other characters than signs and digits fail before the number is
// read, so "2.5" and " 3" are refused. Both limits belong to the valid range.
bool IsValidRetryText(const char* text, int min, int max) {
  if (!text || !*text || std::strspn(text, "+-0123456789") != std::strlen(text)) return false;
  const int value = std::atoi(text);
  return value >= min && value <= max;
}

bool CheckRetry(TLServiceItem* item) {
  const int kind = KindOf(item);
  if (kind != 6 && kind != 7 && kind != 9) return true;
  TLVariant count;
  const bool count_read = item->GetAttributeValue(count, oid(kRetryCount), 0) == 0;
  // A count that cannot be read is no reason to refuse the document; only one that is present and
  // out of range is.
  if (count_read && !TLEIsValidRetryCount(TextOf(count).c_str())) return false;
  TLVariant interval;
  const int result = item->GetAttributeValue(interval, oid(kRetryInterval), 0);
  // A missing interval is filled with "30" only when a count exists, since the two belong
  // together. The item passes either way, as it does below when the interval cannot be read for
  // another reason.
  if (result == TLCore::eNotFound) {
    if (count_read) LogFailure(item->SetAttributeValue(oid(kRetryInterval), TLVariant("30"), 0));
    LogFailure(result);
    return true;
  }
  if (result != 0) {
    LogFailure(result);
    return true;
  }
  return TLEIsValidRetryInterval(TextOf(interval).c_str());
}

// Stops at the first invalid item, so followers behind it are neither checked nor given a default
// interval.
bool CheckRetryTree(TLServiceItem* item) {
  if (!CheckRetry(item)) return false;
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
    if (!CheckRetryTree(item->GetNextServiceItem(i))) return false;
  return true;
}

// Swaps the replaced format for its replacement in the attribute value, the input's candidates and
// the input's value. Does nothing for kinds other than 7 and 9 or when the kind has no format row.
// OpeningChecks has asked the user by then, so no question is raised here.
void NormaliseFormat(TLServiceItem* item, int kind) {
  TLEAttsInfo row;
  if ((kind != 7 && kind != 9) || !TLEFindAttsInfo(kind, kFormat, row)) return;
  const std::string replaced = KeywordText(kFormatReplaced);
  const std::string replacement = KeywordText(kFormatReplacement);
  TLVariant format;
  if (item->GetAttributeValue(format, oid(kFormat), 0) == 0 && NameOf(format) == replaced)
    LogFailure(item->SetAttributeValue(oid(kFormat), TLVariant(oid(kFormatReplacement)), 0));
  TLEditItemDetailInfo* input = InputOf(item, kFormat);
  if (!input || input->GetType() != TLEditItemDetailInfo::eChoice) return;
  int count = 0;
  input->GetCandidateCount(count);
  auto candidate_name = [&](int i) {
    TLVariant value;
    return input->GetCandidateValue(i, value) == 0 ? NameOf(value) : std::string();
  };
  int matches = 0;
  for (int i = 0; i < count; ++i) matches += candidate_name(i) == replaced;
  if (matches == 0) return;
  // Remembered before any candidate is removed, because the decision at the end must rest on the
  // value the input had at the start.
  const bool value_was_replaced = NameOf(input->GetValue()) == replaced;
  // With nothing but replaced formats in the list, emptying it would leave no choice. The
  // replacement becomes the only candidate, the default and the value, whatever the value was
  // before.
  if (matches == count) {
    for (int i = count - 1; i >= 0; --i) LogFailure(input->RemoveCandidateValue(i));
    LogFailure(input->AddCandidateValue(replacement.c_str(), TLVariant(oid(kFormatReplacement)), true));
    LogFailure(input->SetValue(TLVariant(oid(kFormatReplacement))));
    return;
  }
  bool removed_default = false;
  // Runs from the back so that a removal does not shift the indexes still to be visited. With
  // candidates A, replaced, B, only index 1 goes, and the default flag is read before that, while
  // the candidate still exists.
  for (int i = count - 1; i >= 0; --i) {
    if (candidate_name(i) != replaced) continue;
    bool is_default = false;
    input->IsDefaultCandidate(i, is_default);
    removed_default = removed_default || is_default;
    LogFailure(input->RemoveCandidateValue(i));
  }
  // The count has changed through the removals; the search for an existing replacement must use
  // the new one, so that the replacement is not added twice.
  input->GetCandidateCount(count);
  int found = -1;
  for (int i = count - 1; i >= 0 && found < 0; --i)
    if (candidate_name(i) == replacement) found = i;
  if (found >= 0) {
    if (removed_default) LogFailure(input->IsDefaultCandidate(true, found));
  } else {
    // The new candidate takes over the default role only if a removed candidate held it; otherwise
    // the existing default stays.
    LogFailure(input->AddCandidateValue(replacement.c_str(), TLVariant(oid(kFormatReplacement)),
                                        removed_default));
  }
  if (value_was_replaced) LogFailure(input->SetValue(TLVariant(oid(kFormatReplacement))));
}

// Turns magnification candidates that are plain numbers into keywords, in place, so order and
// count of the list stay the same. Candidates that cannot be read are left alone.
void NormaliseMagnification(TLServiceItem* item, int kind) {
  if (kind != 1) return;
  TLEditItemDetailInfo* input = InputOf(item, kIsotropic);
  if (!input) return;
  int count = 0;
  input->GetCandidateCount(count);
  for (int i = 0; i < count; ++i) {
    int value = 0;
    if (input->GetCandidateValue(i, value) != 0) continue;
    if (value >= kMagnificationFirst && value <= kMagnificationLast) continue;
    int keyword = kMagnificationAuto;
    // The keyword is set again on failure, so the fallback to automatic holds even if the call has
    // written to its argument.
    if (!TLEGetMagnificationValue(value, keyword)) keyword = kMagnificationAuto;
    LogFailure(input->SetCandidateValue(TLVariant(oid(keyword)), i));
  }
}

// Detaches every following item below ITEM, deepest first, without
// deleting; each detached item is appended to OUT.
void DetachFollowers(TLServiceItem* item, std::vector<TLServiceItem*>& out) {
  while (item->GetNextServiceItemCount() > 0) {
    TLServiceItem* first = item->GetNextServiceItem(0);
    if (first && first->GetNextServiceItemCount() > 0) {
      // The first follower is emptied but not yet taken; the next pass of the loop finds it
      // without followers and extracts it. For ITEM with A followed by B, OUT receives B and then
      // A. ITEM itself is left to the caller.
      DetachFollowers(first, out);
    } else if (TLServiceItem* taken = item->ExtractNextServiceItem(0)) {
      out.push_back(taken);
    }
  }
}

std::string DocumentName(TLCore::TLDirectionsDocument* document) {
  TLCore::TLHeaderInfo* header = document ? document->GetHeaderInfo() : nullptr;
  const char* name = header ? header->GetName() : nullptr;
  return name ? name : "";
}

void ShowCannotEdit(TLCore::TLDirectionsDocument* document, QWidget* owner) {
  TLEMessageBox(TLEInsertTexts(TLELoadString(1030), {DocumentName(document)}),
                fd::ui::MB_ICONSTOP, owner);
}

}  // namespace

bool TLEIsValidRetryCount(const char* text) { return IsValidRetryText(text, 0, 5); }
// CheckRetry writes "30" as the default interval, so the lower limit must not rise above it
// without changing that default too; otherwise a document given the default would be refused at
// its next opening.
bool TLEIsValidRetryInterval(const char* text) { return IsValidRetryText(text, 30, 300); }

// An item is locked when it is null, an invoke item, or carries a non-empty associated-by text. A
// missing or unreadable attribute counts as editable.
bool TLEFlowController::IsItemEditable(TLServiceItem* item) {
  if (!item || item->IsInvokeItem()) return false;
  TLVariant by;
  if (item->GetAttributeValue(by, oid(kAssociatedBy), 0) != 0) return true;
  return TextOf(by).empty();
}

// Asks and checks before any node exists. A refusal by the user sets the result to cancelled,
// while a bad retry setting sets it to invalid format and shows a message, so callers can tell the
// two apart.
bool TLEFlowController::OpeningChecks() {
  TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
  if (!process) return true;
  int problems = 0;
  for (int i = 0; i < process->GetNextServiceItemCount(); ++i) {
    TLServiceItem* item = process->GetNextServiceItem(i);
    if (!item) continue;
    problems += CountFormatProblems(item);
    if (!CheckScanSize(item)) {
      TLESetLastResult(TLE_CANCELED);
      return false;
    }
  }
  if (problems > 0) {
    if (TLEMessageBox(1027, fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION, owner_) !=
        fd::ui::IDYES) {
      TLESetLastResult(TLE_CANCELED);
      return false;
    }
    // The formats themselves are replaced later, by NormaliseFormat during BuildBranch; the
    // document is marked as modified here because the user has just agreed to it.
    TLESetModified(true);
  }
  for (int i = 0; i < process->GetNextServiceItemCount(); ++i) {
    TLServiceItem* item = process->GetNextServiceItem(i);
    if (item && !CheckRetryTree(item)) {
      ShowCannotEdit(document_, owner_);
      TLESetLastResult(TLE_INVALID_FILE_FORMAT);
      return false;
    }
  }
  return true;
}

// Handles an item whose node has already been inserted, then inserts and descends into each
// follower in turn. A null node means the item could not be placed; the false result travels up
// through all levels and ends the build.
bool TLEFlowController::BuildBranch(TLServiceItem* item, TLEFlowNode* node) {
  if (!node) return false;
  if (!IsItemEditable(item)) node->SetEditable(false);
  NormaliseFormat(item, node->GetKind());
  NormaliseMagnification(item, node->GetKind());
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i) {
    TLServiceItem* next = item->GetNextServiceItem(i);
    if (!next || !BuildBranch(next, InsertNode(node, KindOf(next), next))) return false;
  }
  return true;
}

// DOCUMENT is stored before the checks and stays stored when they fail. A document without a
// process gives a flow without services and counts as success.
bool TLEFlowController::BuildFromDocument(TLCore::TLDirectionsDocument* document) {
  document_ = document;
  if (!document_ || !OpeningChecks()) return false;
  TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
  if (!process) return true;
  TLEFlowCheckTree tree(process);
  // Defaults are filled in before the nodes are built, so that insertion and normalising see the
  // completed items.
  tree.FillAllMissingDefaults();
  // The frame's selection display is refreshed once at the end rather than
  // after every inserted service.
  building_ = true;
  bool whole = true;
  for (int i = 0; whole && i < process->GetNextServiceItemCount(); ++i) {
    TLServiceItem* item = process->GetNextServiceItem(i);
    whole = item && BuildBranch(item, InsertNode(GetRoot(), KindOf(item), item));
  }
  building_ = false;
  // Only nodes of row 0 may branch; a fork found later inside a branch
  // would overlap the rows below it.
  for (const auto& node : nodes_) {
    if (node->GetChildren().size() > 1 && node->HasBranchAbove()) whole = false;
  }
  if (!whole) {
    // A service the flow cannot place would vanish from the view and from
    // the next save: refuse the document instead.
    ShowCannotEdit(document_, owner_);
    TLESetLastResult(TLE_INVALID_FILE_FORMAT);
    return false;
  }
  // Comes after the refusal above, so a document that cannot be shown whole is not repaired.
  tree.RepairAll();
  if (frame_ && GetNodeCount() > 1) {
    TLEFlowNode* last = nodes_.back().get();
    frame_->ShowItemInViews(last->GetItem(), last->GetKind());
    frame_->UpdateSelectionDisplay();
  }
  return true;
}

// Gives 1 in every case, also when there is no process to write to. Node pointers stay valid, but
// any pointer kept elsewhere to an item without a node in tab_order_ is dangling afterwards.
int TLEFlowController::CommitToDocument() {
  TLCore::TLDocumentProcess* process = document_ ? document_->GetDocumentProcess() : nullptr;
  if (!process) return 1;
  // The document's flow is taken apart without deleting anything and built
  // again from the nodes: the followers of the start node are the top-level
  // services (several of them stand side by side), so a top-level service
  // deleted or moved in the view is deleted or moved in the document too.
  std::vector<TLServiceItem*> taken;
  for (int i = 0; i < process->GetNextServiceItemCount(); ++i)
    if (TLServiceItem* item = process->GetNextServiceItem(i)) DetachFollowers(item, taken);
  while (process->GetNextServiceItemCount() > 0) {
    TLServiceItem* top = process->ExtractNextServiceItem(0);
    // Without this exit a failed extraction could leave the count above zero and the loop running
    // forever.
    if (!top) break;
    taken.push_back(top);
  }
  for (TLEFlowNode* child : GetRoot()->GetChildren())
    if (child->GetItem()) process->AddNextServiceItem(child->GetItem());
  // Relies on the items having been detached above; old links left in place would mix with the new
  // order.
  for (TLEFlowNode* node : tab_order_) node->LinkItems();
  // Items no node shows any more belong to removed services; nothing holds
  // them now.
  std::vector<TLServiceItem*> live;
  for (TLEFlowNode* node : tab_order_)
    if (node->GetItem()) live.push_back(node->GetItem());
  // items_ adds those items that were not hooked into the document. Example: the document holds A,
  // B, C, items_ holds A, B, C, D, and nodes remain for A and C. After merging, the set is A, B,
  // C, D, and B and D are deleted.
  taken.insert(taken.end(), items_.begin(), items_.end());
  std::sort(taken.begin(), taken.end());
  // An item is usually in both lists; without removing duplicates it would be deleted twice.
  // unique only joins neighbours, hence the sort.
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  for (TLServiceItem* item : taken) {
    if (std::find(live.begin(), live.end(), item) != live.end()) continue;
    TLServiceItem* doomed = item;
    TLCore::TLServiceItemMeta::DeleteInstance(doomed);
  }
  items_ = live;
  return 1;
}

// Stops at the first service that fails, selects it and shows it to the user. Box numbers are
// rewritten only after every checked service has passed, so a refused save leaves them as they
// were.
bool TLEFlowController::ValidateForSave() {
  if (GetNodeCount() < 3) {
    TLEMessageBox(1014, fd::ui::MB_ICONEXCLAMATION, owner_);
    return false;
  }
  for (TLEFlowNode* node : tab_order_) {
    TLServiceItem* item = node->GetItem();
    // Both flags are asked: the node's own, which BuildBranch clears, and the state of the item
    // itself. Locked services are not validated, as the user could not correct them.
    if (node->GetKind() == 0 || !item || !node->IsEditable() || !IsItemEditable(item)) continue;
    int attribute = 0, message = 0;
    if (ValidateServiceItem(node->GetKind(), item, &attribute, &message)) continue;
    Select(nullptr);
    // A message number of 0 means the validation has no text of its own; a general one is then
    // built from the service name and the attribute's display name.
    if (message != 0) {
      TLEMessageBox(static_cast<unsigned>(message), fd::ui::MB_ICONEXCLAMATION, owner_);
    } else {
      std::string kind_name;
      TLELoadServiceTypeName(node->GetKind(), kind_name);
      TLCore::TLAttributeMeta* meta =
          item->GetMeta() ? item->GetMeta()->GetAttribute(oid(attribute)) : nullptr;
      const char* display = meta ? meta->GetDisplayName() : nullptr;
      TLEMessageBox(TLEInsertTexts(TLELoadString(1018), {kind_name, display ? display : ""}),
                    fd::ui::MB_ICONEXCLAMATION, owner_);
    }
    Select(node);
    if (frame_) frame_->UpdateSelectionDisplay();
    if (observer_) observer_->OnShowNode(node);
    return false;
  }
  for (TLEFlowNode* node : tab_order_) {
    TLServiceItem* item = node->GetItem();
    if (!item || (node->GetKind() != 4 && node->GetKind() != 5)) continue;
    const int type = item->GetMeta() ? item->GetMeta()->GetServiceType() : 0;
    int attribute = 0;
    // The kind alone does not tell which attribute holds the number, so the service type decides.
    // Types outside these three leave the attribute at 0 and are skipped.
    if (type == TLCore::TLServiceItemMeta::eBoxIn || type == TLCore::TLServiceItemMeta::eBoxOut)
      attribute = kBoxNumber;
    if (type == TLCore::TLServiceItemMeta::eFax) attribute = kFaxBoxNumber;
    if (attribute == 0) continue;
    TLVariant number;
    const int result = item->GetAttributeValue(number, oid(attribute), 0);
    if (result != 0) {
      LogFailure(result);
      continue;
    }
    const std::string text = TextOf(number);
    // An empty number stays empty; sent through the conversion below it would turn into a number
    // nobody entered.
    if (text.empty()) continue;
    const std::string four = TLENumberToText(TLETextToNumber(text.c_str()));
    LogFailure(item->SetAttributeValue(oid(attribute), TLVariant(four.c_str()), 0));
  }
  RemoveEmptyEditGroups();
  return true;
}

// Tests in three stages, each ending at its first problem with one message: whether each service
// may follow its predecessor, whether the frame supports the kinds, and whether attribute values
// fit. The return value is false only after a message has been shown.
bool TLEFlowController::CheckAgainstDevice() {
  auto refuse = [&](TLServiceItem* item) {
    TLEMessageBox(TLEInsertTexts(TLELoadString(1040), {LabelOf(item)}),
                  fd::ui::MB_ICONEXCLAMATION, owner_);
    return false;
  };
  int input_kind = 0;
  for (TLEFlowNode* node : tab_order_) {
    for (TLEFlowNode* child : node->GetChildren()) {
      if (node->GetKind() == 0) {
        // Children of the start node are taken as the input and not tested themselves. tab_order_
        // must therefore bring that node before the others, or they would be tested with input
        // kind 0.
        input_kind = child->GetKind();
      } else if (!TLA_IsAvailableAct4NextItem(static_cast<TLE_item_t>(input_kind), node->GetKind(),
                                              static_cast<TLE_item_t>(child->GetKind()),
                                              TLE_OP_APPEND, nullptr)) {
        return refuse(child->GetItem());
      }
    }
  }
  for (TLEFlowNode* node : tab_order_)
    if (frame_ && !frame_->IsServiceSupported(node->GetKind())) return refuse(node->GetItem());
  TLCore::TLDocumentProcess* process = document_ ? document_->GetDocumentProcess() : nullptr;
  if (!process) return true;
  TLEFlowCheckTree tree(process);
  std::vector<TLEFlowCheckNode*> checked;
  tree.CollectNodes(checked);
  // Set before the search, with the same rule for locked items that ValidateForSave uses.
  for (TLEFlowCheckNode* node : checked) node->SetActive(IsItemEditable(node->GetItem()));
  TLEFlowCheckNode* node = nullptr;
  TLEAttributeCheck* check = nullptr;
  // True from the search means that everything fits. A mismatch reported without its node or check
  // cannot be described to the user and passes as well.
  if (tree.FindFirstMismatch(node, check) || !node || !check) return true;
  const std::string label = LabelOf(node->GetItem());
  const char* display = check->GetAttributeDisplayName();
  const std::string name = display ? display : "";
  std::string text;
  if (check->GetCheckClass() == 1) {
    text = TLEInsertTexts(TLELoadString(1041), {label, name, NameOf(check->GetCurrentValue())});
  } else {
    TLEAttsInfo row;
    check->GetRow(row);
    text = TLEInsertTexts(TLELoadString(1045),
                          {label, name, std::to_string(row.minimum == 0 ? 1 : row.minimum),
                           std::to_string(row.maximum)});
  }
  TLEMessageBox(text, fd::ui::MB_ICONEXCLAMATION, owner_);
  return false;
}

// Each address goes to its own index, two addresses to 0 and 1, while subject and comment have one
// value each. With an empty list the subject and comment are still written.
void TLEFlowController::SetErrorNotification(TLServiceItem* item,
                                             const std::vector<std::string>& addresses,
                                             const std::string& subject,
                                             const std::string& comment) {
  if (!item) return;
  for (std::size_t i = 0; i < addresses.size(); ++i)
    LogFailure(item->SetAttributeValue(oid(kNotifyAddress), TLVariant(addresses[i].c_str()),
                                       static_cast<int>(i)));
  LogFailure(item->SetAttributeValue(oid(kNotifySubject), TLVariant(subject.c_str()), 0));
  LogFailure(item->SetAttributeValue(oid(kNotifyComment), TLVariant(comment.c_str()), 0));
}

// Writes the same settings to every service of kind 5 or 9, which is what lets
// ReadErrorNotification be content with the first one it finds.
void TLEFlowController::ApplyErrorNotification(const std::vector<std::string>& addresses,
                                               const std::string& subject,
                                               const std::string& comment) {
  for (const auto& node : nodes_)
    if (node->GetKind() == 5 || node->GetKind() == 9)
      SetErrorNotification(node->GetItem(), addresses, subject, comment);
}

void TLEFlowController::ClearErrorNotification() {
  for (const auto& node : nodes_) {
    TLServiceItem* item = node->GetItem();
    if (!item || (node->GetKind() != 5 && node->GetKind() != 9)) continue;
    // The removal call takes no index, so it is repeated as often as there were addresses. The
    // count is read once, which keeps the loop finite even if a removal fails.
    for (int n = item->GetAttributeCount(oid(kNotifyAddress)); n > 0; --n)
      item->RemoveAttributeValue(oid(kNotifyAddress));
    item->RemoveAttributeValue(oid(kNotifySubject));
    item->RemoveAttributeValue(oid(kNotifyComment));
  }
}

// Takes the settings from the first kind 5 or 9 service with at least one address. Addresses are
// appended to what the caller passes in; subject and comment keep their old content when they
// cannot be read. False means no address was found and nothing was changed.
bool TLEFlowController::ReadErrorNotification(std::vector<std::string>& addresses,
                                              std::string& subject, std::string& comment) const {
  for (const auto& node : nodes_) {
    TLServiceItem* item = node->GetItem();
    if (!item || (node->GetKind() != 5 && node->GetKind() != 9)) continue;
    const int count = item->GetAttributeCount(oid(kNotifyAddress));
    if (count < 1) continue;
    for (int i = 0; i < count; ++i) {
      TLVariant address;
      if (item->GetAttributeValue(address, oid(kNotifyAddress), i) == 0)
        addresses.push_back(TextOf(address));
    }
    TLVariant value;
    if (item->GetAttributeValue(value, oid(kNotifySubject), 0) == 0) subject = TextOf(value);
    if (item->GetAttributeValue(value, oid(kNotifyComment), 0) == 0) comment = TextOf(value);
    return true;
  }
  return false;
}

// A flow without any nodes counts as not editable. Nodes without an item are passed over.
bool TLEFlowController::HasNonEditableItem() const {
  if (nodes_.empty()) return true;
  for (const auto& node : nodes_)
    if (node->GetItem() && !IsItemEditable(node->GetItem())) return true;
  return false;
}

bool TLEFlowController::HasFaxOrFileTransfer() const {
  for (const auto& node : nodes_)
    if (node->GetKind() == 5 || node->GetKind() == 9) return true;
  return false;
}
