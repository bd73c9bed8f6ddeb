/*
 * Describes one operator input: its name, value, limits, unit, destination type or list of
 * choices. One common class stores the fields for every kind, and KindIs guards the kind-specific
 * methods, which answer eNotPermitted when the item's type does not fit. Values pass through
 * IsValidValue and StoreValue; string and numeric items convert them first, while password and
 * destination items supply their own text for the log. CreateInstance and DeleteInstance form the
 * pair that makes and frees items, and small tables translate between XML texts and numbers.
 */
#include "TLEditItemDetailInfoImpl.h"

#include "TLAttributeMetaImpl.h"
#include "TLCoreHelpers.h"

#include <cstring>
#include <utility>

namespace TLCore {
namespace {

// OP must be a string literal, as the parts are joined at compile time.
#define ITEM_LABEL(op) "TLEditItemDetailInfoImpl::" op "()"

// The item types are separate bits, so one mask can admit several kinds. Strings (16) and
// passwords (2) give 18; a numeric item (32) shares no bit with it and is refused.
constexpr int kLengthKinds = TLEditItemDetailInfo::eString | TLEditItemDetailInfo::ePassword;
constexpr int kValueKinds = TLEditItemDetailInfo::eNumeric;
constexpr int kDestinationKinds = TLEditItemDetailInfo::eDestination;
constexpr int kChoiceKinds = TLEditItemDetailInfo::eChoice;

// One row of a translation table. No row uses the value 0, which FromText returns for "no match".
struct TextValue {
  const char* text;
  int value;
};

const TextValue kItemTypes[] = {
    {"jt:DestinationType", 1}, {"jt:PasswordType", 2}, {"jt:ChoiceType", 8},
    {"jt:StringType", 16},     {"jt:IntegerType", 32},
};

// Each text and each number occurs once, so a translation there and back gives the same entry:
// "SMTP" becomes 8, and 8 becomes "SMTP". A new row has to keep both unique, because the first
// match wins.
const TextValue kDestinationTypes[] = {
    {"Any", 1},
    {"Fax/G4", 2},
    {"Fax/G3", 3},
    {"Fax/Any", 4},
    {"FileTransfer/FTP", 5},
    {"FileTransfer/SMB", 6},
    {"FileTransfer/Any", 7},
    {"SMTP", 8},
    {"SMTP/Certification", 9},
    {"IFax", 10},
    {"IFax/Certification", 11},
};

const TextValue kUnitPositions[] = {{"Left", 1}, {"Right", 2}};

// The comparison is exact and case-sensitive: "Fax/G3" gives 3 and "fax/g3" gives 0. Null gives 0
// too.
template <std::size_t N>
int FromText(const TextValue (&table)[N], const char* text) {
  if (!text) return 0;
  for (const TextValue& row : table) {
    if (std::strcmp(row.text, text) == 0) return row.value;
  }
  return 0;
}

// An unknown number gives an empty string and not null, so the result can be used as text without
// a check.
template <std::size_t N>
const char* ToText(const TextValue (&table)[N], int value) {
  for (const TextValue& row : table) {
    if (row.value == value) return row.text;
  }
  return "";
}

// Assigning a null pointer to a std::string is undefined, so the setters pass their text through
// here first.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

int EditItemTypeFromText(const char* text) { return FromText(kItemTypes, text); }
const char* EditItemTypeToText(int type) { return ToText(kItemTypes, type); }
int DestinationTypeFromText(const char* text) { return FromText(kDestinationTypes, text); }
const char* DestinationTypeToText(int type) { return ToText(kDestinationTypes, type); }
int UnitNamePositionFromText(const char* text) { return FromText(kUnitPositions, text); }
const char* UnitNamePositionToText(int position) { return ToText(kUnitPositions, position); }

// Names for log messages only; the XML texts come from EditItemTypeToText.
const char* EditItemTypeName(int type) {
  switch (type) {
    case 0: return "TLEditItemDetailInfo::eUnknownItem";
    case 1: return "TLEditItemDetailInfo::eDestination";
    case 2: return "TLEditItemDetailInfo::ePassword";
    case 8: return "TLEditItemDetailInfo::eChoice";
    case 16: return "TLEditItemDetailInfo::eString";
    case 32: return "TLEditItemDetailInfo::eNumeric";
    default: return "不明";
  }
}

// --- factory -------------------------------------------------------------------

TLResult TLEditItemDetailInfo::CreateInstance(TLEditItemType type, TLEditItemDetailInfo*& item) {
  // Cleared first, so the caller holds null after each failure return.
  item = nullptr;
  try {
    switch (type) {
      case eDestination: item = new TLDestinationItemDetailInfo(); break;
      case ePassword: item = new TLPasswordItemDetailInfo(); break;
      case eChoice: item = new TLChoiceItemDetailInfo(); break;
      case eString: item = new TLStringItemDetailInfo(); break;
      case eNumeric: item = new TLNumericItemDetailInfo(); break;
      // eUnknownItem ends up here as well: that kind is represented by the shared
      // TLUnknownItemDetailInfo instance and is not made on request.
      default:
        TL_ASSERT_FAILED();
        return eInvalidArgument;
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as a result code, so this exception does not reach the
    // caller.
    return eOutOfMemory;
  }
  return eSuccess;
}

// Counterpart of CreateInstance; null is accepted and ignored. The shared unknown item is a static
// object, so deleting it would be undefined behaviour.
void TLEditItemDetailInfo::DeleteInstance(const TLEditItemDetailInfo* item) {
  if (!item) return;
  TL_ASSERT(TLCoreDebug::IsValidAddress(item, sizeof(TLEditItemDetailInfo)));
  // The process-wide "no operator input" item belongs to the library.
  if (item == &TLUnknownItemDetailInfo::Instance()) return;
  delete item;
}

// --- common implementation ------------------------------------------------------

TLEditItemDetailInfoImpl::TLEditItemDetailInfoImpl() = default;
TLEditItemDetailInfoImpl::~TLEditItemDetailInfoImpl() = default;

// Guard for the kind-specific methods. LABEL names the calling method, so the error record points
// at the operation that was refused and not at this helper.
bool TLEditItemDetailInfoImpl::KindIs(int mask, const char* label) {
  if (GetType() & mask) return true;
  TL_LOG(TLCoreDebug::eLogError, label, "型が不正 [%s]", EditItemTypeName(GetType()));
  return false;
}

// Valid indexes run from 0 to the count less one, so an empty list has none. The answer is
// returned besides being asserted, which lets callers refuse with eInvalidArgument.
bool TLEditItemDetailInfoImpl::CandidateIndexValid(int index) {
  bool valid = index >= 0 && static_cast<std::size_t>(index) < m_candidates.size();
  TL_ASSERT(valid);
  return valid;
}

// Plain text of the value. Password and destination items have their own forms, which keep secrets
// out of the log.
std::string TLEditItemDetailInfoImpl::LoggedValue(const TLVariant& value) {
  return static_cast<const char*>(value);
}

const char* TLEditItemDetailInfoImpl::GetName() { return m_name.c_str(); }
void TLEditItemDetailInfoImpl::SetName(const char* name) { m_name = OrEmpty(name); }
const char* TLEditItemDetailInfoImpl::GetLabel() { return m_label.c_str(); }
void TLEditItemDetailInfoImpl::SetLabel(const char* label) { m_label = OrEmpty(label); }

// Hands out a copy, so later changes to the item do not reach it.
TLVariant TLEditItemDetailInfoImpl::GetValue() { return ValueRef(); }

// Returns the stored value itself, which the next successful set changes. Callers that keep the
// value should use GetValue.
const TLVariant& TLEditItemDetailInfoImpl::ValueRef() {
  // The level is tested first so that the log text is built only when it will be written.
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetValue"), "取得 [%s]",
           LoggedValue(m_value).c_str());
  return m_value;
}

// Decides by the variant's type and the item's kind together: text suits every kind but numeric,
// numbers suit numeric items alone. A null string is refused.
bool TLEditItemDetailInfoImpl::IsValidValue(const TLVariant& value) {
  switch (value.GetType()) {
    case eVtString:
      return static_cast<const char*>(value) != nullptr && GetType() != eNumeric;
    case eVtInt:
    case eVtUnsigned:
    case eVtInt64:
    case eVtUInt64:
    case eVtDouble:
      return GetType() == eNumeric;
    // Object IDs and dimensions are accepted whatever the item's kind.
    case eVtOID:
    case eVtDimension:
      return true;
  }
  // Reached only by a type without a case above; a new variant type needs its own case or it is
  // refused here.
  TL_ASSERT_FAILED();
  return false;
}

// The check comes before the assignment, so a refused value leaves the old one in place.
TLResult TLEditItemDetailInfoImpl::StoreValue(TLVariant value) {
  if (!IsValidValue(value)) return eInvalidArgument;
  m_value = std::move(value);
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetValue"), "設定 [%s]",
           LoggedValue(m_value).c_str());
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::SetValue(TLVariant value) { return StoreValue(std::move(value)); }

void TLEditItemDetailInfoImpl::SetRequired(bool required) { m_required = required; }
bool TLEditItemDetailInfoImpl::IsRequired() { return m_required; }
void TLEditItemDetailInfoImpl::SetHidden(bool hidden) { m_hidden = hidden; }
bool TLEditItemDetailInfoImpl::IsHidden() { return m_hidden; }
int TLEditItemDetailInfoImpl::GetPriority() { return m_priority; }

// A negative priority is logged and the old one kept. There is no result code, so the caller sees
// a refusal only by reading the priority back.
void TLEditItemDetailInfoImpl::SetPriority(int priority) {
  if (priority < 0) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("SetPriority"), "値が不正 [%d]", priority);
    return;
  }
  m_priority = priority;
}

