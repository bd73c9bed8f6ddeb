/*
 * Builds a display tree from a property tree, guided by a style tree that decides what is shown
 * and how. CreateDPMNode makes a node of the matching kind and fills it through SetDPMNodeValue,
 * which branches to the list, structure or scalar routine; the first two call CreateDPMNode again
 * for their children. A scalar's text comes from the service target's hook or else from the
 * property value, with security strings masked. SetDPMTargetInfo appends columns taken from the
 * managed target, and GetServiceTargetName composes a name from the same source. Failures travel
 * upward as error codes.
 */
#include "rvcommon/CRVDisplayPropertyMapCreator.h"

#include "../common/CommonResources.h"
#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVCommonTarget.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CRVSettingsMgr.h"

#include <mfcstd/COleDateTime.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using qvstd::CQVString;
using NRVResult::ECode;
using ADS = CRVAttributeDisplayStyle;
using DPM = CRVDisplayPropertyMap;
using DPMString = CRVDisplayPropertyMapString;
using DPMList = CRVDisplayPropertyMapList;
using DPMStruct = CRVDisplayPropertyMapStruct;
using Creator = CRVDisplayPropertyMapCreator;
using PM = CRVPropertyMap;

// These names serve as style look-up keys, as names of the appended columns and, for Address and
// DeviceType, as the members SetDPMNodeStructValue skips in a root. The uses must agree, or a root
// could show a column twice or not at all.
const CQVString Creator::m_strAttrNameAddress = "Address";
const CQVString Creator::m_strAttrNameDeviceType = "DeviceType";
const CQVString Creator::m_strAttrNameSoftwareVersion = "SoftwareVersion";
const CQVString Creator::m_strPasswordString = "******";

