/*
 * Turns plain Node trees into real display maps and implements the fakes of a service and its
 * targets that hand them out. A test describes a map with Scalar, List and Struct and passes it to
 * AddTarget; each successful GetDisplayPropertyMap then builds a new map, so a later change to the
 * target's Node shows in the next one. Answers come from public fields the test sets, and calls
 * leave counts and records in fields beside them. The service owns its targets, so pointers to
 * them are good only while it lives.
 */
#include "model_support.h"

#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVServiceTargetList.h>

namespace views_test {

// The kind stays at its default, String, which sends the node to the last branch of BuildMap.
Node Scalar(const std::string& name, const std::string& value, unsigned priority) {
  Node node;
  node.name = name;
  node.display = name;
  node.value = value;
  node.priority = priority;
  return node;
}

Node List(const std::string& name, std::vector<Node> elements) {
  Node node;
  node.name = name;
  node.display = name;
  node.kind = CRVDisplayPropertyMap::List;
  node.children = std::move(elements);
  return node;
}

Node Struct(const std::string& name, std::vector<Node> members) {
  Node node;
  node.name = name;
  node.display = name;
  node.kind = CRVDisplayPropertyMap::Structure;
  node.children = std::move(members);
  return node;
}

Node DeviceFixture(const std::string& name) {
  Node root = Struct("Root", {Scalar("Name", name, 1),
                              List("Hosts", {Struct("Host#0", {Scalar("Address", "10.0.0.1")}),
                                             Struct("Host#1", {Scalar("Address", "10.0.0.2")})}),
                              Struct("Paper", {Scalar("Width", "210"), Scalar("Height", "297")})});
  // Struct and List take no priority, so the containers get theirs by position: children[1] is
  // Hosts and children[2] is Paper, following Name with 1. Reordering the initializer means
  // changing these indexes too.
  root.children[1].priority = 2;
  root.children[2].priority = 3;
  return root;
}

// Works depth first: the children are built and appended before the container gets its own style
// and state.
CRVDisplayPropertyMap* BuildMap(const Node& description) {
  CRVDisplayPropertyMap* node = nullptr;
  if (description.kind == CRVDisplayPropertyMap::List) {
    auto* list = new CRVDisplayPropertyMapList(description.name.c_str());
    for (const Node& child : description.children) list->append(BuildMap(child));
    // The value of a list is its element count, so it has to wait for the loop; Hosts of
    // DeviceFixture gets 2.
    list->setValue(list->count());
    node = list;
  } else if (description.kind == CRVDisplayPropertyMap::Structure) {
    auto* members = new CRVDisplayPropertyMapStruct(description.name.c_str());
    for (const Node& child : description.children) members->append(BuildMap(child));
    node = members;
  } else {
    auto* text = new CRVDisplayPropertyMapString(description.name.c_str(), description.value.c_str());
    text->setDataType(static_cast<CRVDisplayPropertyMap::EDataType>(description.data_type));
    node = text;
  }
  DisplayStyleTag style;
  style.displayName = description.display.c_str();
  style.maxDisplayLength = description.width;
  style.alignment = static_cast<EAlignmentType>(description.alignment);
  style.visible = description.visible;
  style.priority = description.priority;
  node->setDisplayStyle(style);
  node->setState(static_cast<CRVDisplayPropertyMap::EStateType>(description.state));
  return node;
}

FakeTarget::FakeTarget(FakeService* owner, std::string target_id, Node description)
    : service(owner), id(std::move(target_id)), map(std::move(description)) {}

IRVService* FakeTarget::GetService() { return service; }

NRVResult::ECode FakeTarget::GetDisplayPropertyMap(CRVDisplayPropertyMap*& out) {
  // Cleared first, so a failed call leaves null and not the caller's old pointer. A failed call is
  // not counted in maps_given either.
  out = nullptr;
  if (!has_map) return NRVResult::kFailed;
  ++maps_given;
  out = make_map ? make_map() : BuildMap(map);
  return NRVResult::kSuccess;
}

// destroy() of a target does nothing, so the objects made in AddTarget are freed here.
FakeService::~FakeService() {
  for (FakeTarget* target : targets) delete target;
}

FakeTarget* FakeService::AddTarget(const std::string& id, Node map) {
  targets.push_back(new FakeTarget(this, id, std::move(map)));
  return targets.back();
}

// Appends in the order of AddTarget and does not clear OUT first.
NRVResult::ECode FakeService::GetServiceTargetList(CRVServiceTargetList& out) {
  for (FakeTarget* target : targets) out.Append(target);
  return NRVResult::kSuccess;
}

NRVResult::ECode FakeService::GetAttributeDisplayStyle(CRVAttributeDisplayStyle& out) {
  if (!style) return NRVResult::kFailed;
  out = *style;
  return NRVResult::kSuccess;
}

NRVResult::ECode FakeService::GetAttributeDisplayStyleOrigin(CRVAttributeDisplayStyle& out) {
  if (!origin) return NRVResult::kFailed;
  out = *origin;
  return NRVResult::kSuccess;
}

NRVResult::ECode FakeService::SetAttributeDisplayStyle(const CRVAttributeDisplayStyle& in) {
  ++store_calls;
  // Kept and counted whatever store_answer is, so a test of a refused store can still see what was
  // sent. STYLE is left alone, so a later get does not return the stored copy.
  stored = in;
  return store_answer;
}

NRVResult::ECode FakeService::TargetInfoChanged(const CRVCommonTarget&, const CRVCommonTarget&) {
  ++target_info_calls;
  return target_info_answer;
}

NRVResult::ECode FakeTarget::GetContextMenu(CRVQVStringList& paths, CRVMenuItemList& out) {
  for (unsigned i = 0; i < paths.GetItemCount(); ++i) {
    qvstd::CQVString path;
    // menu_paths grows over calls; a path that GetItem does not deliver leaves no entry.
    if (paths.GetItem(i, path)) menu_paths.push_back(path.c_str());
  }
  for (const CRVMenuItem& item : menu) out.Append(item);
  return NRVResult::kSuccess;
}

NRVResult::ECode FakeService::GetContextMenu(CRVMenuItemList& out) {
  for (const CRVMenuItem& item : menu) out.Append(item);
  return NRVResult::kSuccess;
}

NRVResult::ECode FakeService::GetSTContextMenu(const CRVServiceTargetList& list, CRVMenuItemList& out) {
  // One entry per call: asking for three targets and then for one gives {3, 1}.
  target_menu_asks.push_back(list.GetItemCount());
  for (const CRVMenuItem& item : target_menu) out.Append(item);
  return NRVResult::kSuccess;
}

}  // namespace views_test

