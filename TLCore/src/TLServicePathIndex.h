// The items of a flow by the steps of their paths, so that finding the item
// a link path lies on costs one lookup per step of the link instead of a
// walk over the whole flow.
#pragma once

#include "TLLog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace TLCore {

class TLServiceItemImpl;
class TLXPath;

class TLCORE_INTERNAL TLServicePathIndex {
 public:
  // ITEMS in the order a search visits them (the flow's walk).  Items
  // without a path lie on no path and are left out.
  void Build(const std::vector<TLServiceItemImpl*>& items);
  // The first item, in the order given to Build, whose path steps are the
  // first steps of STEPS or whose normal path steps are the first steps of
  // NORMAL_STEPS, compared whole step by whole step; null when none.
  TLServiceItemImpl* Find(const TLXPath& steps, const TLXPath& normalSteps) const;
  void Clear();

  // A number that changes whenever any flow gains, loses or deletes an item
  // or an item's path changes; an index built at one value answers as the
  // walk does while the value stays.
  static std::uint64_t FlowGeneration();
  static void NoteFlowChange();

 private:
  using Ranks = std::unordered_map<std::string, std::size_t>;
  // The smallest rank of an item whose steps are a prefix of PATH.
  // KEY is room for the keys of the prefixes, kept between questions.
  static std::size_t FirstOnPath(const Ranks& ranks, const TLXPath& path, std::size_t best,
                                 std::string& key);
  static void AppendStep(std::string& key, const TLXPath& path, int index);

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<TLServiceItemImpl*> m_items;
  // The key of every prefix would be as long as the whole path; only whole
  // paths are keys, and a question looks up each of its own prefixes.
  Ranks m_byPath;
  Ranks m_byNormalPath;
  // An item with a path whose normal form has no steps lies on every path.
  std::size_t m_onEveryPath = kNone;
  mutable std::string m_key;
};

}  // namespace TLCore
