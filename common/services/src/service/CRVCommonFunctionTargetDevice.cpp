// The device access of the function-target base: the managed target, its
// address, its device object over SNMP v1 or v3, the management service's
// connection (account, port, SSL), the device's type OID and the device
// version.  Every object made here is handed to the caller, on success and
// on failure alike; the caller releases each one it got.
#include "rvcommon/CRVCommonFunctionTarget.h"

#include "rvcommon/CRVCommonTarget.h"
#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CommonLogger.h"
#include "function_target_internal.h"

#include <BlAddrRes.h>
#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <NVxmiStatusConfig.h>
#include <OemKit.h>
#include <fd/registry.h>
#include <pmcNetKit.h>
#include <pmmDeviceCreator.h>
#include <pmmPlugHost.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using FT = CRVCommonFunctionTarget;
using qvstd::CQVString;

namespace {

BlLogging* log() { return GetCommonLogger(); }

constexpr unsigned long kResolveTimeoutMs = 5000;
constexpr long kKeyImported = 1;
constexpr long kKeySelfSigned = 2;
// Every certificate check of the HTTP layer waived: unknown issuer, other
// name, outside its dates.
constexpr long kAcceptDeviceCertificate = 7;

// Lets unique_ptr end an object through its own release() instead of delete, so the early returns
// below need no cleanup code.
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

// Frees the network address (its first operation) when it goes.
using OwnedAddress = Owned<IPmcNetworkAddress>;

}  // namespace

// Pins the shared library behind an object in the process, so that later virtual calls on it still
// find their code after a plugin manager has let the library go. The object must have virtual
// methods and its table pointer as first word, because that word is read directly.
void rvcommon::detail::KeepModuleOf(const void* object) {
  if (!object) return;
  // The module that holds the object's virtual table made it.
  const void* table = *static_cast<const void* const*>(object);
  Dl_info info{};
  if (dladdr(table, &info) == 0 || !info.dli_fname) return;
  // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE marks it as never
  // to be unmapped. That mark outlasts the handle, so closing it at once merely gives back the
  // extra reference.
  if (void* pinned = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(pinned);
}

// Missing or empty text counts as port 0 and succeeds. Otherwise the whole text must be a decimal
// number from 0 to 65535: "443" gives 443, while "443x" and "70000" return false and leave out
// unchanged.
bool rvcommon::detail::ReadSslPort(const char* text, unsigned short& out) {
  if (text == nullptr || *text == '\0') {
    out = 0;
    return true;
  }
  // strtol sets errno on overflow but does not clear it on success, so a stale value would make a
  // good number look bad.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 65535) return false;
  out = static_cast<unsigned short>(value);
  return true;
}

// Builds one status object holding the wanted names, sends it, and passes each attribute of the
// answer to visit. False means that the request could not be built or the call failed; true does
// not promise that any name was visited. The value given to visit may be null.
bool rvcommon::detail::AskStatusAttributes(IKORRINiManagement* factory, const NVxmi::ISoapParameter* parameter,
                                           const char* name_space, std::initializer_list<const char*> names,
                                           const std::function<void(const char*, const char*)>& visit) {
  Owned<NVxmi::IStatusConfigManagement> config(factory->create_status_config_management(parameter, nullptr));
  if (!config) return false;
  long rc = 0;
  Owned<IPmcPtrList<NVxmi::IStatusObject>> request(config->create_object_list(&rc));
  NVxmi::IStatusObject* object = config->create_object(&rc);
  if (!request || !object) {
    if (object) object->release();
    return false;
  }
  object->set_name(name_space);
  for (const char* name : names) {
    NVxmi::IStatusAttribute* attribute = config->create_attribute(&rc);
    if (!attribute) break;
    attribute->set_name(name);
    // Until add_tail succeeds the attribute still belongs to this function, so it is released here
    // on failure.
    if (object->add_tail(attribute) != 0) {
      attribute->release();
      break;
    }
  }
  // The count shows whether the loop above stopped early: with three names and a failed third
  // attribute it is 2, and no partial request is sent. Once the object has been added to the
  // request it is no longer released separately.
  if (object->get_count() != names.size() || request->add_tail(object) != 0) {
    object->release();
    return false;
  }
  IPmcPtrList<NVxmi::IStatusObject>* raw = nullptr;
  NVxmi::IFault* fault = nullptr;
  rc = config->get_attribute(request.get(), &raw, &fault);
  if (fault) fault->release();
  if (rc != 0) return false;
  Owned<IPmcPtrList<NVxmi::IStatusObject>> answer(raw);
  // A successful call without a list counts as answered, with nothing visited, so callers must
  // preset their results.
  if (!answer) return true;
  IPmcPosition* at_object = answer->create_head_position(nullptr);
  // The walk ends at the first null element. A position is given back to the same list that
  // created it, after its loop is done.
  for (NVxmi::IStatusObject* o = at_object ? answer->get_data(at_object) : nullptr; o;
       answer->get_next(at_object), o = answer->get_data(at_object)) {
    IPmcPosition* at = o->create_head_position(nullptr);
    for (NVxmi::IStatusAttribute* a = at ? o->get_data(at) : nullptr; a; o->get_next(at), a = o->get_data(at))
      if (a->get_name()) visit(a->get_name(), a->get_value());
    if (at) o->destroy_position(at);
  }
  if (at_object) answer->destroy_position(at_object);
  return true;
}

// ---------------------------------------------------------------- target

int FT::GetTargetByID(CRVCommonTarget& out) {
  log()->LogWrite(16, "CRVCommonFunctionTarget::GetTargetByID() begin.");
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  // A missing target manager is treated like a failed lookup. The result is 1 or 0, not an error
  // code; the code itself goes only to the log.
  const NRVResult::ECode rc = targets ? targets->GetTargetByID(m_strTargetID, out) : NRVResult::kFailed;
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVCommonFunctionTarget::GetTargetByID() failed, err = %d.", rc);
    return 0;
  }
  log()->LogWrite(16, "CRVCommonFunctionTarget::GetTargetByID() end.");
  return 1;
}