namespace {

constexpr unsigned kEmptyAddressText = 23;

bool is_security(const PM* node) {
  return node->getPrivilege() == PM::ReadWriteSecurity || node->getPrivilege() == PM::ReadOnlySecurity;
}

// The display record, setting result, state and privilege of NODE's
// display node.
void copy_head(const PM* node, const ADS* style, DPM* display) {
  // The record is replaced as a whole, its visible flag included, so a caller that wants another
  // visibility must set it afterwards. The casts below carry the enumerator numbers over unchanged
  // and need both maps to number results, states and privileges alike.
  display->setDisplayStyle(style->getDisplayStyle());
  display->setSettingResult(static_cast<DPM::ESettingResultType>(node->getSettingResult()));
  display->setState(static_cast<DPM::EStateType>(node->getState()));
  display->setPrivilege(static_cast<DPM::EPrivilegeType>(node->getPrivilege()));
}

// The text of a value: the service target's hook first, else DEFAULT_TEXT
// (which may fail); then value and data type of DISPLAY.
template <class MakeText>
ECode set_text(CRVCommonServiceTarget* target, PM* node, ADS* style, DPMString* display, MakeText default_text) {
  if (!target || !node || !style || !display) return NRVResult::kInvalidArgument;
  CQVString text;
  // Anything but success from the hook selects the default text; it is not passed on as an error.
  // The text is cleared first, as the hook may have written to it.
  if (target->GetDisplayString(node, style, text) != NRVResult::kSuccess) {
    text = "";
    ECode rc = default_text(text);
    if (rc != NRVResult::kSuccess) return rc;
  }
  display->setValue(text);
  Creator::SetDataType(display, style);
  return NRVResult::kSuccess;
}

CQVString time_text(double value, unsigned long flags) {
  // Exactly 0.0 counts as no time and gives an empty text; formatted, it would stand for midnight
  // of 30 December 1899, the zero point of OLE dates.
  if (value == 0.0) return CQVString();
  mfcstd::COleDateTime t(value);
  return t.Format(flags, mfcstd::LANG_USER_DEFAULT).GetString();
}

ECode set_time(CRVCommonServiceTarget* target, CRVPropertyMapTime* node, ADS* style, DPMString* display,
               unsigned long flags) {
  return set_text(target, node, style, display, [&](CQVString& text) {
    text = time_text(node->getValue(), flags);
    return NRVResult::kSuccess;
  });
}

// Appends a target column named NAME with TEXT and RECORD to DISPLAY.
ECode append_column(DPM* display, const CQVString& name, const CQVString& text, const DisplayStyleTag& record) {
  // The column belongs to this function until append accepts it. A scalar DISPLAY has no append,
  // so ADDED stays false and the column is deleted before the error is returned.
  auto* column = new DPMString(name, text);
  column->setDisplayStyle(record);
  column->setSettingResult(DPM::SettingOrigin);
  column->setDataType(DPM::DataTypeString);
  bool added = false;
  if (DPMList* l = display->getDisplayPropertyMapList()) added = l->append(column);
  else if (DPMStruct* s = display->getDisplayPropertyMapStruct()) added = s->append(column);
  if (!added) {
    delete column;
    return NRVResult::kInvalidArgument;
  }
  return NRVResult::kSuccess;
}

// The style child of a target column: 0 with the node, -12 when the style
// has no such column, or another error.
ECode column_style(ADS* style, const CQVString& name, ADS*& out) { return Creator::GetADSNode(style, name, out); }

ECode device_type_of(CRVCommonTarget* target, CRVDeviceType& type) {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (!types) return NRVResult::kFailed;
  return types->GetDeviceTypeByID(target->GetDeviceType(), type);
}

// The members of a structure looked up by name, one look-up per style
// child: each name's hash is taken once, so a look-up compares texts only
// where the hashes agree instead of with every member before the match (a
// pass over a wide structure would otherwise grow with the square of its
// members).  The first member of a name is found, as by GetPMNode; small
// structures are searched directly.
class MemberLookup {
 public:
  explicit MemberLookup(CRVPropertyMapListOrStruct* node) : m_node(node) {
    // With no hashes taken, find goes to GetPMNode. The hashes are a snapshot indexed like the
    // members, so the structure must not gain, lose or rename members while the look-up object is
    // in use.
    if (node->count() < kIndexedFrom) return;
    m_hashes.reserve(node->count());
    for (unsigned i = 0; i < node->count(); ++i) {
      const PM* member = (*node)[i];
      // A null member gets a 0 to keep the positions aligned. find tests the pointer after a
      // match, as a real name could hash to 0 too.
      m_hashes.push_back(member ? hash_of(member->getAttrName()) : 0);
    }
  }

  // As GetPMNode on the structure.
  ECode find(const CQVString& name, PM*& out) const {
    if (m_hashes.empty()) return Creator::GetPMNode(m_node, name, out);
    const std::size_t hash = hash_of(name);
    for (std::size_t i = 0; i < m_hashes.size(); ++i) {
      if (m_hashes[i] != hash) continue;
      PM* member = (*m_node)[static_cast<unsigned>(i)];
      if (member && member->getAttrName() == name) {
        out = member;
        return NRVResult::kSuccess;
      }
    }
    return NRVResult::kNotFound;
  }

 private:
  static constexpr unsigned kIndexedFrom = 8;

  static std::size_t hash_of(const CQVString& text) {
    return std::hash<std::string_view>{}(std::string_view(text.c_str(), text.length()));
  }

  CRVPropertyMapListOrStruct* m_node;
  std::vector<std::size_t> m_hashes;
};

bool is_container(DPM* display) {
  return display->getDisplayPropertyMapList() || display->getDisplayPropertyMapStruct();
}

}  // namespace

CRVDisplayPropertyMapCreator::CRVDisplayPropertyMapCreator() = default;
CRVDisplayPropertyMapCreator::~CRVDisplayPropertyMapCreator() = default;

