// Helpers of the QVCMI tests: a QVCMI device made by a two-row test
// factory, its printer, simulated devices (data files turned into snmpsim
// files with the installed catalogue), the scripted peer with the KCMI
// peer's lock rows, and job lists.
#pragma once

#include "CPmdQVCMIDevice.h"
#include "CPmdQVCMIPrinter.h"
#include "CPmdQVCMIPrinterJob.h"
#include "kcmi_support.h"

#include <memory>
#include <string>
#include <vector>

namespace qvtest {

using namespace kcmitest;

// This id must stand in both kModels and kIds, and make_qv_device asks the factory for exactly
// this one.
inline constexpr const char* kQVProduct = "1.3.6.1.4.1.8072.9999.9999.1.600";
inline constexpr const char* kQVModel = "QVCMI Test 600";

// The using-declaration gives tests public access to validate_sleep_time, so they can call the
// check directly; nothing is overridden.
class TestQVDevice final : public CPmdQVCMIDevice {
 public:
  using CPmdQVCMIDevice::CPmdQVCMIDevice;
  using CPmdQVCMIDevice::validate_sleep_time;
};

// Publishes single creation steps, so a test can run each one without going through the printer's
// public calls.
class TestQVPrinter final : public CPmdQVCMIPrinter {
 public:
  using CPmdQVCMIPrinter::CPmdQVCMIPrinter;
  using CPmdQVCMIPrinter::add_usb_to_list;
  using CPmdQVCMIPrinter::create_ipp;
  using CPmdQVCMIPrinter::create_port9100;
};

class TestQVFactory final : public CPmdKCMIDeviceFactory {
 public:
  static constexpr CModel kModels[] = {{kQVProduct, kQVModel, "Q600", true}};
  // A null entry ends this list and kSapCodes, while kModels has no end mark and is measured by
  // the count given to the constructor.
  static constexpr const char* kIds[] = {kQVProduct, nullptr};
  static constexpr const char* kSapCodes[] = {"Q600", nullptr};
  // The 1 is the number of rows in kModels and must change together with that table.
  TestQVFactory() : CPmdKCMIDeviceFactory(kModels, 1, kIds, kSapCodes, "e5547cf6-12bd-49c2-9145-81987ac81b7b") {}

 protected:
  // Making a TestQVDevice here is what lets qv() cast the factory's devices back to the test
  // class.
  CPmdDevice* new_device(const char* product_id, const char* model_name) override {
    return new TestQVDevice(product_id, model_name);
  }
};

// Built on the first call and shared by all later ones; DestroyFactory disposes of it when the
// program ends.
inline IPmdDeviceFactory& qv_factory() {
  static std::unique_ptr<IPmdDeviceFactory, DestroyFactory> f(new TestQVFactory);
  return *f;
}

// Gives an empty Device when the factory returns a code other than 0, so callers have to test the
// result before using it.
inline Device make_qv_device(const std::string& host, int port) {
  auto at = address(host, port);
  IPmdDevice* d = nullptr;
  if (qv_factory().create_device_object(at.get(), kQVProduct, &d) != 0) return nullptr;
  return Device(d);
}

// Null for an empty Device as well as for a device of another class, since dynamic_cast passes
// null through.
inline TestQVDevice* qv(const Device& d) { return dynamic_cast<TestQVDevice*>(d.get()); }

// The printer of a QVCMI device with the built-in indexes.
inline Object printer_of(const Device& d) {
  return Object(new TestQVPrinter(as_device(d.get()), "1", "10", "101", "151"));
}

// snmpsim serving the data file NAME of this folder.
class QVSim {
 public:
  QVSim(const std::string& host, const std::string& name) : m_dir("fdqvsim") {
    const std::string snmprec = m_dir.file(name + ".snmprec");
    // The snmprec file has to be written before the agent is made, because the agent is started on
    // that path.
    fd::test::snmprec_from_data(std::string(QVCMI_TEST_DATA) + "/" + name + ".data", snmprec);
    m_agent = std::make_unique<SimAgent>(host, snmprec, kSimCommunity, "qvcmi-");
  }
  bool up() const { return m_agent->up(); }
  int port() const { return m_agent->port(); }
  const SimAgent& agent() const { return *m_agent; }

