// A service item that answers only value reads, for tests of code that asks
// an item for its values through the interface.
#pragma once

#include <TLCore/TLServiceItem.h>

#include <map>

namespace tltest {

using namespace TLCore;

// Stands in for a service item whose data is a plain map that a test fills directly. Reads by
// identifier go to that map, while the other overrides return fixed results and leave it
// untouched, so the interface cannot change what a test has set up.
class FakeServiceItem : public TLServiceItem {
 public:
  // The key is the identifier as a plain int, and each identifier has at most one value, so
  // assigning to the same key again replaces the earlier one.
  std::map<int, TLVariant> values;  // value 0 by identifier

  TLResult GetAttributeValue(TLVariant& value, TLOIDs id, int index) override {
    // Uses find rather than operator[], which would insert a default value for an absent
    // identifier and make the next read of it succeed.
    auto it = values.find(id);
    // With only key 5 filled, (5, 0) succeeds, while (5, 1) and (6, 0) return eNotFound and leave
    // the caller's value as it was.
    if (index != 0 || it == values.end()) return eNotFound;
    value = it->second;
    return eSuccess;
  }

  // A count of zero agrees with the null children below, so a loop bounded by it does not run.
  int GetNextServiceItemCount() override { return 0; }
  TLServiceItem* GetNextServiceItem(int) override { return nullptr; }
  void RemoveNextServiceItem(TLServiceItem*) override {}
  void RemoveAllNextServiceItems() override {}
  void AddNextServiceItem(TLServiceItem*) override {}
  TLServiceItem* ExtractNextServiceItem(int) override { return nullptr; }
  const char* GetDisplayName() override { return ""; }
  const char* ToString() override { return ""; }
  TLServiceItemMeta* GetMeta() override { return nullptr; }
  // Does not consult the map, so a read through a meta pointer fails even for an identifier that
  // has a value.
  TLResult GetAttributeValue(TLVariant&, TLAttributeMeta*, int) override { return eNotFound; }
  // Stays 0 even for identifiers present in the map, so code that checks the count before reading
  // sees no values.
  int GetAttributeCount(TLOIDs) override { return 0; }
  int GetAttributeCount(TLAttributeMeta*) override { return 0; }
  TLResult SetAttributeValue(TLOIDs, TLVariant, int) override { return eInvalidArgument; }
  TLResult SetAttributeValue(TLAttributeMeta*, TLVariant, int) override { return eInvalidArgument; }
  TLResult AddAttributeValue(TLOIDs, TLVariant) override { return eInvalidArgument; }
  TLResult AddAttributeValue(TLAttributeMeta*, TLVariant) override { return eInvalidArgument; }
  TLResult RemoveAttributeValue(TLOIDs) override { return eInvalidArgument; }
  TLResult RemoveAttributeValue(TLAttributeMeta*) override { return eInvalidArgument; }
  TLComplexAttribute* GetComplexAttribute(TLOIDs) override { return nullptr; }
  TLComplexAttribute* GetComplexAttribute(TLAttributeMeta*) override { return nullptr; }
  TLComplexAttribute* GetComplexAttribute(TLComplexAttributeMeta*) override { return nullptr; }
  TLResult AddComplexAttribute(TLOIDs) override { return eInvalidArgument; }
  TLResult AddComplexAttribute(TLAttributeMeta*) override { return eInvalidArgument; }
  TLResult AddComplexAttribute(TLComplexAttributeMeta*) override { return eInvalidArgument; }
  TLResult RemoveComplexAttribute(TLOIDs) override { return eInvalidArgument; }
  TLResult RemoveComplexAttribute(TLAttributeMeta*) override { return eInvalidArgument; }
  TLResult RemoveComplexAttribute(TLComplexAttributeMeta*) override { return eInvalidArgument; }
  std::intptr_t GetAttributeID(TLOIDs) override { return 0; }
  std::intptr_t GetAttributeID(TLAttributeMeta*) override { return 0; }
  TLEditItemDetailInfo& GetEditItemDetailInfo(TLAttributeMeta*) override { return *dummy_; }
  TLResult SetEditItemDetailInfo(TLEditItemDetailInfo*, TLAttributeMeta*) override {
    return eInvalidArgument;
  }
  bool NormalizeValue(TLAttributeMeta*, TLVariant&) override { return false; }
  bool IsInvokeItem() override { return false; }

 private:
  TLEditItemDetailInfo* dummy_ = nullptr;
};

}  // namespace tltest