// Success with OUT null means the node is left out: report_mode is 0, its style is invisible and
// it is not flagged as identifying. A node the target declares invisible is built all the same,
// with its visible flag off. Identifying nodes, and nodes built with another report_mode, skip
// both tests and come out visible. On an error OUT is not written.
ECode Creator::CreateDPMNode(CRVCommonServiceTarget* target, CRVPropertyMap* node, CRVAttributeDisplayStyle* style,
                             CRVDisplayPropertyMap*& out, int report_mode) {
  if (!target || !node || !style) return NRVResult::kInvalidArgument;
  bool visible = true;
  if (!style->getAsIdentify() && report_mode == 0) {
    if (!style->getVisible()) {
      out = nullptr;
      return NRVResult::kSuccess;
    }
    visible = target->IsNodeVisible(node);
  }
  DPM* display = nullptr;
  ECode rc = CreateDPMBYType(node->getType(), node->getAttrName(), display);
  if (rc != NRVResult::kSuccess) return rc;
  rc = SetDPMNodeValue(target, node, style, display, report_mode);
  if (rc != NRVResult::kSuccess) {
    delete display;
    return rc;
  }
  // Must follow SetDPMNodeValue, whose copy_head replaces the whole style record and with it this
  // flag.
  display->setVisibility(visible);
  out = display;
  return NRVResult::kSuccess;
}

// The kind of DISPLAY picks the branch, and NODE has to fit it: a container display whose node
// yields no list or structure view gives kBadData. A null NODE is allowed. Containers are then
// left as they are, and a scalar becomes an empty, read-only text with the style's record.
ECode Creator::SetDPMNodeValue(CRVCommonServiceTarget* target, CRVPropertyMap* node, CRVAttributeDisplayStyle* style,
                               CRVDisplayPropertyMap* display, int report_mode) {
  if (!target || !style || !display) return NRVResult::kInvalidArgument;
  if (DPMList* list = display->getDisplayPropertyMapList()) {
    if (!node) return NRVResult::kSuccess;
    if (!node->getPropertyMapListOrStruct()) return NRVResult::kBadData;
    return SetDPMNodeListValue(target, node->getPropertyMapListOrStruct(), style, list, report_mode);
  }
  if (DPMStruct* structure = display->getDisplayPropertyMapStruct()) {
    if (!node) return NRVResult::kSuccess;
    if (!node->getPropertyMapListOrStruct()) return NRVResult::kBadData;
    return SetDPMNodeStructValue(target, node->getPropertyMapListOrStruct(), style, structure, report_mode);
  }
  DPMString* scalar = display->getDisplayPropertyMapString();
  if (!scalar) return NRVResult::kInvalidArgument;
  if (node) return SetDPMNodeStringValue(target, node, style, scalar);
  scalar->setDisplayStyle(style->getDisplayStyle());
  scalar->setSettingResult(DPM::SettingOrigin);
  scalar->setState(DPM::Origin);
  scalar->setPrivilege(DPM::ReadOnly);
  scalar->setValue("");
  return NRVResult::kSuccess;
}

ECode Creator::SetDPMNodeListValue(CRVCommonServiceTarget* target, CRVPropertyMapListOrStruct* node,
                                   CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapList* display,
                                   int report_mode) {
  if (!target || !node || !style || !display) return NRVResult::kInvalidArgument;
  copy_head(node, style, display);
  // The count covers the source items, including those skipped below, so it can exceed the number
  // of display children.
  display->setValue(node->count());
  for (unsigned i = 0; i < node->count(); ++i) {
    PM* item = (*node)[i];
    if (!item) continue;
    ADS* item_style = nullptr;
    ECode rc = GetADSNode(style, item->getAttrNameWithoutNo(), item_style);
    // An item without a style child is left out and the loop goes on; the style tree thus works as
    // a filter.
    if (rc == NRVResult::kNotFound) continue;
    if (rc != NRVResult::kSuccess) return rc;
    // With a report_mode other than 0, items still at SettingOrigin are dropped together with
    // everything below them, unless their style flags them as identifying.
    if (report_mode != 0 && item->getSettingResult() == PM::SettingOrigin && !item_style->getAsIdentify()) continue;
    DPM* built = nullptr;
    rc = CreateDPMNode(target, item, item_style, built, report_mode);
    if (rc != NRVResult::kSuccess) return rc;
    if (built) display->append(built);
  }
  return NRVResult::kSuccess;
}

