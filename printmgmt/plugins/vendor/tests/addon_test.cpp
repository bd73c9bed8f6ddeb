// The add-on found by a device's add-on manager beside the test device
// plug-in, and every interface its factory makes against the device
// simulator listening on the device's address.
#include "IKORRINiManagement.h"
#include "IPmdDevice.h"
#include "pmcNetKit.h"

#include "fd/devicesim.h"
#include "fd/dynlib.h"
#include "fd/paths.h"
#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr const char* kDeviceHost = "127.0.0.195";
// Where a template points before the add-on points it at the device:
// nothing listens there.
constexpr const char* kElsewhere = "127.0.0.199";
// EveryInterfaceReachesTheDevice also searches the add-on's log for these two texts, so they
// should be unlikely to occur there by chance.
constexpr const char* kUser = "vxmi-operator";
constexpr const char* kPassword = "Adm1n-pa55";

// Lets a unique_ptr give an object back through release() instead of delete, so early returns from
// ASSERT macros leak nothing.
template <class T>
struct Releaser {
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// A device is ended with destroy(), not with release() as the parameters and lists are.
struct DeviceDestroyer {
  void operator()(IPmdDevice* d) const {
    if (d) d->destroy();
  }
};
using Device = std::unique_ptr<IPmdDevice, DeviceDestroyer>;

// The factory keeps a bare pointer to its device. The tests therefore declare the Device before
// the Factory: locals are destroyed in reverse order, so the factory goes first.
struct FactoryDestroyer {
  void operator()(IKORRINiManagement* f) const {
    if (f) f->destroy();
  }
};
using Factory = std::unique_ptr<IKORRINiManagement, FactoryDestroyer>;

// Shared by the tests and built on first use, so its port stays the same for the whole run;
// SetUp() clears what an earlier test left in it.
fd::test::DeviceSimulator& simulator() {
  static fd::test::DeviceSimulator instance({.host = kDeviceHost});
  return instance;
}

// The test device plug-in and its factory, loaded once.
IPmdDeviceFactory& plugin() {
  // The lambda runs once, on the first call. If it throws because the library cannot be opened,
  // the static stays uninitialised and the next call tries again.
  static IPmdDeviceFactory* factory = [] {
    std::string error;
    void* module = fd::dynlib::open_path(std::string(VXMI_TEST_PLUGINS) + "/libpmvxmitestdev.so", &error);
    if (module == nullptr) throw std::runtime_error(error);
    auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
    return create ? create(nullptr) : nullptr;
  }();
  return *factory;
}

// A device of PRODUCT at the test address (each device of a test on an SNMP
// port of its own: the device table keeps one device per address and port).
Device device(const char* product, unsigned short snmp_port) {
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(kDeviceHost, snmp_port, &rc);
  if (at == nullptr) return nullptr;
  IPmdDevice* d = nullptr;
  rc = plugin().create_device_object(at, product, &d);
  // The address is released whether or not the device was made; the device pointer counts only
  // when rc is 0.
  at->release();
  return Device(rc == 0 ? d : nullptr);
}

// Returns an empty Factory on failure and leaves the code in RC, so that a test can check the
// refusal itself.
Factory factory_of(IPmdDevice& d, long* rc) {
  void* out = nullptr;
  *rc = d.create_interface(NKORRINiAddOn::kManagementId, &out);
  return Factory(*rc == 0 ? static_cast<IKORRINiManagement*>(out) : nullptr);
}

// A template as a caller fills it: credentials, the simulator's port, a
// time-out, and a host the add-on must replace.
Owned<NVxmi::ISoapParameter> template_parameter(long timeout, int port = simulator().port()) {
  Owned<NVxmi::ISoapParameter> p(NVxmi::NCommon::create_soap_parameter(nullptr));
  // The add-on replaces the host but keeps the port, so the template must already carry the
  // simulator's port for the requests to arrive.
  p->set_host(kElsewhere, static_cast<unsigned short>(port), false);
  p->set_auth_user(kUser);
  p->set_auth_password(kPassword);
  // A negative TIMEOUT leaves the parameter's time-out unset, which the tests then read back as
  // -1.
  if (timeout >= 0) p->set_timeout(timeout);
  return p;
}

template <class T>
long timeout_of(T& m) {
  NVxmi::IManagementSettings* settings = nullptr;
  // The failure value -100 differs from -1, the value of an unset time-out, so a missing settings
  // interface cannot pass for one.
  if (m.query_interface(NVxmi::kManagementSettingsId, reinterpret_cast<void**>(&settings)) != 0) return -100;
  return settings->get_timeout();
}

// The requests the device served (the transport's probes without
// credentials left out).
std::vector<fd::test::DeviceRequest> served(fd::test::DeviceSimulator& sim) {
  std::vector<fd::test::DeviceRequest> out;
  for (auto& r : sim.requests())
    if (r.status != 401) out.push_back(std::move(r));
  return out;
}

// Also sets the caller's pointer to null, so the same variable, such as the shared fault, can be
// handed to the next call without a stale value.
template <class T>
void drop(T*& p) {
  if (p) p->release();
  p = nullptr;
}

class AddOn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user is added after the reset, so each test starts with an account that matches the
    // template's credentials.
    simulator().reset();
    simulator().add_user(kUser, kPassword);
  }

  // Makes the interface with CREATE, checks its time-out, runs CALL on it
  // and checks that the requests reached the device's address with the
  // template's credentials, on the path of SERVICE; answers the bodies.
  template <class T, class Create, class Call>
  std::vector<std::string> exercise(const char* service, long timeout, Create create, Call call) {
    SCOPED_TRACE(service);
    std::vector<std::string> bodies;
    // Starts at 1 so that the check for 0 proves the creator wrote a result.
    long rc = 1;
    Owned<T> m(create(&rc));
    EXPECT_EQ(rc, 0);
    if (!m) {
      // An ASSERT macro returns without a value and cannot be used in a function that returns a
      // vector, hence the recorded failure and the explicit return.
      ADD_FAILURE() << "no interface";
      return bodies;
    }
    EXPECT_EQ(timeout_of(*m), timeout);
    // Cleared after the interface is made, so only the requests of CALL are examined.
    simulator().clear_requests();
    call(*m);
    const auto requests = served(simulator());
    EXPECT_FALSE(requests.empty());
    const std::string host = std::string(kDeviceHost) + ":" + std::to_string(simulator().port());
    for (const auto& r : requests) {
      EXPECT_EQ(r.header("Host"), host);
      // Compares the last part of the path: "/x/User" gives "User". Without a slash rfind() gives
      // npos, npos + 1 wraps to 0, and the whole path is compared.
      EXPECT_EQ(r.path.substr(r.path.rfind('/') + 1), service) << r.path;
      EXPECT_NE(r.status, 0);
      bodies.push_back(r.body);
    }
    return bodies;
  }
};

