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
  // Records.
  int get_property_calls = 0;
  std::vector<std::string> begin_load_versions;
  std::vector<std::string> begin_imports;  // "<file version>:<mode>"
  int customized_loads = 0;
  int customized_saves = 0;
  std::vector<TestAdjustRecord> adjusts;
};

class CTestService : public CRVCommonService {
 public:
  static constexpr const char* kName = "TestService";
  static constexpr const char* kFunctionName = "TestFunction";

  qvstd::CQVString GetServiceName() const override;
  EServiceTargetType GetServiceTargetType() override;
  NRVResult::ECode GetProperty(IRVServiceTarget* target) override;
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