// Walks the style children, not the members, so the display children come in style order and
// members unknown to the style are not reached. The list routine goes the other way round, from
// items to styles.
ECode Creator::SetDPMNodeStructValue(CRVCommonServiceTarget* target, CRVPropertyMapListOrStruct* node,
                                     CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapStruct* display,
                                     int report_mode) {
  if (!target || !node || !style || !display) return NRVResult::kInvalidArgument;
  copy_head(node, style, display);
  // No parent marks the top of the property tree. A nested structure may have members named
  // Address or DeviceType, and those are treated like its others.
  bool root = node->getParentPropertyMap() == nullptr;
  const MemberLookup members(node);
  for (unsigned i = 0; i < style->count(); ++i) {
    ADS* member_style = (*style)[i];
    CQVString name = member_style->getAttrName();
    // The root's address and device type come from the managed target.
    if (root && (name == m_strAttrNameAddress || name == m_strAttrNameDeviceType)) continue;
    PM* member = nullptr;
    ECode rc = members.find(name, member);
    if (rc == NRVResult::kNotFound) continue;
    if (rc != NRVResult::kSuccess) return rc;
    if (report_mode != 0 && member->getSettingResult() == PM::SettingOrigin && !member_style->getAsIdentify()) {
      continue;
    }
    DPM* built = nullptr;
    rc = CreateDPMNode(target, member, member_style, built, report_mode);
    if (rc != NRVResult::kSuccess) return rc;
    if (built) display->append(built);
  }
  return NRVResult::kSuccess;
}

ECode Creator::SetDPMNodeStringValue(CRVCommonServiceTarget* target, CRVPropertyMap* node,
                                     CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  if (!target || !node || !style || !display) return NRVResult::kInvalidArgument;
  copy_head(node, style, display);
  auto typed = [&](auto* view, auto set) { return view ? set(target, view, style, display) : NRVResult::kBadData; };
  switch (node->getType()) {
    case PM::String: return typed(node->getPropertyMapString(), &SetDPMValueString);
    case PM::Boolean: return typed(node->getPropertyMapBool(), &SetDPMValueBool);
    case PM::NumberSigned: return typed(node->getPropertyMapNumberSigned(), &SetDPMValueNumberSigned);
    case PM::NumberUnsigned: return typed(node->getPropertyMapNumberUnsigned(), &SetDPMValueNumberUnsigned);
    case PM::Time: return typed(node->getPropertyMapTime(), &SetDPMValueTime);
    case PM::Binary: return typed(node->getPropertyMapBinary(), &SetDPMValueBinary);
    default: return NRVResult::kFailed;
  }
}

ECode Creator::SetDPMValueString(CRVCommonServiceTarget* target, CRVPropertyMapString* node,
                                 CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  if (!target || !node || !style || !display) return NRVResult::kInvalidArgument;
  if (is_security(node)) {
    // A password is never shown, and never handed to the plug-in's hook.
    display->setValue(m_strPasswordString);
    // set_text is bypassed on this path, so the data type it would set has to be set here.
    SetDataType(display, style);
    return NRVResult::kSuccess;
  }
  return set_text(target, node, style, display, [&](CQVString& text) {
    text = node->getValue();
    return NRVResult::kSuccess;
  });
}

// The style, not the node, chooses the pair of words. If the hook gives no text and the style type
// is not one of the Boolean types, the result is kBadData.
ECode Creator::SetDPMValueBool(CRVCommonServiceTarget* target, CRVPropertyMapBool* node,
                               CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  return set_text(target, node, style, display, [&](CQVString& text) {
    return GetBoolDisplayStringFromValue(style->getAttrType(), node->getValue(), text) ? NRVResult::kSuccess
                                                                                        : NRVResult::kBadData;
  });
}

