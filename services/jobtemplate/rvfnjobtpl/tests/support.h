// Shared pieces of the function module's tests: the device simulator on the
// module's test address, a managed target for it, a function target that
// connects through the test device plug-in and the management-service
// add-on, property-map entries as the job-template service builds them, and
// the job-template fixture document.
#pragma once

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVPropertyMap.h>

#include <fd/devicesim.h>
#include <fd/testsupport.h>

#include <memory>
#include <string>

namespace rvfn_test {

inline constexpr const char* kDeviceHost = "127.0.0.251";
inline constexpr const char* kUser = "jt-admin";
inline constexpr const char* kPassword = "Jt-Adm1n-pa55";
inline constexpr const char* kSysOid = "1.3.6.1.4.1.99999.2.1.7";

fd::test::DeviceSimulator& simulator();

// The job-template fixture document and its Base64 text.
std::string fixture_document();
std::string base64_of(const std::string& bytes);

// A target manager over a data folder of the test's own with one device
// target at the simulator's address (account kUser, management port the
// simulator's); gone with the object.
class Targets {
 public:
  Targets();
  ~Targets();
  const std::string& id() const { return id_; }
  CRVCommonTarget* target() { return target_; }

 private:
  fd::test::TempDir dir_{"rvfnjt"};
  CRVCommonTargetMgr* manager_ = nullptr;
  CRVCommonTarget* target_ = nullptr;
  std::string id_;
};

// A function target whose connection is made through the test device
// plug-in and the add-on (the framework's device access in a test's form);
// CONNECT_RESULT other than 0 refuses the connection with that code.
class TestTarget : public CRVDSJTFunctionTarget {
 public:
  NRVResult::ECode ConnectManagement(IPmdDevice*& device, IPmmPluginManager*& manager, IKORRINiManagement*& factory,
                                     NVxmi::ISoapParameter*& parameter) override;
  using CRVDSJTFunctionTarget::FormatErrorCode;
  NRVResult::ECode connect_result = NRVResult::kSuccess;
  int connections = 0;
};

// A job-template entry with every key, and the owner limits structure.
std::unique_ptr<CRVPropertyMapListOrStruct> make_entry(const std::string& identifier = {},
                                                       const std::string& owner_type = "UserId",
                                                       const std::string& owner = {},
                                                       const std::string& document_base64 = {});
std::unique_ptr<CRVPropertyMapListOrStruct> make_limitation(unsigned long tallyon, const char* device_model = "x");
qvstd::CQVString text(CRVPropertyMap* node, const char* key);

// Seeds the simulator with COUNT templates "jt0001".. whose documents are
// the fixture document, owned alternately by user "u1" and mailbox "7".
void seed_templates(int count);

}  // namespace rvfn_test
