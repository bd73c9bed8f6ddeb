// CRVDSJTFunctionTarget: the function target of the job-template service.
//
// The service makes one per device service target (new, then SetTargetID)
// and calls Run with a command text and a property map:
//   "Delete", "Getlimitation", "SetJTOwner", "GetJobTemplate",
//   "GetAllJobTemplate", "AddJobTemplate", "SetJobTemplate",
//   "ConnectKorrinDevice"  (compared exactly; anything else answers 3).
// Each command looks up the managed target, opens one management-service
// connection with the device, does its work, converts between the map and
// the device's job templates and closes the connection before it returns.
// The owner checks the service runs before it writes a template are here
// too.  The map keys are those of JobTemplateKeys.h.
#pragma once

#include <rvfnjobtpl_export.h>
#include <rvfnjobtpl/JobTemplateAttr.h>
#include <rvfnjobtpl/rvfnjobtpl.h>

#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class CRVJobTemDevice;
class CRVPropertyMap;
class IKORRINiManagement;
class IPmdDevice;
class IPmmPluginManager;
namespace NVxmi {
class ISoapParameter;
}

class RVFNJOBTPL_EXPORT CRVDSJTFunctionTarget : public CRVCommonFunctionTarget {
 public:
  // The "DeviceModel" of the devices whose owner limits also report the
  // scanner option.
  static const qvstd::CQVString m_strModel;  // "r-model"

  CRVDSJTFunctionTarget();
  CRVDSJTFunctionTarget(const CRVDSJTFunctionTarget& other);
  CRVDSJTFunctionTarget& operator=(const CRVDSJTFunctionTarget& other);
  ~CRVDSJTFunctionTarget() override;

  void destroy() override;
  EFunctionStatus Run(const char* command, CRVPropertyMap*& map) override;
  // Runs the command on the calling thread and answers 3.
  EFunctionStatus CreateThreadToRun(const char* command, CRVPropertyMap*& map) override;
  // "rvfnjobtpl".
  const char* GetTargetFunctionName() override;

  // Whether the owner of JOB_TEMPLATE may be written to the device with
  // the owner limits LIMITATION: 0 or -56 (with setting results 29 or 30 on
  // "JTOwner" and 19 on the entry for an owner not in the device's lists).
  // With accounting on, an empty owner of a new entry becomes the
  // administrator.  A missing key gives -56.
  NRVResult::ECode CheckPropertyMapValue(CRVPropertyMap* limitation, CRVPropertyMap* jobTemplate);
  // Makes the administrator ("AdminName") the user owner of JOB_TEMPLATE.
  static void set_admin_owner(CRVPropertyMap* limitation, CRVPropertyMap* jobTemplate);
  // Prepares an entry the service adds as a new template: empties
  // "JTIdentifier".  Always 0.
  NRVResult::ECode AdjustPropertyMapValue(CRVPropertyMap* limitation, CRVPropertyMap* jobTemplate,
                                          CRVPropertyMap* unused);
  // Points the entry's document at the target's device type; 0 or -1
  // (entry unchanged).
  NRVResult::ECode AdjustOIDwithJobtemplate(CRVPropertyMap*& jobTemplate);
  void GetJTAttrFromPropertyMap(CRVPropertyMap* jobTemplate, JobTemplateAttr* attr);
  NRVResult::ECode SetToPropertyMap(CRVPropertyMap*& jobTemplate, JobTemplateAttr* attr);

  // Opens the management-service connection of this target's device: the
  // device object, the plug-in manager, the factory and a filled connection
  // parameter (the framework's ConnectDevice).  0 or its code; what it
  // made is handed out on failure too.
  virtual NRVResult::ECode ConnectManagement(IPmdDevice*& device, IPmmPluginManager*& manager,
                                             IKORRINiManagement*& factory, NVxmi::ISoapParameter*& parameter);

 protected:
  // The status a connection's result gives, with its log lines.
  static EFunctionStatus FormatErrorCode(NRVResult::ECode code);
  // Success for 0; any other result through FormatErrorCode.
  static EFunctionStatus StatusOf(NRVResult::ECode code);
  // The address the connection uses for ADDRESS (the framework's
  // GetIPAddress); false when it cannot be resolved.
  virtual bool ResolveAddress(const qvstd::CQVString& address, qvstd::CQVString& resolved);

 private:
  EFunctionStatus DeleteJobTemplate(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus GetOwnerLimitation(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus SetJTOwner(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus GetJobTemplate(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus GetAllJobTemplate(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus AddJobTemplate(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus SetJobTemplate(CRVPropertyMap*& map, qvstd::CQVString address);
  EFunctionStatus ConnectKorrinDevice(qvstd::CQVString address);

  // The steps every command takes to open its connection into DEVICE; a
  // status other than 0 ends the command.  ADJUST_ENTRY: the entry whose
  // document is pointed at the device first (add and set).
  EFunctionStatus OpenConnection(const qvstd::CQVString& address, CRVJobTemDevice*& device,
                                 CRVPropertyMap* adjust_entry = nullptr);
  NRVResult::ECode GetTargetInfo(qvstd::CQVString& device_type, qvstd::CQVString& address,
                                 qvstd::CQVString& account, qvstd::CQVString& password);
  NRVResult::ECode GetKorrinPortInfo(int& port);
  void ItemToPropertyMap(CRVPropertyMap*& map, CRVJobTemDevice& device);
  void SetJTAttrToPropertyMap(CRVPropertyMap*& map, const qvstd::CQVString& identifier,
                              const qvstd::CQVString& instruction_file, const qvstd::CQVString& owner_type,
                              const qvstd::CQVString& owner);

  qvstd::CQVString m_strAccountName;
  qvstd::CQVString m_strPassword;
};