// One matching body is enough; a test that needs the text in each request has to loop itself.
bool has(const std::vector<std::string>& bodies, const std::string& text) {
  for (const auto& b : bodies)
    if (b.find(text) != std::string::npos) return true;
  return false;
}

// The device's add-on manager finds the add-on beside the plug-in for the
// models of the table (byte for byte), and the factory knows the level the
// table decides.
TEST_F(AddOn, ServedModelsAndTheirLevels) {
  struct Case {
    const char* product;
    bool served;
    unsigned long level;
  };
  const Case cases[] = {
      {"vxmi-exact", true, 2},
      {"vxmi-case", false, 0},   // "test opalis": differs only in letter case
      {"vxmi-sub-a", true, 5},   // the first row's sub-table decides
      {"vxmi-sub-b", true, 4},   // no sub-table decides; the later row does
      {"vxmi-only", true, 0},    // named, but no row decides
      {"vxmi-level3", true, 3},
      {"vxmi-none", false, 0},
  };
  // The seven cases take ports 20161 to 20167. The other tests start at 20171 and above, so no two
  // devices share a port.
  unsigned short port = 20161;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    Device d = device(c.product, port++);
    ASSERT_TRUE(d);
    long rc = 1;
    Factory f = factory_of(*d, &rc);
    if (!c.served) {
      // The same code the add-on uses for an identifier it does not know.
      EXPECT_EQ(rc, -4);
      EXPECT_FALSE(f);
      continue;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(f);
    // For "vxmi-only" this expects 0: the model is named in the table, so a factory exists
    // although no row decides its level.
    EXPECT_EQ(f->get_service_level(), c.level);
  }
}

