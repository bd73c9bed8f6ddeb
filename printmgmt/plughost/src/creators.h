// The device creators the plug-in manager hands out (pmmDeviceCreator.h).
#pragma once

#include "pmmDeviceCreator.h"

class IPmdDeviceFactory;

namespace pmm::detail {

// The manager's answer to "which loaded factory serves this product".
class FactoryLookup {
 public:
  // Gives null when no loaded factory lists the product. The factory stays the manager's: it is
  // destroyed when the plug-ins are unloaded, so the pointer must not be kept beyond that.
  virtual IPmdDeviceFactory* serving(const char* product_id) const = 0;

 protected:
  // Protected and not virtual, so nobody can delete a manager through this interface.
  ~FactoryLookup() = default;
};

class SnmpDeviceCreator final : public IPmmSnmpDeviceCreator {
 public:
  explicit SnmpDeviceCreator(const FactoryLookup& lookup) : m_lookup(lookup) {}
  IPmmSnmpParameter* create_snmp_parameter(long* result) override;
  long create_device_object(const IPmcNetworkAddress* address, IPmmSnmpParameter* parameter, IPmdDevice*& out,
                            long reserved) override;

 private:
  // Held by reference and not owned: the lookup has to outlive the creator, which holds because
  // the manager keeps its creators as members.
  const FactoryLookup& m_lookup;
};

class SnmpUserDeviceCreator final : public IPmmSnmpUserDeviceCreator {
 public:
  explicit SnmpUserDeviceCreator(const FactoryLookup& lookup) : m_lookup(lookup) {}
  IPmmSnmpUserParameter* create_snmp_user_parameter(long* result) override;
  long create_device_object(const IPmcNetworkAddress* address, IPmmSnmpUserParameter* parameter, IPmdDevice*& out,
                            long reserved) override;

 private:
  const FactoryLookup& m_lookup;
};

}  // namespace pmm::detail
