// The result messages of a service: one line for each attribute whose
// setting failed, naming it by its display names and the failure by the
// text of its code.
#include "rvcommon/CRVAttributeDisplayStyle.h"
#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVDisplayPropertyMap.h"
#include "rvcommon/CRVDisplayPropertyMapCreator.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVServiceTargetList.h"

#include <memory>
#include <string>

using NRVResult::ECode;
using qvstd::CQVString;

namespace {

// Setting results that are no failure and make no line.
bool IsQuietResult(int result) {
  // A code missing from this list counts as a failure, so a new result code makes a line until it
  // is added here.
  switch (result) {
    case 0: case 1: case 4: case 6: case 8: case 10: case 13: case 15: return true;
    default: return false;
  }
}

// The child at INDEX of a list or structure display node.
CRVDisplayPropertyMap* ChildOf(CRVDisplayPropertyMap* node, unsigned index) {
  // The index has to be below ChildCount, which asks for the list before the structure in the same
  // order. A leaf has neither and gives null.
  if (auto* list = node->getDisplayPropertyMapList()) return (*list)[index];
  if (auto* structure = node->getDisplayPropertyMapStruct()) return (*structure)[index];
  return nullptr;
}

// A leaf counts zero children, so the loop in GetNotifyMsg does not run for it.
unsigned ChildCount(CRVDisplayPropertyMap* node) {
  if (auto* list = node->getDisplayPropertyMapList()) return list->count();
  if (auto* structure = node->getDisplayPropertyMapStruct()) return structure->count();
  return 0;
}

}  // namespace

// Joins the messages of the targets with line breaks. The collected text reaches the caller after
// the last target has been formatted, so a failure halfway hands over none of it. A null list
// counts as success.
ECode CRVCommonService::FormatNotifyMsg(CRVServiceTargetList* targets, CQVString& out, bool report_containers,
                                        bool report_lists, bool with_parents, bool with_list_names) {
  out = "";
  if (!targets) return NRVResult::kSuccess;
  CQVString collected;
  for (unsigned int i = 0; i < targets->GetItemCount(); ++i) {
    IRVServiceTarget* target = targets->GetItem(i);
    if (!target) continue;
    auto* common = dynamic_cast<CRVCommonServiceTarget*>(target);
    CQVString text;
    // A null entry was skipped above, but a target of another class or without a map passes null
    // here. The overload refuses that with kInvalidArgument, which ends the whole run.
    const ECode rc = FormatNotifyMsg(target, common ? common->GetPropertyMap() : nullptr, text, true,
                                     report_containers, report_lists, with_parents, with_list_names);
    if (rc != NRVResult::kSuccess) return rc;
    if (!text.empty()) {
      if (!collected.empty()) collected += "\n";
      collected += text;
    }
  }
  out = collected;
  return NRVResult::kSuccess;
}

// Builds a temporary display tree for one map and lets GetNotifyMsg walk it. The caller's text is
// replaced only when every step has succeeded.
ECode CRVCommonService::FormatNotifyMsg(IRVServiceTarget* target, CRVPropertyMap* map, CQVString& out,
                                        bool with_target_name, bool report_containers, bool report_lists,
                                        bool with_parents, bool with_list_names) {
  if (!target || !map) return NRVResult::kInvalidArgument;
  const CRVAttributeDisplayStyle* style = nullptr;
  ECode rc = GetAttributeDisplayStyle(style);
  if (rc != NRVResult::kSuccess) return rc;
  if (!style) return NRVResult::kFailed;
  // The map need not be the root: its path picks the style node that belongs to it, and a path
  // without one ends in kBadData.
  CRVAttributeDisplayStyle* style_node =
      const_cast<CRVAttributeDisplayStyle*>(style)->getNodeByPath(map->getFullPathWithoutNo());
  if (!style_node) return NRVResult::kBadData;
  auto* common = dynamic_cast<CRVCommonServiceTarget*>(target);
  CRVDisplayPropertyMap* built = nullptr;
  rc = CRVDisplayPropertyMapCreator::CreateDPMNode(common, map, style_node, built, 1);
  if (rc != NRVResult::kSuccess) return rc;
  if (!built) return NRVResult::kFailed;
  std::unique_ptr<CRVDisplayPropertyMap> tree(built);
  CQVString name;
  if (with_target_name) {
    rc = CRVDisplayPropertyMapCreator::GetServiceTargetName(common, name);
    if (rc != NRVResult::kSuccess) return rc;
  }
  CQVString message;
  int lines = 0;
  rc = GetNotifyMsg(tree.get(), message, -1, &lines, with_target_name, report_containers, report_lists, with_parents,
                    with_list_names, name);
  if (rc != NRVResult::kSuccess) return rc;
  out = message;
  return NRVResult::kSuccess;
}

