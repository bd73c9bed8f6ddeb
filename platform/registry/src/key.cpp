/*
 * Works on registry keys through handles that remember a hive, a path and an open flag rather than
 * a node of the tree. Reads take a snapshot from the store and look the path up again on each
 * call, so they see what other threads and processes have written since. Writes hand a callback to
 * detail::modify, which runs it on a fresh tree under the hive's lock and saves the result only if
 * the callback answers true. A handle may therefore outlive its key, and its calls then fail.
 */
#include "fd/registry.h"

#include "store.h"

namespace fd::registry {
namespace {

using detail::Node;
using detail::Value;

// The result points into the snapshot held by keep, so it is valid only until the next call on
// this thread, whichever hive that call reads. Callers copy what they need before they return.
const Value* find_value(Hive hive, const std::string& path, const std::string& name, Type type) {
  // The snapshot stays alive as long as this thread's last one; keep it here.
  thread_local std::shared_ptr<const Node> keep;
  keep = detail::snapshot(hive);
  if (!keep) return nullptr;
  const Node* node = keep->find(detail::split_path(path));
  if (!node) {
    detail::set_error("no such key: " + path);
    return nullptr;
  }
  auto it = node->values.find(name);
  if (it == node->values.end()) {
    detail::set_error("no such value: " + name);
    return nullptr;
  }
  // Type::None accepts a value of whatever type; get_type relies on this.
  if (type != Type::None && it->second.type != type) {
    detail::set_error("the value " + name + " has another type");
    return nullptr;
  }
  return &it->second;
}

// Changes the node of an existing key.
bool change_key(Hive hive, const std::string& path, const std::function<bool(Node&)>& change) {
  // The lookup runs inside modify, on the tree just loaded under the lock, and uses find rather
  // than find_or_create: a key deleted since the handle was opened makes the write fail instead of
  // coming back.
  return detail::modify(hive, [&](Node& root) {
    Node* node = root.find(detail::split_path(path));
    if (!node) {
      detail::set_error("no such key: " + path);
      return false;
    }
    return change(*node);
  });
}

bool set_value(const Key& key, const std::string& name, Value value) {
  if (!key.is_open()) {
    detail::set_error("the key is not open");
    return false;
  }
  return change_key(key.hive(), key.path(), [&](Node& node) {
    // Names match without case and operator[] keeps an existing map key: setting "A" to 2 and then
    // "a" to 3 leaves one value, still listed as "A", holding 3.
    node.values[name] = value;
    return true;
  });
}

// Splitting and joining again drops surplus separators: "Software\App" and "\Zeta\\Deep\" give
// "Software\App\Zeta\Deep". With an empty base, the hive's root, the leading backslash disappears
// the same way.
std::string under(const std::string& base, const std::string& sub) {
  return detail::join_path(detail::split_path(base + "\\" + sub));
}

}  // namespace

bool Key::open(Hive hive, const std::string& path) {
  // Cleared first, so a failed open leaves the handle closed even if it was open on another key
  // before.
  m_open = false;
  auto root = detail::snapshot(hive);
  if (!root) return false;
  auto parts = detail::split_path(path);
  if (!root->find(parts)) {
    detail::set_error("no such key: " + path);
    return false;
  }
  m_hive = hive;
  m_path = detail::join_path(parts);
  m_open = true;
  return true;
}

bool Key::create(Hive hive, const std::string& path) {
  m_open = false;
  auto parts = detail::split_path(path);
  auto root = detail::snapshot(hive);
  // An existing key costs no write. A null snapshot counts as absent, so modify then tries to load
  // the hive itself and reports why it cannot.
  bool present = root && root->find(parts);
  if (!present && !detail::modify(hive, [&](Node& r) {
        r.find_or_create(parts);
        return true;
      }))
    return false;
  m_hive = hive;
  m_path = detail::join_path(parts);
  m_open = true;
  return true;
}

bool Key::open_subkey(const std::string& path, Key& out) const {
  // When this key is closed the call stops here and out keeps its earlier state; otherwise a
  // failure leaves out closed.
  return m_open && out.open(m_hive, under(m_path, path));
}

bool Key::create_subkey(const std::string& path, Key& out) const {
  return m_open && out.create(m_hive, under(m_path, path));
}

// The open flag only records that the key was there when the handle was opened, so the current
// tree is asked again.
bool Key::exists() const {
  if (!m_open) return false;
  auto root = detail::snapshot(m_hive);
  return root && root->find(detail::split_path(m_path));
}

bool Key::get_dword(const std::string& name, std::uint32_t& out) const {
  const Value* v = m_open ? find_value(m_hive, m_path, name, Type::Dword) : nullptr;
  // Written only on success, so a caller's default survives a missing value or one of another
  // type.
  if (v) out = static_cast<std::uint32_t>(v->number);
  return v != nullptr;
}

bool Key::get_qword(const std::string& name, std::uint64_t& out) const {
  const Value* v = m_open ? find_value(m_hive, m_path, name, Type::Qword) : nullptr;
  if (v) out = v->number;
  return v != nullptr;
}

bool Key::get_string(const std::string& name, std::string& out) const {
  const Value* v = m_open ? find_value(m_hive, m_path, name, Type::String) : nullptr;
  if (v) out = v->bytes;
  return v != nullptr;
}

bool Key::get_multi_string(const std::string& name, std::vector<std::string>& out) const {
  const Value* v = m_open ? find_value(m_hive, m_path, name, Type::MultiString) : nullptr;
  if (v) out = v->strings;
  return v != nullptr;
}

bool Key::get_binary(const std::string& name, std::vector<std::uint8_t>& out) const {
  const Value* v = m_open ? find_value(m_hive, m_path, name, Type::Binary) : nullptr;
  if (v) out.assign(v->bytes.begin(), v->bytes.end());
  return v != nullptr;
}

// Type::None stands for a closed key, an unreadable hive and a missing value alike.
Type Key::get_type(const std::string& name) const {
  const Value* v = m_open ? find_value(m_hive, m_path, name, Type::None) : nullptr;
  return v ? v->type : Type::None;
}

bool Key::set_dword(const std::string& name, std::uint32_t value) {
  Value v;
  v.type = Type::Dword;
  v.number = value;
  return set_value(*this, name, std::move(v));
}

bool Key::set_qword(const std::string& name, std::uint64_t value) {
  Value v;
  v.type = Type::Qword;
  v.number = value;
  return set_value(*this, name, std::move(v));
}

bool Key::set_string(const std::string& name, const std::string& value) {
  Value v;
  v.type = Type::String;
  v.bytes = value;
  return set_value(*this, name, std::move(v));
}

bool Key::set_multi_string(const std::string& name, const std::vector<std::string>& value) {
  Value v;
  v.type = Type::MultiString;
  v.strings = value;
  return set_value(*this, name, std::move(v));
}

bool Key::set_binary(const std::string& name, const std::vector<std::uint8_t>& value) {
  Value v;
  v.type = Type::Binary;
  v.bytes.assign(value.begin(), value.end());
  return set_value(*this, name, std::move(v));
}

bool Key::delete_value(const std::string& name) {
  if (!m_open) return false;
  return change_key(m_hive, m_path, [&](Node& node) {
    // Answering false makes modify leave the file unwritten when nothing was erased.
    if (node.values.erase(name) == 0) {
      detail::set_error("no such value: " + name);
      return false;
    }
    return true;
  });
}

bool Key::delete_subkey(const std::string& path) {
  return m_open && delete_key(m_hive, under(m_path, path));
}

std::vector<std::string> Key::subkeys() const {
  std::vector<std::string> names;
  auto root = m_open ? detail::snapshot(m_hive) : nullptr;
  // The local root keeps the snapshot, and with it node, alive during the loop. A closed handle, a
  // deleted key and an unreadable hive all give an empty list.
  const Node* node = root ? root->find(detail::split_path(m_path)) : nullptr;
  if (node)
    for (const auto& [k, child] : node->children) names.push_back(child->name);
  return names;
}

std::vector<ValueInfo> Key::values() const {
  std::vector<ValueInfo> out;
  auto root = m_open ? detail::snapshot(m_hive) : nullptr;
  const Node* node = root ? root->find(detail::split_path(m_path)) : nullptr;
  if (node)
    for (const auto& [name, v] : node->values) out.push_back({name, v.type});
  return out;
}

bool delete_key(Hive hive, const std::string& path) {
  auto parts = detail::split_path(path);
  // Paths made up only of backslashes end here too, since split_path skips empty components.
  if (parts.empty()) {
    detail::set_error("the root of a hive cannot be deleted");
    return false;
  }
  std::string leaf = parts.back();
  // The parent must be found because it owns the child: "Software\App\Alpha" becomes parent
  // "Software\App" and leaf "Alpha". Erasing the leaf destroys its whole subtree.
  parts.pop_back();
  return detail::modify(hive, [&](Node& root) {
    Node* parent = root.find(parts);
    if (!parent || parent->children.erase(leaf) == 0) {
      detail::set_error("no such key: " + path);
      return false;
    }
    return true;
  });
}

}  // namespace fd::registry
