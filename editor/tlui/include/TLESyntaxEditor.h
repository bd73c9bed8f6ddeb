// The rules of the syntax editor (the operator input of one attribute):
// which syntaxes it offers, the record it prepares for each setting page,
// the checks of OK and the apply step that writes a new operator-input item
// into the job template where the attribute's previous one stood.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <TLCore/TLVariant.h>
#include <tldevbase.h>

#include <string>
#include <vector>

namespace TLCore {
class TLServiceItem;
}

class TLUI_EXPORT TLESyntaxEditor {
 public:
  static constexpr int kRepository = 72001;
  static constexpr int kIsotropic = 71420;
  static constexpr int kMailAddress = 70150;
  static constexpr int kFurtherMailItems = 10;

  // The syntaxes offered for ROW, in the order the editor adds them.
  static std::vector<TLE_syntax_t> OfferedKinds(const TLEAttsInfo& row, int attribute);
  // The record of KIND's page.  R0 the existing operator input (EXISTING
  // whether there is one), V the attribute's value, CURRENT the current syntax.
  static TLESyntaxInfo PrepareRecord(TLE_syntax_t kind, const TLESyntaxInfo& r0,
                                     const TLEAttsInfo& row, const TLCore::TLVariant& v,
                                     bool existing, int current, int attribute);
  // The magnification percentage of a preset keyword or number.
  static int MagnificationPercent(const TLCore::TLVariant& v);
  // The string id refusing LABEL (1024 empty, 1002 outside 1..32 bytes), else 0.
  static unsigned CheckLabel(const std::string& label);
  // 57348 when a mail address destination would exceed 20 operator inputs.
  static unsigned CheckInputLimit(int service_type, int attribute, TLE_syntax_t kind);

  // Loads the state of ITEM's ATTRIBUTE: its service type, value, existing
  // operator input and capability row.
  TLESyntaxEditor(TLCore::TLServiceItem* item, int attribute);
  TLCore::TLServiceItem* Item() const { return item_; }
  int Attribute() const { return attribute_; }
  int ServiceType() const { return service_type_; }
  bool HasRow() const { return has_row_; }
  const TLEAttsInfo& Row() const { return row_; }
  bool HasExisting() const { return existing_; }
  const TLESyntaxInfo& Existing() const { return r0_; }
  int CurrentKind() const { return current_; }
  const TLCore::TLVariant& Value() const { return value_; }
  // The label shown first: the existing input's, else the display name.
  std::string InitialLabel() const;
  std::string DisplayName() const;
  TLESyntaxInfo RecordFor(TLE_syntax_t kind) const;

  // Writes a new operator input of KIND from RECORD with LABEL.  False when
  // the item could not be attached (logged; the previous input then stays).
  bool Apply(TLE_syntax_t kind, const TLESyntaxInfo& record, const std::string& label);

 private:
  TLCore::TLServiceItem* item_;
  int attribute_;
  int service_type_ = 0;
  TLCore::TLVariant value_;
  TLESyntaxInfo r0_;
  bool existing_ = false;
  int current_ = 0;
  bool has_row_ = false;
  TLEAttsInfo row_;
};
