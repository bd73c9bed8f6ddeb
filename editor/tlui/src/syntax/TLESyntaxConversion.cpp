/*
 * Moves operator input settings between the document's TLEditItemDetailInfo and the editor's
 * TLESyntaxInfo. For reading, ReadSyntaxInfo looks up what the capability table allows for an
 * attribute, finds its input in the item and lets ReadOperatorInput fill the structure. For
 * writing, the caller picks the Write function for the kind; each one stores limits, candidates or
 * a destination type and marks the input as required. The Write functions need a non-null input. A
 * failed setter is logged and the remaining steps still run, so callers get no error back.
 */
#include "TLESyntaxConversion.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using TLCore::TLEditItemDetailInfo;
using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Logs a failure under the editor's own result number and lets the caller go on.
void check(int rc) {
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

std::string text_of(const TLVariant& v) {
  if (v.IsUndefined()) return {};
  const char* t = static_cast<const char*>(v);
  return t ? t : "";
}

enum class Read { kKeywords, kNumbers, kTexts };

// Appends to INFO without clearing it, so the caller passes lists that are empty. Texts go to
// info.texts, keywords and numbers both to info.values; WHAT then decides which default field is
// set. If several candidates are flagged as default, the last one wins.
void read_candidates(TLEditItemDetailInfo* input, Read what, TLESyntaxInfo& info) {
  int count = 0;
  int rc = input->GetCandidateCount(count);
  if (rc != 0) {
    check(rc);
    return;
  }
  for (int i = 0; i < count; ++i) {
    bool is_default = false;
    check(input->IsDefaultCandidate(i, is_default));
    if (what == Read::kTexts) {
      TLVariant value;
      check(input->GetCandidateValue(i, value));
      info.texts.push_back(text_of(value));
      if (is_default) info.defaultText = info.texts.back();
    } else {
      int value = 0;
      check(input->GetCandidateValue(i, value));
      info.values.push_back(value);
      if (is_default) (what == Read::kKeywords ? info.defaultKeyword : info.defaultNumber) = value;
    }
  }
}

// The type to store depends on the service: 5 becomes 4, 7 becomes 8, and 9 becomes 5 with FTP and
// 6 without. A type not listed passes through unchanged.
int destination_type(int editor_type, bool ftp) {
  switch (editor_type) {
    case 5: return 4;
    case 6: return 10;
    case 7: return 8;
    case 9: return ftp ? 5 : 6;
    default: return editor_type;
  }
}

}  // namespace