// Tries three readings in order: IPX text, literal IP address, host name. On failure it returns 0
// and leaves both outputs untouched.
int FT::GetIPAddress(mfcstd::CString address, mfcstd::CString& ip_address, EConnectionType& type) {
  const char* text = address.GetString();
  const char* colon = std::strchr(text, ':');
  // A colon anywhere but in first place marks the text as IPX, and it is passed on unchecked:
  // "a:b" ends here, whereas ":b" goes on to the IP test.
  if (colon != nullptr && colon != text) {
    ip_address = address;
    type = kConnectIPX;
    return 1;
  }
  if (CBlAddrResolution::IsValidStringIPAddress(text)) {
    ip_address = address;
    type = kConnectIP;
    return 1;
  }
  CBlAddrResolution resolver;
  mfcstd::CString resolved;
  // The name lookup is given a limit of 5000 ms and runs on the calling thread, so callers can be
  // held up here.
  if (resolver.GetIPAddressFromHostName(text, resolved, kResolveTimeoutMs) != 0) return 0;
  ip_address = resolved;
  type = kConnectIP;
  return 1;
}

CRVDMPVersion FT::GetCIV() {
  CRVCommonTarget target;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  // When the target cannot be found the version reads as "0", which makes Is62Device() answer
  // false instead of reporting an error.
  if (!targets || targets->GetTargetByID(m_strTargetID, target) != NRVResult::kSuccess) return CRVDMPVersion("0");
  return target.GetCIV();
}

bool FT::Is62Device() { return GetCIV() >= "6.2"; }

// ---------------------------------------------------------------- device object

long FT::GetDeviceObject(IPmdDevice*& device, IPmmPluginManager*& manager) {
  EDeviceObjectStep failed = EDeviceObjectStep::kTarget;
  return GetDeviceObject(device, manager, failed);
}

