// Helpers of the plug-in base tests: the test plug-in, addresses, lists
// and an snmpsim agent that counts the requests it answers.
#pragma once

#include "pmd_test_device.h"
#include "pmdBase.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmmDevShared.h"
#include "snmp_testpeer.h"

#include "fd/dynlib.h"
#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pmdtest {

// Deleter for objects whose lifetime ends with release() rather than delete. Wrapping a raw
// pointer in Own takes over one release, so the same pointer must not also be released by hand.
struct Release {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Own = std::unique_ptr<T, Release>;

// Devices go back through destroy(), which drops one reference. Two holders of the same table
// entry each give back their own, and the device goes with the last one.
struct DestroyDevice {
  void operator()(IPmdDevice* d) const {
    if (d) d->destroy();
  }
};
using Device = std::unique_ptr<IPmdDevice, DestroyDevice>;

// An address the tests shape freely (the network kit makes only real ones).
class FakeAddress final : public IPmcNetworkAddress {
 public:
  FakeAddress(long kind, std::string text, unsigned short port) : m_kind(kind), m_text(std::move(text)), m_port(port) {}
  // The object deletes itself, so it has to live on the heap and be released exactly once;
  // address() below sees to both.
  void release() override { delete this; }
  long get_kind() const override { return m_kind; }
  // Null becomes the empty text, because a std::string cannot be assigned from a null pointer.
  long set_host(const char* text) override {
    m_text = text ? text : "";
    return 0;
  }
  const char* get_address_text() const override { return m_text.c_str(); }
  unsigned short get_port() const override { return m_port; }
  long set_port(unsigned short port) override {
    m_port = port;
    return 0;
  }
  // The copy carries kind, text and port, and belongs to the caller, who must release() it.
  long copy(IPmcNetworkAddress** out) const override {
    *out = new FakeAddress(*this);
    return 0;
  }
  bool equals(const IPmcNetworkAddress* o) const override { return o && m_text == o->get_address_text(); }
  bool to_sockaddr(sockaddr_storage*, socklen_t*) const override { return false; }

 private:
  long m_kind;
  std::string m_text;
  unsigned short m_port;
};

// The port is cut to 16 bits. Port 0 stands for an address entered without a port, which leaves
// the choice to the device when it is bound.
inline Own<IPmcNetworkAddress> address(const std::string& host, int port, long kind = 1) {
  return Own<IPmcNetworkAddress>(new FakeAddress(kind, host, static_cast<unsigned short>(port)));
}

// The test plug-in loaded from one of its two folders.
class Plugin {
 public:
  // Opens the library, looks up its two entry points and makes one factory from each. When the
  // library cannot be opened, both factories stay null and m_error holds the reason, so ok() has
  // to be checked before factory() is used.
  explicit Plugin(const std::string& folder) {
    m_handle = fd::dynlib::open_path(folder + "/libpmdtestdev.so", &m_error);
    if (!m_handle) return;
    auto create = fd::dynlib::function<PFN_pmd_create_factory>(m_handle, "pmd_create_factory");
    auto plain = fd::dynlib::function<PFN_pmd_create_factory>(m_handle, "pmd_test_create_plain_factory");
    m_factory = create(nullptr);
    m_plain = plain(nullptr);
  }
  ~Plugin() {
    if (m_factory) m_factory->destroy();
    if (m_plain) m_plain->destroy();
    // The module stays loaded: devices of other tests may still hold it.
  }
  bool ok() const { return m_factory != nullptr; }
  const std::string& error() const { return m_error; }
  IPmdDeviceFactory* factory() const { return m_factory; }
  IPmdDeviceFactory* plain_factory() const { return m_plain; }

  // Goes through the factory from pmd_create_factory. The pointer is wrapped only when the call
  // returned 0; a failed call gives an empty Device, with the code in rc if the caller asked for
  // it.
  Device create(const IPmcNetworkAddress* at, const char* product = kProduct, long* rc = nullptr) const {
    IPmdDevice* d = nullptr;
    long r = m_factory->create_device_object(at, product, &d);
    if (rc) *rc = r;
    return Device(r == 0 ? d : nullptr);
  }

 private:
  void* m_handle = nullptr;
  std::string m_error;
  IPmdDeviceFactory* m_factory = nullptr;
  IPmdDeviceFactory* m_plain = nullptr;
};

// Loaded at the first call and then shared by the whole test program, so tests using it also share
// its factories.
inline Plugin& plugin_with_addons() {
  static Plugin p(PMD_TEST_ADDONS);
  return p;
}
inline Plugin& plugin_without_addons() {
  static Plugin p(PMD_TEST_PLAIN);
  return p;
}

// The pointer comes back as void*, so T must be exactly the type the object stored for this id; a
// base or sibling class would give a wrong address. p starts as null, so a refused query that
// leaves it alone returns null.
template <class T>
T* query(IPmdObject* object, const char* iid, long* rc = nullptr) {
  void* p = nullptr;
  long r = object->query_interface(iid, &p);
  if (rc) *rc = r;
  return static_cast<T*>(p);
}

inline CPmdDevice* as_device(IPmdDevice* d) { return dynamic_cast<CPmdDevice*>(d); }
inline ITestDeviceHooks* hooks(IPmdDevice* d) { return query<ITestDeviceHooks>(d, kHooksId); }
inline CPmdSNMPCommunitySetting* communities(IPmdDevice* d) {
  return query<CPmdSNMPCommunitySetting>(d, NPmaTarget::COMMUNITY_TARGET_ID);
}

// The address of the same loop variable is passed each time, so this relies on add_tail() storing
// the number and not the pointer.
inline Own<IPmcPtrList<unsigned long>> ids(std::initializer_list<unsigned long> list) {
  Own<IPmcPtrList<unsigned long>> l(pmd_create_property_id_list());
  for (unsigned long id : list) l->add_tail(&id);
  return l;
}

// A list of values; texts are copied by the list.
class Values {
 public:
  Values() : m_list(pmd_create_set_property_list()) {}
  // Returns the object itself, so that a list can be built in one expression, as in
  // Values().text(...).number(...).
  Values& text(unsigned long id, const std::string& value) {
    IPmdObject::CProperty p;
    p.id = id;
    p.data = IPmdObject::CPropertyCommon::CData::text(value.data(), static_cast<unsigned long>(value.size()));
    m_list->add_tail(&p);
    return *this;
  }
  Values& number(unsigned long id, long value) {
    IPmdObject::CProperty p;
    p.id = id;
    p.data = IPmdObject::CPropertyCommon::CData::number(IPmdObject::CPropertyCommon::TYPE_NUMBER, value);
    m_list->add_tail(&p);
    return *this;
  }
  // The list still belongs to this object, which therefore has to outlive the call it is passed
  // to.
  IPmcPtrList<IPmdObject::CProperty>* get() const { return m_list.get(); }

