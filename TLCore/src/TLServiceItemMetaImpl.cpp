#include "TLServiceItemMetaImpl.h"

#include "TLAttributeMetaImpl.h"

#include <iterator>

namespace TLCore {

bool TagPairsMatch(const TLTagPair& a, const TLTagPair& b) {
  if (a.first != b.first) return false;
  return a.second.empty() || b.second.empty() || a.second == b.second;
}

TLServiceItemMetaImpl::TLServiceItemMetaImpl() : m_type(static_cast<TLServiceType>(0)) {}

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
    if (TagPairsMatch(existingPair, pair)) {
      TL_ASSERT_FAILED();
      TL_LOG(TLCoreDebug::eLogError, "TLServiceItemMetaImpl::AddAttribute()", "重複定義 [%s]",
             meta ? static_cast<TLAttributeMetaImpl*>(meta)->GetDisplayNameQuiet() : "");
      return false;
    }
  }
  m_attributes[meta] = pair;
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
  m_complexAttributes[meta] = pair;
  return true;
}

TLAttributeMeta* TLServiceItemMetaImpl::FindAttribute(const char* tag, const char* parent) const {
  TLTagPair pair(tag ? tag : "", parent ? parent : "");
  for (auto& [meta, existingPair] : m_attributes) {
    if (TagPairsMatch(existingPair, pair)) return meta;
  }
  return nullptr;
}

const char* TLServiceItemMetaImpl::GetTagName(TLAttributeMeta* meta, const char* parent) const {
  auto it = m_attributes.find(meta);
  if (it == m_attributes.end()) return "";
  const TLTagPair& pair = it->second;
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
  return m_members->AddAttribute(member, tag, parent);
}

TLComplexAttributeUnknownMeta::TLComplexAttributeUnknownMeta()
    : TLComplexAttributeMetaImpl(&TLAttributeUnknownMeta::Instance()) {}

TLComplexAttributeUnknownMeta& TLComplexAttributeUnknownMeta::Instance() {
  static TLComplexAttributeUnknownMeta instance;
  return instance;
}

}  // namespace TLCore
