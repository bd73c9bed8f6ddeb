// The operator-input item: a setting the operator fills in at the device.
#pragma once

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLInterface.h>
#include <TLCore/TLResult.h>

namespace TLCore {

class TLXMLAPI_EXPORT TLEditItemDetailInfo {
  TLCORE_INTERFACE_MEMBERS(TLEditItemDetailInfo)
  // Bit values, so that sets of kinds can be tested with a mask.
  // Int-based, so that a value outside the list (refused by the factory) is
  // still a value of the type.
  enum TLEditItemType : int {
    eUnknownItem = 0,
    eDestination = 1,
    ePassword = 2,
    eChoice = 8,
    eString = 16,
    eNumeric = 32,
  };

  virtual ~TLEditItemDetailInfo();
  virtual TLEditItemType GetType() = 0;
  virtual const char* GetName() = 0;
  virtual void SetName(const char* name) = 0;
  virtual const char* GetLabel() = 0;
  virtual void SetLabel(const char* label) = 0;
  virtual TLVariant GetValue() = 0;
  virtual TLResult SetValue(TLVariant value) = 0;
  virtual void SetRequired(bool required) = 0;
  virtual bool IsRequired() = 0;
  virtual void SetHidden(bool hidden) = 0;
  virtual bool IsHidden() = 0;
  virtual int GetPriority() = 0;
  virtual void SetPriority(int priority) = 0;
  virtual TLResult GetMinLength(int& length) = 0;
  virtual TLResult SetMinLength(int length) = 0;
  virtual TLResult GetMaxLength(int& length) = 0;
  virtual TLResult SetMaxLength(int length) = 0;
  virtual TLResult GetMinValue(int& value) = 0;
  virtual TLResult SetMinValue(int value) = 0;
  virtual TLResult GetMaxValue(int& value) = 0;
  virtual TLResult SetMaxValue(int value) = 0;
  virtual TLResult GetDestinationType(int& type) = 0;
  virtual TLResult SetDestinationType(int type) = 0;
  virtual TLResult GetUnitNameString(TLVariant& name) = 0;
  virtual TLResult SetUnitNameString(const char* name) = 0;
  virtual TLResult GetUnitNamePosition(int& position) = 0;
  virtual TLResult SetUnitNamePosition(int position) = 0;
  virtual const char* GetAssociationName() = 0;
  virtual const char* GetAssociatedBy() = 0;
  virtual TLResult GetCandidateCount(int& count) = 0;
  virtual TLResult GetCandidateLabel(int index, TLVariant& label) = 0;
  virtual TLResult GetCandidateValue(int index, TLVariant& value) = 0;
  virtual TLResult GetCandidateValue(int index, TLOIDs& value) = 0;
  virtual TLResult GetCandidateValue(int index, int& value) = 0;
  virtual TLResult IsDefaultCandidate(bool isDefault, int index) = 0;
  virtual TLResult IsDefaultCandidate(int index, bool& isDefault) = 0;
  virtual TLResult SetCandidateLabel(const char* label, int index) = 0;
  virtual TLResult SetCandidateValue(TLVariant value, int index) = 0;
  virtual TLResult AddCandidateValue(const char* label, TLVariant value, bool isDefault) = 0;
  virtual TLResult RemoveCandidateValue(int index) = 0;
  virtual TLEditItemDetailInfo& GetDetailInfo() = 0;

  // A new item of TYPE in ITEM, owned by the caller until it is attached;
  // eInvalidArgument and null for a type that is none of the five kinds.
  static TLResult CreateInstance(TLEditItemType type, TLEditItemDetailInfo*& item);
  // Frees an item made by CreateInstance (null is ignored).
  static void DeleteInstance(const TLEditItemDetailInfo* item);
};

}  // namespace TLCore
