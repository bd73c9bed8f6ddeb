/*
 * Works out how an operator input for one setting should start out, and writes the edited result
 * back to the service item. The constructor reads the setting's value, its existing input and the
 * capability row; RecordFor() turns these into a starting record for whichever kind is asked for.
 * Apply() goes the other way: it fills a new detached input, removes the old one, attaches the new
 * one and moves it to the old one's place. Existing inputs keep their name through this, which is
 * also how Apply() finds the new input again after attaching it.
 */
#include "TLESyntaxEditor.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "TLESyntaxConversion.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLSetupNode.h>
#include <tldevadapter.h>

#include <algorithm>
#include <memory>

namespace {

using TLCore::TLEditItemDetailInfo;
using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Undefined values and null text both become an empty string, because building a std::string from
// a null pointer is not allowed.
std::string TextOf(const TLVariant& v) {
  if (v.IsUndefined()) return {};
  const char* text = static_cast<const char*>(v);
  return text ? text : "";
}

int NumberOf(const TLVariant& v) { return v.IsUndefined() ? 0 : static_cast<int>(v); }

// Core calls return 0 for success. A failure is logged here and the caller goes on.
void LogCore(int rc) {
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

// Boolean, keyword, text and number choices all become eChoice, so the item type alone does not
// tell which kind of choice an input is.
TLEditItemDetailInfo::TLEditItemType ItemTypeOf(TLE_syntax_t kind) {
  switch (kind) {
    case TLE_SYNTAX_TEXT: return TLEditItemDetailInfo::eString;
    case TLE_SYNTAX_NUMBER: return TLEditItemDetailInfo::eNumeric;
    case TLE_SYNTAX_PASSWORD: return TLEditItemDetailInfo::ePassword;
    case TLE_SYNTAX_DESTINATION: return TLEditItemDetailInfo::eDestination;
    default: return TLEditItemDetailInfo::eChoice;
  }
}

// Instances come from CreateInstance() and go back through DeleteInstance(), not through plain
// delete.
struct ItemDeleter {
  void operator()(TLEditItemDetailInfo* item) const { TLEditItemDetailInfo::DeleteInstance(item); }
};
using OwnedItem = std::unique_ptr<TLEditItemDetailInfo, ItemDeleter>;

// The pointer starts as null, so a creation that sets nothing yields an empty holder. Callers test
// for that before they use the input.
OwnedItem NewItem(TLE_syntax_t kind) {
  TLEditItemDetailInfo* item = nullptr;
  LogCore(TLEditItemDetailInfo::CreateInstance(ItemTypeOf(kind), item));
  return OwnedItem(item);
}

}  // namespace

// row.types is a bit mask of kinds, and the result follows kOrder, which is also the order of the
// entries in the dialog's combo. A repository that allows a destination offers only that, whatever
// other bits are set.
std::vector<TLE_syntax_t> TLESyntaxEditor::OfferedKinds(const TLEAttsInfo& row, int attribute) {
  if (attribute == kRepository && (row.types & TLE_SYNTAX_DESTINATION))
    return {TLE_SYNTAX_DESTINATION};
  static const TLE_syntax_t kOrder[] = {
      TLE_SYNTAX_BOOLEAN_CHOICE, TLE_SYNTAX_KEYWORD_CHOICE, TLE_SYNTAX_TEXT,
      TLE_SYNTAX_TEXT_CHOICE,    TLE_SYNTAX_NUMBER,         TLE_SYNTAX_NUMBER_CHOICE,
      TLE_SYNTAX_PASSWORD,       TLE_SYNTAX_DESTINATION};
  std::vector<TLE_syntax_t> kinds;
  for (TLE_syntax_t kind : kOrder)
    if (row.types & kind) kinds.push_back(kind);
  return kinds;
}

// Turns a magnification into a percentage. Preset numbers are looked up first; they all lie far
// above 400, so they cannot be confused with plain percentages. For example 71308 gives 141, 150
// stays 150, and 500 or an undefined value gives 100.
int TLESyntaxEditor::MagnificationPercent(const TLVariant& v) {
  static const int kPresets[][2] = {
      {71301, 100}, {71330, 100}, {71302, 50},  {71303, 70},  {71304, 81},
      {71305, 86},  {71306, 115}, {71307, 122}, {71308, 141}, {71309, 25},
      {71310, 64},  {71311, 78},  {71312, 129}, {71313, 220}, {71314, 400}};
  int number = NumberOf(v);
  for (const auto& preset : kPresets)
    if (preset[0] == number) return preset[1];
  return number >= 25 && number <= 400 ? number : 100;
}

// Builds the record a page starts with. In the result lower and upper are the row's bounds, while
// min and max are the limits of the input itself. For the text, number and password kinds, r0 is
// taken over only if an input exists and already has that kind; otherwise the limits start at the
// row's bounds.
TLESyntaxInfo TLESyntaxEditor::PrepareRecord(TLE_syntax_t kind, const TLESyntaxInfo& r0,
                                             const TLEAttsInfo& row, const TLVariant& v,
                                             bool existing, int current, int attribute) {
  TLESyntaxInfo r;
  const int lower = row.minimum, upper = row.maximum;
  switch (kind) {
    case TLE_SYNTAX_BOOLEAN_CHOICE:
      r = r0;
      r.defaultText = TextOf(v);
      break;
    case TLE_SYNTAX_KEYWORD_CHOICE: {
      // The row's list ends at TLE_VALUES_END, and a null list gives no candidates.
      std::vector<int> candidates;
      for (const std::int32_t* p = row.values; p && *p != TLE_VALUES_END; ++p)
        candidates.push_back(*p);
      // An existing input keeps its own values, and the rest of the row's candidates are put on
      // offer. With candidates 1, 2, 3 and an input holding 1 and 3, 2 is added to offeredValues.
      // A new input starts with all of them.
      if (existing) {
        r = r0;
        for (int c : candidates)
          if (std::find(r0.values.begin(), r0.values.end(), c) == r0.values.end())
            r.offeredValues.push_back(c);
      } else {
        r.values.assign(candidates.begin(), candidates.end());
      }
      r.defaultKeyword = NumberOf(v);
      break;
    }
    case TLE_SYNTAX_TEXT:
      if (existing && current == TLE_SYNTAX_TEXT) {
        r = r0;
      } else {
        r.min = lower;
        r.max = upper;
      }
      r.defaultText = TextOf(v);
      r.lower = lower;
      r.upper = upper;
      break;
    case TLE_SYNTAX_TEXT_CHOICE:
      if (current == TLE_SYNTAX_TEXT_CHOICE) {
        r = r0;
        r.defaultText = TextOf(v);
      } else {
        r.defaultText = TextOf(v);
        // A new text choice starts with the setting's current text as its single candidate.
        r.texts = {r.defaultText};
      }
      // The limits of a choice come from the row even when the rest was copied from r0.
      r.min = r.lower = lower;
      r.max = r.upper = upper;
      break;
    case TLE_SYNTAX_NUMBER:
      if (existing && current == TLE_SYNTAX_NUMBER) {
        r = r0;
      } else {
        r.min = lower;
        r.max = upper;
      }
      // The unit is taken from r0 even when the record starts afresh, so it survives a change of
      // kind.
      r.unitName = r0.unitName;
      r.lower = lower;
      r.upper = upper;
      // For this attribute the number is a percentage from 25 to 400, whatever bounds the row or
      // the earlier input has.
      if (attribute == kIsotropic) {
        r.defaultNumber = MagnificationPercent(v);
        r.min = 25;
        r.max = 400;
      } else {
        // Lifts the default to the smaller of the input's minimum and the row's. With a row
        // minimum of 1 and an input minimum of 5, a value of 0 becomes 1, but 3 stays 3.
        r.defaultNumber = std::max(NumberOf(v), std::min(r.min, lower));
      }
      break;
    case TLE_SYNTAX_NUMBER_CHOICE:
      if (current == TLE_SYNTAX_NUMBER_CHOICE) {
        r = r0;
        r.defaultNumber = std::max(NumberOf(v), lower);
      } else {
        // A value below the row's minimum is raised to it. An undefined value counts as 0, so with
        // a minimum of 1 both the default and the single candidate become 1.
        r.defaultNumber = std::max(NumberOf(v), lower);
        r.values = {r.defaultNumber};
      }
      r.min = r.lower = lower;
      r.max = r.upper = upper;
      break;
    case TLE_SYNTAX_PASSWORD:
      if (existing && current == TLE_SYNTAX_PASSWORD) {
        r = r0;
      } else {
        r.min = lower;
        r.max = upper;
      }
      r.lower = lower;
      r.upper = upper;
      break;
    default: break;  // destination: an empty record
  }
  // Set last because the copies of r0 above bring the old kind with them.
  r.kind = kind;
  return r;
}

// Returns the number of the message to show, or 0 if the label is accepted. The empty label is
// tested first so that it gets its own message instead of the range message.
unsigned TLESyntaxEditor::CheckLabel(const std::string& label) {
  if (label.empty()) return 1024;
  if (TLEIsLengthOutside(label.c_str(), 1, 32)) return 1002;
  return 0;
}

// Only a destination input for the mail address of service type 7 is limited: a count of 20
// operator inputs still passes, 21 gives the message.
unsigned TLESyntaxEditor::CheckInputLimit(int service_type, int attribute, TLE_syntax_t kind) {
  if (service_type == 7 && attribute == kMailAddress && kind == TLE_SYNTAX_DESTINATION &&
      TLECountOperatorInputs() > 20)
    return 57348;
  return 0;
}

TLESyntaxEditor::TLESyntaxEditor(TLCore::TLServiceItem* item, int attribute)
    : item_(item), attribute_(attribute) {
  if (!item_) return;
  service_type_ = GetItemServiceType(item_);
  LogCore(item_->GetAttributeValue(value_, oid(attribute_), 0));
  existing_ = ReadSyntaxInfo(item_, attribute_, r0_);
  current_ = r0_.kind;
  has_row_ = TLEFindAttsInfo(service_type_, attribute_, row_);
  // Without an existing input the row's own type counts as the current kind, so the dialog opens
  // on that page.
  if (has_row_ && !existing_) current_ = row_.type;
}

// A missing item, meta, attribute or name gives an empty string.
std::string TLESyntaxEditor::DisplayName() const {
  TLCore::TLAttributeMeta* meta =
      item_ && item_->GetMeta() ? item_->GetMeta()->GetAttribute(oid(attribute_)) : nullptr;
  const char* name = meta ? meta->GetDisplayName() : nullptr;
  return name ? name : "";
}

std::string TLESyntaxEditor::InitialLabel() const {
  return existing_ ? r0_.label : DisplayName();
}

TLESyntaxInfo TLESyntaxEditor::RecordFor(TLE_syntax_t kind) const {
  return PrepareRecord(kind, r0_, row_, value_, existing_, current_, attribute_);
}

// Replaces the setting's operator input. Everything that can be checked beforehand is checked
// before FindAndRemoveOperatorInput(), so a failure up to that point leaves the previous input in
// place.
bool TLESyntaxEditor::Apply(TLE_syntax_t kind, const TLESyntaxInfo& record,
                            const std::string& label) {
  if (!item_) return false;
  OwnedItem input = NewItem(kind);
  if (!input) return false;
  input->SetLabel(label.c_str());
  int destination_type = 0;
  switch (kind) {
    case TLE_SYNTAX_KEYWORD_CHOICE: WriteKeywordChoice(input.get(), record); break;
    case TLE_SYNTAX_TEXT: WriteText(input.get(), record); break;
    case TLE_SYNTAX_TEXT_CHOICE: WriteTextChoice(input.get(), record); break;
    case TLE_SYNTAX_NUMBER: WriteNumber(input.get(), record, attribute_); break;
    case TLE_SYNTAX_NUMBER_CHOICE: WriteNumberChoice(input.get(), record, attribute_); break;
    case TLE_SYNTAX_PASSWORD: WritePassword(input.get(), record); break;
    case TLE_SYNTAX_BOOLEAN_CHOICE: WriteBooleanChoice(input.get(), record, attribute_); break;
    case TLE_SYNTAX_DESTINATION: {
      TLVariant repository;
      LogCore(item_->GetAttributeValue(repository, oid(kRepository), 0));
      // rfind() from position 0 can match only at the very start, which makes this a prefix test.
      bool ftp = TextOf(repository).rfind("ftp://", 0) == 0;
      WriteDestination(input.get(), record, service_type_, ftp);
      // Read back from the finished input, because the further mail items below depend on the type
      // it ended up with. For other kinds it stays 0.
      LogCore(input->GetDestinationType(destination_type));
      break;
    }
    default: break;
  }

  // Attach only where attaching can succeed: otherwise the previous input
  // would be gone and the new one lost with it.
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  TLCore::TLAttributeMeta* meta =
      item_->GetMeta() ? item_->GetMeta()->GetAttribute(oid(attribute_)) : nullptr;
  if (!setup || setup->GetEditGroupCount() == 0 || !meta) {
    TLE_TRACE("The operator input cannot be attached: no edit group or no such attribute.");
    TLE_LOG_RESULT(TLE_NO_VALUE);
    return false;
  }

  // The group, position and name of the removed input are kept so that its successor can take them
  // over. The indexes stay at -1 if there was none, and are then not used.
  int group_index = -1, position = -1;
  std::string name;
  bool found = FindAndRemoveOperatorInput(item_, attribute_, &group_index, &position, &name);
  if (!found || name.empty()) TLEMakeUniqueName(name);
  input->SetName(name.c_str());
  int rc = item_->SetEditItemDetailInfo(input.get(), meta);
  if (rc != 0) {
    LogCore(rc);
    return false;  // the new item is deleted with its holder
  }
  input.release();  // the document owns it now

  std::vector<OwnedItem> further;
  // A mail destination of type 8 is accompanied by hidden copies that share its label and name and
  // have priority 1. They stay in FURTHER until a group takes them.
  if (kind == TLE_SYNTAX_DESTINATION && service_type_ == 7 && destination_type == 8) {
    for (int i = 0; i < kFurtherMailItems; ++i) {
      OwnedItem extra = NewItem(kind);
      if (!extra) continue;
      extra->SetLabel(label.c_str());
      extra->SetName(name.c_str());
      WriteDestination(extra.get(), record, 7, false);
      extra->SetPriority(1);
      extra->SetHidden(true);
      LogCore(extra->SetDestinationType(destination_type));
      further.push_back(std::move(extra));
    }
  }

  // The attached input may sit in a different place from the old one, so it is searched for by
  // name in all groups and moved to the old group and position. An input without a predecessor
  // stays where attaching put it.
  if (found) {
    TLCore::TLEditGroup* target = setup->GetEditGroup(group_index);
    bool insert_further = TLA_IsSupportedFunc(3, 0) != 0;
    bool done = false;
    for (int g = 0; target && !done && g < setup->GetEditGroupCount(); ++g) {
      TLCore::TLEditGroup* group = setup->GetEditGroup(g);
      for (int i = 0; !done && i < group->GetEditItemDetailInfoCount(); ++i) {
        TLEditItemDetailInfo* candidate = group->GetEditItemDetailInfo(i);
        const char* candidate_name = candidate ? candidate->GetName() : nullptr;
        if (!candidate_name || !*candidate_name || name != candidate_name) continue;
        TLEditItemDetailInfo* moved = group->ExtractEditItemDetailInfo(i);
        if (moved) LogCore(target->InsertEditItemDetailInfo(moved, position));
        if (insert_further) {
          // Each copy goes in at position + 1, behind the input that was just moved. release()
          // hands it over, so clearing FURTHER afterwards deletes nothing.
          for (OwnedItem& extra : further)
            LogCore(target->InsertEditItemDetailInfo(extra.release(), position + 1));
          further.clear();
          done = true;
        }
      }
    }
  }
  // Further mail items that were never inserted are deleted with FURTHER.
  return true;
}
