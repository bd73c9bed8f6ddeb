// Service item metadata and structured attribute metadata.
#pragma once

#include "TLLog.h"

#include <TLCore/TLServiceItemMeta.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TLCore {

// (element name, parent element name); the parent is "" for an element
// directly under the service element.
using TLTagPair = std::pair<std::string, std::string>;

// Equal when the element names are equal and, where both parents are given,
// the parents too: a pair without parent matches any parent.
TLCORE_INTERNAL bool TagPairsMatch(const TLTagPair& a, const TLTagPair& b);

class TLCORE_INTERNAL TLServiceItemMetaImpl : public TLServiceItemMeta {
 public:
  TLServiceItemMetaImpl();
  ~TLServiceItemMetaImpl() override;
  TLServiceItemMetaImpl(const TLServiceItemMetaImpl&) = delete;
  TLServiceItemMetaImpl& operator=(const TLServiceItemMetaImpl&) = delete;

  TLServiceType GetServiceType() override;
  int GetAttributeCount() override;
  TLAttributeMeta* GetAttribute(TLOIDs id) override;
  TLAttributeMeta* GetAttribute(int index) override;
  int GetComplexAttributeCount() override;
  TLComplexAttributeMeta* GetComplexAttribute(TLAttributeMeta* meta) override;
  TLComplexAttributeMeta* GetComplexAttribute(TLOIDs id) override;
  TLComplexAttributeMeta* GetComplexAttribute(int index) override;
  const char* ToString() override;

  // Takes META (and ownership) under the element pair; false, with META
  // staying the caller's, when the pair is already defined.
  virtual bool AddAttribute(TLAttributeMeta* meta, const char* tag, const char* parent);
  virtual bool AddComplexAttribute(TLComplexAttributeMeta* meta, const char* tag,
                                   const char* parent);

  void SetServiceType(TLServiceType type) { m_type = type; }
  // The first meta whose pair matches (TAG, PARENT); null when none.
  TLAttributeMeta* FindAttribute(const char* tag, const char* parent) const;
  // The element name of META when its stored parent fits PARENT; "" else.
  const char* GetTagName(TLAttributeMeta* meta, const char* parent) const;
  // True when META is one of this meta's attribute metas.
  bool HasAttribute(TLAttributeMeta* meta) const { return m_attributes.count(meta) != 0; }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Ordered by object identity, as the index operations see them.
  std::map<TLAttributeMeta*, TLTagPair> m_attributes;
  // The entries of m_attributes by element name, each list in the map's
  // order: the reader asks for every element it reads, and a walk over all
  // pairs of a service with many attributes cost more than the rest.
  std::unordered_map<std::string, std::vector<const std::pair<TLAttributeMeta* const, TLTagPair>*>,
                     NameHash, std::equal_to<>>
      m_attributesByTag;
  std::map<TLComplexAttributeMeta*, TLTagPair> m_complexAttributes;
  TLServiceType m_type;
};

class TLCORE_INTERNAL TLComplexAttributeMetaImpl : public TLComplexAttributeMeta {
 public:
  // OWN is the structured attribute's own meta; it stays with the service
  // item meta that holds it.
  explicit TLComplexAttributeMetaImpl(TLAttributeMeta* own);
  ~TLComplexAttributeMetaImpl() override;

  TLAttributeMeta* GetAttributeMeta() override;
  int GetAttributeCount() override;
  TLAttributeMeta* GetAttribute(TLOIDs id) override;
  TLAttributeMeta* GetAttribute(int index) override;
  virtual bool AddAttribute(TLAttributeMeta* member, const char* tag, const char* parent);

  TLServiceItemMetaImpl& Members() { return *m_members; }

 private:
  TLAttributeMeta* m_own;
  std::unique_ptr<TLServiceItemMetaImpl> m_members;
};

// Stands in wherever a structured attribute lookup finds nothing: its own
// meta is the unknown attribute meta and it has no members.
class TLCORE_INTERNAL TLComplexAttributeUnknownMeta : public TLComplexAttributeMetaImpl {
 public:
  static TLComplexAttributeUnknownMeta& Instance();

 private:
  TLComplexAttributeUnknownMeta();
};

}  // namespace TLCore
