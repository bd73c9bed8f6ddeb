// CRVCommonServiceTarget: the base of every service plug-in's service
// target: one managed target inside one service, with its property map,
// where its values came from and the function target through which the
// service talks to the device.
//
// Besides the accessors it keeps the map consistent with its managed
// target: when the device type changes, when the address changes, and when
// data stored by an older version are loaded, the map is rebuilt on the
// default map of the device type and the old values are carried over node
// by node (AssignValueToDefault).
//
// Its CreateFunctionTarget answers -1, so the base itself cannot be
// initialised: a plug-in derives a class that makes its own function
// target.  The order of the virtual operations is part of the contract: the
// interface's 17, then the 20 declared here after them.  The owning service
// given to Initialize must be a CRVCommonService for the default lookups.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDMPVersion.h>
#include <rvcommon/IRVServiceTarget.h>
#include <rvcommon/NRVResult.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>

class CRVAdjustContext;
class CRVAttributeDisplayStyle;
class CRVCommonTarget;
class CRVDeviceTypeDefault;
class CRVPropertyMap;

class RVCOMMON_EXPORT CRVCommonServiceTarget : public IRVServiceTarget {
 public:
  CRVCommonServiceTarget();
  // Takes MAP over.
  CRVCommonServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map);
  CRVCommonServiceTarget(const CRVCommonServiceTarget&) = delete;
  CRVCommonServiceTarget& operator=(const CRVCommonServiceTarget&) = delete;

  // IRVServiceTarget, in slot order.
  void destroy() override;
  NRVResult::ECode Initialize(IRVService* service, IRVEventObserver* observer) override;
  qvstd::CQVString GetServiceTargetName() const override;
  HICON GetIcon(EIconType type) override;
  IRVService* GetService() override;
  IRVEventObserver* GetEventObserver() const override;
  NRVResult::ECode GetContextMenu(CRVQVStringList& paths, CRVMenuItemList& menu) override;
  NRVResult::ECode OnCommand(unsigned int command_id, long parameter) override;
  qvstd::CQVString GetTargetID() override;
  // Also the function target's target ID, when there is one.
  void SetTargetID(const qvstd::CQVString& id) override;
  ESourceType GetSourceType() override;
  CRVDisplayPropertyMap::EStateType GetEditStatus() override;
  NRVResult::ECode GetDisplayPropertyMap(CRVDisplayPropertyMap*& out) override;
  IRVFunctionTarget* GetFunctionTarget() override;
  NRVResult::ECode OnDataUpdated() override;
  IRVServiceTargetProvider* GetServiceTargetProvider() override;
  bool Is62Device() override;

  // The operations the base adds, in slot order.
  // Releases the function target and deletes the property map.
  virtual ~CRVCommonServiceTarget();
  virtual CRVPropertyMap* GetPropertyMap();
  // Replaces the pointer; the old map is not deleted (the caller decides).
  virtual void SetPropertyMap(CRVPropertyMap* map);
  virtual void SetSourceType(ESourceType source);
  // The managed target was edited: a device-type change rebuilds the map,
  // an address change accepts the pending edits.
  virtual NRVResult::ECode TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target);
  // Rebuilds the map on the default of NEW_OID; on failure the old map stays.
  virtual NRVResult::ECode DeviceTypeChanged(qvstd::CQVString& old_oid, qvstd::CQVString& new_oid);
  // Accepts all pending edits of the map; the source becomes Other.
  virtual NRVResult::ECode AddressChanged(qvstd::CQVString& old_address, qvstd::CQVString& new_address);
  // The default map of DEVICE_TYPE (owned by the service's default manager).
  virtual NRVResult::ECode GetPropertyMapDefault(CRVPropertyMap*& out, qvstd::CQVString& device_type);
  // The path of the node below which values are carried over only on
  // request; the base has none ("").
  virtual NRVResult::ECode GetLimitationPath(qvstd::CQVString& out);
  // OUT = a copy of DEFAULT_MAP holding SOURCE's values (the caller owns it).
  virtual NRVResult::ECode AssignPropertyMap(CRVPropertyMap* default_map, CRVPropertyMap* source,
                                             CRVPropertyMap*& out, qvstd::CQVString& device_type,
                                             int enter_limitation, int keep_state, int* new_attributes);
  // The default item ITEM_NAME of a list for DEVICE_TYPE; -5 when the item
  // found is named otherwise.
  virtual NRVResult::ECode GetPropertyMapListDefault(CRVPropertyMap*& out, qvstd::CQVString& device_type,
                                                     qvstd::CQVString& item_name);
  // Copies SOURCE's values into DESTINATION, a node of a map built from the
  // defaults; *NEW_ATTRIBUTES (when given) becomes 1 when the defaults hold
  // attributes SOURCE lacks.
  virtual NRVResult::ECode AssignValueToDefault(CRVPropertyMap* destination, CRVPropertyMap* source,
                                                qvstd::CQVString& device_type, CRVPropertyMap* limitation,
                                                int enter_limitation, int inside_limitation, int keep_state,
                                                int* new_attributes);
  // A plug-in's last touch on a rebuilt map; the base changes nothing.
  virtual NRVResult::ECode AdjustPropertyMap(CRVDeviceTypeDefault* defaults, CRVPropertyMap* map,
                                             CRVAdjustContext* context);
  // The default of DEVICE_TYPE, else the fallback default.
  virtual NRVResult::ECode GetDeviceTypeDefault(qvstd::CQVString& device_type, CRVDeviceTypeDefault*& out);

 protected:
  // A copy of the managed target ID: -1 when there is no target manager,
  // else the manager's answer.
  virtual NRVResult::ECode GetTarget(const qvstd::CQVString& id, CRVCommonTarget& out);

 public:
  // Whether NODE is shown when its display style shows it: the base answers
  // true for any node, false for null.
  virtual bool IsNodeVisible(CRVPropertyMap* node);
  // Rebuilds the map on the default of DEVICE_TYPE for data stored in
  // FILE_VERSION and tells the service whether attributes were added.
  virtual NRVResult::ECode UpgradeData(const qvstd::CQVString& device_type, const qvstd::CQVString& file_version);
  // Whether values are carried into NODE inside the limitation; -22 (no).
  virtual NRVResult::ECode IsUpgradable(CRVPropertyMap* node);
  // The display text of a scalar NODE: 0 when TEXT is the text to show; the
  // base answers -5 and leaves TEXT alone.
  virtual NRVResult::ECode GetDisplayString(CRVPropertyMap* node, CRVAttributeDisplayStyle* style,
                                            qvstd::CQVString& text);

 protected:
  // Makes the function target; the base answers -1.
  virtual NRVResult::ECode CreateFunctionTarget(IRVFunctionTarget*& out);

 public:
  // A copy of the managed target of this service target's ID.
  NRVResult::ECode GetTarget(CRVCommonTarget& out);
  // The version of the managed target's device type; "0" when unknown.
  CRVDMPVersion GetCIV();
  // "<device-type name> : <address>"; a part that cannot be found is empty.
  mfcstd::CString GetDeviceTypeAndAddress();

 protected:
  qvstd::CQVString m_strTargetID;
  CRVPropertyMap* m_pPropertyMap = nullptr;
  ESourceType m_eSourceType = Other;
  qvstd::CQVString m_strServiceTargetName;
  IRVService* m_pService = nullptr;
  IRVEventObserver* m_pEventObserver = nullptr;
  IRVFunctionTarget* m_pFunctionTarget = nullptr;
};
