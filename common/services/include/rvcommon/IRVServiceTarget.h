// IRVServiceTarget: one managed target inside one service, as the
// application sees it.  CRVCommonServiceTarget is its base implementation.
//
// The order of the virtual operations is part of the plug-in contract:
// plug-ins are compiled against it.  Do not reorder or insert.  An object is
// released with destroy(), never with delete.
#pragma once

#include <rvcommon_export.h>

#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/NRVResult.h>
#include <rvcommon/RVHandles.h>

#include <qvstd/CQVString.h>

class CRVMenuItemList;
class CRVQVStringList;
class IRVEventObserver;
class IRVFunctionTarget;
class IRVService;
class IRVServiceTargetProvider;

class RVCOMMON_EXPORT IRVServiceTarget {
 public:
  // Where the service target's data came from.
  enum ESourceType : int {
    Other = 0,
    Active = 1,      // read from the device
    FileLoaded = 2,
  };
  // The icon asked for; a plug-in decides what each gives.
  enum EIconType : int {
    kIconType0 = 0,
    kIconType16 = 16,
  };

  // 1: deletes the object through its virtual destructor.
  virtual void destroy() = 0;
  // 2: keeps SERVICE and OBSERVER and makes the function target.
  virtual NRVResult::ECode Initialize(IRVService* service, IRVEventObserver* observer) = 0;
  // 3
  virtual qvstd::CQVString GetServiceTargetName() const = 0;
  // 4: null when the target has no icon of that type.
  virtual HICON GetIcon(EIconType type) = 0;
  // 5
  virtual IRVService* GetService() = 0;
  // 6: the observer the service target was initialised with, or null.
  virtual IRVEventObserver* GetEventObserver() const = 0;
  // 7
  virtual NRVResult::ECode GetContextMenu(CRVQVStringList& paths, CRVMenuItemList& menu) = 0;
  // 8
  virtual NRVResult::ECode OnCommand(unsigned int command_id, long parameter) = 0;
  // 9: the ID of the managed target.
  virtual qvstd::CQVString GetTargetID() = 0;
  // 10
  virtual void SetTargetID(const qvstd::CQVString& id) = 0;
  // 11
  virtual ESourceType GetSourceType() = 0;
  // 12: 1 while an edit of the property map is pending, else 0.
  virtual CRVDisplayPropertyMap::EStateType GetEditStatus() = 0;
  // 13: a new display tree of the property map, owned by the caller.
  virtual NRVResult::ECode GetDisplayPropertyMap(CRVDisplayPropertyMap*& out) = 0;
  // 14
  virtual IRVFunctionTarget* GetFunctionTarget() = 0;
  // 15
  virtual NRVResult::ECode OnDataUpdated() = 0;
  // 16: the read-only view other services get, or null.
  virtual IRVServiceTargetProvider* GetServiceTargetProvider() = 0;
  // 17: the device type's version is 6.2 or later.
  virtual bool Is62Device() = 0;

 protected:
  ~IRVServiceTarget() = default;
};
