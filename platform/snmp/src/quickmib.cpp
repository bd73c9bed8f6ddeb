#include "pmuQuickMib.h"

#include "pmaMibCatalog.h"
#include "pmaToolkit.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr long kBadArgument = -2;
constexpr long kNoMemory = -3;
constexpr long kErrorStatus = -1;
constexpr unsigned short kSnmpPort = 161;
// The standard modules: system group, Host Resources, Printer MIB.
constexpr long kModules[] = {1213, 1514, 1759};

struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

class QuickMib final : public IPmuQuickMib, private IPmuQuickMibSetting {
 public:
  QuickMib(std::string address, IPmaMibCatalog* engine, IPmaCommunityTarget* target)
      : m_address(std::move(address)), m_engine(engine), m_target(target) {}

  void destroy() override { delete this; }

  long get(long mib_id, const char* instance, CPmuValue* out) override {
    if (out == nullptr) return kBadArgument;
    long rc = 0;
    Owned<IPmaDataAccess> request(pma_create_data_access(&rc));
    if (!request) return rc != 0 ? rc : kNoMemory;
    if ((rc = request->add_read(mib_id, instance)) != 0) return rc;
    IPmaDataAccess* raw = nullptr;
    if ((rc = m_engine->get(m_target.get(), request.get(), NPmaAccess::REQUEST_GET, &raw)) != 0) return rc;
    Owned<IPmaDataAccess> reply(raw);
    long status = 0;
    const IPmcAsnDatum* value = nullptr;
    if (!reply || reply->get_error_status(0, &status) != 0 || status != 0 || reply->get_value(0, &value) != 0 ||
        value == nullptr)
      return kErrorStatus;
    out->type = value->get_type();
    out->number = 0;
    out->text.clear();
    if (value->get_number(&out->number) != 0) value->get_text(&out->text);
    return 0;
  }

  long set(long mib_id, const char* instance, const CPmuValue& value) override {
    long rc = 0;
    Owned<IPmaDataAccess> request(pma_create_data_access(&rc));
    if (!request) return rc != 0 ? rc : kNoMemory;
    rc = value.type == 4 ? request->add_write(mib_id, instance, value.type, value.text.data(), value.text.size())
                         : request->add_write_number(mib_id, instance, value.type, static_cast<long>(value.number));
    if (rc != 0) return rc;
    IPmaDataAccess* raw = nullptr;
    if ((rc = m_engine->set(m_target.get(), request.get(), &raw)) != 0) return rc;
    Owned<IPmaDataAccess> reply(raw);
    long status = 0;
    if (reply && reply->get_error_status(0, &status) == 0 && status != 0) return kErrorStatus;
    return 0;
  }

  const char* get_address() const override { return m_address.c_str(); }
  IPmuQuickMibSetting* get_setting() override { return this; }

  long set_write_community(const char* community) override {
    return community ? m_target->set_write_community(community) : kBadArgument;
  }
  long set_read_community(const char* community) override {
    return community ? m_target->set_read_community(community) : kBadArgument;
  }
  long set_timeout(unsigned long milliseconds) override {
    m_target->set_timeout(milliseconds);
    return 0;
  }

 private:
  ~QuickMib() override = default;

  std::string m_address;
  Owned<IPmaMibCatalog> m_engine;
  Owned<IPmaCommunityTarget> m_target;
};

}  // namespace

IPmuQuickMib* pmu_create_quick_mib(const char* address, long* result) {
  long ignored = 0;
  long& rc = result ? *result : ignored;
  rc = 0;
  if (address == nullptr || *address == '\0') {
    rc = kBadArgument;
    return nullptr;
  }
  Owned<IPmaMibCatalog> engine(pma_create_mib_access(0, &rc));
  if (!engine) {
    if (rc == 0) rc = kNoMemory;
    return nullptr;
  }
  for (long module : kModules)
    if ((rc = engine->register_module(module)) != 0) return nullptr;
  Owned<IPmaCommunityTarget> target(pma_create_community_target(&rc));
  if (!target) {
    if (rc == 0) rc = kNoMemory;
    return nullptr;
  }
  target->set_version(NPmaTarget::VERSION_1);
  const long kind = std::string(address).find(':') != std::string::npos ? 4 : 1;
  if ((rc = target->set_address(address, kind, kSnmpPort)) != 0) return nullptr;
  auto* access = new (std::nothrow) QuickMib(address, engine.get(), target.get());
  if (access == nullptr) {
    rc = kNoMemory;
    return nullptr;
  }
  engine.release();
  target.release();
  return access;
}
