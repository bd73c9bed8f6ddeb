// Reboot of the device behind a function target (through its management
// service or SNMP, as its device type prescribes) and the SSL probes of its
// management service.  Nothing here logs a community or a password; every
// object made is released before the operation returns.
#include "rvcommon/CRVCommonFunctionTarget.h"

#include "../target/ConfiguredText.h"
#include "function_target_internal.h"
#include "rvcommon/CRVCommonTarget.h"
#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVDeviceType.h"
#include "rvcommon/CRVDeviceTypeMgr.h"

#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <NVxmiState.h>
#include <NVxmiStatusConfig.h>
#include <fd/dynlib.h>
#include <pmmPlugHost.h>
#include <pmuQuickMib.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

using FT = CRVCommonFunctionTarget;
using qvstd::CQVString;
using rvcommon::detail::AskStatusAttributes;
using rvcommon::detail::kRootNamespace;
using rvcommon::detail::ReadSslPort;

namespace {

// Reboots the device behind a function target and probes how its management service is reached
// over SSL. DeviceReboot picks the route from the device type: the SNMP route loads the simple MIB
// library and writes one integer, while the SOAP route opens a device object, obtains the
// management factory from it and calls operate_service. The two SSL methods work on such a factory
// and a parameter object; one asks through a separate probe, the other changes the caller's
// parameter and puts it back on failure. Each route looks the target up again by its ID, so
// nothing is carried between them.
constexpr long kRebootMibId = 1002;  // the Printer MIB's general reset of the device
constexpr const char* kRebootInstance = "1";
constexpr long kAsnInteger = 2;
constexpr long kResetPowerCycle = 5;
constexpr unsigned long kRebootTimeoutMs = 10000;
constexpr long kRebootWaitSeconds = 2;
// Any object of this library: its folder is where the simple MIB library
// is loaded from.
const int kModuleAnchor = 0;
constexpr const char* kAccountNamespace = "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration";

// Deleter for objects that must be given back through release(); a plain unique_ptr would call
// delete on them instead.
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

}  // namespace

// Every failure is folded into kRebootFailed. A kConnectFailed or kSSLModeFailed from the SOAP
// route is therefore visible only to a caller that uses DeviceRebootBySOAP directly.
FT::EFunctionStatus FT::DeviceReboot(const CQVString* write_community) {
  CRVCommonTarget target;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets || targets->GetTargetByID(m_strTargetID, target) != NRVResult::kSuccess) return kRebootFailed;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  if (!types || types->GetDeviceTypeByID(target.GetDeviceType(), type) != NRVResult::kSuccess) return kRebootFailed;
  // SoapMode is the only mode tested, so any other reboot mode goes through SNMP. The community
  // argument matters on that route alone.
  const EFunctionStatus status =
      type.GetRebootMode() == CRVDeviceType::SoapMode ? DeviceRebootBySOAP() : DeviceRebootBySNMP(write_community);
  return status == kSuccess ? kSuccess : kRebootFailed;
}

FT::EFunctionStatus FT::DeviceRebootBySNMP(const CQVString* write_community) {
  CRVCommonTarget target;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets || targets->GetTargetByID(m_strTargetID, target) != NRVResult::kSuccess) return kRebootFailed;
  mfcstd::CString ip_address;
  EConnectionType type = kConnectIP;
  if (!GetIPAddress(mfcstd::CString(target.GetAddress().c_str()), ip_address, type)) return kRebootFailed;

  fd::dynlib::Handle library =
      fd::dynlib::open_in(fd::dynlib::module_folder(&kModuleAnchor),
                          kQuickMibLibrary);
  if (!library) return kRebootFailed;
  // If the library lacks the entry point, create is null, mib stays null and rc keeps its -1, so
  // the check below ends the reboot.
  auto create = reinterpret_cast<PFN_pmu_create_quick_mib>(
      fd::dynlib::symbol_by_ordinal(library, kQuickMibOrdinals, std::size(kQuickMibOrdinals), 3));
  long rc = -1;
  IPmuQuickMib* mib = create ? create(ip_address.GetString(), &rc) : nullptr;
  // Both results are tested, because an object may come back together with an error code. Such an
  // object is destroyed before the library is closed.
  if (rc != 0 || !mib) {
    if (mib) mib->destroy();
    fd::dynlib::close(library);
    return kRebootFailed;
  }
  IPmuQuickMibSetting* setting = mib->get_setting();
  // The target's own write community wins, then the caller's argument, then the configured text.
  // With "a" on the target and "b" as argument, "a" is used; "b" counts only when the target's is
  // empty.
  std::string community = target.GetWriteCommunity().c_str();
  if (community.empty()) {
    community = write_community && !write_community->empty()
                    ? std::string(write_community->c_str())
                    : rvcommon::detail::read_configured_text("Target.RebootWriteCommunity");
  }
  const std::string read_community = rvcommon::detail::read_configured_text("Target.RebootReadCommunity");
  if (setting) {
    setting->set_write_community(community.c_str());
    setting->set_read_community(read_community.c_str());
    setting->set_timeout(kRebootTimeoutMs);
  }
  CPmuValue value;
  value.type = kAsnInteger;
  value.number = kResetPowerCycle;
  // Without a setting object neither communities nor timeout could be applied, so nothing is
  // written to the device and -1 stands for the failure.
  rc = setting ? mib->set(kRebootMibId, kRebootInstance, value) : -1;
  // The object's code lives in the loaded library, so it has to be destroyed before the library is
  // closed.
  mib->destroy();
  fd::dynlib::close(library);
  return rc == 0 ? kSuccess : kRebootFailed;
}

