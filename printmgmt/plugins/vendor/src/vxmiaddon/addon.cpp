// The management-service add-on: for a device of a model in its model table
// it hands out the factory of the device's management interfaces.
//
// The model table is read from "vxmiaddon-models.txt" in the product's
// share folder when the add-on is loaded; a missing or malformed file is
// logged with its line, and then no device is served.
#include "IKORRINiManagement.h"
#include "IPmdDevice.h"
#include "model_table.h"

#include "fd/paths.h"
#include "pmcJournal.h"
#include "pmcNetKit.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <string>

#define VXMIADDON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kCategory = "Pmvxmiaddon";
constexpr const char* kModelFile = "vxmiaddon-models.txt";
constexpr const char* kRootId = NPmdInterfaceId::ROOT;
constexpr const char* kLocalHost = "localhost";
constexpr unsigned short kLocalPort = 8080;

// Result codes of the device side.
constexpr long kBadArgument = -2;
constexpr long kNoMemory = -3;
constexpr long kUnknownInterface = -4;

// Compares byte for byte, so letter case counts; neither argument may be null, which is why
// callers test their identifiers first.
bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// "[method] begin" and "[method] end, time = N msec" around a public
// operation, at trace level.
class CLogScope {
 public:
  // Only the pointer is kept, not the text, so METHOD must outlive the scope; the callers pass
  // string literals.
  explicit CLogScope(const char* method) : m_method(method), m_start(std::chrono::steady_clock::now()) {
    pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "[%s] begin", m_method);
  }
  ~CLogScope() {
    // The steady clock is not moved by changes of the system time, so the difference is never
    // negative. Logging in the destructor covers each return path of the method.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "[%s] end, time = %d msec", m_method, static_cast<int>(ms.count()));
  }
  CLogScope(const CLogScope&) = delete;
  CLogScope& operator=(const CLogScope&) = delete;

 private:
  const char* m_method;
  std::chrono::steady_clock::time_point m_start;
};

// The model table, read once when the library is loaded.
vxmiaddon::CModelTable load_models() {
  vxmiaddon::CModelTable table;
  const std::string path = fd::paths::share_dir() + "/" + kModelFile;
  unsigned line = 0;
  std::string error;
  // A failed load leaves the table empty. The empty table is still returned and kept, so
  // supports() then answers false for each model.
  if (table.load(path, &line, &error)) {
    pmc_log_write(kCategory, NPmcJournal::LOG_INFO, "model file %s: %zu rows", path.c_str(), table.rows().size());
  } else {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "model file %s, line %u: %s; no device is served", path.c_str(),
                  line, error.c_str());
  }
  return table;
}

// The static inside the function is built on the first call, exactly once even with several
// threads, and does not depend on the order in which global objects are constructed. It is const
// afterwards, so it can be read without a lock.
const vxmiaddon::CModelTable& models() {
  static const vxmiaddon::CModelTable table = load_models();
  return table;
}

// Constructing g_attach calls models() while the library is being loaded, so a fault in the file
// is logged then and not at the first device. Without it the table would be read at the first
// request that needs it.
struct CModuleAttach {
  CModuleAttach() { models(); }
} g_attach;

// What one creator makes: the page size (0: not paged) and the minimum
// request time-out (0: none).
struct CShape {
  unsigned long chunk;
  long min_timeout;
};

// The factory handed out for one device. The creators that take a connection parameter pass
// through make(), which prepares a private copy of it; the small value creators go straight to the
// client library. The device is held by a bare pointer and is not owned, so it must outlive the
// factory.
class CKORRINiManagement final : public IKORRINiManagement, public IKORRINiLocalEndpoint {
 public:
  CKORRINiManagement(IPmdDevice* device, unsigned long level) : m_device(device), m_level(level) {}