// A result of 0 means that device is set. The step in failed is written before the work it names,
// so after a nonzero return it tells where things stopped: if load() fails it reads
// kPluginManager. After success it still holds kDevice and means nothing.
long FT::GetDeviceObject(IPmdDevice*& device, IPmmPluginManager*& manager, EDeviceObjectStep& failed) {
  log()->LogWrite(16, "CRVCommonFunctionTarget::GetDeviceObject() begin ");
  failed = EDeviceObjectStep::kTarget;
  CRVCommonTarget target;
  if (!GetTargetByID(target)) {
    log()->LogWrite(1, "GetTargetByID() Failed.");
    return -1;
  }
  const CRVDMPVersion civ = target.GetCIV();

  long rc = 0;
  failed = EDeviceObjectStep::kPluginManager;
  // Written straight into the caller's variable, so a later failure still leaves the caller a
  // manager to destroy. If the target lookup fails first, manager and device are not touched, so
  // callers should start both at null.
  manager = pmd_create_plugin_manager(&rc);
  if (!manager) {
    log()->LogWrite(1, "pmd_create_plugin_manager failed, err = %ld", rc);
    // A null object with a zero code must not come back as 0, which callers read as success; -1
    // takes its place here and in the similar checks below.
    return rc != 0 ? rc : -1;
  }
  if ((rc = manager->load()) != 0) {
    log()->LogWrite(1, "Load Plugin failed, err = %ld", rc);
    return rc;
  }

  failed = EDeviceObjectStep::kAddress;
  mfcstd::CString ip_address;
  EConnectionType type = kConnectIP;
  if (!GetIPAddress(mfcstd::CString(target.GetAddress().c_str()), ip_address, type)) {
    log()->LogWrite(1, "Resolve address failed %s", target.GetAddress().c_str());
    return -1;
  }
  OwnedAddress address(pmc_create_network_address(&rc));
  if (rc != 0 || !address) {
    log()->LogWrite(1, "pmc_create_network_address failed, err = %ld", rc);
    return rc != 0 ? rc : -1;
  }
  // The address object takes its kind from the text; an IPX text is kept as
  // it stands.
  rc = address->set_host(ip_address.GetString());
  if (rc == 0) rc = address->set_port(0);
  if (rc != 0) {
    log()->LogWrite(1, "Set Network Address failed, err = %ld, address = %s", rc, ip_address.GetString());
    return rc;
  }

  failed = EDeviceObjectStep::kDevice;
  const bool v3_target = target.GetSNMPMode() == CRVSNMPContext::SNMPV3;
  // Both conditions must hold. An SNMPv3 target at version 7 takes this branch; one at 6.2 falls
  // through to the v1 path, which also serves targets in other modes whatever their version.
  if (v3_target && civ >= "7") {
    log()->LogWrite(16, "CRVCommonFuntionTarget::GetDeviceObject SNMPV3 device connect begin.");
    void* found = nullptr;
    rc = manager->query_interface(NPmmDeviceCreator::SNMP_USER_DEVICE_CREATOR, &found);
    if (rc != 0 || !found) {
      log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject SNMPV3 query_interface failed err = %ld", rc);
      return rc != 0 ? rc : -1;
    }
    auto* creator = static_cast<IPmmSnmpUserDeviceCreator*>(found);
    Owned<IPmmSnmpUserParameter> parameter(creator->create_snmp_user_parameter(&rc));
    if (rc != 0 || !parameter) {
      log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject SNMPV3 create_snmp_user_parameter failed.err = %ld",
                      rc);
      return rc != 0 ? rc : -1;
    }
    struct Step {
      long rc;
      const char* what;
    } const steps[] = {
        {parameter->set_security_name(target.GetSecurityName().c_str()), "set_security_name"},
        {parameter->set_security_level(target.GetSecurityLevel()), "set_security_level"},
        {parameter->set_auth_password(target.GetAuthPassword().c_str()), "set_auth_password"},
        {parameter->set_auth_protocol(target.GetAuthProtocol()), "set_auth_protocol"},
        {parameter->set_priv_password(target.GetPrivPassword().c_str()), "set_priv_password"},
        {parameter->set_priv_protocol(target.GetPrivProtocol()), "set_priv_protocol"},
    };
    // All six setters have already run while the array was being filled. The loop only looks for
    // the first nonzero code in that order, so one failure does not keep the later settings from
    // being tried.
    for (const Step& step : steps) {
      if (step.rc == 0) continue;
      log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject SNMPV3 %s failed.err = %ld", step.what, step.rc);
      return step.rc;
    }
    rc = creator->create_device_object(address.get(), parameter.get(), device, 0);
    if (rc != 0 || !device) {
      log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject create_device_object() failed, err = %ld", rc);
      return rc != 0 ? rc : -1;
    }
    log()->LogWrite(16, "CRVCommonFuntionTarget::GetDeviceObject SNMPV3 device connect end.");
    return 0;
  }

  if (v3_target) {
    // The device type has no SNMPv3: the target's v1 communities are used.
    // Say so, since the administrator asked for SNMPv3.
    log()->LogWrite(2, "CRVCommonFunctionTarget::GetDeviceObject SNMPv3 not supported by device type, SNMPv1 used:%s %s",
                    target.GetTargetID().c_str(), target.GetDeviceType().c_str());
  }
  log()->LogWrite(16, "CRVCommonFuntionTarget::GetDeviceObject SNMPV1 device connect begin.");
  void* found = nullptr;
  rc = manager->query_interface(NPmmDeviceCreator::SNMP_DEVICE_CREATOR, &found);
  if (rc != 0 || !found) {
    log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject query_interface() failed, err = %ld", rc);
    return rc != 0 ? rc : -1;
  }
  auto* creator = static_cast<IPmmSnmpDeviceCreator*>(found);
  Owned<IPmmSnmpParameter> parameter(creator->create_snmp_parameter(&rc));
  if (rc != 0 || !parameter) {
    log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject create_snmp_parameter() failed, err = %ld", rc);
    return rc != 0 ? rc : -1;
  }
  // The read and write communities are set separately, and a failure of either ends the attempt
  // before a device is created.
  if ((rc = parameter->set_read_community(target.GetCommunity().c_str())) != 0) {
    log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject set_read_community() failed, err = %ld", rc);
    return rc;
  }
  if ((rc = parameter->set_write_community(target.GetWriteCommunity().c_str())) != 0) {
    log()->LogWrite(1, "CRVCommonFuntionTarget::GetDeviceObject set_write_community() failed, err = %ld", rc);
    return rc;
  }
  rc = creator->create_device_object(address.get(), parameter.get(), device, 0);
  if (rc != 0 || !device) {
    log()->LogWrite(1, "Error: create_device_object() failed, err = %ld", rc);
    return rc != 0 ? rc : -1;
  }
  log()->LogWrite(16, "CRVCommonFunctionTarget::GetDeviceObject() SNMPV1 device connect end.");
  return 0;
}

