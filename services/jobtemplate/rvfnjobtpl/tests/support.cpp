/*
 * Builds the fixtures the function-module tests run on: a shared device simulator, a target
 * manager with one device target pointing at it, and property maps of the shape the commands read
 * and fill. Targets and TestTarget take host, port and account from the same places, so the
 * templates a test seeds are the ones its commands reach. The simulator outlives a single test, so
 * its state has to be reset and the account added again before commands run. seed_templates
 * prepares the device's side, make_entry and make_limitation the caller's side, and text reads
 * back what a command wrote.
 */
#include "support.h"

#include "Base64.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <IKORRINiManagement.h>
#include <IPmdDevice.h>
#include <pmcNetKit.h>

#include <fd/dynlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace rvfn_test {
namespace K = NRVJobTemplateKey;

// Created on the first call and kept until the process ends, so the port read by Targets is the
// one TestTarget connects to later.
fd::test::DeviceSimulator& simulator() {
  static fd::test::DeviceSimulator instance({.host = kDeviceHost});
  return instance;
}

std::string fixture_document() {
  return fd::test::read_text(std::string(FD_SOURCE_DIR) + "/Common/SDK/TLUtil/tests/data/full_header.xml");
}

std::string base64_of(const std::string& bytes) {
  std::string out;
  rvfnjobtpl::detail::EncodeBase64(bytes, out);
  return out;
}

namespace {

struct NoObserver : IRVTargetObserver {
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType, qvstd::CQVString&) override {
    return 0;
  }
};
// Static storage keeps the address handed to GetTargetMgr valid for as long as a manager exists.
NoObserver observer;

// The module is loaded on the first call and not closed, because the factory's code lives in it. A
// failed load throws out of the initializer, which leaves the static unset, so the next call tries
// again.
IPmdDeviceFactory& plugin() {
  static IPmdDeviceFactory* factory = [] {
    std::string error;
    void* module = fd::dynlib::open_path(std::string(VXMI_TEST_PLUGINS) + "/libpmvxmitestdev.so", &error);
    if (module == nullptr) throw std::runtime_error(error);
    auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
    return create ? create(nullptr) : nullptr;
  }();
  return *factory;
}

}  // namespace

Targets::Targets() {
  const qvstd::CQVString path = dir_.path().c_str();
  manager_ = CRVCommonTargetMgr::GetTargetMgr(&path, &observer);
  EXPECT_EQ(manager_->AddTarget(CRVCommonTarget::kDevice, kSysOid, kDeviceHost, target_), NRVResult::kSuccess);
  target_->SetAccountName(kUser);
  target_->SetPassword(kPassword);
  target_->SetKorrinPort(static_cast<unsigned>(simulator().port()));
  id_ = target_->GetTargetID().c_str();
}

// dir_ is destroyed after this body, so the data folder still exists while the manager is torn
// down.
Targets::~Targets() { delete manager_; }

NRVResult::ECode TestTarget::ConnectManagement(IPmdDevice*& device, IPmmPluginManager*& manager,
                                               IKORRINiManagement*& factory, NVxmi::ISoapParameter*& parameter) {
  // Counted before the refusal check, so a refused connection counts too.
  ++connections;
  if (connect_result != NRVResult::kSuccess) return connect_result;
  long rc = 0;
  IPmcNetworkAddress* at = pmc_create_network_address_from(kDeviceHost, 16161, &rc);
  if (!at) return static_cast<NRVResult::ECode>(-61);
  rc = plugin().create_device_object(at, "vxmi-exact", &device);
  // Released before rc is looked at, so the failure return does not leak the address.
  at->release();
  if (rc != 0) return static_cast<NRVResult::ECode>(-61);
  void* out = nullptr;
  if (device->create_interface(NKORRINiAddOn::kManagementId, &out) != 0 || !out)
    return static_cast<NRVResult::ECode>(-61);
  factory = static_cast<IKORRINiManagement*>(out);
  manager = nullptr;
  parameter = factory->create_soap_parameter(&rc);
  if (!parameter) return static_cast<NRVResult::ECode>(-61);
  parameter->set_host(kDeviceHost, static_cast<unsigned short>(simulator().port()), false);
  parameter->set_auth_user(kUser);
  parameter->set_auth_password(kPassword);
  parameter->set_encryption(true);  // the connection turns it off
  return NRVResult::kSuccess;
}