// LENGTH is left untouched when the kind does not fit.
TLResult TLEditItemDetailInfoImpl::GetMinLength(int& length) {
  if (!KindIs(kLengthKinds, ITEM_LABEL("GetMinLength"))) return eNotPermitted;
  length = m_minLength;
  return eSuccess;
}

// Keeps 0 <= minimum <= maximum. With a maximum of 8, SetMinLength(9) fails, so a range that moves
// upwards needs SetMaxLength first.
TLResult TLEditItemDetailInfoImpl::SetMinLength(int length) {
  if (!KindIs(kLengthKinds, ITEM_LABEL("SetMinLength"))) return eNotPermitted;
  if (length < 0 || length > m_maxLength) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("SetMinLength"), "値が不正[指定値：%d, 最大長：%d]",
           length, m_maxLength);
    return eInvalidArgument;
  }
  m_minLength = length;
  // Records that a limit was given explicitly, which the number alone cannot tell when it equals
  // the initial one; IsMinLengthSet reports it.
  m_minLengthSet = true;
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetMinLength"), "最小長設定[%d]", length);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetMaxLength(int& length) {
  if (!KindIs(kLengthKinds, ITEM_LABEL("GetMaxLength"))) return eNotPermitted;
  length = m_maxLength;
  return eSuccess;
}