  // Each branch casts to the exact base before the pointer becomes untyped: the two bases lie at
  // different addresses within the object, and the caller turns the void pointer straight back
  // into the interface it asked for. The root and management identifiers give the same pointer. On
  // failure OUT is left untouched.
  long query_interface(const char* iid, const void** out) const override {
    if (iid == nullptr || out == nullptr) return kBadArgument;
    if (same(iid, kRootId) || same(iid, NKORRINiAddOn::kManagementId)) {
      *out = static_cast<const IKORRINiManagement*>(this);
      return 0;
    }
    if (same(iid, NKORRINiAddOn::kLocalEndpointId)) {
      *out = static_cast<const IKORRINiLocalEndpoint*>(this);
      return 0;
    }
    return kUnknownInterface;
  }
  // The const overload does the lookup; as_const selects it, since a plain call would come back
  // here without end. A null OUT is passed on as null so that the const overload refuses it, and
  // *out is written only on success. The const_cast is allowed because this overload runs on a
  // non-const object.
  long query_interface(const char* iid, void** out) override {
    const void* found = nullptr;
    long rc = std::as_const(*this).query_interface(iid, out ? &found : nullptr);
    if (rc == 0) *out = const_cast<void*>(found);
    return rc;
  }
  long create_interface(const char*, void**) const override { return kUnknownInterface; }
  // The object must come from new and may not be used after this call. The private destructor
  // rules out a direct delete or an instance on the stack.
  void destroy() override { delete this; }

  // Gives an empty parameter that is not pointed at the device; a caller fills it and passes it to
  // the creators below, where make() sets the host.
  NVxmi::ISoapParameter* create_soap_parameter(long* result) const override {
    CLogScope log("create_soap_parameter");
    return NVxmi::NCommon::create_soap_parameter(result);
  }

  NVxmi::IStatusConfigManagement* create_status_config_management(const NVxmi::ISoapParameter* parameter,
                                                                  long* result) const override {
    CLogScope log("create_status_config_management");
    // A shape of {0, 0} means no paging and no change of the time-out. The library function takes
    // no page size, so the lambda accepts the third argument that make() passes and drops it. Its
    // parameter is "auto*" because make() names the template's const type when it works out the
    // return type, but calls with a non-const copy.
    return make(parameter, result, {0, 0}, [](auto* p, long* r, unsigned long) {
      return NVxmi::NCommon::create_status_config_management(p, r);
    });
  }
  NVxmi::IJobManagement* create_job_management(const NVxmi::ISoapParameter* parameter, long* result) const override {
    CLogScope log("create_job_management");
    return make(parameter, result, {0, 0},
                [](auto* p, long* r, unsigned long) { return NVxmi::NCommon::create_job_management(p, r); });
  }
  NVxmi::IStateManagement* create_state_management(const NVxmi::ISoapParameter* parameter,
                                                   long* result) const override {
    CLogScope log("create_state_management");
    return make(parameter, result, {0, 0},
                [](auto* p, long* r, unsigned long) { return NVxmi::NCommon::create_state_management(p, r); });
  }
  NVxmi::IUserManagement* create_user_management(const NVxmi::ISoapParameter* parameter,
                                                 long* result) const override {
    CLogScope log("create_user_management");
    // The "split" functions take the page size as third argument, so they fit make() without a
    // lambda.
    return make(parameter, result, {100, 0}, NVxmi::NCommon::create_user_management_split);
  }
  NVxmi::IUserInformationManagement* create_user_information_management(const NVxmi::ISoapParameter* parameter,
                                                                        long* result) const override {
    CLogScope log("create_user_information_management");
    // With a template time-out of 5000 the interface gets 60000; with 90000 it keeps 90000.
    return make(parameter, result, {20, 60000}, NVxmi::NCommon::create_user_information_management_split);
  }
  NVxmi::IAccountIDManagement* create_account_id_management(const NVxmi::ISoapParameter* parameter,
                                                            long* result) const override {
    CLogScope log("create_account_id_management");
    return make(parameter, result, {100, 0}, NVxmi::NCommon::create_account_id_management_split);
  }
  NVxmi::IAddressBookManagement* create_addressbook_management(const NVxmi::ISoapParameter* parameter,
                                                               long* result) const override {
    CLogScope log("create_addressbook_management");
    // Devices of level 3 and more answer address-book pages slowly: smaller
    // pages with a longer time-out.
    const CShape shape = m_level < 3 ? CShape{50, 0} : CShape{10, 300000};
    // Level 0, the answer for a model whose rows do not decide for this product, counts as below 3
    // and gets pages of 50. With a template time-out of 5000, level 2 keeps 5000, while level 3
    // gets 300000 and pages of 10.
    return make(parameter, result, shape, NVxmi::NCommon::create_addressbook_management_split);
  }
  NVxmi::IJobTemplateManagement* create_jobtemplate_management(const NVxmi::ISoapParameter* parameter,
                                                               long* result) const override {
    CLogScope log("create_jobtemplate_management");
    return make(parameter, result, {30, 120000}, NVxmi::NCommon::create_jobtemplate_management_split);
  }
  NVxmi::IJobTemplateOwnerManagement* create_jobtemplate_owner_management(const NVxmi::ISoapParameter* parameter,
                                                                          long* result) const override {
    CLogScope log("create_jobtemplate_owner_management");
    return make(parameter, result, {100, 0}, NVxmi::NCommon::create_jobtemplate_owner_management_split);
  }
  NVxmi::IMailBoxManagement* create_mailbox_management(const NVxmi::ISoapParameter* parameter,
                                                       long* result) const override {
    CLogScope log("create_mailbox_management");
    return make(parameter, result, {50, 0}, NVxmi::NCommon::create_mailbox_management_split);
  }
  NVxmi::IKeyManagement* create_key_management(const NVxmi::ISoapParameter* parameter,
                                               long* result) const override {
    CLogScope log("create_key_management");
    return make(parameter, result, {20, 300000}, NVxmi::NCommon::create_key_management_split);
  }
  NVxmi::IKeyManagementLocal* create_key_management_local(const NVxmi::ISoapParameter* parameter,
                                                          long* result) const override {
    CLogScope log("create_key_management_local");
    return make(parameter, result, {0, 0}, [](auto* p, long* r, unsigned long) {
      return NVxmi::NCommon::create_key_management_local(p, r);
    });
  }
  NVxmi::IJobLogManagement* create_joblog_management(const NVxmi::ISoapParameter* parameter,
                                                     long* result) const override {
    CLogScope log("create_joblog_management");
    return make(parameter, result, {0, 0},
                [](auto* p, long* r, unsigned long) { return NVxmi::NCommon::create_joblog_management(p, r); });
  }
  NVxmi::IAccountingRelationManagement* create_accounting_relation_management(
      const NVxmi::ISoapParameter* parameter, long* result) const override {
    CLogScope log("create_accounting_relation_management");
    return make(parameter, result, {100, 0}, NVxmi::NCommon::create_accounting_relation_management_split);
  }

