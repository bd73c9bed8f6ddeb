#include "TLLinkPathShape.h"

namespace TLCore {

namespace {

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Reads a name, with one optional prefix, at AT; false when there is none.
bool ReadName(std::string_view text, std::size_t& at, std::string_view* name = nullptr) {
  std::size_t start = at;
  for (int part = 0; part < 2; ++part) {
    if (at >= text.size() || !IsNameStart(text[at])) return false;
    while (at < text.size() && IsNameChar(text[at])) ++at;
    if (part == 1 || at >= text.size() || text[at] != ':' || at + 1 >= text.size() ||
        text[at + 1] == ':')
      break;
    ++at;
  }
  if (name) *name = text.substr(start, at - start);
  return true;
}

// The text between the brackets of one predicate: attribute references,
// literals, numbers, comparisons, "and", "or" and concat().  No path, no
// other function, no nested predicate.
bool IsBoundedPredicate(std::string_view text) {
  std::size_t at = 0;
  int open = 0;  // parentheses of concat()
  while (at < text.size()) {
    char c = text[at];
    if (c == '\'' || c == '"') {
      std::size_t end = text.find(c, at + 1);
      if (end == std::string_view::npos) return false;
      at = end + 1;
    } else if (c == '@') {
      ++at;
      if (!ReadName(text, at)) return false;
    } else if (IsNameStart(c)) {
      std::string_view word;
      ReadName(text, at, &word);
      if (word == "concat") {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size() || text[at] != '(') return false;
        ++open;
        ++at;
      } else if (word != "and" && word != "or") {
        return false;
      }
    } else if (c >= '0' && c <= '9') {
      while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
    } else if (c == ')') {
      if (open-- == 0) return false;
      ++at;
    } else if (c == ' ' || c == '\t' || c == '=' || c == '!' || c == '<' || c == '>' || c == ',') {
      ++at;
    } else {
      return false;
    }
  }
  return open == 0;
}

}  // namespace

bool IsBoundedLinkPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  std::size_t at = path.compare(0, 2, "//") == 0 ? 2 : 1;
  while (true) {
    std::string_view last = path.substr(at);
    if (last == "text()" || last == "node()") return true;
    if (at < path.size() && path[at] == '@') ++at;  // an attribute step
    if (at < path.size() && path[at] == '*') {
      ++at;
    } else if (!ReadName(path, at)) {
      return false;
    }
    while (at < path.size() && path[at] == '[') {
      // A predicate ends at the first "]" outside a literal.
      std::size_t end = at + 1;
      char quote = 0;
      for (; end < path.size(); ++end) {
        char c = path[end];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
          quote = c;
        } else if (c == ']') {
          break;
        }
      }
      if (end >= path.size() || !IsBoundedPredicate(path.substr(at + 1, end - at - 1))) return false;
      at = end + 1;
    }
    if (at == path.size()) return true;
    // A descendant step after the first merges a node set per context with
    // duplicate checks: ten such links kept a 120 KB document for half a
    // minute.
    if (path[at] != '/' || path.compare(at, 2, "//") == 0 || ++at >= path.size()) return false;
  }
}

bool IsQualifiedName(std::string_view text) {
  std::size_t at = 0;
  return ReadName(text, at) && at == text.size();
}

}  // namespace TLCore
