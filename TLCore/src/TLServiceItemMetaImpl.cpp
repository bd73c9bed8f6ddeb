/*
 * Keeps descriptions of attributes and structured attributes, each under an element name and
 * parent name, and finds them by OID, position or element name. A pair that matches a stored one
 * is refused. An accepted attribute goes both into the owning, pointer-ordered map and into a
 * per-name index whose entries point back into that map, so the two must change together. A
 * structured attribute wraps a second container of the same kind for its members. Lookups by OID
 * or position answer a miss with a shared unknown object, the lookup by element name with null.
 */
#include "TLServiceItemMetaImpl.h"

#include "TLAttributeMetaImpl.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace TLCore {

// The match is not transitive: ("X","A") and ("X","B") both match ("X","") but not each other. The
// relation therefore cannot serve as a map order or hash key, and duplicates are found by
// scanning.
bool TagPairsMatch(const TLTagPair& a, const TLTagPair& b) {
  if (a.first != b.first) return false;
  return a.second.empty() || b.second.empty() || a.second == b.second;
}

TLServiceItemMetaImpl::TLServiceItemMetaImpl() : m_type(static_cast<TLServiceType>(0)) {}

// Deletes every accepted meta, so each must come from new and belong to one container only. A
// structured attribute does not delete its own meta, which has to be released elsewhere.
TLServiceItemMetaImpl::~TLServiceItemMetaImpl() {
  for (auto& [meta, pair] : m_attributes) {
    TL_ASSERT(TLCoreDebug::IsValidAddress(meta, sizeof(TLAttributeMeta)));
    delete meta;
  }
  for (auto& [meta, pair] : m_complexAttributes) delete meta;
}

TLServiceType TLServiceItemMetaImpl::GetServiceType() { return m_type; }

int TLServiceItemMetaImpl::GetAttributeCount() { return static_cast<int>(m_attributes.size()); }

TLAttributeMeta* TLServiceItemMetaImpl::GetAttribute(TLOIDs id) {
  for (auto& [meta, pair] : m_attributes) {
    // The cast requires every stored meta to be a TLAttributeMetaImpl. If two share an OID, the
    // one first in pointer order wins.
    if (static_cast<TLAttributeMetaImpl*>(meta)->GetOIDQuiet() == id) return meta;
  }
  return &TLAttributeUnknownMeta::Instance();
}

TLAttributeMeta* TLServiceItemMetaImpl::GetAttribute(int index) {
  if (index < 0 || index >= GetAttributeCount()) {
    TL_LOG(TLCoreDebug::eLogError, "TLServiceItemMetaImpl::GetAttribute()", "不正なインデックス [%d]",
           index);
    return &TLAttributeUnknownMeta::Instance();
  }
  // Positions follow the addresses of the metas, so they can shift after an AddAttribute and
  // differ between runs. std::next walks from the start, so the cost grows with the index.
  return std::next(m_attributes.begin(), index)->first;
}

int TLServiceItemMetaImpl::GetComplexAttributeCount() {
  return static_cast<int>(m_complexAttributes.size());
}

TLComplexAttributeMeta* TLServiceItemMetaImpl::GetComplexAttribute(TLAttributeMeta* meta) {
  for (auto& [complex, pair] : m_complexAttributes) {
    if (complex->GetAttributeMeta() == meta) return complex;
  }
  return &TLComplexAttributeUnknownMeta::Instance();
}

TLComplexAttributeMeta* TLServiceItemMetaImpl::GetComplexAttribute(TLOIDs id) {
  for (auto& [complex, pair] : m_complexAttributes) {
    // Compares the OID of the structured attribute's own meta; the OIDs of its members are not
    // searched.
    auto* own = static_cast<TLAttributeMetaImpl*>(complex->GetAttributeMeta());
    if (own->GetOIDQuiet() == id) return complex;
  }
  return &TLComplexAttributeUnknownMeta::Instance();
}

TLComplexAttributeMeta* TLServiceItemMetaImpl::GetComplexAttribute(int index) {
  if (index < 0 || index >= GetComplexAttributeCount()) {
    TL_LOG(TLCoreDebug::eLogError, "TLServiceItemMetaImpl::GetComplexAttribute()",
           "不正なインデックス [%d]", index);
    return &TLComplexAttributeUnknownMeta::Instance();
  }
  return std::next(m_complexAttributes.begin(), index)->first;
}

const char* TLServiceItemMetaImpl::ToString() {
  // One buffer serves all instances: the returned text holds only until the next call on any of
  // them.
  static std::string text;
  text = "TLServiceItemMeta::ToString()\n";
  text += "TLServiceType = " + std::to_string(static_cast<int>(m_type)) + "\n";
  for (auto& [meta, pair] : m_attributes) {
    text += "m_mapAttributeMeta : \n";
    text += std::string("\tMetaDisplayName = ") +
            static_cast<TLAttributeMetaImpl*>(meta)->GetDisplayNameQuiet() + "\n";
    text += "\tTagName = " + pair.first + "\n";
    text += "\tParentTagName = " + pair.second + "\n";
  }
  text += "\n";
  return text.c_str();
}