  // This creator and the ones below make values that need no connection, so they bypass make() and
  // use neither the device nor the local endpoint switch.
  NVxmi::IScope* create_scope(long* result) const override { return NVxmi::NCommon::create_scope(result); }
  NVxmi::IValue* create_value(long* result) const override { return NVxmi::NCommon::create_value(result); }
  IPmcPtrList<const char>* create_const_char_list(long* result) const override {
    return NVxmi::NCommon::create_const_char_list(result);
  }
  IPmcStringBuffer<char>* create_context(long* result) const override {
    return NVxmi::NCommon::create_context(result);
  }
  NVxmi::ILogSetting* create_log_interface(long* result) const override {
    return NVxmi::NCommon::create_log_interface(result);
  }
  bool is_korrin_available() const override { return NVxmi::NCommon::is_korrin_available(); }
  // Fixed when the factory is made; 0 means that no row of the table decided.
  unsigned long get_service_level() const override { return m_level; }
  NVxmi::IStringValue* create_string_value(long* result) const override {
    return NVxmi::NCommon::create_string_value(result);
  }
  NVxmi::IFilter* create_filter(long* result) const override { return NVxmi::NCommon::create_filter(result); }
  IPmcPtrList<NVxmi::IFilter>* create_filters(long* result) const override {
    return NVxmi::NCommon::create_filters(result);
  }
  NVxmi::ISortKey* create_sortkey(long* result) const override { return NVxmi::NCommon::create_sortkey(result); }
  IPmcPtrList<NVxmi::ISortKey>* create_sortkeys(long* result) const override {
    return NVxmi::NCommon::create_sortkeys(result);
  }
  IPmcPtrList<const wchar_t>* create_const_wchar_list(long* result) const override {
    return NVxmi::NCommon::create_const_wchar_list(result);
  }

  // IKORRINiLocalEndpoint
  void set_local_endpoint() override {
    // The switch is read by point_at_device() while an interface is being made, so it must be set
    // before the creator is called. The lock lets one thread switch while another creates.
    std::lock_guard<std::mutex> g(m_lock);
    m_local = true;
  }
  void clear_local_endpoint() override {
    std::lock_guard<std::mutex> g(m_lock);
    m_local = false;
  }
  bool is_local_endpoint() const override {
    std::lock_guard<std::mutex> g(m_lock);
    return m_local;
  }

