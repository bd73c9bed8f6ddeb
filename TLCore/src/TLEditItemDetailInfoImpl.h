// Operator-input items: one class per kind over a common implementation.
#pragma once

#include "TLLog.h"

#include <TLCore/TLEditItemDetailInfo.h>

#include <string>
#include <vector>

namespace TLCore {

using TLEditItemType = TLEditItemDetailInfo::TLEditItemType;

// Text forms used by the reader and the writer.  Text to value compares
// exactly and gives 0 for any other text; value to text gives "" for any
// value outside the table.
TLCORE_INTERNAL int EditItemTypeFromText(const char* text);
TLCORE_INTERNAL const char* EditItemTypeToText(int type);
TLCORE_INTERNAL int DestinationTypeFromText(const char* text);
TLCORE_INTERNAL const char* DestinationTypeToText(int type);
TLCORE_INTERNAL int UnitNamePositionFromText(const char* text);
TLCORE_INTERNAL const char* UnitNamePositionToText(int position);
// The kind's text in log records.
TLCORE_INTERNAL const char* EditItemTypeName(int type);

class TLCORE_INTERNAL TLEditItemDetailInfoImpl : public TLEditItemDetailInfo {
 public:
  TLEditItemDetailInfoImpl();
  ~TLEditItemDetailInfoImpl() override;

  const char* GetName() override;
  void SetName(const char* name) override;
  const char* GetLabel() override;
  void SetLabel(const char* label) override;
  TLVariant GetValue() override;
  // The same value without a copy, with the same record; valid until the
  // value changes.
  const TLVariant& ValueRef();
  TLResult SetValue(TLVariant value) override;
  void SetRequired(bool required) override;
  bool IsRequired() override;
  void SetHidden(bool hidden) override;
  bool IsHidden() override;
  int GetPriority() override;
  void SetPriority(int priority) override;
  TLResult GetMinLength(int& length) override;
  TLResult SetMinLength(int length) override;
  TLResult GetMaxLength(int& length) override;
  TLResult SetMaxLength(int length) override;
  TLResult GetMinValue(int& value) override;
  TLResult SetMinValue(int value) override;
  TLResult GetMaxValue(int& value) override;
  TLResult SetMaxValue(int value) override;
  TLResult GetDestinationType(int& type) override;
  TLResult SetDestinationType(int type) override;
  TLResult GetUnitNameString(TLVariant& name) override;
  TLResult SetUnitNameString(const char* name) override;
  TLResult GetUnitNamePosition(int& position) override;
  TLResult SetUnitNamePosition(int position) override;
  const char* GetAssociationName() override;
  const char* GetAssociatedBy() override;
  TLResult GetCandidateCount(int& count) override;
  TLResult GetCandidateLabel(int index, TLVariant& label) override;
  TLResult GetCandidateValue(int index, TLVariant& value) override;
  TLResult GetCandidateValue(int index, TLOIDs& value) override;
  TLResult GetCandidateValue(int index, int& value) override;
  TLResult IsDefaultCandidate(bool isDefault, int index) override;
  TLResult IsDefaultCandidate(int index, bool& isDefault) override;
  TLResult SetCandidateLabel(const char* label, int index) override;
  TLResult SetCandidateValue(TLVariant value, int index) override;
  TLResult AddCandidateValue(const char* label, TLVariant value, bool isDefault) override;
  TLResult RemoveCandidateValue(int index) override;
  TLEditItemDetailInfo& GetDetailInfo() override;

  virtual bool IsMaxLengthSet();
  virtual bool IsMinLengthSet();
  virtual bool IsMaxValueSet();
  virtual bool IsMinValueSet();
  // May SetValue store VALUE?
  virtual bool IsValidValue(const TLVariant& value);
  // True for every kind: asked before the item is attached to an attribute.
  virtual bool IsApplicableTo(TLAttributeMeta* meta);

  void SetAssociationName(const char* name);
  void SetAssociatedBy(const char* text);
  void SetAddressXML(const char* xml);
  // Null when no address XML is kept.
  const char* GetAddressXML() const;
  void SetAttributeMeta(TLAttributeMeta* meta) { m_attributeMeta = meta; }
  TLAttributeMeta* GetAttributeMeta() const { return m_attributeMeta; }
  // False only for a choice item that is not attached to an attribute.
  bool HasAttributeMeta();

 protected:
  // The value's text as it may appear in a log record.
  virtual std::string LoggedValue(const TLVariant& value);
  // Stores VALUE when IsValidValue allows it.
  TLResult StoreValue(TLVariant value);

 private:
  struct Candidate {
    std::string label;
    TLVariant value;
    bool isDefault = false;
  };

  // Logs and answers eNotPermitted unless the kind is in MASK.
  bool KindIs(int mask, const char* label);
  // Logs an assertion unless INDEX names a candidate.
  bool CandidateIndexValid(int index);

  std::string m_name;
  std::string m_label;
  TLVariant m_value;
  bool m_required = false;
  bool m_hidden = false;
  int m_priority = 0;
  int m_minLength = 0;
  int m_maxLength = 32;
  int m_minValue = 0;
  int m_maxValue = 999;
  std::string m_associationName;
  std::string m_associatedBy;
  int m_destinationType = 0;
  std::string m_unitName;
  int m_unitNamePosition = 0;
  std::vector<Candidate> m_candidates;
  bool m_maxLengthSet = false;
  bool m_minLengthSet = false;
  bool m_maxValueSet = false;
  bool m_minValueSet = false;
  std::string m_addressXml;
  TLAttributeMeta* m_attributeMeta = nullptr;
};

class TLCORE_INTERNAL TLUnknownItemDetailInfo : public TLEditItemDetailInfoImpl {
 public:
  // The process-wide item that stands for "no operator input".
  static TLUnknownItemDetailInfo& Instance();
  TLEditItemType GetType() override { return eUnknownItem; }
};

class TLCORE_INTERNAL TLDestinationItemDetailInfo : public TLEditItemDetailInfoImpl {
 public:
  TLEditItemType GetType() override { return eDestination; }

 protected:
  std::string LoggedValue(const TLVariant& value) override;
};

class TLCORE_INTERNAL TLChoiceItemDetailInfo : public TLEditItemDetailInfoImpl {
 public:
  TLEditItemType GetType() override { return eChoice; }
};

class TLCORE_INTERNAL TLStringItemDetailInfo : public TLEditItemDetailInfoImpl {
 public:
  TLEditItemType GetType() override { return eString; }
  // Stores the value's text form.
  TLResult SetValue(TLVariant value) override;
  bool IsValidValue(const TLVariant& value) override;
};

class TLCORE_INTERNAL TLPasswordItemDetailInfo : public TLStringItemDetailInfo {
 public:
  TLEditItemType GetType() override { return ePassword; }
  bool IsValidValue(const TLVariant& value) override;

 protected:
  // A password never reaches the log.
  std::string LoggedValue(const TLVariant& value) override;
};

class TLCORE_INTERNAL TLNumericItemDetailInfo : public TLEditItemDetailInfoImpl {
 public:
  TLEditItemType GetType() override { return eNumeric; }
  // Reads the value's text strictly as a whole number.
  TLResult SetValue(TLVariant value) override;
};

}  // namespace TLCore