// The mirror of SetMinLength: with a minimum of 4, a maximum of 4 is accepted and 3 is refused. A
// range that moves downwards therefore needs the minimum lowered first.
TLResult TLEditItemDetailInfoImpl::SetMaxLength(int length) {
  if (!KindIs(kLengthKinds, ITEM_LABEL("SetMaxLength"))) return eNotPermitted;
  if (length < 0 || length < m_minLength) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("SetMaxLength"), "値が不正[指定値：%d, 最小長：%d]",
           length, m_minLength);
    return eInvalidArgument;
  }
  m_maxLength = length;
  m_maxLengthSet = true;
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetMaxLength"), "最大長設定[%d]", length);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetMinValue(int& value) {
  if (!KindIs(kValueKinds, ITEM_LABEL("GetMinValue"))) return eNotPermitted;
  value = m_minValue;
  return eSuccess;
}

// Numeric limits cannot be negative, and the minimum may at most equal the current maximum.
TLResult TLEditItemDetailInfoImpl::SetMinValue(int value) {
  if (!KindIs(kValueKinds, ITEM_LABEL("SetMinValue"))) return eNotPermitted;
  if (value < 0 || value > m_maxValue) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("SetMinValue"), "値が不正[指定値：%d, 最大値：%d]",
           value, m_maxValue);
    return eInvalidArgument;
  }
  m_minValue = value;
  m_minValueSet = true;
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetMinValue"), "最小値設定[%d]", value);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetMaxValue(int& value) {
  if (!KindIs(kValueKinds, ITEM_LABEL("GetMaxValue"))) return eNotPermitted;
  value = m_maxValue;
  return eSuccess;
}