TEST_F(AddOn, FactoryInterfaces) {
  Device d = device("vxmi-exact", 20171);
  ASSERT_TRUE(d);
  long rc = 1;
  Factory f = factory_of(*d, &rc);
  ASSERT_TRUE(f);
  // Each request for the factory gives a new one.
  Factory second = factory_of(*d, &rc);
  ASSERT_TRUE(second);
  // Separate factories matter because each one holds its own local endpoint switch.
  EXPECT_NE(second.get(), f.get());
  // Other identifiers pass on to the next add-on: none.
  void* out = &rc;
  // The device refuses this identifier although the factory knows it: the switch can be reached
  // only through a factory.
  EXPECT_EQ(d->create_interface(NKORRINiAddOn::kLocalEndpointId, &out), -4);

  IKORRINiManagement* same = nullptr;
  EXPECT_EQ(f->query_interface("da74598a-9178-43c9-86c6-cee9988f1b7f", reinterpret_cast<void**>(&same)), 0);
  // The same address must come back through the untyped pointer; an answer cast to the wrong base
  // would differ here.
  EXPECT_EQ(same, f.get());
  same = nullptr;
  EXPECT_EQ(f->query_interface(NKORRINiAddOn::kManagementId, reinterpret_cast<void**>(&same)), 0);
  EXPECT_EQ(same, f.get());
  const void* constant = nullptr;
  EXPECT_EQ(std::as_const(*f).query_interface(NKORRINiAddOn::kManagementId, &constant), 0);
  EXPECT_EQ(constant, f.get());
  // The address of rc serves as a marker. The checks below expect it unchanged, since a refused
  // request must not write to OUT.
  out = &rc;
  EXPECT_EQ(f->query_interface("2CD32096-0961-427A-B974-322FD17A78E1", &out), -4);
  EXPECT_EQ(out, &rc);
  EXPECT_EQ(f->create_interface(NKORRINiAddOn::kManagementId, &out), -4);
  EXPECT_EQ(out, &rc);

  IKORRINiLocalEndpoint* local = nullptr;
  ASSERT_EQ(f->query_interface(NKORRINiAddOn::kLocalEndpointId, reinterpret_cast<void**>(&local)), 0);
  ASSERT_NE(local, nullptr);
  // A new factory starts out pointing at the device.
  EXPECT_FALSE(local->is_local_endpoint());
  local->set_local_endpoint();
  EXPECT_TRUE(local->is_local_endpoint());
  local->clear_local_endpoint();
  EXPECT_FALSE(local->is_local_endpoint());

  // The client's own values pass through.
  Owned<NVxmi::ISoapParameter> p(f->create_soap_parameter(&rc));
  EXPECT_TRUE(p);
  EXPECT_EQ(rc, 0);
  Owned<NVxmi::IScope> scope(f->create_scope(&rc));
  EXPECT_TRUE(scope);
  Owned<IPmcPtrList<NVxmi::IFilter>> filters(f->create_filters(&rc));
  EXPECT_TRUE(filters);
  Owned<IPmcPtrList<const wchar_t>> wide(f->create_const_wchar_list(&rc));
  EXPECT_TRUE(wide);
  EXPECT_NE(f->create_log_interface(&rc), nullptr);
  EXPECT_TRUE(f->is_korrin_available());
}