 private:
  // Declared before the agent so that it is destroyed after it: the served file's directory
  // outlasts the agent.
  fd::test::TempDir m_dir;
  std::unique_ptr<SimAgent> m_agent;
};

// The scripted peer serving the KCMI peer's rows and qvcmi_peer.data, and a
// device of the test factory on it (read and written with "private").
class QVPeer {
 public:
  explicit QVPeer(const std::string& host) : m_dir("fdqvpeer") {
    const std::string data = m_dir.file("peer.data");
    fd::test::write_text(data, fd::test::read_text(std::string(KCMI_TEST_DATA) + "/kcmi_peer.data") +
                                   fd::test::read_text(std::string(QVCMI_TEST_DATA) + "/qvcmi_peer.data"));
    m_agent = std::make_unique<fd::test::SnmpAgent>(host, 1, data);
    // The agent comes first because the device needs its port. If no device is made, the
    // constructor returns early and device() stays empty, while agent() can still be used.
    m_device = make_qv_device(host, m_agent->port());
    if (!m_device) return;
    CPmdSNMPSetting& s = as_device(m_device.get())->get_snmp_setting();
    s.set_read_community("private");
    s.set_write_community("private");
    s.set_timeout(1000);
    // No retries, so an unanswered request fails after one timeout and the peer does not see it
    // repeated.
    s.set_retry_times(0);
  }
  fd::test::SnmpAgent& agent() { return *m_agent; }
  const Device& device() const { return m_device; }

 private:
  // Members are destroyed in reverse order: the device goes first, then the agent it talks to,
  // then the directory with the data.
  fd::test::TempDir m_dir;
  std::unique_ptr<fd::test::SnmpAgent> m_agent;
  Device m_device;
};

// These interfaces are given back through their own destroy() or release(), not through delete,
// hence a deleter for each.
struct DestroyManager {
  void operator()(IPmdJobManager* m) const {
    if (m) m->destroy();
  }
};
using Manager = std::unique_ptr<IPmdJobManager, DestroyManager>;
struct ReleaseJobList {
  void operator()(IPmdJobList* l) const {
    if (l) l->release();
  }
};
using JobList = std::unique_ptr<IPmdJobList, ReleaseJobList>;
struct DestroyJob {
  void operator()(IPmdJob* j) const {
    if (j) j->destroy();
  }
};
using Job = std::unique_ptr<IPmdJob, DestroyJob>;

inline Manager manager_of(IPmdObject* printer) {
  void* made = nullptr;
  if (printer->create_interface(NPmdInterfaceId::JOB_MANAGER, &made) != 0) return nullptr;
  // The interface arrives as an untyped pointer, so this cast is right only for the JOB_MANAGER id
  // asked for above.
  return Manager(static_cast<IPmdJobManager*>(made));
}

// Copies the ids in list order, so the result can be kept after the list is released. A null list
// gives an empty vector; each entry must be a CPmdPrinterJob, as the cast is not tested.
inline std::vector<std::string> instances(IPmdJobList* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (IPmdJob* j : pointers<IPmdJob>(list)) out.push_back(dynamic_cast<CPmdPrinterJob*>(j)->get_instanceId());
  return out;
}

// The first match wins, and null means that no job has this instance. The pointer is a plain one
// taken from the list, with no ownership passed on.
inline IPmdJob* job_at(IPmdJobList* list, const std::string& instance) {
  for (IPmdJob* j : pointers<IPmdJob>(list))
    if (instance == dynamic_cast<CPmdPrinterJob*>(j)->get_instanceId()) return j;
  return nullptr;
}

}  // namespace qvtest