// Checked against the current minimum: with a minimum of 10, SetMaxValue(10) passes and
// SetMaxValue(5) returns eInvalidArgument with the old limit kept.
TLResult TLEditItemDetailInfoImpl::SetMaxValue(int value) {
  if (!KindIs(kValueKinds, ITEM_LABEL("SetMaxValue"))) return eNotPermitted;
  if (value < 0 || value < m_minValue) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("SetMaxValue"), "値が不正[指定値：%d, 最小値：%d]",
           value, m_minValue);
    return eInvalidArgument;
  }
  m_maxValue = value;
  m_maxValueSet = true;
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetMaxValue"), "最大値設定[%d]", value);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetDestinationType(int& type) {
  if (!KindIs(kDestinationKinds, ITEM_LABEL("GetDestinationType"))) return eNotPermitted;
  type = m_destinationType;
  return eSuccess;
}

// TYPE is one of the numbers in kDestinationTypes, for example 4 for "Fax/Any"; it is stored as
// given.
TLResult TLEditItemDetailInfoImpl::SetDestinationType(int type) {
  if (!KindIs(kDestinationKinds, ITEM_LABEL("SetDestinationType"))) return eNotPermitted;
  m_destinationType = type;
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetUnitNameString(TLVariant& name) {
  if (!KindIs(kValueKinds, ITEM_LABEL("GetUnitNameString"))) return eNotPermitted;
  name = m_unitName.c_str();
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::SetUnitNameString(const char* name) {
  // Null and empty names trip the assertion; past it, null is stored as an empty name.
  TL_ASSERT(name && *name);
  if (!KindIs(kValueKinds, ITEM_LABEL("SetUnitNameString"))) return eNotPermitted;
  m_unitName = OrEmpty(name);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetUnitNamePosition(int& position) {
  if (!KindIs(kValueKinds, ITEM_LABEL("GetUnitNamePosition"))) return eNotPermitted;
  position = m_unitNamePosition;
  return eSuccess;
}

// The numbers are those of kUnitPositions: 1 for "Left", 2 for "Right".
TLResult TLEditItemDetailInfoImpl::SetUnitNamePosition(int position) {
  if (!KindIs(kValueKinds, ITEM_LABEL("SetUnitNamePosition"))) return eNotPermitted;
  m_unitNamePosition = position;
  return eSuccess;
}

const char* TLEditItemDetailInfoImpl::GetAssociationName() { return m_associationName.c_str(); }
const char* TLEditItemDetailInfoImpl::GetAssociatedBy() { return m_associatedBy.c_str(); }

TLResult TLEditItemDetailInfoImpl::GetCandidateCount(int& count) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("GetCandidateCount"))) return eNotPermitted;
  count = static_cast<int>(m_candidates.size());
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::GetCandidateLabel(int index, TLVariant& label) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("GetCandidateLabel"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  label = m_candidates[static_cast<std::size_t>(index)].label.c_str();
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetCandidateLabel"), "候補値ラベル取得 [%s]",
         m_candidates[static_cast<std::size_t>(index)].label.c_str());
  return eSuccess;
}

// Base of the two typed overloads below, which leave the kind and index checks to it.
TLResult TLEditItemDetailInfoImpl::GetCandidateValue(int index, TLVariant& value) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("GetCandidateValue"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  value = m_candidates[static_cast<std::size_t>(index)].value;
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetCandidateValue"), "候補値取得 [%s]",
           static_cast<const char*>(value));
  return eSuccess;
}