// Every creator: the interface reaches the device at its address with the
// template's credentials and port, with the time-out raised to its minimum,
// and its list requests paged as the interface wants.
TEST_F(AddOn, EveryInterfaceReachesTheDevice) {
  Device d = device("vxmi-exact", 20181);
  ASSERT_TRUE(d);
  long rc = 1;
  Factory f = factory_of(*d, &rc);
  ASSERT_TRUE(f);
  const auto t = template_parameter(5000);
  // A bare pointer for the lambdas below; the owner t lives until the end of the test, after the
  // last interface is made.
  const NVxmi::ISoapParameter* tp = t.get();
  // Shared by the calls below; drop() sets it back to null after each one.
  NVxmi::IFault* fault = nullptr;

  // The first four interfaces have no page size and no minimum time-out, so the template's 5000
  // must come back unchanged and the bodies are not examined for a count.
  exercise<NVxmi::IStatusConfigManagement>(
      "StatusConfig", 5000, [&](long* r) { return f->create_status_config_management(tp, r); },
      [&](NVxmi::IStatusConfigManagement& m) {
        IPmcPtrList<NVxmi::IStatusAttribute>* attributes = nullptr;
        IPmcPtrList<NVxmi::IStatusObject>* objects = nullptr;
        // The query needs at least one object to ask about, so one named "Device" is made first.
        Owned<NVxmi::IStatusObject> object(m.create_object(nullptr));
        object->set_name("Device");
        m.get_description(object.get(), &attributes, &objects, &fault);
        drop(attributes);
        drop(objects);
        drop(fault);
      });
  exercise<NVxmi::IJobManagement>(
      "Job", 5000, [&](long* r) { return f->create_job_management(tp, r); },
      [&](NVxmi::IJobManagement& m) {
        IPmcPtrList<NVxmi::IJobInfo>* jobs = nullptr;
        m.get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &jobs, &fault, nullptr, nullptr);
        drop(jobs);
        drop(fault);
      });
  exercise<NVxmi::IStateManagement>(
      "ServiceState", 5000, [&](long* r) { return f->create_state_management(tp, r); },
      [&](NVxmi::IStateManagement& m) {
        bool operating = false;
        m.is_operating(&operating, &fault);
        drop(fault);
      });
  exercise<NVxmi::IJobLogManagement>(
      "JobLog", 5000, [&](long* r) { return f->create_joblog_management(tp, r); },
      [&](NVxmi::IJobLogManagement& m) {
        NVxmi::IJobLogInfo* info = nullptr;
        m.get_joblog_info(&info, &fault);
        drop(info);
        drop(fault);
      });
  auto bodies = exercise<NVxmi::IUserManagement>(
      "User", 5000, [&](long* r) { return f->create_user_management(tp, r); },
      [&](NVxmi::IUserManagement& m) {
        IPmcPtrList<NVxmi::IUserRecord>* users = nullptr;
        m.get_user(nullptr, nullptr, nullptr, nullptr, 0, &users, &fault);
        drop(users);
        drop(fault);
      });
  // The page size of the creator's shape travels through make() into the request body, where it
  // shows up as the count attribute.
  EXPECT_TRUE(has(bodies, "count=\"100\""));
  // The template's 5000 is below this creator's minimum of 60000 and is raised to it.
  bodies = exercise<NVxmi::IUserInformationManagement>(
      "UserInformation", 60000, [&](long* r) { return f->create_user_information_management(tp, r); },
      [&](NVxmi::IUserInformationManagement& m) {
        IPmcPtrList<NVxmi::IUserInformation>* records = nullptr;
        m.get_user_information(nullptr, nullptr, nullptr, nullptr, 0, &records, &fault, nullptr);
        drop(records);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"20\""));
  bodies = exercise<NVxmi::IAccountIDManagement>(
      "Account", 5000, [&](long* r) { return f->create_account_id_management(tp, r); },
      [&](NVxmi::IAccountIDManagement& m) {
        IPmcPtrList<const char>* ids = nullptr;
        m.get_accountid(nullptr, nullptr, &ids, &fault);
        drop(ids);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"100\""));
  // This device has level 2, so the time-out stays at 5000 and pages hold 50 entries;
  // TimeOutsAndAddressBookByLevel covers level 3.
  bodies = exercise<NVxmi::IAddressBookManagement>(
      "AddressBook", 5000, [&](long* r) { return f->create_addressbook_management(tp, r); },
      [&](NVxmi::IAddressBookManagement& m) {
        IPmcPtrList<NVxmi::IAddressEntry>* entries = nullptr;
        m.get_address(nullptr, nullptr, nullptr, &entries, &fault);
        drop(entries);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"50\""));
  // Raised from 5000 to the minimum of 120000, with pages of 30.
  bodies = exercise<NVxmi::IJobTemplateManagement>(
      "JobTemplate", 120000, [&](long* r) { return f->create_jobtemplate_management(tp, r); },
      [&](NVxmi::IJobTemplateManagement& m) {
        IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
        m.get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, nullptr, nullptr, nullptr);
        drop(read);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"30\""));
  bodies = exercise<NVxmi::IJobTemplateOwnerManagement>(
      "JobTemplateOwner", 5000, [&](long* r) { return f->create_jobtemplate_owner_management(tp, r); },
      [&](NVxmi::IJobTemplateOwnerManagement& m) {
        IPmcPtrList<NVxmi::IJobTemplateOwner>* owners = nullptr;
        m.get_jobtemplate_owner(nullptr, nullptr, nullptr, &owners, &fault);
        drop(owners);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"100\""));
  bodies = exercise<NVxmi::IMailBoxManagement>(
      "MailBox", 5000, [&](long* r) { return f->create_mailbox_management(tp, r); },
      [&](NVxmi::IMailBoxManagement& m) {
        IPmcPtrList<NVxmi::IMailBoxRecord>* boxes = nullptr;
        m.get_mailbox(nullptr, nullptr, nullptr, &boxes, &fault);
        drop(boxes);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"50\""));
  bodies = exercise<NVxmi::IAccountingRelationManagement>(
      "AccountingRelation", 5000, [&](long* r) { return f->create_accounting_relation_management(tp, r); },
      [&](NVxmi::IAccountingRelationManagement& m) {
        NVxmi::IRelation* relation = nullptr;
        m.get_relation(0, "acct-1", nullptr, nullptr, &relation, &fault);
        drop(relation);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"100\""));
  // The longest minimum among the fixed shapes: 5000 becomes 300000, with pages of 20.
  bodies = exercise<NVxmi::IKeyManagement>(
      "KeyManagement", 300000, [&](long* r) { return f->create_key_management(tp, r); },
      [&](NVxmi::IKeyManagement& m) {
        IPmcPtrList<NVxmi::IKeyInfo>* keys = nullptr;
        m.get_key(-1, nullptr, nullptr, nullptr, 0, &keys, &fault, nullptr);
        drop(keys);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"20\""));
  // Unlike the key management above, the local variant has the shape {0, 0}, so the time-out stays
  // at 5000.
  exercise<NVxmi::IKeyManagementLocal>(
      "KeyManagementLocal", 5000, [&](long* r) { return f->create_key_management_local(tp, r); },
      [&](NVxmi::IKeyManagementLocal& m) {
        IPmcPtrList<NVxmi::IAddedKey>* generated = nullptr;
        m.generate_key(1024, &generated, &fault);
        drop(generated);
        drop(fault);
      });

  // The add-on's log names no credential of the parameters it prepared.
  const std::string log = fd::test::read_text(fd::paths::log_dir() + "/pm_Pmvxmiaddon.log");
  // This line must be present first; otherwise an empty or missing log would satisfy the two
  // checks that follow.
  EXPECT_NE(log.find("[create_accounting_relation_management] end"), std::string::npos);
  EXPECT_EQ(log.find(kPassword), std::string::npos);
  EXPECT_EQ(log.find(kUser), std::string::npos);
}

