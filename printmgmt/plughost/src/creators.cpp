/*
 * Makes device objects from a network address and a set of SNMP credentials, with one creator for
 * communities and one for user-based security. Both follow one path: the caller fills a parameter
 * object, a temporary target takes its values, ReadSysObjectId asks the device what it is,
 * ChooseProduct turns the answer into a product that a loaded factory serves, and
 * CreateThroughFactory has that factory build the device. The caller's credentials are then copied
 * into the device's own settings. The temporary targets end with the call, while the engine behind
 * the requests is shared by the whole process.
 */
#include "creators.h"

#include "IPmdDevice.h"
#include "pmaMibCatalog.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"

#include <fd/secret_setting.h>

#include <string.h>

#include <memory>
#include <new>
#include <string>

namespace pmm::detail {
namespace {

constexpr long kBadArgument = -2;
constexpr long kNoMemory = -3;
constexpr long kNoAnswer = -1;
constexpr unsigned short kSnmpPort = 161;
constexpr long kSystemModule = 1213;   // RFC1213-MIB in the catalogue
constexpr long kSysObjectId = 1701;    // sysObjectID
constexpr const char* kDefaultReadCommunity = "StandardDevice.ReadCommunity";

// Lets unique_ptr end an object through its release(), so that the early returns below need no
// cleanup of their own.
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

// A text setting that is either set or not; wiped when it changes or ends,
// since it may hold a community or a pass phrase.  An empty text counts as
// not set: a managed target keeps empty communities until the administrator
// gives it some, and its device is then reached with the defaults.
class SecretText {
 public:
  ~SecretText() { wipe(); }
  // Null is refused and leaves the earlier text as it was. The wipe comes before the assignment
  // because a longer text may move the string to a new buffer and free the old one with its
  // content still in it.
  long set(const char* text) {
    if (text == nullptr) return kBadArgument;
    wipe();
    m_text = text;
    m_set = true;
    return 0;
  }
  // Callers test for null before they pass the text on. The pointer is good only until the next
  // set() or the end of the object.
  const char* get() const { return m_set && !m_text.empty() ? m_text.c_str() : nullptr; }

 private:
  void wipe() {
    // A plain memset could be optimised away here. The wipe must also precede clear(), which sets
    // the size to 0 and would leave nothing to count the bytes by.
    if (!m_text.empty()) explicit_bzero(m_text.data(), m_text.size());
    m_text.clear();
  }
  std::string m_text;
  bool m_set = false;
};

class SnmpParameter final : public IPmmSnmpParameter {
 public:
  // There is no reference count: the object is deleted at once, so it must come from new and must
  // not be used afterwards.
  void release() override { delete this; }
  long set_read_community(const char* community) override { return read.set(community); }
  long set_write_community(const char* community) override { return write.set(community); }
  SecretText read, write;
};

class SnmpUserParameter final : public IPmmSnmpUserParameter {
 public:
  void release() override { delete this; }
  long set_security_name(const char* name) override { return user.set(name); }
  long set_security_level(long value) override { return in_range(value, 2, level); }
  long set_auth_protocol(long value) override { return in_range(value, 6, auth); }
  long set_priv_protocol(long value) override { return in_range(value, 4, priv); }
  long set_auth_password(const char* pass_phrase) override { return auth_password.set(pass_phrase); }
  long set_priv_password(const char* pass_phrase) override { return priv_password.set(pass_phrase); }

  SecretText user, auth_password, priv_password;
  // A field stays UNSET until its setter accepts a value, and create_device_object then skips the
  // matching call on the target.
  long level = NPmdSNMPSetting::UNSET, auth = NPmdSNMPSetting::UNSET, priv = NPmdSNMPSetting::UNSET;

