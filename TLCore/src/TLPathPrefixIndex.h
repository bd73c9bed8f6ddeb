// Base paths by their text, for the question "which is the first base that
// this path starts with, step by step" without comparing the path with
// every base.  The answer is the one a walk over the bases in rank order
// gives with StartsWithPathSteps: a base matches when the path begins with
// its text and the match ends at a step boundary (the end of the path or a
// "/"), or when the base itself ends in "/".
#pragma once

#include "TLLog.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TLCore {

class TLCORE_INTERNAL TLPathPrefixIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Records BASE at RANK; a text recorded before keeps its smaller rank.
  // An empty base matches nothing and is not recorded.
  void Add(const std::string& base, std::size_t rank);
  // The smallest rank of a recorded base that PATH starts with step by
  // step; kNone when none.
  std::size_t FirstBaseOf(std::string_view path) const;
  bool IsEmpty() const { return m_ranks.empty(); }
  void Clear() { m_ranks.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> m_ranks;
};

}  // namespace TLCore