// 65 job templates come in pages of 30, every one of them.
TEST_F(AddOn, JobTemplatesInPagesOfThirty) {
  // Builds the seed as JSON text with the ids "jt0000" to "jt0064". A comma goes before each entry
  // but the first, and "]}}" closes the array and both objects at the end.
  std::string seed = R"({"JobTemplate": {"templates": [)";
  for (int i = 0; i < 65; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "jt%04d", i);
    seed += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "document_size": 64})";
  }
  simulator().seed(seed + "]}}");
  Device d = device("vxmi-exact", 20191);
  ASSERT_TRUE(d);
  long rc = 1;
  Factory f = factory_of(*d, &rc);
  ASSERT_TRUE(f);
  const auto t = template_parameter(5000);
  Owned<NVxmi::IJobTemplateManagement> m(f->create_jobtemplate_management(t.get(), &rc));
  ASSERT_TRUE(m);
  simulator().clear_requests();
  IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
  NVxmi::IFault* fault = nullptr;
  ASSERT_EQ(m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, nullptr, nullptr, nullptr),
            0);
  // Takes over the list, so it is released at the end of the test; read still points to it for the
  // count below.
  Owned<IPmcPtrList<NVxmi::IJobTemplateInfo>> all(read);
  EXPECT_EQ(read->get_count(), 65u);
  const auto requests = served(simulator());
  // 65 entries need pages of 30, 30 and 5, so at least three requests. More than three are
  // accepted.
  EXPECT_GE(requests.size(), 3u);
  // The last request must also ask for 30, although only 5 entries are left.
  for (const auto& r : requests) EXPECT_NE(r.body.find("count=\"30\""), std::string::npos);
}