// MASK holds the kinds the capability table allows. Destinations and passwords are read whatever
// it says; for the other types a missing bit leaves info.kind as the caller set it.
void ReadOperatorInput(TLEditItemDetailInfo* input, int mask, int attribute, TLESyntaxInfo& info) {
  if (!input) return;
  if (attribute == 71211) {
    // Darkness candidates are stored as levels; the editor shows the keyword
    // the device model maps each level to.
    int count = 0;
    // This changes the input itself, not just INFO, so the candidate reading below already sees
    // keywords. A level the model does not map keeps its stored value.
    if (input->GetCandidateCount(count) == 0) {
      for (int i = 0; i < count; ++i) {
        int level = 0, keyword = 0;
        if (input->GetCandidateValue(i, level) == 0 && TLEGetDarknessValue(level, keyword))
          check(input->SetCandidateValue(TLVariant(oid(keyword)), i));
      }
    }
  }
  info.label = input->GetLabel() ? input->GetLabel() : "";
  switch (input->GetType()) {
    case TLEditItemDetailInfo::eDestination:
      info.kind = TLE_SYNTAX_DESTINATION;
      break;
    case TLEditItemDetailInfo::ePassword:
      info.kind = TLE_SYNTAX_PASSWORD;
      check(input->GetMinLength(info.min));
      check(input->GetMaxLength(info.max));
      break;
    case TLEditItemDetailInfo::eString:
      if (mask & TLE_SYNTAX_TEXT) {
        info.kind = TLE_SYNTAX_TEXT;
        info.defaultText = text_of(input->GetValue());
        check(input->GetMinLength(info.min));
        check(input->GetMaxLength(info.max));
      }
      break;
    case TLEditItemDetailInfo::eNumeric:
      if (mask & TLE_SYNTAX_NUMBER) {
        info.kind = TLE_SYNTAX_NUMBER;
        info.defaultNumber = static_cast<int>(input->GetValue());
        check(input->GetMinValue(info.min));
        check(input->GetMaxValue(info.max));
        TLVariant unit;
        check(input->GetUnitNameString(unit));
        info.unitName = text_of(unit);
      }
      break;
    case TLEditItemDetailInfo::eChoice:
      // The tests are not exclusive: each set bit reads the candidates once, and the last one
      // decides the kind. With the text and keyword bits both set, texts and values are filled and
      // the kind is TLE_SYNTAX_KEYWORD_CHOICE.
      if (mask & TLE_SYNTAX_TEXT_CHOICE) {
        read_candidates(input, Read::kTexts, info);
        info.kind = TLE_SYNTAX_TEXT_CHOICE;
      }
      if (mask & TLE_SYNTAX_NUMBER_CHOICE) {
        read_candidates(input, Read::kNumbers, info);
        info.kind = TLE_SYNTAX_NUMBER_CHOICE;
      }
      if (mask & TLE_SYNTAX_KEYWORD_CHOICE) {
        read_candidates(input, Read::kKeywords, info);
        info.kind = TLE_SYNTAX_KEYWORD_CHOICE;
      }
      if (mask & TLE_SYNTAX_BOOLEAN_CHOICE) {
        read_candidates(input, Read::kTexts, info);
        info.kind = TLE_SYNTAX_BOOLEAN_CHOICE;
      }
      if (mask & TLE_SYNTAX_SECURITY_CHOICE) {
        read_candidates(input, Read::kKeywords, info);
        info.kind = TLE_SYNTAX_SECURITY_CHOICE;
      }
      break;
    default:
      break;
  }
}

// Returns true only when the attribute has an operator input in the current document. info.kind is
// set from the capability table before that is known, so it is valid even when the result is
// false.
bool ReadSyntaxInfo(TLCore::TLServiceItem* item, int attribute, TLESyntaxInfo& info) {
  if (!item) return false;
  TLEAttsInfo row;
  int mask = 0;
  if (TLEFindAttsInfo(GetItemServiceType(item), attribute, row)) {
    info.kind = static_cast<TLE_syntax_t>(row.type);
    mask = row.types;
  } else {
    // The mask stays 0 without a table row, so only a destination or a password can still be
    // recognized.
    info.kind = TLE_SYNTAX_NONE;
  }
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  // Without a setup node that has edit groups there is no operator input to look up.
  if (!setup || setup->GetEditGroupCount() == 0) return false;
  TLCore::TLAttributeMeta* meta =
      item->GetMeta() ? item->GetMeta()->GetAttribute(oid(attribute)) : nullptr;
  if (!meta) return false;
  TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(meta);
  if (input.GetType() == TLEditItemDetailInfo::eUnknownItem) return false;
  ReadOperatorInput(&input, mask, attribute, info);
  return true;
}

void WriteKeywordChoice(TLEditItemDetailInfo* input, const TLESyntaxInfo& info) {
  for (int keyword : info.values) {
    // The cast hands the number over as an identifier, not as a plain int; the label is that
    // variant's own text.
    TLVariant value(oid(keyword));
    std::string label = text_of(value);
    check(input->AddCandidateValue(label.c_str(), value, keyword == info.defaultKeyword));
  }
  input->SetRequired(true);
}

void WriteTextChoice(TLEditItemDetailInfo* input, const TLESyntaxInfo& info) {
  for (const std::string& text : info.texts)
    check(input->AddCandidateValue(text.c_str(), TLVariant(text.c_str()), text == info.defaultText));
  input->SetRequired(true);
}