// ---------------------------------------------------------------- management service

NRVResult::ECode FT::ConnectDevice(IPmdDevice*& device, IPmmPluginManager*& manager, IKORRINiManagement*& factory,
                                   NVxmi::ISoapParameter*& parameter) {
  // Fills the outputs in the order device, manager, factory, parameter, each step needing the one
  // before. kFailed is returned only when the target lookup here fails; every later failure, even
  // a plugin that does not load, becomes kDeviceNotReached, with the detail in the log.
  log()->LogWrite(16, "CRVCommonFunctionTarget::ConnectDevice() begin ");
  CRVCommonTarget target;
  if (!GetTargetByID(target)) {
    log()->LogWrite(1, "GetTargetByID() Failed.");
    return NRVResult::kFailed;
  }
  long rc = GetDeviceObject(device, manager);
  if (rc != 0) {
    log()->LogWrite(1, "CRVCommonFunctionTarget::ConnectDevice() GetDeviceObject failed, err = %ld", rc);
    return NRVResult::kDeviceNotReached;
  }
  void* made = nullptr;
  rc = device->create_interface(NKORRINiAddOn::kManagementId, &made);
  if (rc != 0 || !made) {
    log()->LogWrite(1, "Create Interface(PMIID_IKORRINiManagement) failed, err = %ld", rc);
    return NRVResult::kDeviceNotReached;
  }
  factory = static_cast<IKORRINiManagement*>(made);
  // Done as soon as the factory exists, so that its code stays mapped whatever the caller does
  // with the manager afterwards.
  rvcommon::detail::KeepModuleOf(factory);
  parameter = factory->create_soap_parameter(nullptr);
  if (!parameter) {
    log()->LogWrite(1, "create_soap_parameter() failed");
    return NRVResult::kDeviceNotReached;
  }
  parameter->set_auth_user(target.GetAccountName().c_str());
  parameter->set_auth_password(target.GetPassword().c_str());
  // The port has to be set before GetDevSSLMode, which copies it into its own query.
  parameter->set_port(static_cast<unsigned short>(target.GetKorrinPort()));
  if (target.Is62Device()) parameter->set_encryption(true);

  bool ssl = false, refused = false;
  unsigned short ssl_port = 0;
  // Cleared before the query so that a refusal from an earlier connection does not survive into
  // this one.
  m_bDeviceCertificateRefused = false;
  const EFunctionStatus status = GetDevSSLMode(factory, parameter, ssl, ssl_port, refused);
  if (status != kSuccess) {
    log()->LogWrite(1, "CRVDSPBFunctionTarget create_interface() GetDevSSLMode() failed! Error No = %d", status);
    return NRVResult::kDeviceNotReached;
  }
  if (ssl) {
    // Replaces the port used for the query. With a target port of 8000 and a reported SSLPort of
    // "443", the query goes to 8000 and later requests to 443. Without SSL the parameter keeps the
    // target's port.
    parameter->set_port(ssl_port);
    parameter->set_use_ssl(true);
    // A refused certificate does not fail the connection here: the flag and the log entry record
    // why later requests may fail. It matters only with SSL on, so it is not looked at otherwise.
    if (refused) {
      m_bDeviceCertificateRefused = true;
      log()->LogWrite(2,
                      "CRVCommonFunctionTarget::ConnectDevice() the device uses a certificate it made itself: its "
                      "requests fail the certificate checks unless the machine setting %s is 1",
                      kAllowDeviceCertificates);
    }
  }
  log()->LogWrite(16, "CRVCommonFunctionTarget::ConnectDevice() end");
  return NRVResult::kSuccess;
}