std::unique_ptr<CRVPropertyMapListOrStruct> make_entry(const std::string& identifier, const std::string& owner_type,
                                                       const std::string& owner, const std::string& document) {
  auto entry = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::Structure, K::kJobTemplate);
  // These keys start empty but present: text() then tells a value left unfilled ("") from a key
  // that is not there ("<missing>").
  for (const char* key : {K::kName, K::kDescription, K::kCreationDateTime, K::kModifiedDateTime, K::kRelationID})
    entry->append(new CRVPropertyMapString(key, ""));
  entry->append(new CRVPropertyMapString(K::kIdentifier, identifier.c_str()));
  entry->append(new CRVPropertyMapString(K::kOwnerType, owner_type.c_str()));
  entry->append(new CRVPropertyMapString(K::kOwner, owner.c_str()));
  entry->append(new CRVPropertyMapString(K::kInstructionFile, document.c_str()));
  entry->append(new CRVPropertyMapBool(K::kMailboxIn, false));
  return entry;
}

// The lists come prefilled with alice, bob and box 7. A command that appended the device's ids
// without clearing would leave four users instead of two.
std::unique_ptr<CRVPropertyMapListOrStruct> make_limitation(unsigned long tallyon, const char* device_model) {
  auto limitation = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::Structure, K::kLimitation);
  auto* users = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kUserIDList);
  users->append(new CRVPropertyMapString(K::kUserId, "alice"));
  users->append(new CRVPropertyMapString(K::kUserId, "bob"));
  auto* boxes = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kMailBoxIDList);
  boxes->append(new CRVPropertyMapString(K::kMailBoxId, "7"));
  limitation->append(users);
  limitation->append(boxes);
  limitation->append(new CRVPropertyMapString(K::kDeviceModel, device_model));
  limitation->append(new CRVPropertyMapBool(K::kScannerOption, false));
  limitation->append(new CRVPropertyMapNumberUnsigned(K::kTallyonMode, tallyon));
  limitation->append(new CRVPropertyMapString(K::kAdminName, "admin"));
  return limitation;
}

// A null at any step ends in "<missing>", so a wrong tree fails the comparison instead of crashing
// the test.
qvstd::CQVString text(CRVPropertyMap* node, const char* key) {
  CRVPropertyMapListOrStruct* c = node ? node->getPropertyMapListOrStruct() : nullptr;
  CRVPropertyMap* child = c ? c->find(key) : nullptr;
  CRVPropertyMapString* s = child ? child->getPropertyMapString() : nullptr;
  return s ? s->getValue() : qvstd::CQVString("<missing>");
}

void seed_templates(int count) {
  const std::string document = base64_of(fixture_document());
  std::string templates;
  for (int i = 1; i <= count; ++i) {
    char id[16];
    // Pads to four digits, so 7 gives "jt0007"; even the largest 32-bit int needs 13 bytes with
    // the terminator.
    std::snprintf(id, sizeof id, "jt%04d", i);
    const bool user = i % 2 == 1;
    // The comma goes before each template but the first, and Base64 text needs no JSON escaping. A
    // count of 0 gives an empty array.
    templates += std::string(i > 1 ? "," : "") + "{\"id\": \"" + id + "\", \"header\": \"<jt:JobTemplate/>\"," +
                 "\"document\": \"" + document + "\", \"owner\": {\"type\": \"" + (user ? "UserID" : "MailBoxID") +
                 "\", \"id\": \"" + (user ? "u1" : "7") + "\"}}";
  }
  // next_id follows the last seeded number: three templates give 4.
  simulator().seed("{\"JobTemplate\": {\"templates\": [" + templates + "], \"next_id\": " + std::to_string(count + 1) +
                   "}}");
}

}  // namespace rvfn_test