 private:
  Own<IPmcPtrList<IPmdObject::CProperty>> m_list;
};

template <class T>
std::vector<T> items(IPmcPtrList<T>* list) {
  std::vector<T> out;
  CPmdListWalker<T> walk(list);
  while (T* e = walk.next()) out.push_back(*e);
  return out;
}

// Gives the addresses of the elements where items() copies them. This suits classes such as
// IPmdObject that are used through pointers; the addresses hold only as long as the list keeps its
// elements.
template <class T>
std::vector<T*> pointers(IPmcPtrList<T>* list) {
  std::vector<T*> out;
  CPmdListWalker<T> walk(list);
  while (T* e = walk.next()) out.push_back(e);
  return out;
}

inline std::string text_of(const IPmdObject::CGetPropertyResult& r) {
  return std::string(r.data.text_bytes(), r.data.text_length());
}

// snmpsim serving data/<SOURCE>.snmprec (or the file SOURCE, an absolute
// path) to COMMUNITY on HOST; it counts as up once sysName answers with a
// text holding PROBE.
class SimAgent {
 public:
  // Prepares a data and a cache folder, starts the simulator on a free port and polls it until it
  // answers. Without snmpsimd on the machine it returns early and up() stays false, so tests must
  // ask up() first.
  explicit SimAgent(const std::string& host, const std::string& source = "testdev",
                    const std::string& community = "testdev", const std::string& probe = "sim-device")
      : m_dir("fdpmdsim"), m_host(host) {
    const std::string simd = fd::test::find_program("snmpsimd");
    if (simd.empty()) return;
    const std::string data = m_dir.file("data"), cache = m_dir.file("cache");
    fd::test::run({"/bin/mkdir", "-p", data, cache});
    const std::string file = source.front() == '/' ? source : std::string(PMD_TEST_DATA) + "/" + source + ".snmprec";
    // snmpsim picks the data file by the community name of the request, so the copy is named after
    // the community and not after its source.
    fd::test::run({"/bin/cp", file, data + "/" + community + ".snmprec"});
    // Started as root, the agent goes on as nobody, who must still read the data and write the
    // cache and the log.
    fd::test::run({"/bin/chmod", "-R", "a+rwX", m_dir.path()});
    m_port = fd::test::free_port(false);
    std::vector<std::string> argv = {simd, "--data-dir=" + data, "--cache-dir=" + cache,
                                     "--logging-method=file:" + log_path(),
                                     "--agent-udpv4-endpoint=" + host + ":" + std::to_string(m_port)};
    // snmpsim refuses to keep root rights, so a run as root has to name the user and group it
    // changes to.
    if (geteuid() == 0) {
      argv.push_back("--process-user=nobody");
      argv.push_back("--process-group=nogroup");
    }
    m_process = std::make_unique<fd::test::Process>(argv, m_dir.file("sim.out"));
    // At most 150 rounds of a 0.3 s probe and a 0.1 s pause, about 60 s in the worst case. The
    // probes are GETs that the agent logs as well, so gets() is not 0 when a test begins; compare
    // with a count taken beforehand.
    for (int i = 0; i < 150 && !m_up; ++i) {
      std::string out;
      m_up = fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", community, "-t", "0.3", "-r",
                            "0", "-On", host + ":" + std::to_string(m_port), "1.3.6.1.2.1.1.5.0"},
                           &out) == 0 &&
             out.find(probe) != std::string::npos;
      if (!m_up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  bool up() const { return m_up; }
  int port() const { return m_port; }
  const std::string& host() const { return m_host; }
  // Requests answered so far (the agent logs one controller line per message
  // and one request line per GET): GETs and the others (walk steps).
  int gets() const { return count("flags: EXACT"); }
  // All messages minus the GETs: 7 controller lines and 5 EXACT lines give 2 walk steps. The log
  // is read once for each count, so the agent should be idle meanwhile.
  int walk_steps() const { return count(" controller selected by ") - gets(); }

 private:
  std::string log_path() const { return m_dir.file("sim.log"); }
  // Reads the whole log again on each call; a log that cannot be read, for instance because it
  // does not exist yet, counts as 0.
  int count(const std::string& what) const {
    std::string log;
    try {
      log = fd::test::read_text(log_path());
    } catch (...) {
      return 0;
    }
    int n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the process object goes first and the folder with
  // its data and log last. Keep m_dir above m_process.
  fd::test::TempDir m_dir;
  std::string m_host;
  int m_port = 0;
  bool m_up = false;
  std::unique_ptr<fd::test::Process> m_process;
};

}  // namespace pmdtest