// Defaults to no: a missing key, a missing value and a value of 0 all return false, and any other
// number allows the certificates.
bool FT::DeviceCertificatesAllowed() {
  fd::registry::Key key;
  std::uint32_t value = 0;
  return key.open(fd::registry::Hive::LocalMachine, std::string(NOemKit::c_lpszProductRegKey) + "\\Settings") &&
         key.get_dword(kAllowDeviceCertificates, value) && value != 0;
}

FT::EFunctionStatus FT::GetDevSSLMode(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter, bool& ssl,
                                      unsigned short& ssl_port) {
  // This overload drops the refusal flag, so its caller cannot tell that the certificate checks
  // were left in force for a self-signed key.
  bool refused = false;
  return GetDevSSLMode(factory, parameter, ssl, ssl_port, refused);
}

// Asks the device for its SSL state and writes ssl and ssl_port only once the whole answer is
// accepted. On an error they keep their old values, while certificate_refused is already false.
// The caller's parameter is changed in one case only, when a self-signed key is allowed.
FT::EFunctionStatus FT::GetDevSSLMode(IKORRINiManagement* factory, NVxmi::ISoapParameter* parameter, bool& ssl,
                                      unsigned short& ssl_port, bool& certificate_refused) {
  certificate_refused = false;
  if (!factory || !parameter) return kInvalidArgument;
  // The query asks without credentials, over plain HTTP, on the caller's
  // port.
  Owned<NVxmi::ISoapParameter> probe(factory->create_soap_parameter(nullptr));
  if (!probe) return kError;
  probe->set_port(parameter->get_port());
  // These presets stand for attributes the device leaves out: an empty answer therefore yields
  // success with SSL off and port 0.
  bool available = false, port_ok = true;
  long key_type = 0;
  unsigned short port = 0;
  const bool answered = rvcommon::detail::AskStatusAttributes(
      factory, probe.get(), rvcommon::detail::kRootNamespace, {"SSLStatus", "SSLKeyType", "SSLPort"},
      [&](const char* name, const char* value) {
        if (std::strcmp(name, "SSLStatus") == 0) {
          // Only the exact word "available" turns SSL on; a null value or any other text leaves it
          // off.
          available = value && std::strcmp(value, "available") == 0;
        } else if (std::strcmp(name, "SSLKeyType") == 0) {
          if (value && std::strcmp(value, "Imported") == 0) key_type = kKeyImported;
          if (value && std::strcmp(value, "createdSelfSigned") == 0) key_type = kKeySelfSigned;
        } else if (std::strcmp(name, "SSLPort") == 0) {
          // A port out of range is a faulty answer, not a port to cut down.
          if (!rvcommon::detail::ReadSslPort(value, port)) port_ok = false;
        }
      });
  // The callback cannot stop the walk, so a bad port is remembered in port_ok and turned into an
  // error here.
  if (!answered || !port_ok) return kError;
  ssl = available;
  ssl_port = port;
  // The probe is plain and unauthenticated: its word alone never waives the
  // certificate checks; only an administrator who allowed device-made
  // certificates does.
  if (key_type == kKeySelfSigned) {
    if (DeviceCertificatesAllowed())
      parameter->set_security_option(kAcceptDeviceCertificate);
    else
      certificate_refused = true;
  }
  return kSuccess;
}

