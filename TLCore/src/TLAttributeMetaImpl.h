// Attribute metadata: the common implementation, one class per value type,
// the unknown meta, and the keyword lookups of the identifier table.
#pragma once

#include "TLLog.h"

#include <TLCore/TLAttributeMeta.h>

#include <string>
#include <vector>

namespace TLCore {

class TLAttribute;

class TLCORE_INTERNAL TLAttributeMetaImpl : public TLAttributeMeta {
 public:
  TLAttributeMetaImpl(const char* displayName, TLOIDs id, const TLVariant& defaultValue);
  ~TLAttributeMetaImpl() override;

  const char* GetDisplayName() override;
  void SetDisplayName(const char* name) override;
  TLVariant GetDefaultValue() override;
  const char* ToString() override;
  TLOIDs GetOID() override;

  // The identifier and display name without a log record (for the
  // library's own searches).
  TLOIDs GetOIDQuiet() const { return m_id; }
  const char* GetDisplayNameQuiet() const { return m_displayName.c_str(); }

  // A new value object for this meta, owned by the caller; null (with an
  // assertion record) when it cannot be made.
  TLAttribute* CreateAttribute();
  // False (with an error record) when a value of ATTRIBUTE cannot be of this
  // meta's type; true for an attribute without values.
  virtual bool IsValidType(TLAttribute& attribute);

  // Appends ID to the candidates unless it is one already.
  void AddCandidate(TLOIDs id);
  bool HasCandidate(TLOIDs id) const;
  const std::vector<TLOIDs>& GetCandidates() const { return m_candidates; }
  // The identifier of keyword TEXT among this meta's candidates: a plain
  // number stands for itself; eOIDNone when the text is neither.
  TLOIDs GetCandidateOID(const char* text) const;

  // Keyword lookups of the identifier table.
  // The N-th (0-based) identifier whose keyword is TEXT, or the number a
  // plain-number text names; eOIDNone when neither.
  static TLOIDs StringToOID(const char* text, int n);
  // The keyword of ID ("" when it has none); a plain number's decimal text.
  static const char* OIDToString(TLOIDs id);
  // The display text of ID, with the same rules.
  static const char* OIDToDisplayString(TLOIDs id);

 protected:
  TLVariant m_defaultValue;
  std::string m_displayName;
  TLOIDs m_id;
  std::vector<TLOIDs> m_candidates;
};

class TLCORE_INTERNAL TLEnumeratedAttributeMeta : public TLAttributeMetaImpl {
 public:
  TLEnumeratedAttributeMeta(const char* displayName, TLOIDs id, TLOIDs defaultValue)
      : TLAttributeMetaImpl(displayName, id, TLVariant(defaultValue)) {}
  TLAttributeType GetType() override { return eEnumerated; }
};

class TLCORE_INTERNAL TLIntegerAttributeMeta : public TLAttributeMetaImpl {
 public:
  TLIntegerAttributeMeta(const char* displayName, TLOIDs id, int defaultValue)
      : TLAttributeMetaImpl(displayName, id, TLVariant(defaultValue)) {}
  TLAttributeType GetType() override { return eInteger; }
};

class TLCORE_INTERNAL TLVariantAttributeMeta : public TLAttributeMetaImpl {
 public:
  TLVariantAttributeMeta(const char* displayName, TLOIDs id, const TLVariant& defaultValue)
      : TLAttributeMetaImpl(displayName, id, defaultValue) {}
  TLAttributeType GetType() override { return eVariant; }
};

class TLCORE_INTERNAL TLTextAttributeMeta : public TLAttributeMetaImpl {
 public:
  TLTextAttributeMeta(const char* displayName, TLOIDs id, const char* defaultValue)
      : TLAttributeMetaImpl(displayName, id, TLVariant(defaultValue)) {}
  TLAttributeType GetType() override { return eText; }
};

class TLCORE_INTERNAL TLTextOrFileAttributeMeta : public TLAttributeMetaImpl {
 public:
  TLTextOrFileAttributeMeta(const char* displayName, TLOIDs id, const char* defaultValue)
      : TLAttributeMetaImpl(displayName, id, TLVariant(defaultValue)) {}
  TLAttributeType GetType() override { return eTextOrFile; }
};

// Stands in wherever a lookup finds no attribute: type eUnknown, identifier
// eOIDNone, empty display name, default the number 0.
class TLCORE_INTERNAL TLAttributeUnknownMeta : public TLAttributeMetaImpl {
 public:
  static TLAttributeUnknownMeta& Instance();

  TLAttributeType GetType() override;
  const char* GetDisplayName() override;
  void SetDisplayName(const char* name) override;
  TLVariant GetDefaultValue() override;
  bool IsValidType(TLAttribute& attribute) override;

 private:
  TLAttributeUnknownMeta();
};

}  // namespace TLCore