// The job-template minimum time-out raises a shorter one only; the address
// book follows the device's level.
TEST_F(AddOn, TimeOutsAndAddressBookByLevel) {
  Device level2 = device("vxmi-exact", 20201);
  Device level3 = device("vxmi-level3", 20202);
  ASSERT_TRUE(level2 && level3);
  long rc = 1;
  Factory f2 = factory_of(*level2, &rc);
  Factory f3 = factory_of(*level3, &rc);
  ASSERT_TRUE(f2 && f3);

  struct Case {
    long given;  // -1: the template has none; -2: no template at all
    long job_templates;
    long address_book_2;
    long address_book_3;
  };
  // Job templates have a minimum of 120000 on both levels, the address book has none at level 2
  // and 300000 at level 3. So 5000 gives 120000, 5000 and 300000, while 600000 is above each
  // minimum and stays. An unset time-out, -1, counts as below a minimum and is raised, but stays
  // -1 where there is none.
  const Case cases[] = {
      {5000, 120000, 5000, 300000},
      {600000, 600000, 600000, 600000},
      {120000, 120000, 120000, 300000},
      {-1, 120000, -1, 300000},
      {-2, 120000, -1, 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto t = template_parameter(c.given == -2 ? -1 : c.given);
    // For -2 the parameter is built but not passed, so make() has to create an empty one. It
    // carries no credentials, which does no harm because this loop sends no requests.
    const NVxmi::ISoapParameter* tp = c.given == -2 ? nullptr : t.get();
    Owned<NVxmi::IJobTemplateManagement> jt(f2->create_jobtemplate_management(tp, &rc));
    Owned<NVxmi::IAddressBookManagement> ab2(f2->create_addressbook_management(tp, &rc));
    Owned<NVxmi::IAddressBookManagement> ab3(f3->create_addressbook_management(tp, &rc));
    ASSERT_TRUE(jt && ab2 && ab3);
    EXPECT_EQ(timeout_of(*jt), c.job_templates);
    EXPECT_EQ(timeout_of(*ab2), c.address_book_2);
    EXPECT_EQ(timeout_of(*ab3), c.address_book_3);
  }

  // Pages of 10 at level 3.
  const auto t = template_parameter(5000);
  // Here a request is really sent, to show that the level changes the page size as well as the
  // time-out.
  auto bodies = exercise<NVxmi::IAddressBookManagement>(
      "AddressBook", 300000, [&](long* r) { return f3->create_addressbook_management(t.get(), r); },
      [&](NVxmi::IAddressBookManagement& m) {
        IPmcPtrList<NVxmi::IAddressEntry>* entries = nullptr;
        NVxmi::IFault* fault = nullptr;
        m.get_address(nullptr, nullptr, nullptr, &entries, &fault);
        drop(entries);
        drop(fault);
      });
  EXPECT_TRUE(has(bodies, "count=\"10\""));
  EXPECT_FALSE(has(bodies, "count=\"50\""));
}

// Finds out by binding the port on the loopback address of FAMILY and closing the socket again.
// The answer holds only for that moment: another process could take the port afterwards.
bool port_free(int family, int port) {
  int s = ::socket(family, SOCK_STREAM, 0);
  // For IPv4 a failed socket counts as a port that cannot be used.
  if (s < 0) return family == AF_INET6;  // no IPv6 here: nothing can take it
  // With SO_REUSEADDR, connections of an earlier run still in TIME_WAIT do not make the port look
  // taken; on Linux a listening socket still does.
  int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  bool ok;
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    // EADDRNOTAVAIL means that the host has no IPv6 loopback address, so nobody can hold the port
    // there. errno is read before close(), which could change it.
    ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EADDRNOTAVAIL;
  }
  ::close(s);
  return ok;
}

