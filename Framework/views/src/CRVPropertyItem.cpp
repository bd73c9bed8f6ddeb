/*
 * Gives property items the texts, paths and sort order that a view shows for them.
 * SetFromDisplayPropertyMap copies the name and display style out of a map node, and the name then
 * feeds GetLabel and GetFullPath. Paths and service targets are found by walking up the parent
 * chain to the nearest service target item. Compare answers -1, 0 or 1; the simple and list items
 * override it to order by value, while the base and structure items call everything equal.
 */
#include "views/CRVPropertyItem.h"

#include "views/CRVServiceTargetItem.h"
#include "views/FrameStrings.h"

#include <rvcommon/CRVDisplayPropertyMap.h>

#include <mfcstd/COleDateTime.h>

#include <cstdlib>
#include <cstring>

namespace {

// String numbers of the edit-state texts.
constexpr unsigned kStrOriginal = 61509;
constexpr unsigned kStrModifying = 61508;
constexpr unsigned kStrAdded = 61506;
constexpr unsigned kStrDeleted = 61507;

int Sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Decimal texts compared as numbers; leading digits count, as atoi reads
// them (wide enough for every 32-bit value, signed or not).
int CompareNumbers(const char* a, const char* b) {
  // Text without leading digits reads as 0. "12 ms" against "9" gives 12 and 9, so 1, where a
  // plain text comparison would put "12 ms" first.
  const long long x = std::strtoll(a, nullptr, 10);
  const long long y = std::strtoll(b, nullptr, 10);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Times, dates or both read in the user's locale; a text that does not read
// sorts before one that does.
int CompareTimes(const char* a, const char* b, unsigned long flags) {
  mfcstd::COleDateTime x;
  mfcstd::COleDateTime y;
  const bool read_x = x.ParseDateTime(a, flags, mfcstd::LANG_USER_DEFAULT);
  const bool read_y = y.ParseDateTime(b, flags, mfcstd::LANG_USER_DEFAULT);
  // The parsed values are compared only when both texts were read. Two unreadable texts tie, which
  // keeps the order consistent for a sort.
  if (!read_x || !read_y) return read_x == read_y ? 0 : (read_x ? 1 : -1);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

CRVPropertyItem::CRVPropertyItem(std::int32_t type) : CRVItem(type) {}

int CRVPropertyItem::Compare(CRVPropertyItem*) { return 0; }

qvstd::CQVString CRVPropertyItem::GetStatusText() {
  // A state outside these four yields an empty text.
  switch (GetState()) {
    case CRVDisplayPropertyMap::Origin:
      return tleframe::FrameString(kStrOriginal);
    case CRVDisplayPropertyMap::TemporarilyModified:
      return tleframe::FrameString(kStrModifying);
    case CRVDisplayPropertyMap::Added:
      return tleframe::FrameString(kStrAdded);
    case CRVDisplayPropertyMap::Deleted:
      return tleframe::FrameString(kStrDeleted);
    default:
      return qvstd::CQVString();
  }
}

qvstd::CQVString CRVPropertyItem::GetLabel() {
  // The cut is at the last '#', so "Speed#2" is shown as "Speed" and "A#B#1" as "A#B". m_attrName
  // itself keeps the suffix.
  const auto hash = m_attrName.rfind('#');
  if (hash == qvstd::CQVString::npos) return m_attrName;
  qvstd::CQVString label;
  m_attrName.substr(label, 0, hash);
  return label;
}

void CRVPropertyItem::SetFromDisplayPropertyMap(CRVDisplayPropertyMap* node) {
  if (!node) return;
  m_style = node->getDisplayStyle();
  m_attrName = node->getAttrName();
  const auto alignment = static_cast<std::int32_t>(m_style.alignment);
  // Only 0 to 2 are accepted; a style value of 7, say, becomes 0. m_style still holds the value as
  // it came.
  m_alignment = (alignment >= 0 && alignment <= 2) ? alignment : 0;
  m_displayWidth = static_cast<std::int32_t>(m_style.maxDisplayLength);
}

void CRVPropertyItem::GetFullPath(qvstd::CQVString& path) {
  CRVServiceTargetItem* device = GetServiceTargetItem();
  if (!device) {
    path = "";
    return;
  }
  if (device == this) {
    path = GetAttrName();
    return;
  }
  // The path is built from the leaf upwards. For item "A" under "G" under target "Dev", tail grows
  // from "/A" to "/G/A", and the target's name goes in front last: "Dev/G/A".
  qvstd::CQVString tail = "/" + GetAttrName();
  for (CRVItem* item = GetParent(); item && item != device; item = item->GetParent()) {
    auto* property = dynamic_cast<CRVPropertyItem*>(item);
    // An ancestor that is not a property item adds an empty segment, as in "Dev//A".
    tail = "/" + (property ? property->GetAttrName() : qvstd::CQVString()) + tail;
  }
  path = device->GetAttrName() + tail;
}

CRVServiceTargetItem* CRVPropertyItem::GetServiceTargetItem() {
  // The walk starts at the item itself, so a service target item finds itself; GetFullPath relies
  // on that for its one-name case.
  for (CRVItem* item = this; item; item = item->GetParent()) {
    if (item->GetType() == kTypeServiceTarget) return dynamic_cast<CRVServiceTargetItem*>(item);
  }
  return nullptr;
}

IRVServiceTarget* CRVPropertyItem::GetServiceTarget() {
  CRVServiceTargetItem* device = GetServiceTargetItem();
  return device ? device->GetServiceTarget() : nullptr;
}

CRVSimplePropertyItem::CRVSimplePropertyItem() : CRVPropertyItem(kTypeSimpleProperty) {}

int CRVSimplePropertyItem::Compare(CRVPropertyItem* other) {
  if (!other) return 0;
  const char* mine = GetValueText().c_str();
  const char* theirs = other->GetValueText().c_str();
  // This item's data type alone picks the rule, and the other item's text is read by the same
  // rule.
  switch (GetDataType()) {
    case CRVDisplayPropertyMap::DataTypeString:
    case CRVDisplayPropertyMap::DataTypeBoolean:
    case CRVDisplayPropertyMap::DataTypeBinary:
    case CRVDisplayPropertyMap::DataTypeStructure:
      // strcmp promises only the sign of its result, so the value is reduced to -1, 0 or 1 like
      // the other branches.
      return Sign(std::strcmp(mine, theirs));
    case CRVDisplayPropertyMap::DataTypeNumberSigned:
    case CRVDisplayPropertyMap::DataTypeNumberUnsigned:
      return CompareNumbers(mine, theirs);
    case CRVDisplayPropertyMap::DataTypeTime:
      return CompareTimes(mine, theirs, mfcstd::VAR_TIMEVALUEONLY);
    case CRVDisplayPropertyMap::DataTypeDate:
      return CompareTimes(mine, theirs, mfcstd::VAR_DATEVALUEONLY);
    case CRVDisplayPropertyMap::DataTypeDateTime:
      // With no flags, date and time both count; the two cases above each leave one half out.
      return CompareTimes(mine, theirs, 0);
    default:
      return 0;
  }
}

CRVListPropertyItem::CRVListPropertyItem() : CRVPropertyItem(kTypeListProperty) {}

int CRVListPropertyItem::Compare(CRVPropertyItem* other) {
  if (!other) return 0;
  return CompareNumbers(GetValueText().c_str(), other->GetValueText().c_str());
}

CRVStructPropertyItem::CRVStructPropertyItem() : CRVPropertyItem(kTypeStructProperty) {}

int CRVStructPropertyItem::Compare(CRVPropertyItem*) { return 0; }