// Returns a distinct status for a bad address, a failed connection and an undecided SSL mode,
// unlike the SNMP route, which knows only kRebootFailed.
FT::EFunctionStatus FT::DeviceRebootBySOAP() {
  CRVCommonTarget target;
  if (!GetTargetByID(target)) return kRebootFailed;
  mfcstd::CString ip_address;
  EConnectionType type = kConnectIP;
  if (!GetIPAddress(mfcstd::CString(target.GetAddress().c_str()), ip_address, type)) return kInvalidAddress;

  // The device object follows the target's SNMP settings as every other
  // connection does (SNMPv3 where the device type has it).
  IPmdDevice* device = nullptr;
  IPmmPluginManager* manager = nullptr;
  IKORRINiManagement* factory = nullptr;
  // Holds references, not copies, so it sees pointers assigned after this point and covers every
  // later return. Locals are destroyed in reverse order: state and parameter are released first,
  // then the factory goes, then the device, then the plug-in manager.
  struct Release {
    IPmdDevice*& device;
    IPmmPluginManager*& manager;
    IKORRINiManagement*& factory;
    ~Release() {
      if (factory) factory->destroy();
      if (device) device->destroy();
      if (manager) manager->destroy();
    }
  } release{device, manager, factory};
  // Only a device that cannot be reached is a failed connection; no plug-in
  // manager or no network address fails the reboot itself.
  EDeviceObjectStep failed = EDeviceObjectStep::kTarget;
  const long made = GetDeviceObject(device, manager, failed);
  if (made != 0 || !device) return failed == EDeviceObjectStep::kDevice ? kConnectFailed : kRebootFailed;
  void* found = nullptr;
  if (device->create_interface(NKORRINiAddOn::kManagementId, &found) != 0 || !found) return kConnectFailed;
  factory = static_cast<IKORRINiManagement*>(found);
  rvcommon::detail::KeepModuleOf(factory);
  Owned<NVxmi::ISoapParameter> parameter(factory->create_soap_parameter(nullptr));
  if (!parameter) return kConnectFailed;
  parameter->set_auth_user(target.GetAccountName().c_str());
  parameter->set_auth_password(target.GetPassword().c_str());
  parameter->set_port(static_cast<unsigned short>(target.GetKorrinPort()));
  bool ssl = false;
  unsigned short ssl_port = 0;
  // The mode must be settled before the state management object is created, as that object is
  // built from the parameter. If it cannot be determined, no reboot is sent.
  if (GetDevSSLMode(factory, parameter.get(), ssl, ssl_port) != kSuccess) return kSSLModeFailed;
  if (ssl) {
    // Replaces the Korrin port set above; port and SSL flag have to change together.
    parameter->set_port(ssl_port);
    parameter->set_use_ssl(true);
  }
  Owned<NVxmi::IStateManagement> state(factory->create_state_management(parameter.get(), nullptr));
  if (!state) return kRebootFailed;
  NVxmi::IFault* fault = nullptr;
  // Success is judged by the return code alone. A fault object is released whatever that code is.
  const long rc = state->operate_service(kRebootWaitSeconds, NVxmi::IStateManagement::kReboot, &fault);
  if (fault) fault->release();
  return rc == 0 ? kSuccess : kRebootFailed;
}

// A result of kSuccess means the device answered, not that SSL is on; ssl may still be false. Both
// outputs are written only on success.
FT::EFunctionStatus FT::GetDevSSLStatus(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter, bool& ssl,
                                        unsigned short& ssl_port) {
  if (!factory || !parameter) return kInvalidArgument;
  // The probe takes over nothing but the port, so the account and SSL setting of the caller's
  // parameter are not used for the question.
  Owned<NVxmi::ISoapParameter> probe(factory->create_soap_parameter(nullptr));
  if (!probe) return kError;
  probe->set_port(parameter->get_port());
  bool available = false, port_ok = true;
  unsigned short port = 0;
  // Only the exact text "available" turns SSL on; a null or different value leaves it off. An
  // SSLPort that cannot be read fails the whole probe even when SSLStatus was fine.
  const bool answered = AskStatusAttributes(factory, probe.get(), kRootNamespace, {"SSLStatus", "SSLKeyType", "SSLPort"},
                                      [&](const char* name, const char* value) {
                                        if (std::strcmp(name, "SSLStatus") == 0)
                                          available = value && std::strcmp(value, "available") == 0;
                                        else if (std::strcmp(name, "SSLPort") == 0 && !ReadSslPort(value, port))
                                          port_ok = false;
                                      });
  if (!answered || !port_ok) return kError;
  ssl = available;
  ssl_port = port;
  return kSuccess;
}

// Tries the SSL port with the caller's own parameter. On success the parameter keeps SSL and the
// new port, ready for use; on failure it is as it was before the call.
FT::EFunctionStatus FT::SetSSLConnMode(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter,
                                       unsigned short ssl_port) {
  if (!factory || !parameter) return kInvalidArgument;
  // Both values must be read before the setters below overwrite them, since the failure path
  // restores from them.
  const unsigned short plain_port = parameter->get_port();
  const bool plain_ssl = parameter->get_use_ssl();
  parameter->set_use_ssl(true);
  parameter->set_port(ssl_port);
  bool found = false;
  const bool answered = AskStatusAttributes(factory, parameter, kAccountNamespace, {"TallyonMode"},
                                      [&](const char* name, const char*) {
                                        // The value of the attribute is ignored; that it was
                                        // reported at all is the sign that the account service
                                        // answered over SSL.
                                        if (std::strcmp(name, "TallyonMode") == 0) found = true;
                                      });
  if (answered && found) return kSuccess;
  parameter->set_use_ssl(plain_ssl);
  parameter->set_port(plain_port);
  return kError;
}
