/*
 * Finds the earliest item, in the order given to Build, whose path equals or is a leading part of
 * a searched path, in either raw or normal form. Build gives each item with a path a rank and maps
 * its serialized steps to that rank; Find looks up every leading part of the query and keeps the
 * lowest rank. The index holds plain item pointers, so it must be cleared or rebuilt before those
 * items are deleted.
 */
#include "TLServicePathIndex.h"

#include "TLServiceItemImpl.h"
#include "TLXPath.h"

#include <algorithm>
#include <atomic>
#include <string_view>

namespace TLCore {
namespace {

std::atomic<std::uint64_t> g_flowGeneration{0};

}  // namespace

std::uint64_t TLServicePathIndex::FlowGeneration() {
  // Relaxed order suffices for the count itself but does not make other data written before the
  // change visible.
  return g_flowGeneration.load(std::memory_order_relaxed);
}

void TLServicePathIndex::NoteFlowChange() { g_flowGeneration.fetch_add(1, std::memory_order_relaxed); }

// Each step as its name and predicate with their lengths, so that no two
// different step lists give the same key.
void TLServicePathIndex::AppendStep(std::string& key, const TLXPath& path, int index) {
  const TLXPathStep* step = path.GetStep(index);
  std::string_view name = step->GetName();
  std::string_view predicate = step->GetPredicate();
  // Name "ab" with an empty predicate gives "2:ab0:", while "a" with predicate "b" gives "1:a1:b".
  key += std::to_string(name.size());
  key += ':';
  key += name;
  key += std::to_string(predicate.size());
  key += ':';
  key += predicate;
}

void TLServicePathIndex::Build(const std::vector<TLServiceItemImpl*>& items) {
  Clear();
  std::string key;
  for (TLServiceItemImpl* item : items) {
    const TLXPath& path = item->GetPathSteps();
    if (path.GetCount() == 0) continue;
    std::size_t rank = m_items.size();
    m_items.push_back(item);
    key.clear();
    for (int i = 0; i < path.GetCount(); ++i) AppendStep(key, path, i);
    m_byPath.emplace(key, rank);  // the first item of a path keeps it
    const TLXPath& normal = item->GetNormalPathSteps();
    if (normal.GetCount() == 0) {
      // An empty normal path leads every path, so no key is needed; Find starts from this rank.
      m_onEveryPath = std::min(m_onEveryPath, rank);
      continue;
    }
    key.clear();
    for (int i = 0; i < normal.GetCount(); ++i) AppendStep(key, normal, i);
    m_byNormalPath.emplace(key, rank);
  }
}

std::size_t TLServicePathIndex::FirstOnPath(const Ranks& ranks, const TLXPath& path,
                                            std::size_t best, std::string& key) {
  if (ranks.empty()) return best;
  key.clear();
  for (int i = 0; i < path.GetCount(); ++i) {
    // The key grows step by step: for a/b/c it is looked up as a, a/b and a/b/c. A longer match
    // does not beat a lower rank.
    AppendStep(key, path, i);
    auto found = ranks.find(key);
    if (found != ranks.end()) best = std::min(best, found->second);
  }
  return best;
}

TLServiceItemImpl* TLServicePathIndex::Find(const TLXPath& steps, const TLXPath& normalSteps) const {
  // Both calls reuse m_key as scratch space, so simultaneous searches on one index would disturb
  // each other.
  std::size_t best = FirstOnPath(m_byPath, steps, m_onEveryPath, m_key);
  best = FirstOnPath(m_byNormalPath, normalSteps, best, m_key);
  return best == kNone ? nullptr : m_items[best];
}

void TLServicePathIndex::Clear() {
  m_items.clear();
  m_byPath.clear();
  m_byNormalPath.clear();
  m_onEveryPath = kNone;
}

}  // namespace TLCore