bool TLServiceItemMetaImpl::AddAttribute(TLAttributeMeta* meta, const char* tag,
                                         const char* parent) {
  TLTagPair pair(tag ? tag : "", parent ? parent : "");
  for (auto& [existing, existingPair] : m_attributes) {
    // With ("Name","") stored, ("Name","Box") is refused, while ("Name","A") and ("Name","B") can
    // coexist. The scan includes META's own entry, so adding it again under a matching pair fails
    // too.
    if (TagPairsMatch(existingPair, pair)) {
      TL_ASSERT_FAILED();
      TL_LOG(TLCoreDebug::eLogError, "TLServiceItemMetaImpl::AddAttribute()", "重複定義 [%s]",
             meta ? static_cast<TLAttributeMetaImpl*>(meta)->GetDisplayNameQuiet() : "");
      return false;
    }
  }
  auto stored = m_attributes.find(meta);
  if (stored != m_attributes.end()) {
    // The same meta under another pair: it moves to the new name.
    auto& old = m_attributesByTag[stored->second.first];
    // Has to happen before the pair is overwritten, because the old name selects the list. The
    // list may end up empty, and FindAttribute then returns null.
    old.erase(std::remove(old.begin(), old.end(), &*stored), old.end());
    stored->second = pair;
  } else {
    stored = m_attributes.emplace(meta, pair).first;
  }
  auto& entries = m_attributesByTag[pair.first];
  // Keeps the list in the map's order, so FindAttribute picks the same meta as a walk over
  // m_attributes would. std::less gives unrelated pointers a total order, which a plain < does not
  // promise.
  auto at = std::upper_bound(entries.begin(), entries.end(), meta,
                             [](TLAttributeMeta* key, const auto* entry) {
                               return std::less<TLAttributeMeta*>{}(key, entry->first);
                             });
  // Storing the entry's address works because std::map does not move its nodes on insertion;
  // erasing an entry would require removing it here first.
  entries.insert(at, &*stored);
  return true;
}

bool TLServiceItemMetaImpl::AddComplexAttribute(TLComplexAttributeMeta* meta, const char* tag,
                                                const char* parent) {
  TLTagPair pair(tag ? tag : "", parent ? parent : "");
  for (auto& [existing, existingPair] : m_complexAttributes) {
    if (TagPairsMatch(existingPair, pair)) {
      TL_ASSERT_FAILED();
      auto* own = meta ? static_cast<TLAttributeMetaImpl*>(meta->GetAttributeMeta()) : nullptr;
      TL_LOG(TLCoreDebug::eLogError, "TLServiceItemMetaImpl::AddComplexAttribute()",
             "重複定義 [%s]", own ? own->GetDisplayNameQuiet() : "");
      return false;
    }
  }
  // A meta already present under a non-matching pair just gets the new pair, as there is no name
  // index to update.
  m_complexAttributes[meta] = pair;
  return true;
}

TLAttributeMeta* TLServiceItemMetaImpl::FindAttribute(const char* tag, const char* parent) const {
  auto found = m_attributesByTag.find(std::string_view(tag ? tag : ""));
  if (found == m_attributesByTag.end()) return nullptr;
  // The pair rule of TagPairsMatch with the names already equal.
  std::string_view wanted = parent ? parent : "";
  for (const auto* entry : found->second) {
    const std::string& stored = entry->second.second;
    // With parents "A" and "B" stored for one name, wanted "B" skips the first, while an empty
    // wanted takes whichever comes first in pointer order.
    if (stored.empty() || wanted.empty() || stored == wanted) return entry->first;
  }
  return nullptr;
}

const char* TLServiceItemMetaImpl::GetTagName(TLAttributeMeta* meta, const char* parent) const {
  auto it = m_attributes.find(meta);
  if (it == m_attributes.end()) return "";
  const TLTagPair& pair = it->second;
  // Here null and "" differ: for ("Name","Box"), a null parent or "Box" gives "Name", but "" gives
  // "". The pointer refers to the stored pair and does not outlive a change to it.
  if (!parent || pair.second.empty() || pair.second == parent) return pair.first.c_str();
  return "";
}

TLComplexAttributeMetaImpl::TLComplexAttributeMetaImpl(TLAttributeMeta* own)
    : m_own(own), m_members(std::make_unique<TLServiceItemMetaImpl>()) {}

TLComplexAttributeMetaImpl::~TLComplexAttributeMetaImpl() = default;

TLAttributeMeta* TLComplexAttributeMetaImpl::GetAttributeMeta() { return m_own; }

int TLComplexAttributeMetaImpl::GetAttributeCount() { return m_members->GetAttributeCount(); }

TLAttributeMeta* TLComplexAttributeMetaImpl::GetAttribute(TLOIDs id) {
  return m_members->GetAttribute(id);
}

TLAttributeMeta* TLComplexAttributeMetaImpl::GetAttribute(int index) {
  return m_members->GetAttribute(index);
}

bool TLComplexAttributeMetaImpl::AddAttribute(TLAttributeMeta* member, const char* tag,
                                              const char* parent) {
  TL_ASSERT(member != nullptr && tag != nullptr);
  // The members' container applies the same duplicate rule and takes ownership only when it
  // returns true.
  return m_members->AddAttribute(member, tag, parent);
}

TLComplexAttributeUnknownMeta::TLComplexAttributeUnknownMeta()
    : TLComplexAttributeMetaImpl(&TLAttributeUnknownMeta::Instance()) {}

// Every failed structured lookup returns this one object, so callers detect a miss by comparing
// addresses, not by testing for null.
TLComplexAttributeUnknownMeta& TLComplexAttributeUnknownMeta::Instance() {
  static TLComplexAttributeUnknownMeta instance;
  return instance;
}

}  // namespace TLCore