 private:
  // Takes 0 to HIGHEST inclusive and otherwise leaves the field alone: with a highest of 2, the
  // values 0, 1 and 2 pass, while 3 and -1 give -2.
  static long in_range(long value, long highest, long& field) {
    if (value < 0 || value > highest) return kBadArgument;
    field = value;
    return 0;
  }
};

// The engine the creators read sysObjectID with, made once for the process
// (reading the catalogue file for every device would cost more than the
// request); null with the code when it cannot be made.
IPmaMibCatalog* Engine(long* result) {
  // The initialiser of engine runs once, even when first calls come together, and leaves its code
  // in made_rc. A failure is kept as well: later calls get the same null and the same code,
  // without a new attempt.
  static long made_rc = 0;
  static IPmaMibCatalog* const engine = [] {
    IPmaMibCatalog* e = pma_create_mib_access(0, &made_rc);
    if (e && (made_rc = e->register_module(kSystemModule)) != 0) {
      e->release();
      e = nullptr;
    }
    return e;
  }();
  *result = made_rc;
  return engine;
}

// The device's sysObjectID as dotted text, read through TARGET (set here to
// ADDRESS, port 161 when it has none).
long ReadSysObjectId(const IPmcNetworkAddress* address, IPmaTargetBase* target, std::string* out) {
  const unsigned short port = address->get_port() != 0 ? address->get_port() : kSnmpPort;
  long rc = target->set_address(address->get_address_text(), address->get_kind(), port);
  if (rc != 0) return rc;
  IPmaMibCatalog* engine = Engine(&rc);
  // A null engine with code 0 would look like success to the caller, so it is reported as -3.
  if (!engine) return rc != 0 ? rc : kNoMemory;
  Owned<IPmaDataAccess> request(pma_create_data_access(&rc));
  if (!request) return rc != 0 ? rc : kNoMemory;
  if ((rc = request->add_read(kSysObjectId, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  if ((rc = engine->get(target, request.get(), NPmaAccess::REQUEST_GET, &raw)) != 0) return rc;
  // Takes over the reply before it is examined, so that it is released on the failure path too.
  Owned<IPmaDataAccess> reply(raw);
  long status = 0;
  const IPmcAsnDatum* value = nullptr;
  // The checks stop at the first that fails. The last one, that the text is not empty, is what
  // permits front() below.
  if (!reply || reply->get_error_status(0, &status) != 0 || status != 0 || reply->get_value(0, &value) != 0 ||
      value == nullptr || value->get_text(out) != 0 || out->empty())
    return kNoAnswer;
  // The manager compares product ids as exact text, so ".1.3.6" would not match "1.3.6".
  if (out->front() == '.') out->erase(0, 1);
  return 0;
}

// The product to ask for: the sysObjectID when a factory serves it, else
// the generic product when one does.
const char* ChooseProduct(const FactoryLookup& lookup, const std::string& sys_object_id) {
  // The pointer returned may point into SYS_OBJECT_ID, so that string has to outlive its use; both
  // creators keep it as a local until the factory has been called. Null means that neither product
  // is served.
  if (lookup.serving(sys_object_id.c_str())) return sys_object_id.c_str();
  if (lookup.serving(NPmmDeviceCreator::GENERIC_PRODUCT_ID)) return NPmmDeviceCreator::GENERIC_PRODUCT_ID;
  return nullptr;
}

// A device made by FACTORY for PRODUCT over the community target or, with
// USER, the user-based target.
long CreateThroughFactory(IPmdDeviceFactory* factory, const IPmcNetworkAddress* address, const char* product,
                          bool user, IPmdDevice** out) {
  if (!user) return factory->create_device_object(address, product, out);
  void* part = nullptr;
  // User-based creation is a separate interface of the factory. Success without a pointer is
  // treated like a product nobody serves.
  long rc = factory->query_interface(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY, &part);
  if (rc != 0 || part == nullptr) return rc != 0 ? rc : NPmmDeviceCreator::ERR_NO_PRODUCT;
  return static_cast<IPmdSNMPUserDeviceFactory*>(part)->create_snmp_user_device_object(address, product, out);
}

}  // namespace

IPmmSnmpParameter* SnmpDeviceCreator::create_snmp_parameter(long* result) {
  auto* parameter = new (std::nothrow) SnmpParameter();
  if (result) *result = parameter ? 0 : kNoMemory;
  return parameter;
}

long SnmpDeviceCreator::create_device_object(const IPmcNetworkAddress* address, IPmmSnmpParameter* parameter,
                                             IPmdDevice*& out, long) {
  // Only an object of the class above passes this cast, so null and foreign implementations of the
  // interface both end as -2.
  auto* given = dynamic_cast<SnmpParameter*>(parameter);
  if (address == nullptr || given == nullptr) return kBadArgument;
  long rc = 0;
  Owned<IPmaCommunityTarget> target(pma_create_community_target(&rc));
  if (!target) return rc != 0 ? rc : kNoMemory;
  target->set_version(NPmaTarget::VERSION_1);
  {
    // Without a read community of its own the device's type is asked with
    // the installation's default one, as the device search asks it.
    std::string fallback = given->read.get() ? given->read.get() : fd::secret_setting::value(kDefaultReadCommunity);
    rc = target->set_read_community(fallback.c_str());
    // Wiped before rc is looked at, so that the copy is also cleared when the target refuses it.
    if (!fallback.empty()) explicit_bzero(fallback.data(), fallback.size());
    if (rc != 0) return rc;
  }
  std::string sys_object_id;
  if ((rc = ReadSysObjectId(address, target.get(), &sys_object_id)) != 0) return rc;
  const char* product = ChooseProduct(m_lookup, sys_object_id);
  if (product == nullptr) return NPmmDeviceCreator::ERR_NO_PRODUCT;
  IPmdDevice* device = nullptr;
  // The lookup is repeated here for the text ChooseProduct has just found a factory for.
  rc = CreateThroughFactory(m_lookup.serving(product), address, product, false, &device);
  if (rc != 0 || device == nullptr) return rc != 0 ? rc : kNoMemory;
  void* part = nullptr;
  // Only texts the caller gave are stored in the device. The default community used for the query
  // above is not among them, and a device without this interface is still handed out.
  if (device->query_interface(NPmaTarget::COMMUNITY_TARGET_ID, &part) == 0 && part != nullptr) {
    auto* setting = static_cast<CPmdSNMPCommunitySetting*>(part);
    if (given->read.get()) setting->read_community.set(given->read.get());
    if (given->write.get()) setting->write_community.set(given->write.get());
  }
  // OUT is written only here, so a failed call leaves the caller's pointer as it was.
  out = device;
  return 0;
}

IPmmSnmpUserParameter* SnmpUserDeviceCreator::create_snmp_user_parameter(long* result) {
  auto* parameter = new (std::nothrow) SnmpUserParameter();
  if (result) *result = parameter ? 0 : kNoMemory;
  return parameter;
}

long SnmpUserDeviceCreator::create_device_object(const IPmcNetworkAddress* address, IPmmSnmpUserParameter* parameter,
                                                 IPmdDevice*& out, long) {
  auto* given = dynamic_cast<SnmpUserParameter*>(parameter);
  if (address == nullptr || given == nullptr) return kBadArgument;
  long rc = 0;
  Owned<IPmaUSMTarget> target(pma_create_usm_target(&rc));
  if (!target) return rc != 0 ? rc : kNoMemory;
  // Each && skips the call for a value that was not given, and || stops at the first failure,
  // whose code stays in rc. With only a user name and a level set, two calls are made.
  if ((given->user.get() && (rc = target->set_user_name(given->user.get())) != 0) ||
      (given->level != NPmdSNMPSetting::UNSET && (rc = target->set_security_level(given->level)) != 0) ||
      (given->auth != NPmdSNMPSetting::UNSET && (rc = target->set_auth_protocol(given->auth)) != 0) ||
      (given->priv != NPmdSNMPSetting::UNSET && (rc = target->set_priv_protocol(given->priv)) != 0) ||
      (given->auth_password.get() && (rc = target->set_auth_password(given->auth_password.get())) != 0) ||
      (given->priv_password.get() && (rc = target->set_priv_password(given->priv_password.get())) != 0))
    return rc;
  std::string sys_object_id;
  if ((rc = ReadSysObjectId(address, target.get(), &sys_object_id)) != 0) return rc;
  const char* product = ChooseProduct(m_lookup, sys_object_id);
  if (product == nullptr) return NPmmDeviceCreator::ERR_NO_PRODUCT;
  IPmdDevice* device = nullptr;
  rc = CreateThroughFactory(m_lookup.serving(product), address, product, true, &device);
  if (rc != 0 || device == nullptr) return rc != 0 ? rc : kNoMemory;
  void* part = nullptr;
  if (device->query_interface(NPmaTarget::USM_TARGET_ID, &part) == 0 && part != nullptr) {
    auto* setting = static_cast<CPmdSNMPUserSetting*>(part);
    if (given->user.get()) setting->user_name.set(given->user.get());
    // Unlike the texts, the three numbers are copied without a test, so an UNSET one reaches the
    // device as UNSET.
    setting->security_level = given->level;
    setting->auth_protocol = given->auth;
    setting->priv_protocol = given->priv;
    if (given->auth_password.get()) setting->auth_password.set(given->auth_password.get());
    if (given->priv_password.get()) setting->priv_password.set(given->priv_password.get());
  }
  out = device;
  return 0;
}

}  // namespace pmm::detail