// Only the label is translated for ATTRIBUTE; the stored value remains the original text, which is
// also what the default is compared with.
void WriteBooleanChoice(TLEditItemDetailInfo* input, const TLESyntaxInfo& info, int attribute) {
  for (const std::string& text : info.texts) {
    std::string label;
    TLEGetBooleanKeyword(attribute, TLVariant(text.c_str()), label);
    check(input->AddCandidateValue(label.c_str(), TLVariant(text.c_str()), text == info.defaultText));
  }
  input->SetRequired(true);
}

void WriteNumberChoice(TLEditItemDetailInfo* input, const TLESyntaxInfo& info, int attribute) {
  // These two attributes store their number as text of at least four digits: 7 gets the label "7"
  // and the value "0007". Any other attribute stores the integer 7. CheckInputAttribute turns the
  // padded text back into a number.
  bool box = attribute == 71800 || attribute == 73150;
  for (int number : info.values) {
    char label[16], padded[16];
    std::snprintf(label, sizeof label, "%d", number);
    std::snprintf(padded, sizeof padded, "%04d", number);
    TLVariant value = box ? TLVariant(padded) : TLVariant(number);
    check(input->AddCandidateValue(label, value, number == info.defaultNumber));
  }
  input->SetRequired(true);
}

void WriteText(TLEditItemDetailInfo* input, const TLESyntaxInfo& info) {
  check(input->SetMaxLength(info.max));
  check(input->SetMinLength(info.min));
  check(input->SetValue(TLVariant(info.defaultText.c_str())));
  input->SetRequired(true);
}

void WriteNumber(TLEditItemDetailInfo* input, const TLESyntaxInfo& info, int attribute) {
  check(input->SetMaxValue(info.max));
  check(input->SetMinValue(info.min));
  check(input->SetValue(TLVariant(info.defaultNumber)));
  // The unit comes from the scale table by attribute. An attribute without a row leaves the
  // input's unit as it was, and a null table is skipped.
  for (int i = 0; SCALE_INFO && i < SIZEOF_SCALE_INFO; ++i)
    if (SCALE_INFO[i].attribute == attribute)
      check(input->SetUnitNameString(TLELoadString(static_cast<unsigned>(SCALE_INFO[i].unitText)).c_str()));
  input->SetRequired(true);
}

// Only the length limits are written; a default password in INFO is not passed on.
void WritePassword(TLEditItemDetailInfo* input, const TLESyntaxInfo& info) {
  check(input->SetMaxLength(info.max));
  check(input->SetMinLength(info.min));
  input->SetRequired(true);
}

void WriteDestination(TLEditItemDetailInfo* input, const TLESyntaxInfo&, int editor_type,
                      bool ftp) {
  check(input->SetDestinationType(destination_type(editor_type, ftp)));
  input->SetRequired(true);
}

// KIND selects how VALUE is compared: 1 and 1024 as identifiers, 16 as integers, 4 and 512 as
// whole variants. Any other kind leaves the input untouched.
void MarkDefaultCandidate(TLEditItemDetailInfo* input, const TLVariant& value, int kind) {
  if (!input) return;
  if (kind != 1 && kind != 4 && kind != 16 && kind != 512 && kind != 1024) return;
  int count = 0;
  if (input->GetCandidateCount(count) != 0) return;
  for (int i = 0; i < count; ++i) {
    bool match = false;
    if (kind == 1 || kind == 1024) {
      int candidate = 0;
      if (input->GetCandidateValue(i, candidate) != 0) continue;
      match = value == oid(candidate);
    } else if (kind == 16) {
      int candidate = 0;
      if (input->GetCandidateValue(i, candidate) != 0) continue;
      match = candidate == static_cast<int>(value);
    } else {
      TLVariant candidate;
      if (input->GetCandidateValue(i, candidate) != 0) continue;
      match = candidate == value;
    }
    // With the bool first this overload sets the flag; read_candidates uses the one that queries
    // it, with the index first. Passing false for the others clears an earlier default, but a
    // candidate that could not be read keeps its flag.
    check(input->IsDefaultCandidate(match, i));
  }
}