// Gives the candidate as an object ID. A text value has to be translated by the attribute's
// metadata; other types use the variant's own conversion. ID is not written on failure.
TLResult TLEditItemDetailInfoImpl::GetCandidateValue(int index, TLOIDs& id) {
  // Only choice items are asserted on, because other kinds are refused by the call below anyway.
  if (GetType() == eChoice) TL_ASSERT(m_attributeMeta != nullptr);
  TLVariant value;
  TLResult result = GetCandidateValue(index, value);
  if (result != eSuccess) return result;
  if (value.GetType() == eVtString && m_attributeMeta) {
    id = static_cast<TLAttributeMetaImpl*>(m_attributeMeta)->GetCandidateOID(value);
  } else {
    id = value;
  }
  return eSuccess;
}

// NUMBER is written only on success; the conversion from the stored type is the variant's.
TLResult TLEditItemDetailInfoImpl::GetCandidateValue(int index, int& number) {
  TLVariant value;
  TLResult result = GetCandidateValue(index, value);
  if (result == eSuccess) number = value;
  return result;
}

// The setter takes the flag first, the getter below takes the index first; the argument order
// tells them apart. Setting one candidate does not clear the others, so several can be marked as
// default.
TLResult TLEditItemDetailInfoImpl::IsDefaultCandidate(bool isDefault, int index) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("IsDefaultCandidate"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  m_candidates[static_cast<std::size_t>(index)].isDefault = isDefault;
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("IsDefaultCandidate"), "候補値デフォルト設定 [%d]",
         isDefault ? 1 : 0);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::IsDefaultCandidate(int index, bool& isDefault) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("IsDefaultCandidate"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  isDefault = m_candidates[static_cast<std::size_t>(index)].isDefault;
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("IsDefaultCandidate"), "候補値デフォルト取得 [%d]",
         isDefault ? 1 : 0);
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::SetCandidateLabel(const char* label, int index) {
  TL_ASSERT(label && *label);
  if (!KindIs(kChoiceKinds, ITEM_LABEL("SetCandidateLabel"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  m_candidates[static_cast<std::size_t>(index)].label = OrEmpty(label);
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetCandidateLabel"), "候補値ラベル設定 [%s]",
         OrEmpty(label));
  return eSuccess;
}

// Replaces the value in place and keeps the label and default flag. Unlike AddCandidateValue it
// makes no comparison with the other candidates.
TLResult TLEditItemDetailInfoImpl::SetCandidateValue(TLVariant value, int index) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("SetCandidateValue"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  m_candidates[static_cast<std::size_t>(index)].value = value;
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetCandidateValue"), "候補値設定 [%s]",
           static_cast<const char*>(value));
  return eSuccess;
}

TLResult TLEditItemDetailInfoImpl::AddCandidateValue(const char* label, TLVariant value,
                                                     bool isDefault) {
  // Tested before the kind, so an empty label gives eInvalidArgument even on an item that is not a
  // choice.
  if (!label || !*label) return eInvalidArgument;
  if (!KindIs(kChoiceKinds, ITEM_LABEL("AddCandidateValue"))) return eNotPermitted;
  for (const Candidate& candidate : m_candidates) {
    // A duplicate needs both label and value to match. After ("A", 1), adding ("A", 2) works,
    // while a second ("A", 1) is refused and leaves the first one's default flag as it was.
    if (candidate.label == label && candidate.value == value) {
      TL_LOG(TLCoreDebug::eLogInfo, ITEM_LABEL("AddCandidateValue"),
             "値が登録済みのため、追加せず [%s]", static_cast<const char*>(value));
      return eInvalidArgument;
    }
  }
  m_candidates.push_back(Candidate{label, value, isDefault});
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("AddCandidateValue"),
           "候補値追加 [ラベル：%s, 値：%s, デフォルト：%d]", label,
           static_cast<const char*>(value), isDefault ? 1 : 0);
  return eSuccess;
}

// Later candidates move down: after removing index 1, the old index 2 is index 1. Callers removing
// several should start from the highest index.
TLResult TLEditItemDetailInfoImpl::RemoveCandidateValue(int index) {
  if (!KindIs(kChoiceKinds, ITEM_LABEL("RemoveCandidateValue"))) return eNotPermitted;
  if (!CandidateIndexValid(index)) return eInvalidArgument;
  m_candidates.erase(m_candidates.begin() + index);
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("RemoveCandidateValue"), "候補値削除 [index=%d]",
         index);
  return eSuccess;
}