// With the local endpoint set, the requests go to localhost port 8080
// whatever the template held; cleared, to the device again.
TEST_F(AddOn, LocalEndpoint) {
  // Both families are checked because "localhost" can resolve to either, and a foreign server on
  // one of them could receive the requests.
  if (!port_free(AF_INET, 8080) || !port_free(AF_INET6, 8080))
    GTEST_SKIP() << "port 8080 of localhost is taken: the local endpoint cannot be simulated";
  fd::test::DeviceSimulator local({.port = 8080});
  // SetUp() adds the user to the shared simulator only, so this one needs its own entry.
  local.add_user(kUser, kPassword);
  Device d = device("vxmi-exact", 20211);
  ASSERT_TRUE(d);
  long rc = 1;
  Factory f = factory_of(*d, &rc);
  ASSERT_TRUE(f);
  IKORRINiLocalEndpoint* switcher = nullptr;
  ASSERT_EQ(f->query_interface(NKORRINiAddOn::kLocalEndpointId, reinterpret_cast<void**>(&switcher)), 0);
  const auto t = template_parameter(5000);

  // Makes a new interface on each call, because the endpoint is read when the interface is made
  // and not when it sends. It then checks that the requests went to EXPECTED and nowhere else.
  auto list = [&](fd::test::DeviceSimulator& expected, const std::string& host) {
    Owned<NVxmi::IJobTemplateManagement> m(f->create_jobtemplate_management(t.get(), &rc));
    // Inside a lambda ASSERT ends only the lambda, so the second call to list() still runs after a
    // failure in the first.
    ASSERT_TRUE(m);
    local.clear_requests();
    simulator().clear_requests();
    IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
    NVxmi::IFault* fault = nullptr;
    EXPECT_EQ(m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, nullptr, nullptr, nullptr),
              0);
    drop(read);
    drop(fault);
    const auto requests = served(expected);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().header("Host"), host);
    fd::test::DeviceSimulator& other = &expected == &local ? simulator() : local;
    // Uses the full request list and not served(), so that even a probe answered with 401 at the
    // wrong target fails the test.
    EXPECT_TRUE(other.requests().empty());
  };
  switcher->set_local_endpoint();
  // The template holds the other simulator's port, so arriving at 8080 shows that the port was
  // replaced too.
  list(local, "localhost:8080");
  switcher->clear_local_endpoint();
  // The same template is used again and its original port is back in the Host header, which shows
  // that make() changed only its copy.
  list(simulator(), std::string(kDeviceHost) + ":" + std::to_string(simulator().port()));
}

}  // namespace