ECode Creator::SetDPMValueNumberSigned(CRVCommonServiceTarget* target, CRVPropertyMapNumberSigned* node,
                                       CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  return set_text(target, node, style, display, [&](CQVString& text) {
    text = std::to_string(node->getValue()).c_str();
    return NRVResult::kSuccess;
  });
}

ECode Creator::SetDPMValueNumberUnsigned(CRVCommonServiceTarget* target, CRVPropertyMapNumberUnsigned* node,
                                         CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  return set_text(target, node, style, display, [&](CQVString& text) {
    // The signed 32-bit form: the column sort reads it back as the same bits.
    text = std::to_string(static_cast<std::int32_t>(node->getValue())).c_str();
    return NRVResult::kSuccess;
  });
}

// The format follows the style: the date for ADSDate, both parts for ADSDateTime, and the time of
// day otherwise. STYLE is tested for null here because it is read before set_text, which then
// rejects the null with kInvalidArgument.
ECode Creator::SetDPMValueTime(CRVCommonServiceTarget* target, CRVPropertyMapTime* node,
                               CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  unsigned long flags = mfcstd::VAR_TIMEVALUEONLY;
  if (style && style->getAttrType() == ADS::ADSDate) flags = mfcstd::VAR_DATEVALUEONLY;
  if (style && style->getAttrType() == ADS::ADSDateTime) flags = 0;
  return set_time(target, node, style, display, flags);
}

ECode Creator::SetDPMValueDate(CRVCommonServiceTarget* target, CRVPropertyMapTime* node,
                               CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  return set_time(target, node, style, display, mfcstd::VAR_DATEVALUEONLY);
}

ECode Creator::SetDPMValueDateTime(CRVCommonServiceTarget* target, CRVPropertyMapTime* node,
                                   CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  return set_time(target, node, style, display, 0);
}

// Without a text from the hook, this shows the length of the data and not its content: a length of
// 16 gives "16".
ECode Creator::SetDPMValueBinary(CRVCommonServiceTarget* target, CRVPropertyMapBinary* node,
                                 CRVAttributeDisplayStyle* style, CRVDisplayPropertyMapString* display) {
  return set_text(target, node, style, display, [&](CQVString& text) {
    text = std::to_string(node->getValue().length).c_str();
    return NRVResult::kSuccess;
  });
}

// Decides how a column sorts later: strings, Booleans, numbers and times have an order in
// CRVDisplayPropertyMapList::sortList, while dates, date-times and binaries keep their sequence
// behind them. Style types not named here fall back to DataTypeString.
void Creator::SetDataType(CRVDisplayPropertyMapString* display, CRVAttributeDisplayStyle* style) {
  if (!display || !style) return;
  DPM::EDataType type = DPM::DataTypeString;
  int t = style->getAttrType();
  if (t >= ADS::ADSBoolean && t <= ADS::ADSBoolean10) type = DPM::DataTypeBoolean;
  else if (t == ADS::ADSNumberSigned) type = DPM::DataTypeNumberSigned;
  else if (t == ADS::ADSNumberUnsigned) type = DPM::DataTypeNumberUnsigned;
  else if (t == ADS::ADSBinary) type = DPM::DataTypeBinary;
  else if (t == ADS::ADSDate) type = DPM::DataTypeDate;
  else if (t == ADS::ADSTime) type = DPM::DataTypeTime;
  else if (t == ADS::ADSDateTime) type = DPM::DataTypeDateTime;
  display->setDataType(type);
}

bool Creator::GetBoolDisplayStringFromValue(CRVAttributeDisplayStyle::EAttributeType type, bool value,
                                            CQVString& text) {
  if (type < ADS::ADSBoolean || type > ADS::ADSBoolean10) return false;
  unsigned pair = static_cast<unsigned>(type - ADS::ADSBoolean);
  // Each pair takes two consecutive identifiers, true first. ADSBoolean is pair 0 with 1 and 2;
  // the type 3 places further on has 2 * 3 + 1 = 7 for true and 8 for false.
  rvcommon::LoadCommonString(2 * pair + (value ? 1 : 2), text);
  return true;
}