TLEditItemDetailInfo& TLEditItemDetailInfoImpl::GetDetailInfo() { return *this; }

bool TLEditItemDetailInfoImpl::IsMaxLengthSet() { return m_maxLengthSet; }
bool TLEditItemDetailInfoImpl::IsMinLengthSet() { return m_minLengthSet; }
bool TLEditItemDetailInfoImpl::IsMaxValueSet() { return m_maxValueSet; }
bool TLEditItemDetailInfoImpl::IsMinValueSet() { return m_minValueSet; }
// The common answer places no restriction on the attribute.
bool TLEditItemDetailInfoImpl::IsApplicableTo(TLAttributeMeta*) { return true; }

void TLEditItemDetailInfoImpl::SetAssociationName(const char* name) {
  TL_ASSERT(name && *name);
  m_associationName = OrEmpty(name);
}

void TLEditItemDetailInfoImpl::SetAssociatedBy(const char* text) {
  TL_ASSERT(text && *text);
  m_associatedBy = OrEmpty(text);
}

void TLEditItemDetailInfoImpl::SetAddressXML(const char* xml) { m_addressXml = OrEmpty(xml); }

// Null means that no address is held, unlike the name getters, which return an empty string.
// Setting null or an empty text therefore clears the address.
const char* TLEditItemDetailInfoImpl::GetAddressXML() const {
  return m_addressXml.empty() ? nullptr : m_addressXml.c_str();
}

// Only choice items need metadata, to turn a candidate's text into an object ID, so every other
// kind answers true without having any.
bool TLEditItemDetailInfoImpl::HasAttributeMeta() {
  return GetType() != eChoice || m_attributeMeta != nullptr;
}

// --- kinds ---------------------------------------------------------------------------

TLUnknownItemDetailInfo& TLUnknownItemDetailInfo::Instance() {
  // Made on the first call and shared from then on; DeleteInstance recognises it by its address.
  static TLUnknownItemDetailInfo instance;
  return instance;
}

// A destination can be a URL with a password inside, so it is masked before it reaches the log.
std::string TLDestinationItemDetailInfo::LoggedValue(const TLVariant& value) {
  return MaskUrlPassword(value);
}

// SetValue turns its argument into text before storing it, so no type has to be refused here.
bool TLStringItemDetailInfo::IsValidValue(const TLVariant&) { return true; }

TLResult TLStringItemDetailInfo::SetValue(TLVariant value) {
  // Copied into a string of its own, so the text does not depend on the variant it came from. The
  // item then holds text whatever type was passed in.
  std::string text = static_cast<const char*>(value);
  // The result needs no check, because IsValidValue of this class accepts everything.
  StoreValue(TLVariant(text.c_str()));
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, "TLStringItemDetailInfo::SetValue()", "設定 [%s]",
           LoggedValue(TLVariant(text.c_str())).c_str());
  return eSuccess;
}

bool TLPasswordItemDetailInfo::IsValidValue(const TLVariant& value) {
  // Calls the common check by its qualified name: a password may be a non-null string, an object
  // ID or a dimension, but not a number.
  return TLEditItemDetailInfoImpl::IsValidValue(value);
}

std::string TLPasswordItemDetailInfo::LoggedValue(const TLVariant& value) {
  // Eight stars whatever the length, so the log does not give the length away. An empty password
  // stays empty, which still shows whether one was set.
  return *static_cast<const char*>(value) ? "********" : "";
}

// Parses first and stores an int, so the text "12" is kept as the number 12, although the common
// check refuses strings for numeric items. Input that does not parse returns before anything is
// stored, and the old value remains.
TLResult TLNumericItemDetailInfo::SetValue(TLVariant value) {
  int number = 0;
  if (!StringToInt(value, number)) return eInvalidArgument;
  StoreValue(TLVariant(number));
  TL_LOG(TLCoreDebug::eLogResult, "TLNumericItemDetailInfo::SetValue()", "設定 [%d]", number);
  return eSuccess;
}

}  // namespace TLCore
