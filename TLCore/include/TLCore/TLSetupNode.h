// The setup node: operator inputs grouped into edit groups.
#pragma once

#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLInterface.h>
#include <TLCore/TLResult.h>

namespace TLCore {

// Not exported: the editor receives edit groups from the setup node and
// calls them through their virtual slots.
class TLEditGroup {
 public:
  virtual ~TLEditGroup() = default;
  virtual const char* GetName() = 0;
  virtual const char* GetLabel() = 0;
  virtual const char* ToString() = 0;
  virtual int GetEditItemDetailInfoCount() = 0;
  virtual TLEditItemDetailInfo* GetEditItemDetailInfo(int index) = 0;
  virtual TLEditItemDetailInfo* ExtractEditItemDetailInfo(int index) = 0;
  virtual TLResult InsertEditItemDetailInfo(TLEditItemDetailInfo* item, int index) = 0;
  virtual TLResult RemoveEditItemDetailInfo(int index) = 0;
  virtual TLResult RemoveEditItemDetailInfo(TLEditItemDetailInfo* item) = 0;
  virtual void AddEditItemDetailInfo(TLEditItemDetailInfo* item) = 0;
};

class TLXMLAPI_EXPORT TLSetupNode {
  TLCORE_INTERFACE_MEMBERS(TLSetupNode)
  virtual ~TLSetupNode();
  virtual int GetEditGroupCount() = 0;
  virtual TLEditGroup* GetEditGroup(int index) = 0;
  virtual void AddEditGroup(TLEditGroup* group) = 0;
  virtual void RemoveEditGroup(TLEditGroup* group) = 0;
  virtual TLEditGroup* CreateEditGroup(const char* name, const char* label) = 0;
  virtual const char* ToString() = 0;
};

}  // namespace TLCore
