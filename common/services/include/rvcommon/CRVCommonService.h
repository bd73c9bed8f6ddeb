// CRVCommonService: the base of every service plug-in's service; it
// implements the whole IRVService contract.
//
// It owns the service targets (released with their destroy), knows the
// device types the service supports, keeps the service's display styles and
// its default property manager, loads and saves the service targets, follows
// changes of managed targets, copies and pastes service targets, builds the
// result messages of setting operations and hands out a read-only provider
// view of itself.
//
// The service's files live in <data path>Plugin/<service name>/:
//   BLRVServiceTarget.xml                   the service targets (read by
//                                           Initialize, written by Finalize)
//   BLRVSupportedDeviceType.xml             supported device types (required)
//   BLRVDefaultProperty.xml                 defaults per device type (required)
//   BLRVAttributeDisplayStyle.xml           display style as installed
//   BLRVAttributeDisplayStyleModified.xml   display style as the user set it
//
// A plug-in overrides at least GetServiceName and CreateServiceTarget (to
// make its own service-target class), GetServiceTargetType when its targets
// may be pasted, and what else it offers (icons, menus, commands, reading
// attributes from a device).  The order of the virtual operations is part
// of the contract: the interface's 41, then the 18 declared here after them.
// The base takes no locks; a caller using one service from several threads
// serialises its calls.  Errors are logged through GetCommonLogger.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVCommonServiceProvider;
class CRVCommonServiceTarget;
class CRVDefaultPropertyMgr;
class CRVDisplayPropertyMap;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVCommonService : public IRVService {
 public:
  // File and folder names of the service's data folder.
  static const qvstd::CQVString m_strPluginPath;                               // "Plugin/"
  static const qvstd::CQVString STR_SERVICETARGET_FILENAME;                    // "BLRVServiceTarget.xml"
  static const qvstd::CQVString STR_SUPPORTED_DEVICETYPE_FILENAME;             // "BLRVSupportedDeviceType.xml"
  static const qvstd::CQVString STR_DEFAULT_PROPERTY_FILENAME;                 // "BLRVDefaultProperty.xml"
  static const qvstd::CQVString STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME_ORIGIN;    // "BLRVAttributeDisplayStyle.xml"
  static const qvstd::CQVString STR_ATTRIBUTE_DISPLAYSTYLE_FILENAME;           // "...Modified.xml"
  // Element and attribute names of the service-target and supported-type files.
  static const qvstd::CQVString m_strPathRoot;             // "ServiceTargetList"
  static const qvstd::CQVString m_strPathVersion;          // "version"
  static const qvstd::CQVString STR_CURRENT_VERSION;       // "3.0.3"
  // The same text as a compile-time constant.  Constants of other files
  // that carry the version are made from it: made from STR_CURRENT_VERSION
  // they would depend on which file's constants the program sets up first.
  static constexpr char kCurrentVersionText[] = "3.0.3";
  static const qvstd::CQVString m_strPathServiceTarget;    // "ServiceTarget"
  static const qvstd::CQVString m_strPathCommonTargetID;   // "CommonTargetID"
  static const qvstd::CQVString m_strPathSourceType;       // "TargetSourceType"
  static const qvstd::CQVString m_strPathSupportAll;       // "supportAll"
  static const qvstd::CQVString m_strPathDeviceType;       // "SupportedDeviceType"
  static const qvstd::CQVString m_strPathID;               // "OID"

  CRVCommonService();
  CRVCommonService(const CRVCommonService&) = delete;
  CRVCommonService& operator=(const CRVCommonService&) = delete;