// Walks the tree depth first. Children come before the node's own line, because a container must
// know whether anything below it was reported; the text is put together in the opposite order, own
// line on top. The line count covers the whole subtree: a failed structure over two failed leaves
// counts 2, or 3 if it reports itself too.
ECode CRVCommonService::GetNotifyMsg(CRVDisplayPropertyMap* node, CQVString& out, int pass, int* lines,
                                     bool with_target_name, bool report_containers, bool report_lists,
                                     bool with_parents, bool with_list_names, CQVString target_name) {
  if (!node) return NRVResult::kInvalidArgument;
  const int result = node->getSettingResult();
  const bool is_list = node->getDisplayPropertyMapList() != nullptr;
  const bool is_struct = node->getDisplayPropertyMapStruct() != nullptr;
  CQVString own, block;
  int count = 0;
  if (is_list || is_struct) {
    for (unsigned i = 0; i < ChildCount(node); ++i) {
      CQVString child_text;
      int child_lines = 0;
      const ECode rc = GetNotifyMsg(ChildOf(node, i), child_text, pass, &child_lines, with_target_name,
                                    report_containers, report_lists, with_parents, with_list_names, target_name);
      if (rc != NRVResult::kSuccess) return rc;
      count += child_lines;
      if (child_text.empty()) continue;
      // A list ends each child's text with a break, so items A and B give "A\nB\n"; a structure
      // puts breaks only between them and gives "A\nB".
      if (is_list) {
        block += child_text;
        block += "\n";
      } else {
        if (!block.empty()) block += "\n";
        block += child_text;
      }
    }
  }
  bool own_line = false;
  // A failed leaf is reported regardless of the flags, and so is a failed container with no line
  // below it, as its failure would otherwise go unseen. Over reported children, a structure needs
  // report_containers and a list needs report_lists as well.
  if (!IsQuietResult(result)) {
    if (!is_list && !is_struct) own_line = true;
    else if (count == 0) own_line = true;
    else if (is_struct && report_containers) own_line = true;
    else if (is_list && report_containers && report_lists) own_line = true;
  }
  if (own_line) {
    CQVString code_text;
    if (GetCodeString(result, code_text) != NRVResult::kSuccess) return NRVResult::kFailed;
    CQVString name = GetFullDisplayName(node, with_parents, with_list_names);
    // With target T, attribute path A:B and code 5 the line reads "T:A:B:Error code = 5". Empty
    // parts are left out together with their colon.
    if (with_target_name) {
      if (name.empty()) {
        name = target_name;
      } else if (!target_name.empty()) {
        name = target_name + ":" + name;
      }
    }
    if (name.empty()) own = code_text;
    else if (code_text.empty()) own = name;
    else own = name + ":" + code_text;
    ++count;
  }
  if (block.empty()) {
    out = own;
  } else {
    out = own.empty() ? block : own + "\n" + block;
  }
  if (lines) *lines = count;
  return NRVResult::kSuccess;
}

// Climbs from the node to the root and puts each parent's name in front, so the outermost name
// comes first. Nameless parents are skipped, which avoids doubled colons.
CQVString CRVCommonService::GetFullDisplayName(CRVDisplayPropertyMap* node, bool with_parents, bool with_list_names) {
  // For a leaf X in a list L in a structure S, the full name is "S:X" without list names and
  // "S:L:X" with them.
  auto part_of = [with_list_names](CRVDisplayPropertyMap* n) -> CQVString {
    if (auto* structure = n->getDisplayPropertyMapStruct()) return structure->getNotifyDisplayName();
    if (n->getDisplayPropertyMapList() && !with_list_names) return CQVString();
    return n->getDisplayName();
  };
  CQVString name;
  if (!node) return name;
  if (with_parents) {
    for (CRVDisplayPropertyMap* p = node->getParentDisplayPropertyMap(); p; p = p->getParentDisplayPropertyMap()) {
      const CQVString part = part_of(p);
      if (part.empty()) continue;
      name = name.empty() ? part : part + ":" + name;
    }
  }
  const CQVString own = part_of(node);
  if (!own.empty()) name = name.empty() ? own : name + ":" + own;
  return name;
}

ECode CRVCommonService::GetCodeString(int code, CQVString& out) {
  out = ("Error code = " + std::to_string(code)).c_str();
  return NRVResult::kSuccess;
}