// ---------------------------------------------------------------- device type

long FT::GetTypeOIDFromDevice(CQVString, CQVString& oid) {
  IPmdDevice* device = nullptr;
  IPmmPluginManager* manager = nullptr;
  // Holds references to the two pointers, not copies, so it sees what GetDeviceObject stores in
  // them later. Being declared before that call, it cleans up on every return, including failures
  // that leave only the manager set. The device goes first because it was created through the
  // manager's plugin.
  struct Release {
    IPmdDevice*& device;
    IPmmPluginManager*& manager;
    ~Release() {
      if (device) device->destroy();
      if (manager) manager->destroy();
    }
  } release{device, manager};

  long rc = GetDeviceObject(device, manager);
  if (rc != 0) {
    log()->LogWrite(1, "CRVCommonFunctionTarget::GetTypeOIDFromDevice() GetDeviceObject failed, err = %ld", rc);
    return rc;
  }
  void* found = nullptr;
  if ((rc = device->query_interface(NPmdInterfaceId::DEVICE_TYPE, &found)) != 0) return rc;
  if (!found) return -1;
  const char* text = nullptr;
  // The text comes from the device's interface, so it is used before the guard above destroys the
  // device on return.
  if ((rc = static_cast<IPmdDeviceType*>(found)->get_device_type(&text)) != 0) return rc;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (!types) return -1;
  CQVString compatible;
  // A type without a compatible entry is not an error: oid gets the default and the result is
  // still 0. A null text is looked up as an empty one. On the nonzero returns above, oid is left
  // as it was.
  if (types->GetCompatibleDeviceType(CQVString(text ? text : ""), compatible) == NRVResult::kSuccess)
    oid = compatible;
  else
    oid = CRVDeviceTypeMgr::m_strDefaultOID;
  return 0;
}