  // IRVService, in slot order.
  void destroy() override;
  NRVResult::ECode Initialize(qvstd::CQVString& data_path, IRVEventObserver* observer) override;
  NRVResult::ECode Finalize(EFinalizeMode mode) override;
  mfcstd::CString GetPasswordType(CRVServiceTargetList* targets) override;
  qvstd::CQVString GetServiceName() const override;
  EServiceTargetType GetServiceTargetType() override;
  IRVEventObserver* GetEventObserver() const override;
  NRVResult::ECode AddServiceTarget(const qvstd::CQVString& id, IRVServiceTarget::ESourceType source,
                                    bool read_attributes, IRVServiceTarget*& out) override;
  NRVResult::ECode AddServiceTarget(const qvstd::CQVString& id, IRVServiceTarget::ESourceType source,
                                    bool read_attributes) override;
  NRVResult::ECode DeleteServiceTarget(const qvstd::CQVString& id) override;
  NRVResult::ECode DeleteServiceTarget(unsigned int index) override;
  NRVResult::ECode DeleteServiceTarget(IRVServiceTarget* target) override;
  NRVResult::ECode FindServiceTarget(const qvstd::CQVString& id, IRVServiceTarget*& out) override;
  NRVResult::ECode GetServiceTargetList(CRVServiceTargetList& out) override;
  unsigned int GetServiceTargetCount() override;
  NRVResult::ECode GetServiceTargetByIndex(unsigned int index, IRVServiceTarget*& out) override;
  HICON GetIcon(EIconType type) override;
  HBITMAP GetBitmap() override;
  NRVResult::ECode GetContextMenu(CRVMenuItemList& menu) override;
  NRVResult::ECode GetSTContextMenu(const CRVServiceTargetList& targets, CRVMenuItemList& menu) override;
  int IsSTContextMenuItemAvaliable(const CRVServiceTargetList& targets, int command_id) override;
  int IsTargetAddAllowed(qvstd::CQVString id) override;
  NRVResult::ECode OnCommand(unsigned int command_id, long parameter) override;
  NRVResult::ECode GetAttributeDisplayStyle(const CRVAttributeDisplayStyle*& out) override;
  NRVResult::ECode GetAttributeDisplayStyle(CRVAttributeDisplayStyle& out) override;
  NRVResult::ECode GetAttributeDisplayStyleOrigin(const CRVAttributeDisplayStyle*& out) override;
  NRVResult::ECode GetAttributeDisplayStyleOrigin(CRVAttributeDisplayStyle& out) override;
  NRVResult::ECode SetAttributeDisplayStyle(const CRVAttributeDisplayStyle& style) override;
  NRVResult::ECode GetSupportedDeviceTypeList(CRVDeviceTypeList& out) override;
  bool IsDeviceTypeSupported(const qvstd::CQVString& oid) override;
  NRVResult::ECode IsDeviceTypeChangeAllowed(const CRVCommonTarget& target, const qvstd::CQVString& new_device_type,
                                             qvstd::CQVString& message) override;
  NRVResult::ECode TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target) override;
  bool IsSearchMethodSupported(ESearchMethodType method) override;
  NRVResult::ECode CopyServiceTarget(IRVServiceTarget* source, IRVServiceTarget*& out) override;
  NRVResult::ECode PasteServiceTarget(IRVServiceTarget* source, const qvstd::CQVString& device_type,
                                      const qvstd::CQVString& id, IRVServiceTarget*& out) override;
  IRVServiceProvider* GetServiceProvider() override;
  void SetServiceMgrProvider(IRVServiceMgrProvider* provider) override;
  IRVServiceMgrProvider* GetServiceMgrProvider() override;
  NRVResult::ECode GetProperty(IRVServiceTarget* target) override;
  int IsPasswordWarningNeeded(qvstd::CQVString& text) override;
  int IsNewPropertyAdded() override;

  // The operations the base adds, in slot order.
  // Releases styles, defaults, every service target and the provider view;
  // saves nothing.
  virtual ~CRVCommonService();
  // The loader's add: MAP is taken over on success (the caller deletes it
  // on failure); no duplicate or device-type check.
  virtual NRVResult::ECode AddServiceTarget(const qvstd::CQVString& id, IRVServiceTarget::ESourceType source,
                                            CRVPropertyMap* map);
  // The result message of several targets, one block per target joined by
  // "\n".
  virtual NRVResult::ECode FormatNotifyMsg(CRVServiceTargetList* targets, qvstd::CQVString& out,
                                           bool report_containers, bool report_lists, bool with_parents,
                                           bool with_list_names);
  // The result message of MAP (a node of TARGET's map) and its descendants.
  virtual NRVResult::ECode FormatNotifyMsg(IRVServiceTarget* target, CRVPropertyMap* map, qvstd::CQVString& out,
                                           bool with_target_name, bool report_containers, bool report_lists,
                                           bool with_parents, bool with_list_names);
  // Called before stored targets are read; non-zero stops the load.
  virtual NRVResult::ECode OnBeginLoad(const qvstd::CQVString& file_version);
  // Called by the settings import before it reads targets; non-zero stops it.
  virtual NRVResult::ECode OnBeginImport(const qvstd::CQVString& file_version, int mode);
  // Reads the value of the Structure NODE from its "AttributeValue" ELEMENT.
  // The base answers -5: the property-map reader then reads it the standard
  // way; any other answer is the reading's result.
  virtual NRVResult::ECode LoadCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                          CRVPropertyMapListOrStruct* node);
  // The writing twin of LoadCustomized; the base answers -5.
  virtual NRVResult::ECode SaveCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                          CRVPropertyMapListOrStruct* node);

 protected:
  // Writes one "ServiceTarget" element below PARENT.
  virtual NRVResult::ECode AddServiceTargetNode(CRVCommonServiceTarget* target, CRVXMLReader* reader,
                                                const IXMLDOMNode* parent);
  // Makes the service-target object for ID with MAP (taken over on
  // success; on failure the caller keeps it).  The base makes a
  // CRVCommonServiceTarget, which cannot be initialised.
  virtual NRVResult::ECode CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                               IRVServiceTarget*& out);
  // The default map of DEVICE_TYPE (owned by the default property manager).
  virtual NRVResult::ECode GetDefaultPropertyMap(const qvstd::CQVString& device_type, CRVPropertyMap*& out);
  virtual NRVResult::ECode SaveServiceTarget(const qvstd::CQVString& path);
  virtual NRVResult::ECode LoadServiceTarget(const qvstd::CQVString& path);
  virtual NRVResult::ECode SaveAttrDef(const qvstd::CQVString& path);
  virtual NRVResult::ECode LoadAttrDef(const qvstd::CQVString& path, CRVAttributeDisplayStyle*& out);
  virtual NRVResult::ECode LoadSupportedDeviceTypes(const qvstd::CQVString& path);
  // The text of a setting result: "Error code = <code>".
  virtual NRVResult::ECode GetCodeString(int code, qvstd::CQVString& out);
  // The message of NODE and its descendants; LINES receives the number of
  // lines made.  PASS is handed on to the children unchanged.
  virtual NRVResult::ECode GetNotifyMsg(CRVDisplayPropertyMap* node, qvstd::CQVString& out, int pass, int* lines,
                                        bool with_target_name, bool report_containers, bool report_lists,
                                        bool with_parents, bool with_list_names, qvstd::CQVString target_name);

 public:
  // -1 before Initialize made the manager.
  NRVResult::ECode GetDefaultPropertyMgr(CRVDefaultPropertyMgr*& out);
  void SetNewPropertyAdded(int added) { m_nNewPropertyAdded = added; }
  qvstd::CQVString GetFileVersion() const { return m_strFileVersion; }
  qvstd::CQVString GetDataPath() { return m_strDataPath; }
  // The upgrade state and device type of the managed target ID: -2 without
  // a target manager, the manager's code for an unknown ID.
  NRVResult::ECode GetTargetUpgradeState(const qvstd::CQVString& id, CRVCommonTarget::EUpgradeState& state,
                                         qvstd::CQVString& device_type);
  // 1 when PATH exists and can be opened, 0 when it does not exist, -1 when
  // it cannot be opened.
  static int CheckFileExist(qvstd::CQVString path);

 protected:
  // The name of NODE in a message.
  qvstd::CQVString GetFullDisplayName(CRVDisplayPropertyMap* node, bool with_parents, bool with_list_names);
  // <data path>Plugin/<service name>/ (no name part when the name is empty).
  qvstd::CQVString GetServicePath() const;

  std::vector<IRVServiceTarget*> m_ServiceTargets;
  CRVQVStringList m_SupportedDeviceTypes;
  bool m_bSupportAll = false;
  CRVDefaultPropertyMgr* m_pDefaultPropertyMgr = nullptr;
  CRVAttributeDisplayStyle* m_pAttributeDisplayStyle = nullptr;
  CRVAttributeDisplayStyle* m_pAttributeDisplayStyleOrigin = nullptr;
  IRVEventObserver* m_pEventObserver = nullptr;
  qvstd::CQVString m_strDataPath;
  IRVServiceMgrProvider* m_pServiceMgrProvider = nullptr;
  CRVCommonServiceProvider* m_pServiceProvider = nullptr;
  qvstd::CQVString m_strFileVersion;
  int m_nNewPropertyAdded = 0;
};
