// Helpers of the QVNIC tests: the per-model test plug-in loaded from its
// folder, devices of its three kinds, simulated devices (data files turned
// into snmpsim files with the installed catalogue) and the scripted peer
// with the KCMI peer's lock rows.
#pragma once

#include "CPmdQVNICDevice.h"
#include "CPmdQVNICPrinter.h"
#include "kcmi_support.h"

#include <memory>
#include <string>
#include <vector>

namespace qvnictest {

using namespace kcmitest;

inline constexpr const char* kQVNIC = "1.3.6.1.4.1.8072.9999.9999.1.700";
inline constexpr const char* kQVNIC3 = "1.3.6.1.4.1.8072.9999.9999.1.703";
inline constexpr const char* kQVNICI18N = "1.3.6.1.4.1.8072.9999.9999.1.704";

// The test plug-in's factory, loaded once.
inline IPmdDeviceFactory& qvnic_factory() {
  static std::unique_ptr<IPmdDeviceFactory, DestroyFactory> f([] {
    std::string error;
    void* module = fd::dynlib::open_path(QVNIC_TEST_PLUGIN, &error);
    EXPECT_NE(module, nullptr) << error;
    auto create = module ? fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory") : nullptr;
    return create ? create(nullptr) : nullptr;
  }());
  return *f;
}

// A device of PRODUCT at HOST:PORT.
inline Device make_qvnic(const char* product, const std::string& host, int port) {
  auto at = address(host, port);
  IPmdDevice* d = nullptr;
  if (qvnic_factory().create_device_object(at.get(), product, &d) != 0) return nullptr;
  CPmdSNMPSetting& s = as_device(d)->get_snmp_setting();
  s.set_read_community(kSimCommunity);
  s.set_timeout(1000);
  s.set_retry_times(0);
  return Device(d);
}

template <class T>
T* as(const Device& d) {
  return dynamic_cast<T*>(d.get());
}

// snmpsim serving data/NAME.data.
class QVNICSim {
 public:
  QVNICSim(const std::string& host, const std::string& name) : m_dir("fdqvnicsim") {
    const std::string snmprec = m_dir.file(name + ".snmprec");
    fd::test::snmprec_from_data(std::string(QVNIC_TEST_DATA) + "/" + name + ".data", snmprec);
    m_agent = std::make_unique<SimAgent>(host, snmprec, kSimCommunity, "qvnic-");
  }
  bool up() const { return m_agent->up(); }
  int port() const { return m_agent->port(); }

 private:
  fd::test::TempDir m_dir;
  std::unique_ptr<SimAgent> m_agent;
};

// The scripted peer serving the KCMI peer's rows and qvnic_peer.data, and
// a device of PRODUCT on it (read and written with "private").
class QVNICPeer {
 public:
  QVNICPeer(const std::string& host, const char* product) : m_dir("fdqvnicpeer") {
    const std::string data = m_dir.file("peer.data");
    fd::test::write_text(data, fd::test::read_text(std::string(KCMI_TEST_DATA) + "/kcmi_peer.data") +
                                   fd::test::read_text(std::string(QVNIC_TEST_DATA) + "/qvnic_peer.data"));
    m_agent = std::make_unique<fd::test::SnmpAgent>(host, 1, data);
    m_device = make_qvnic(product, host, m_agent->port());
    if (!m_device) return;
    CPmdSNMPSetting& s = as_device(m_device.get())->get_snmp_setting();
    s.set_read_community("private");
    s.set_write_community("private");
  }
  fd::test::SnmpAgent& agent() { return *m_agent; }
  const Device& device() const { return m_device; }
  // The SETs of the numbers in PREFIXES the peer received, in order.
  std::vector<std::string> sets(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& line : m_agent->typed_sets())
      for (const char* p : prefixes)
        if (line.rfind(p, 0) == 0) out.push_back(line);
    return out;
  }

 private:
  fd::test::TempDir m_dir;
  std::unique_ptr<fd::test::SnmpAgent> m_agent;
  Device m_device;
};

// The first object of FAMILY under OBJECT, kept alive with its list.
class Child {
 public:
  Child(const IPmdObject* object, IPmd::EClassId family) : m_list(object, family) {}
  IPmdObject* get() const { return m_list.first(); }
  const ObjectList& list() const { return m_list; }

 private:
  ObjectList m_list;
};

inline std::vector<long> classes_of(const ObjectList& list) {
  std::vector<long> out;
  for (IPmdObject* o : list.objects()) out.push_back(static_cast<long>(o->get_class_id()));
  return out;
}

}  // namespace qvnictest
