// The test service plug-in: a module exporting CreateRVService with a
// service and a service-target class derived from the framework's bases,
// and its installation data (data/: supported device types, defaults per
// device type, the display style).  Tests of the framework and of the
// modules above it load it through fd::dynlib and run the whole lifecycle
// against the real managers.
//
// The service is named "TestService" and handles devices.  Its targets'
// maps hold Name, Password (a security string), Port, Enabled, the List
// Hosts of Host items and the Structure Paper, which the service stores in
// its own form "<Width>x<Height>" through LoadCustomized/SaveCustomized.
// Its function target is named "TestFunction".
//
// A test reaches the knobs and records below through the service's Probe(),
// a virtual operation (so no symbol of the module is linked): cast the
// IRVService* the factory gave to CTestService*.  To extend the plug-in for
// another module's tests, add knobs or records to TestServiceProbe and
// overrides to the classes in test_service.cpp; keep the data files valid
// for the tests already using them.
#pragma once

#include <rvcommon/CRVCommonService.h>

#include <functional>
#include <string>
#include <vector>

// One call of a service target's AdjustPropertyMap.
struct TestAdjustRecord {
  std::string target_id;
  int operation = 0;
  std::string file_version;
  bool clear_password = false;
  int clear_job_template = -1;  // of an import's context; -1 for other contexts
};

struct TestServiceProbe {
  // Knobs.
  int get_property_answer = 0;   // what GetProperty answers
  int begin_load_answer = 0;     // what OnBeginLoad answers
  int adjust_answer = 0;         // what AdjustPropertyMap answers
  std::string upgradable_path;   // limitation path of the targets ("" none)
  int begin_import_answer = 0;   // what OnBeginImport answers
  int create_target_answer = 0;  // non-zero: CreateServiceTarget refuses with it
  int initialize_answer = 0;     // non-zero: Initialize answers it and does nothing
  int finalize_answer = 0;       // non-zero: Finalize answers it and saves nothing
  bool add_managed_devices = false;  // Initialize adds every managed device it lacks
  int new_property_answer = -1;  // what IsNewPropertyAdded answers; -1: the base's answer
  bool search_udp = false;       // IsSearchMethodSupported answers true for the UDP search
  bool refuse_target_add = false;  // IsTargetAddAllowed refuses every target
  int type_change_answer = 0;    // what IsDeviceTypeChangeAllowed answers, with the message below
  std::string type_change_message;
  std::string password_warning;  // IsPasswordWarningNeeded: the text (needed when not empty)
  // Called (on the caller's thread) by GetProperty before anything else;
  // when set, its answer is GetProperty's.
  std::function<int(IRVServiceTarget*)> get_property_hook;
  // Called (on the caller's thread) by Finalize before anything else.
  std::function<void()> finalize_hook;
  // Called (on the caller's thread) by Initialize and OnBeginImport before
  // anything else, with the operation's name.
  std::function<void(const std::string&)> work_hook;
  // Answers of AddServiceTarget (the overload with a target out) in order;
  // a non-zero answer refuses the call with it.  Empty: the base decides.
  std::vector<int> add_answers;
  // Device types IsDeviceTypeSupported refuses (others: the base decides).
  std::vector<std::string> unsupported_types;
  // Identifiers of managed targets whose service targets have unsaved edits
  // (GetEditStatus answers TemporarilyModified).
  std::vector<std::string> edited_targets;
  // Records.
  int get_property_calls = 0;
  std::vector<std::string> begin_load_versions;
  std::vector<std::string> begin_imports;  // "<file version>:<mode>"
  int customized_loads = 0;
  int customized_saves = 0;
  std::vector<TestAdjustRecord> adjusts;
  int finalize_calls = 0;
  std::vector<std::string> add_calls;     // "<target id>:<source type>:<read attributes 0/1>"
  std::vector<std::string> delete_calls;  // target ids removed by DeleteServiceTarget(target)
};

// The knobs every new service object of the module starts from: a test
// that loads the module itself (the same module the application then loads)
// sets them before the application creates its services, so that knobs read
// during Initialize apply.  Exported unmangled as "TestServiceDefaults".
using PFN_TestServiceDefaults = TestServiceProbe* (*)();
inline constexpr const char kTestServiceDefaultsName[] = "TestServiceDefaults";

class CTestService : public CRVCommonService {
 public:
  static constexpr const char* kName = "TestService";
  static constexpr const char* kFunctionName = "TestFunction";

  CTestService();

  NRVResult::ECode Initialize(qvstd::CQVString& data_path, IRVEventObserver* observer) override;
  NRVResult::ECode Finalize(EFinalizeMode mode) override;
  int IsNewPropertyAdded() override;
  qvstd::CQVString GetServiceName() const override;
  EServiceTargetType GetServiceTargetType() override;
  NRVResult::ECode GetProperty(IRVServiceTarget* target) override;
  bool IsSearchMethodSupported(ESearchMethodType method) override;
  int IsTargetAddAllowed(qvstd::CQVString id) override;
  NRVResult::ECode IsDeviceTypeChangeAllowed(const CRVCommonTarget& target, const qvstd::CQVString& new_device_type,
                                             qvstd::CQVString& message) override;
  int IsPasswordWarningNeeded(qvstd::CQVString& text) override;
  using CRVCommonService::AddServiceTarget;
  NRVResult::ECode AddServiceTarget(const qvstd::CQVString& id, IRVServiceTarget::ESourceType source,
                                    bool read_attributes, IRVServiceTarget*& out) override;
  using CRVCommonService::DeleteServiceTarget;
  NRVResult::ECode DeleteServiceTarget(IRVServiceTarget* target) override;
  bool IsDeviceTypeSupported(const qvstd::CQVString& oid) override;
  NRVResult::ECode OnBeginLoad(const qvstd::CQVString& file_version) override;
  NRVResult::ECode OnBeginImport(const qvstd::CQVString& file_version, int mode) override;
  NRVResult::ECode LoadCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                  CRVPropertyMapListOrStruct* node) override;
  NRVResult::ECode SaveCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                  CRVPropertyMapListOrStruct* node) override;

  // The knobs and records of this service object.
  virtual TestServiceProbe& Probe();

 protected:
  NRVResult::ECode CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                       IRVServiceTarget*& out) override;
  NRVResult::ECode GetCodeString(int code, qvstd::CQVString& out) override;

 private:
  TestServiceProbe m_probe;
};