void Creator::GetEmptyAddressString(CQVString& text) { rvcommon::LoadCommonString(kEmptyAddressText, text); }

// The columns are appended in this order and the first error ends the sequence. Columns added
// before it stay in DISPLAY, which the caller still owns.
ECode Creator::SetDPMTargetInfo(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                CRVAttributeDisplayStyle* style) {
  ECode rc = SetDPMDeviceType(target, display, style);
  if (rc == NRVResult::kSuccess) rc = SetDPMSoftwareVersion(target, display, style);
  if (rc == NRVResult::kSuccess) rc = SetDPMAddress(target, display, style);
  return rc;
}

// Adds nothing and still succeeds when the style has no such column, or when the column is
// invisible and the name setting does not use it. If the setting does use it, even an invisible
// column is added, because the display name of a structure is read from its children.
ECode Creator::SetDPMDeviceType(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                CRVAttributeDisplayStyle* style) {
  if (!target || !display || !style || !is_container(display)) return NRVResult::kInvalidArgument;
  CRVSettingsMgr* settings = CRVSettingsMgr::GetSettingsMgr(nullptr, nullptr, "");
  if (!settings) return NRVResult::kFailed;
  ADS* column = nullptr;
  ECode rc = column_style(style, m_strAttrNameDeviceType, column);
  if (rc != NRVResult::kSuccess) return rc == NRVResult::kNotFound ? NRVResult::kSuccess : rc;
  bool by_type = settings->GetNameByDeviceType();
  if (!by_type && !column->getVisible()) return NRVResult::kSuccess;
  CRVDeviceType type;
  rc = device_type_of(target, type);
  if (rc != NRVResult::kSuccess) return rc;
  bool versioned = !type.GetDeviceVersion().empty() && !type.GetDeviceVersionName().empty();
  DisplayStyleTag record = column->getDisplayStyle();
  // RECORD is a copy, so the setting overrides the identify flag for this column without touching
  // the style tree. The flag makes the value part of the name that
  // CRVDisplayPropertyMapStruct::getDisplayName composes.
  record.displayAsIdentify = by_type;
  return append_column(display, m_strAttrNameDeviceType,
                       versioned ? type.GetDeviceVersionName() : type.GetDeviceTypeName(), record);
}

// No name setting applies here: the identify flag is whatever the style says. A device type
// without a version gets no column, and the call still succeeds.
ECode Creator::SetDPMSoftwareVersion(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                                     CRVAttributeDisplayStyle* style) {
  if (!target || !display || !style || !is_container(display)) return NRVResult::kInvalidArgument;
  ADS* column = nullptr;
  ECode rc = column_style(style, m_strAttrNameSoftwareVersion, column);
  if (rc != NRVResult::kSuccess) return rc == NRVResult::kNotFound ? NRVResult::kSuccess : rc;
  CRVDeviceType type;
  rc = device_type_of(target, type);
  if (rc != NRVResult::kSuccess) return rc;
  if (type.GetDeviceVersion().empty() || !column->getVisible()) return NRVResult::kSuccess;
  return append_column(display, m_strAttrNameSoftwareVersion, type.GetSoftwareVersionName(),
                       column->getDisplayStyle());
}

