// Helpers of the KCMI tests: a KCMI device with its protected steps
// opened, a two-row test model factory that makes it, the simulated devices
// (data files turned into snmpsim files with the installed catalogue), and
// reads and writes of properties.
#pragma once

#include "CPmdKCMIDevice.h"
#include "CPmdKCMIDeviceFactory.h"
#include "support.h"

#include <map>
#include <string>
#include <vector>

namespace kcmitest {

using namespace pmdtest;
using IPmd = IPmdObject;

inline constexpr const char* kModelProduct = "1.3.6.1.4.1.8072.9999.9999.1.500";
inline constexpr const char* kModelProductAlias = "1.3.6.1.4.1.8072.9999.9999.1.500.1";
inline constexpr const char* kModel = "KCMI Test 500";
inline constexpr const char* kSimCommunity = "kestra";

// The KCMI device with its write path opened and the settings of a model.
class TestKCMIDevice final : public CPmdKCMIDevice {
 public:
  TestKCMIDevice(const char* product, const char* model) : CPmdKCMIDevice(product, model) {}
  void set_restart_limit(long ms) { m_restart_wait_limit = ms; }
  void accept_power_save(bool accept) { m_accept_power_save = accept; }
  // Another model's channel table (null: the built-in one); the type last
  // asked for.
  void use_channels(const CPmdChannelProfile::CCannelTypeIndex* table) { m_channels = table; }
  long get_channel_index(NPmdChannelType::ECode type, const char** index) const override {
    m_asked_type = type;
    return m_channels ? CPmdChannelProfile(m_channels).get_channel_index(type, index)
                      : CPmdKCMIDevice::get_channel_index(type, index);
  }
  NPmdChannelType::ECode asked_type() const { return m_asked_type; }
  long validate_power_save_time(long minutes) const override {
    return m_accept_power_save ? 0 : CPmdKCMIDevice::validate_power_save_time(minutes);
  }
  using CPmdKCMIDevice::advisory_lock;
  using CPmdKCMIDevice::advisory_unlock;
  using CPmdKCMIDevice::do_reset;
  using CPmdKCMIDevice::wait_for_startup;

 private:
  bool m_accept_power_save = false;
  const CPmdChannelProfile::CCannelTypeIndex* m_channels = nullptr;
  mutable NPmdChannelType::ECode m_asked_type = NPmdChannelType::END;
};

struct DestroyObject {
  void operator()(IPmdObject* o) const {
    if (o) o->destroy();
  }
};
using Object = std::unique_ptr<IPmdObject, DestroyObject>;

// The factory of a model plug-in with two rows: the model with its SAP
// product code, and a second product id of the same model.
class TestModelFactory final : public CPmdKCMIDeviceFactory {
 public:
  static constexpr CModel kModels[] = {{kModelProduct, kModel, "Q500", true}, {kModelProductAlias, kModel, nullptr, false}};
  static constexpr const char* kIds[] = {kModelProduct, kModelProductAlias, nullptr};
  static constexpr const char* kSapCodes[] = {"Q500", nullptr};
  TestModelFactory() : CPmdKCMIDeviceFactory(kModels, 2, kIds, kSapCodes, "e5547cf6-12bd-49c2-9145-81987ac81b7b") {}

 protected:
  CPmdDevice* new_device(const char* product_id, const char* model_name) override {
    return new TestKCMIDevice(product_id, model_name);
  }
};

struct DestroyFactory {
  void operator()(IPmdDeviceFactory* f) const {
    if (f) f->destroy();
  }
};

inline IPmdDeviceFactory& factory() {
  static std::unique_ptr<IPmdDeviceFactory, DestroyFactory> f(new TestModelFactory);
  return *f;
}

// A device of the test model at HOST:PORT, made by the factory.
inline Device make_device(const std::string& host, int port, TestKCMIDevice** raw = nullptr) {
  auto at = address(host, port);
  IPmdDevice* d = nullptr;
  if (factory().create_device_object(at.get(), kModelProduct, &d) != 0) return nullptr;
  if (raw) *raw = dynamic_cast<TestKCMIDevice*>(d);
  return Device(d);
}

inline TestKCMIDevice* kcmi(const Device& d) { return dynamic_cast<TestKCMIDevice*>(d.get()); }

// snmpsim serving data/NAME.data, converted with the installed catalogue;
// further data files (MORE) and data lines (EXTRA) are served with it.
class SimDevice {
 public:
  SimDevice(const std::string& host, const std::string& name, const std::vector<std::string>& more = {},
            const std::string& extra = {})
      : m_dir("fdkcmisim") {
    const std::string snmprec = m_dir.file(name + ".snmprec");
    std::string data = fd::test::read_text(std::string(KCMI_TEST_DATA) + "/" + name + ".data");
    for (const std::string& m : more) data += fd::test::read_text(std::string(KCMI_TEST_DATA) + "/" + m + ".data");
    fd::test::write_text(m_dir.file("device.data"), data + extra);
    fd::test::snmprec_from_data(m_dir.file("device.data"), snmprec);
    m_agent = std::make_unique<SimAgent>(host, snmprec, kSimCommunity, "kcmi-");
  }
  bool up() const { return m_agent->up(); }
  int port() const { return m_agent->port(); }
  const SimAgent& agent() const { return *m_agent; }

 private:
  fd::test::TempDir m_dir;
  std::unique_ptr<SimAgent> m_agent;
};

struct Read {
  long result = 0;
  long number = 0;
  std::string text;
  IPmd::CPropertyCommon::EDataType type = IPmd::CPropertyCommon::TYPE_NONE;
};

// Reads IDS from OBJECT; the entries by id.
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

// The first object of FAMILY the device lists (the list stays alive with it).
class ObjectList {
 public:
  ObjectList(const IPmdObject* device, IPmd::EClassId family) { m_rc = device->create_object_list(family, &m_list); }
  ~ObjectList() {
    if (m_list) m_list->release();
  }
  long result() const { return m_rc; }
  std::vector<IPmdObject*> objects() const { return m_list ? pointers(m_list) : std::vector<IPmdObject*>{}; }
  IPmdObject* first() const {
    auto all = objects();
    return all.empty() ? nullptr : all.front();
  }

 private:
  IPmcPtrList<IPmdObject>* m_list = nullptr;
  long m_rc = 0;
};

}  // namespace kcmitest