namespace views_test {

NRVResult::ECode FakeTarget::OnCommand(unsigned int command, long parameter) {
  std::vector<std::string> paths;
  // Any non-zero parameter is read as the address of a string list, whatever the command, so a
  // plain number must not be passed. Zero records the command with no paths.
  if (parameter) {
    const auto* list = reinterpret_cast<const CRVQVStringList*>(static_cast<std::intptr_t>(parameter));
    for (unsigned i = 0; i < list->GetItemCount(); ++i) {
      qvstd::CQVString path;
      list->GetItem(i, path);
      paths.push_back(path.c_str());
    }
  }
  commands.emplace_back(command, std::move(paths));
  return NRVResult::kSuccess;
}

NRVResult::ECode FakeService::OnCommand(unsigned int command, long parameter) {
  std::vector<std::string> ids;
  // A test whose commands carry plain numbers has to clear lists_in_commands, or the number would
  // be followed as a pointer.
  if (parameter && lists_in_commands) {
    const auto* list = reinterpret_cast<const CRVServiceTargetList*>(static_cast<std::intptr_t>(parameter));
    for (unsigned i = 0; i < list->GetItemCount(); ++i) ids.push_back(list->GetItem(i)->GetTargetID().c_str());
  }
  commands.emplace_back(command, std::move(ids));
  if (on_command) on_command(command);
  return NRVResult::kSuccess;
}

// Only records the request: the target stays in TARGETS, is still listed and found, and is freed
// by the destructor.
NRVResult::ECode FakeService::DeleteServiceTarget(IRVServiceTarget* target) {
  if (delete_answer == NRVResult::kSuccess) deleted.push_back(target);
  return delete_answer;
}

NRVResult::ECode FakeService::FindServiceTarget(const qvstd::CQVString& id, IRVServiceTarget*& out) {
  out = nullptr;
  if (!find_targets) return NRVResult::kNotFound;
  for (FakeTarget* target : targets) {
    if (target->id == id.c_str()) {
      // find_answer counts only once the identifier has matched; an unknown one gives kNotFound
      // regardless. OUT stays null in both cases.
      if (find_answer != NRVResult::kSuccess) return find_answer;
      out = target;
      return NRVResult::kSuccess;
    }
  }
  return NRVResult::kNotFound;
}

}  // namespace views_test
