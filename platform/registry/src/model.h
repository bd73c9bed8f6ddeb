// In-memory form of a hive: a tree of keys holding typed values.
#pragma once

#include "fd/registry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fd::registry::detail {

// Orders names as the registry matches them: ASCII letters without case.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct Value {
  Type type = Type::None;
  std::uint64_t number = 0;          // Dword, Qword
  std::string bytes;                 // String, Binary
  std::vector<std::string> strings;  // MultiString
};

struct Node {
  std::string name;  // as created
  std::map<std::string, Value, NameLess> values;
  std::map<std::string, std::unique_ptr<Node>, NameLess> children;

  std::unique_ptr<Node> clone() const;
  // The node at COMPONENTS below this one, or null.
  const Node* find(const std::vector<std::string>& components) const;
  Node* find(const std::vector<std::string>& components);
  Node* find_or_create(const std::vector<std::string>& components);
};

// Splits a backslash-separated key path; empty components are skipped.
std::vector<std::string> split_path(const std::string& path);
std::string join_path(const std::vector<std::string>& components);

// XML form of a hive.  parse answers null and fills ERROR for a text that is
// not a hive.
std::string serialize(const Node& root);
std::unique_ptr<Node> parse(const std::string& text, std::string& error);

}  // namespace fd::registry::detail