ECode Creator::SetDPMAddress(CRVCommonTarget* target, CRVDisplayPropertyMap* display,
                             CRVAttributeDisplayStyle* style) {
  if (!target || !display || !style || !is_container(display)) return NRVResult::kInvalidArgument;
  CRVSettingsMgr* settings = CRVSettingsMgr::GetSettingsMgr(nullptr, nullptr, "");
  if (!settings) return NRVResult::kFailed;
  ADS* column = nullptr;
  ECode rc = column_style(style, m_strAttrNameAddress, column);
  if (rc != NRVResult::kSuccess) return rc == NRVResult::kNotFound ? NRVResult::kSuccess : rc;
  bool by_address = settings->GetNameByAddress();
  if (!by_address && !column->getVisible()) return NRVResult::kSuccess;
  CQVString address = target->GetAddress();
  // GetServiceTargetName replaces an empty address by the same common string, which keeps the
  // column and the composed name in step.
  if (address.empty()) GetEmptyAddressString(address);
  DisplayStyleTag record = column->getDisplayStyle();
  record.displayAsIdentify = by_address;
  return append_column(display, m_strAttrNameAddress, address, record);
}

// Composes the type name and the address as the two settings ask: type T and address A give "T:A",
// one setting alone gives just its part, and neither gives an empty name with success. NAME is
// written at the end, so an error leaves it as it was.
ECode Creator::GetServiceTargetName(CRVCommonServiceTarget* target, CQVString& name) {
  if (!target) return NRVResult::kInvalidArgument;
  CRVCommonTarget managed;
  ECode rc = target->GetTarget(managed);
  if (rc != NRVResult::kSuccess) return rc;
  CRVSettingsMgr* settings = CRVSettingsMgr::GetSettingsMgr(nullptr, nullptr, "");
  if (!settings || !CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr)) return NRVResult::kFailed;
  CRVDeviceType type;
  rc = device_type_of(&managed, type);
  if (rc != NRVResult::kSuccess) return rc;
  CQVString text;
  if (settings->GetNameByDeviceType()) text += type.GetDeviceTypeName();
  if (settings->GetNameByAddress()) {
    CQVString address = managed.GetAddress();
    if (address.empty()) GetEmptyAddressString(address);
    if (!text.empty()) text += ":";
    text += address;
  }
  name = text;
  return NRVResult::kSuccess;
}

// OUT is written on success alone. kNotFound is kept apart from other errors because the callers
// above take it as a reason to leave something out, not to stop.
ECode Creator::GetADSNode(CRVAttributeDisplayStyle* parent, const CQVString& name, CRVAttributeDisplayStyle*& out) {
  if (!parent) return NRVResult::kInvalidArgument;
  ADS* found = parent->find(name);
  if (!found) return NRVResult::kNotFound;
  out = found;
  return NRVResult::kSuccess;
}

ECode Creator::GetPMNode(CRVPropertyMapListOrStruct* parent, const CQVString& name, CRVPropertyMap*& out) {
  if (!parent) return NRVResult::kInvalidArgument;
  PM* found = parent->find(name);
  if (!found) return NRVResult::kNotFound;
  out = found;
  return NRVResult::kSuccess;
}

// The caller owns the new node. Scalar kinds such as numbers, Booleans and times all become text
// nodes, as their values are displayed as text; the value stays empty until SetDPMNodeValue fills
// it.
ECode Creator::CreateDPMBYType(CRVPropertyMap::EAttributeType type, const CQVString& name,
                               CRVDisplayPropertyMap*& out) {
  if (type < PM::String || type > PM::Structure) return NRVResult::kFailed;
  if (type == PM::List) out = new DPMList(name);
  else if (type == PM::Structure) out = new DPMStruct(name);
  else out = new DPMString(name, "");
  return NRVResult::kSuccess;
}

// Resets the whole record, then sets the same alignment that new display nodes start with in
// CRVDisplayPropertyMap.cpp; a change to one belongs in the other too.
void Creator::SetDefaultStyle(DisplayStyleTag& style) {
  style = DisplayStyleTag();
  style.alignment = static_cast<EAlignmentType>(4);
}

// For a list this is its count as text. A structure has no value of its own and gives an empty
// text, as does null.
CQVString Creator::GetValue(CRVDisplayPropertyMap* display) {
  if (!display) return CQVString();
  if (DPMString* s = display->getDisplayPropertyMapString()) return s->getValue();
  if (DPMList* l = display->getDisplayPropertyMapList()) return l->getValue();
  return CQVString();
}
