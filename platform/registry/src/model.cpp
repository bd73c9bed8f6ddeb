/*
 * Implements the key tree and its path handling. split_path turns a path into components, and find
 * and find_or_create walk them one map level at a time, with NameLess deciding which names are
 * equal.
 */
#include "model.h"

#include <algorithm>

namespace fd::registry::detail {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool NameLess::operator()(const std::string& a, const std::string& b) const {
  // Bytes compare as unsigned, so those from 0x80 up sort after ASCII whether or not char is
  // signed. "App" and "APP" are each not less than the other, which makes them one map key.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
  });
}

std::unique_ptr<Node> Node::clone() const {
  auto copy = std::make_unique<Node>();
  copy->name = name;
  copy->values = values;
  // Children are held by unique_ptr and cannot be copied with the map, so each subtree is cloned
  // recursively.
  for (const auto& [key, child] : children) copy->children.emplace(key, child->clone());
  return copy;
}

const Node* Node::find(const std::vector<std::string>& components) const {
  const Node* n = this;
  // An empty list yields the node itself, which is how an empty path names the root.
  for (const auto& c : components) {
    auto it = n->children.find(c);
    if (it == n->children.end()) return nullptr;
    n = it->second.get();
  }
  return n;
}

Node* Node::find(const std::vector<std::string>& components) {
  return const_cast<Node*>(static_cast<const Node*>(this)->find(components));
}

Node* Node::find_or_create(const std::vector<std::string>& components) {
  Node* n = this;
  for (const auto& c : components) {
    auto it = n->children.find(c);
    if (it == n->children.end()) {
      auto child = std::make_unique<Node>();
      // Only new nodes take the caller's spelling; existing ones keep theirs.
      child->name = c;
      it = n->children.emplace(c, std::move(child)).first;
    }
    n = it->second.get();
  }
  return n;
}

std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last component has no backslash after it to push it.
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string join_path(const std::vector<std::string>& components) {
  std::string out;
  for (const auto& c : components) {
    if (!out.empty()) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace fd::registry::detail