 private:
  ~CKORRINiManagement() override = default;

  // A copy of TEMPLATE (or a new empty parameter) pointed at the device,
  // with SHAPE's minimum time-out, handed to CREATE; null with the code in
  // RESULT on failure.  The copy keeps the template's credentials and
  // security settings as they are, and its contents are never logged.
  template <class Create>
  auto make(const NVxmi::ISoapParameter* tmpl, long* result, CShape shape, Create create) const
      -> decltype(create(tmpl, result, 0UL)) {
    // RESULT may be null, but the code is needed for the log, so the local variable stands in for
    // it.
    long local = 0;
    long* rc = result ? result : &local;
    // The clone keeps the caller's template unchanged, so one template can serve many creators and
    // be pointed at different hosts in turn.
    NVxmi::ISoapParameter* p = tmpl ? tmpl->clone(rc) : NVxmi::NCommon::create_soap_parameter(rc);
    if (p == nullptr) {
      pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "no connection parameter (%ld)", *rc);
      return nullptr;
    }
    long code = point_at_device(p);
    // The time-out is only ever raised. For a minimum of 120000, a template with 5000 gets 120000
    // and one with 600000 stays. A value of -1 is also below the minimum and is raised. The step
    // is skipped when the device could not be set, so the first error is the one reported.
    if (code == 0 && shape.min_timeout > 0 && p->get_timeout() < shape.min_timeout)
      code = p->set_timeout(shape.min_timeout);
    if (code != 0) {
      // This path ends without calling CREATE, so the copy has to be released here.
      p->release();
      *rc = code;
      pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "the connection parameter refused the device (%ld)", code);
      return nullptr;
    }
    // From here on the outcome is that of CREATE: a null interface is returned as it is, with the
    // code CREATE gave. The reference held here is released in either case.
    auto* made = create(p, result, shape.chunk);
    p->release();
    return made;
  }

  // Sets where P connects and returns 0 or the code of the first setter that failed. For the
  // device only the host is replaced, so the template's port stays in force; for the local
  // endpoint the port is replaced as well.
  long point_at_device(NVxmi::ISoapParameter* p) const {
    if (is_local_endpoint()) {
      long rc = p->set_port(kLocalPort);
      return rc != 0 ? rc : p->set_host(kLocalHost);
    }
    IPmcNetworkAddress* address = m_device->get_network_address();
    // Without an address the host is cleared, so the template's own host is never used by mistake.
    if (address == nullptr) return p->set_host(nullptr);
    const char* text = address->get_address_text();
    // The text is copied before the address object is released, because the pointer came from that
    // object and may not outlive it. A null text becomes an empty string, which the last line
    // turns into a null host.
    const std::string host = text ? text : "";
    address->release();
    return p->set_host(host.empty() ? nullptr : host.c_str());
  }

  // Not owned: the factory never destroys it. The pointer itself is const, so a factory stays with
  // one device for life.
  IPmdDevice* const m_device;
  const unsigned long m_level;
  // Guards m_local only. It is mutable because is_local_endpoint() is const and still has to lock.
  mutable std::mutex m_lock;
  bool m_local = false;
};

}  // namespace

VXMIADDON_EXPORT bool pmd_is_supported_device(IPmdDevice* device) {
  CLogScope log("pmd_is_supported_device");
  if (device == nullptr) return false;
  // Only the model name counts here. A model whose rows all carry other product ids is still
  // supported, and its level is then 0.
  return models().supports(device->get_model_name());
}

VXMIADDON_EXPORT long pmd_create_interface(const char* iid, IPmdDevice* device, void** out) {
  CLogScope log("pmd_create_interface");
  if (iid == nullptr || device == nullptr || out == nullptr) return kBadArgument;
  // The local endpoint interface is not given out here; a caller gets it from the finished factory
  // through query_interface().
  if (!same(iid, NKORRINiAddOn::kManagementId)) return kUnknownInterface;
  // A level of 0 is not refused: the factory is made and reports 0.
  const unsigned long level = models().level(device->get_model_name(), device->get_product_id());
  // Each call makes a new factory with its own local endpoint switch. The caller owns it and ends
  // it with destroy().
  auto* factory = new (std::nothrow) CKORRINiManagement(device, level);
  if (factory == nullptr) return kNoMemory;
  *out = static_cast<IKORRINiManagement*>(factory);
  return 0;
}
