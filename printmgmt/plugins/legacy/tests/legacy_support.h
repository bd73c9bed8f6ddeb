// Helpers of the legacy tests: devices of the test factory, the scripted
// snmpd peer serving data/legacy_peer.data, and reads and writes of
// properties.
#pragma once

#include "factory/legacy_test_device.h"
#include "snmp_testpeer.h"
#include "support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace legacytest {

using namespace pmdtest;
using IPmd = IPmdObject;
using Lines = std::vector<std::string>;

inline constexpr const char* kPeerHost = "127.0.0.150";

struct DestroyFactory {
  void operator()(IPmdDeviceFactory* f) const {
    if (f) f->destroy();
  }
};

inline IPmdDeviceFactory& factory() {
  static std::unique_ptr<IPmdDeviceFactory, DestroyFactory> f(new TestLegacyFactory);
  return *f;
}

inline Device make_device(const std::string& host, int port) {
  auto at = address(host, port);
  IPmdDevice* d = nullptr;
  if (factory().create_device_object(at.get(), kLegacyProduct, &d) != 0) return nullptr;
  return Device(d);
}

inline TestLegacyDevice* legacy(const Device& d) { return dynamic_cast<TestLegacyDevice*>(d.get()); }

// Reads of one property.
struct Read {
  long result = 0;
  long number = 0;
  std::string text;
  NPmdTypes::CTime time{};
  IPmd::CPropertyCommon::EDataType type = IPmd::CPropertyCommon::TYPE_NONE;
};

inline std::map<unsigned long, Read> read(const IPmdObject* object, std::initializer_list<unsigned long> list,
                                          long* rc = nullptr) {
  auto l = ids(list);
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  long r = object->get_property_list(l.get(), &out);
  if (rc) *rc = r;
  std::map<unsigned long, Read> entries;
  if (out == nullptr) return entries;
  for (const auto& e : items(out)) {
    Read x;
    x.result = e.result;
    x.type = e.data.type;
    if (e.result == 0 && e.data.type == IPmd::CPropertyCommon::TYPE_TEXT) x.text = text_of(e);
    else if (e.result == 0 && e.data.type == IPmd::CPropertyCommon::TYPE_DATE_TIME) x.time = e.data.get_time();
    else if (e.result == 0) x.number = e.data.get_number();
    entries[e.id] = x;
  }
  out->release();
  return entries;
}

// Writes VALUES to OBJECT; the call's result, the entries' results in *OUT.
inline long write(const IPmdObject* object, const Values& values, std::map<unsigned long, long>* out = nullptr) {
  IPmcPtrList<IPmd::CSetPropertyResult>* results = nullptr;
  long rc = object->set_property_list(values.get(), &results);
  if (results) {
    for (const auto& e : items(results))
      if (out) (*out)[e.id] = e.result;
    results->release();
  }
  return rc;
}

// The objects of FAMILY the device lists (alive with this list).
class ObjectList {
 public:
  ObjectList(const IPmdObject* device, IPmd::EClassId family) { m_rc = device->create_object_list(family, &m_list); }
  ~ObjectList() {
    if (m_list) m_list->release();
  }
  long result() const { return m_rc; }
  std::vector<IPmdObject*> objects() const { return m_list ? pointers(m_list) : std::vector<IPmdObject*>{}; }

 private:
  IPmcPtrList<IPmdObject>* m_list = nullptr;
  long m_rc = 0;
};

// The scripted legacy device on kPeerHost and a device of the test factory
// speaking to it with the peer's communities, a 1 s time-out, no retries
// and a manual clock.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    agent_ = std::make_unique<fd::test::SnmpAgent>(kPeerHost, 1, std::string(LEGACY_TEST_DATA) + "/legacy_peer.data");
    device_ = make_device(kPeerHost, agent_->port());
    ASSERT_TRUE(device_);
    use_peer(device_.get());
  }
  void use_peer(IPmdDevice* device) {
    CPmdSNMPSetting& s = as_device(device)->get_snmp_setting();
    ASSERT_EQ(s.set_read_community("private"), 0);
    ASSERT_EQ(s.set_write_community("private"), 0);
    s.set_timeout(1000);
    s.set_retry_times(0);
    as_device(device)->set_clock(&clock_);
  }
  Lines sets() const { return agent_->typed_sets(); }

  std::unique_ptr<fd::test::SnmpAgent> agent_;
  CPmdManualClock clock_;
  Device device_;
};

}  // namespace legacytest
