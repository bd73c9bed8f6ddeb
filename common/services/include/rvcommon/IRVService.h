// IRVService: a service plug-in as the application sees it.  A plug-in
// library exports the unmangled factory
//
//   extern "C" IRVService* CreateRVService();
//
// which makes the plug-in's service with new (null on failure).  The
// application then calls Initialize; on 0 it calls SetServiceMgrProvider and
// keeps the service, otherwise it drops it.  Any other operations follow;
// at shutdown Finalize (kFinalizeModeTemp saves, kFinalizeModeDiscard saves
// nothing), then destroy.  CRVCommonService implements all of it.
//
// The order of the virtual operations is part of the plug-in contract:
// plug-ins are compiled against it.  Do not reorder or insert.
#pragma once

#include <rvcommon_export.h>

#include <rvcommon/IRVServiceTarget.h>
#include <rvcommon/NRVResult.h>
#include <rvcommon/RVHandles.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>

class CRVAttributeDisplayStyle;
class CRVCommonTarget;
class CRVDeviceTypeList;
class CRVMenuItemList;
class CRVServiceTargetList;
class IRVEventObserver;
class IRVServiceMgrProvider;
class IRVServiceProvider;

class IRVService;

// The factory every service plug-in exports, and how a plug-in declares it:
//   RV_SERVICE_FACTORY IRVService* CreateRVService() { return new CMyService(); }
using PFN_CreateRVService = IRVService* (*)();
inline constexpr const char* kCreateRVServiceName = "CreateRVService";
#define RV_SERVICE_FACTORY extern "C" __attribute__((visibility("default")))

class RVCOMMON_EXPORT IRVService {
 public:
  enum EFinalizeMode : int {
    kFinalizeModeTemp = 0,     // save the working data
    kFinalizeModeDiscard = 1,  // save nothing
  };
  // The kind of managed target a service handles; a paste makes a managed
  // target of the same number (device, host, service).
  enum EServiceTargetType : int {
    kServiceTargetDevice = 0,
    kServiceTargetHost = 1,
    kServiceTargetService = 2,
    kServiceTargetNone = 65535,
  };
  // The icon asked for; a plug-in decides what each gives.
  enum EIconType : int {
    kIconType0 = 0,
    kIconType16 = 16,
  };
  enum ESearchMethodType : int {
    kSearchSNMPOverUDP = 1,
    kSearchSNMPOverIPX = 2,
    kSearchSalutation = 3,
  };

  // 1
  virtual void destroy() = 0;
  // 2
  virtual NRVResult::ECode Initialize(qvstd::CQVString& data_path, IRVEventObserver* observer) = 0;
  // 3
  virtual NRVResult::ECode Finalize(EFinalizeMode mode) = 0;
  // 4
  virtual mfcstd::CString GetPasswordType(CRVServiceTargetList* targets) = 0;
  // 5: the name also names the service's data folder.
  virtual qvstd::CQVString GetServiceName() const = 0;
  // 6
  virtual EServiceTargetType GetServiceTargetType() = 0;
  // 7
  virtual IRVEventObserver* GetEventObserver() const = 0;
  // 8
  virtual NRVResult::ECode AddServiceTarget(const qvstd::CQVString& id, IRVServiceTarget::ESourceType source,
                                            bool read_attributes, IRVServiceTarget*& out) = 0;
  // 9
  virtual NRVResult::ECode AddServiceTarget(const qvstd::CQVString& id, IRVServiceTarget::ESourceType source,
                                            bool read_attributes) = 0;
  // 10
  virtual NRVResult::ECode DeleteServiceTarget(const qvstd::CQVString& id) = 0;
  // 11
  virtual NRVResult::ECode DeleteServiceTarget(unsigned int index) = 0;
  // 12
  virtual NRVResult::ECode DeleteServiceTarget(IRVServiceTarget* target) = 0;
  // 13
  virtual NRVResult::ECode FindServiceTarget(const qvstd::CQVString& id, IRVServiceTarget*& out) = 0;
  // 14
  virtual NRVResult::ECode GetServiceTargetList(CRVServiceTargetList& out) = 0;
  // 15
  virtual unsigned int GetServiceTargetCount() = 0;
  // 16
  virtual NRVResult::ECode GetServiceTargetByIndex(unsigned int index, IRVServiceTarget*& out) = 0;
  // 17
  virtual HICON GetIcon(EIconType type) = 0;
  // 18
  virtual HBITMAP GetBitmap() = 0;
  // 19
  virtual NRVResult::ECode GetContextMenu(CRVMenuItemList& menu) = 0;
  // 20
  virtual NRVResult::ECode GetSTContextMenu(const CRVServiceTargetList& targets, CRVMenuItemList& menu) = 0;
  // 21
  virtual int IsSTContextMenuItemAvaliable(const CRVServiceTargetList& targets, int command_id) = 0;
  // 22
  virtual int IsTargetAddAllowed(qvstd::CQVString id) = 0;
  // 23
  virtual NRVResult::ECode OnCommand(unsigned int command_id, long parameter) = 0;
  // 24: the service keeps the style.
  virtual NRVResult::ECode GetAttributeDisplayStyle(const CRVAttributeDisplayStyle*& out) = 0;
  // 25: a copy.
  virtual NRVResult::ECode GetAttributeDisplayStyle(CRVAttributeDisplayStyle& out) = 0;
  // 26
  virtual NRVResult::ECode GetAttributeDisplayStyleOrigin(const CRVAttributeDisplayStyle*& out) = 0;
  // 27
  virtual NRVResult::ECode GetAttributeDisplayStyleOrigin(CRVAttributeDisplayStyle& out) = 0;
  // 28
  virtual NRVResult::ECode SetAttributeDisplayStyle(const CRVAttributeDisplayStyle& style) = 0;
  // 29
  virtual NRVResult::ECode GetSupportedDeviceTypeList(CRVDeviceTypeList& out) = 0;
  // 30
  virtual bool IsDeviceTypeSupported(const qvstd::CQVString& oid) = 0;
  // 31
  virtual NRVResult::ECode IsDeviceTypeChangeAllowed(const CRVCommonTarget& target,
                                                     const qvstd::CQVString& new_device_type,
                                                     qvstd::CQVString& message) = 0;
  // 32
  virtual NRVResult::ECode TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target) = 0;
  // 33
  virtual bool IsSearchMethodSupported(ESearchMethodType method) = 0;
  // 34
  virtual NRVResult::ECode CopyServiceTarget(IRVServiceTarget* source, IRVServiceTarget*& out) = 0;
  // 35
  virtual NRVResult::ECode PasteServiceTarget(IRVServiceTarget* source, const qvstd::CQVString& device_type,
                                              const qvstd::CQVString& id, IRVServiceTarget*& out) = 0;
  // 36
  virtual IRVServiceProvider* GetServiceProvider() = 0;
  // 37
  virtual void SetServiceMgrProvider(IRVServiceMgrProvider* provider) = 0;
  // 38
  virtual IRVServiceMgrProvider* GetServiceMgrProvider() = 0;
  // 39: reads TARGET's attributes from its device.
  virtual NRVResult::ECode GetProperty(IRVServiceTarget* target) = 0;
  // 40
  virtual int IsPasswordWarningNeeded(qvstd::CQVString& text) = 0;
  // 41
  virtual int IsNewPropertyAdded() = 0;

 protected:
  ~IRVService() = default;
};
