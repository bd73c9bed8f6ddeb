#include "TLPathPrefixIndex.h"

#include <algorithm>

namespace TLCore {

void TLPathPrefixIndex::Add(const std::string& base, std::size_t rank) {
  if (base.empty()) return;
  auto [it, added] = m_ranks.emplace(base, rank);
  if (!added) it->second = std::min(it->second, rank);
}

std::size_t TLPathPrefixIndex::FirstBaseOf(std::string_view path) const {
  std::size_t best = kNone;
  if (m_ranks.empty()) return best;
  // Every prefix that could match: it ends where a step ends (before a "/"
  // or at the end of the path) or it ends in a "/" itself.
  for (std::size_t length = 1; length <= path.size(); ++length) {
    if (length < path.size() && path[length] != '/' && path[length - 1] != '/') continue;
    auto it = m_ranks.find(path.substr(0, length));
    if (it != m_ranks.end()) best = std::min(best, it->second);
  }
  return best;
}

}  // namespace TLCore
