#include "TLAttributeMetaImpl.h"

#include "TLCoreHelpers.h"
#include "TLOIDTable.h"

#include <algorithm>

namespace TLCore {

TLAttributeMetaImpl::TLAttributeMetaImpl(const char* displayName, TLOIDs id,
                                         const TLVariant& defaultValue)
    : m_defaultValue(defaultValue), m_displayName(displayName ? displayName : ""), m_id(id) {}

TLAttributeMetaImpl::~TLAttributeMetaImpl() = default;

// The pointer leads into the meta's own string and is good until SetDisplayName changes it.
const char* TLAttributeMetaImpl::GetDisplayName() {
  TL_LOG(TLCoreDebug::eLogResult, "TLAttributeMetaImpl::GetDisplayName()", "取得 [%s]",
         m_displayName.c_str());
  return m_displayName.c_str();
}

void TLAttributeMetaImpl::SetDisplayName(const char* name) {
  m_displayName = name ? name : "";
  TL_LOG(TLCoreDebug::eLogResult, "TLAttributeMetaImpl::SetDisplayName()", "設定 [%s]",
         m_displayName.c_str());
}

TLVariant TLAttributeMetaImpl::GetDefaultValue() {
  // The level is checked first so that the log text is not composed when nobody records it.
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult)) {
    TL_LOG(TLCoreDebug::eLogResult, "TLAttributeMetaImpl::GetDefaultValue()", "取得 [%s]",
           LogSafeValue(m_id, m_defaultValue).c_str());
  }
  return m_defaultValue;
}

// The static string is shared by all metas: the next call on any of them replaces the text.
const char* TLAttributeMetaImpl::ToString() {
  static std::string text;
  text = "TLAttributeMeta::ToString()\n";
  text += "TLAttributeType = " + std::to_string(static_cast<int>(GetType())) + "\n";
  text += std::string("m_defaultValue : ") + LogSafeValue(m_id, m_defaultValue) + "\n";
  text += "m_strDisplayName : " + m_displayName + "\n";
  text += "m_id : " + std::to_string(static_cast<int>(m_id)) + "\n";
  for (TLOIDs candidate : m_candidates) {
    text += "m_aryCandidates : " + std::to_string(static_cast<int>(candidate)) + "\n";
  }
  text += "\n";
  return text.c_str();
}

TLOIDs TLAttributeMetaImpl::GetOID() {
  TL_LOG(TLCoreDebug::eLogResult, "TLAttributeMetaImpl::GetOID()", "取得 [%d]",
         static_cast<int>(m_id));
  return m_id;
}

// Keeps the list free of duplicates and in the order of adding.
void TLAttributeMetaImpl::AddCandidate(TLOIDs id) {
  if (!HasCandidate(id)) m_candidates.push_back(id);
}

bool TLAttributeMetaImpl::HasCandidate(TLOIDs id) const {
  return std::find(m_candidates.begin(), m_candidates.end(), id) != m_candidates.end();
}

// Walks through the identifiers that share the keyword. If a keyword has two and just the second
// is a candidate, n = 0 finds the first and skips it, and n = 1 returns the second. The loop ends
// with eOIDNone once the table has no further match. A plain number is returned at once, without
// having to be a candidate.
TLOIDs TLAttributeMetaImpl::GetCandidateOID(const char* text) const {
  for (int n = 0;; ++n) {
    TLOIDs id = StringToOID(text, n);
    if (id == eOIDNone || IsPlainNumberOID(id) || HasCandidate(id)) return id;
  }
}

// N counts from 0 and applies to keywords alone; a plain number gives the same answer for each N.
// Numeric text outside the plain-number range is still looked up as a keyword.
TLOIDs TLAttributeMetaImpl::StringToOID(const char* text, int n) {
  int number = 0;
  if (StringToInt(text, number) && IsPlainNumberOID(number)) return static_cast<TLOIDs>(number);
  TLOIDs id = TLOIDTable::Instance().FindKeyword(text ? text : "", n);
  if (id == eOIDNone) {
    TL_LOG(TLCoreDebug::eLogInfo, "TLAttributeMetaImpl::StringToOID()",
           "文字列に対応するOIDが見つからない [%s, %d個目]", text ? text : "", n + 1);
  }
  return id;
}

namespace {

// MISSING is used as a format and must hold exactly one integer placeholder, for the identifier.
// An identifier absent from the table gives an empty text, not null.
const char* LookUp(TLOIDs id, bool display, const char* label, const char* missing) {
  if (IsPlainNumberOID(id)) return TLCoreDebug::ToAscii(id);
  const TLOIDTable::Entry* entry = TLOIDTable::Instance().Find(id);
  if (!entry) {
    TL_LOG(TLCoreDebug::eLogError, label, missing, static_cast<int>(id));
    return "";
  }
  const char* text = display ? entry->display.c_str() : entry->keyword;
  TL_LOG(TLCoreDebug::eLogResult, label, "取得 [%s]", text);
  return text;
}

}  // namespace

// Gives the keyword, the form that StringToOID reads back; the display text below is not meant for
// that way.
const char* TLAttributeMetaImpl::OIDToString(TLOIDs id) {
  return LookUp(id, false, "TLAttributeMetaImpl::OIDToString()",
                "OIDに対応する文字列が見つからない [%d]");
}

const char* TLAttributeMetaImpl::OIDToDisplayString(TLOIDs id) {
  return LookUp(id, true, "TLAttributeMetaImpl::OIDToDisplayString()",
                "OIDに対応する表示文字列が見つからない [%d]");
}

TLAttributeUnknownMeta::TLAttributeUnknownMeta() : TLAttributeMetaImpl("", eOIDNone, TLVariant(0)) {}

// One shared instance, built on first use; callers compare with or point to it and must not delete
// it.
TLAttributeUnknownMeta& TLAttributeUnknownMeta::Instance() {
  static TLAttributeUnknownMeta instance;
  return instance;
}

TLAttributeType TLAttributeUnknownMeta::GetType() {
  TL_LOG(TLCoreDebug::eLogResult, "TLAttributeUnknownMeta::GetType()", "必ずeUnknownを返す");
  return eUnknown;
}

const char* TLAttributeUnknownMeta::GetDisplayName() {
  TL_LOG(TLCoreDebug::eLogWarning, "TLAttributeUnknownMeta::GetDisplayName()",
         "必ず空文字を返す");
  return "";
}

// Ignoring the name keeps the shared instance the same for all its users.
void TLAttributeUnknownMeta::SetDisplayName(const char*) {
  TL_LOG(TLCoreDebug::eLogWarning, "TLAttributeUnknownMeta::SetDisplayName()",
         "このメソッドは何もしない");
}

// The answer is a defined number 0, so IsUndefined does not reveal an unknown attribute.
TLVariant TLAttributeUnknownMeta::GetDefaultValue() {
  TL_LOG(TLCoreDebug::eLogWarning, "TLAttributeUnknownMeta::GetDefaultValue()",
         "必ず数値で０を返す");
  return TLVariant(0);
}

}  // namespace TLCore
