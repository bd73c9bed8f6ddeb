// What the tests of the job-template service plug-in share: a device world
// (managers over a data folder of the test's own, an SNMP agent and the
// device simulator on the test's address) with the plug-in's data, a
// service whose targets run a scripted device, and a private-box double.
#pragma once

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>
#include <rvuijobtpl/IRVPrivateBoxTarget.h>

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/IRVEventObserver.h>
#include <rvcommon/IRVServiceMgrProvider.h>
#include <rvcommon/IRVServiceProvider.h>

#include <device_support.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace fd::test {
class TempDir;
}

namespace jt_test {

QApplication& app();

// The plug-in's test data (defaults for the world's device types).
void InstallServiceData(const std::string& data_folder);

// A job template as the scripted device holds it.
struct Template {
  std::string id, name, owner_type = "UserId", owner, document;
};

// The device behind a scripted function target: its templates, owner lists
// and the answers it gives; every command it was asked, in order.
struct ScriptedDevice {
  std::vector<Template> templates;
  std::vector<std::string> users{"alice"};
  std::string model = "s-model";
  bool scanner = true;
  unsigned tallyon = 0;
  std::string device_type;  // what the type check reads ("" = the target's own)
  long type_read_result = 0;
  // Per command: a status other than 0 to answer instead of doing it.
  std::map<std::string, int> fail;
  int next_id = 100;
  std::vector<std::string> commands;
};

class ScriptedFunction : public CRVDSJTFunctionTarget {
 public:
  explicit ScriptedFunction(ScriptedDevice* device) : device_(device) {}
  EFunctionStatus Run(const char* command, CRVPropertyMap*& map) override;

 private:
  ScriptedDevice* device_;
};

// A target of the scripted device whose editor and Save dialog answer from
// the test.
class ScriptedTarget : public CRVDSJTServiceTarget {
 public:
  explicit ScriptedTarget(ScriptedDevice* device) : device_(device) {}
  long ReadDeviceTypeOID(const qvstd::CQVString& address, qvstd::CQVString& oid) override;
  NRVResult::ECode RunEditor(JobTemplateAttr& attr, qvstd::CQVString& document, qvstd::CQVString& edited) override;
  int RunSaveDialog(JobTemplateAttr& attr) override;

  // The editor's answer (0 saved with EDITED, or a failure) and the Save
  // dialog's mode; what they were shown.
  NRVResult::ECode editor_result = NRVResult::kSuccess;
  std::string edited;
  int save_mode = kSaveLocal;
  int editor_runs = 0;
  std::string editor_document;
  std::vector<std::string> save_dialog_names;
  JobTemplateAttr save_dialog_attr;  // what the last Save dialog was given

 protected:
  NRVResult::ECode CreateFunctionTarget(IRVFunctionTarget*& out) override;

 private:
  ScriptedDevice* device_;
};

class ScriptedService : public CRVDSJTService {
 public:
  ScriptedDevice device;

 protected:
  NRVResult::ECode CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                       IRVServiceTarget*& out) override;
};

class EventObserver : public IRVEventObserver {
 public:
  NRVResult::ECode NotifyEvent() override { return NRVResult::kSuccess; }
  NRVResult::ECode UpdateNotify(int mode, IRVServiceTarget*, qvstd::CQVString path) override {
    updates.push_back(std::to_string(mode) + ":" + path.c_str());
    return NRVResult::kSuccess;
  }
  std::vector<std::string> updates;
};

// The "DeviceSettingPrivateBox" service as the application hands it out,
// with one target for every ID: records every call, "<call>:<keyword>...".
class PrivateBoxDouble : public IRVServiceMgrProvider, public IRVServiceProvider, public IRVPrivateBoxTarget {
 public:
  int GetServiceCount() override { return 1; }
  IRVServiceProvider* GetServiceProvider(const qvstd::CQVString& name) override;
  IRVServiceProvider* GetServiceProvider(int index) override { return index == 0 ? this : nullptr; }
  IRVService* GetService(const qvstd::CQVString&) override { return nullptr; }

  qvstd::CQVString GetServiceName() const override { return "DeviceSettingPrivateBox"; }
  unsigned int GetServiceTargetCount() override { return 1; }
  NRVResult::ECode GetServiceTarget(unsigned int, IRVServiceTargetProvider*& out) override;
  NRVResult::ECode GetServiceTarget(const qvstd::CQVString& id, IRVServiceTargetProvider*& out) override;

  void Reserved1() override { calls.push_back("Reserved1"); }
  void Reserved2() override { calls.push_back("Reserved2"); }
  int UpdateModifiedJTData(CRVTasklineKey& old_key, CRVTasklineKey& new_key) override;
  int ClearAllLinkJT() override;
  int ClearLinkJTList(CRVTasklineKeyList& keys) override;
  int ClearLinkJT(CRVTasklineKey& key) override;
  int UpdateAll() override;
  int OnDeviceTasklineDeleted(CRVTasklineKey& key) override;

  bool present = true;  // false: the application has no such service
  std::vector<std::string> calls;
};

// A device world on HOST with the plug-in's data, a scripted service
// initialised over it with the event observer, and one device target of
// DEVICE_TYPE added to the service.
class ServiceWorld {
 public:
  explicit ServiceWorld(const std::string& host, const char* device_type = rvdevice_test::kTypeV3);
  ~ServiceWorld();

  ScriptedTarget* target() { return target_; }
  ScriptedService& service() { return *service_; }
  ScriptedDevice& device() { return service_->device; }
  rvdevice_test::DeviceWorld& world() { return world_; }

  rvdevice_test::DeviceWorld world_;
  EventObserver events;
  PrivateBoxDouble box;

 private:
  ScriptedService* service_ = nullptr;
  ScriptedTarget* target_ = nullptr;
};

// A private temporary folder of the test's own while the object lives
// (TMPDIR points into a fresh folder), so that the job-template files
// counted there are this test's only.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder();
  ~OwnTemporaryFolder();
  OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
  OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

 private:
  std::unique_ptr<fd::test::TempDir> dir_;
  std::string saved_;
};

// The "JT*.xml" files in the private temporary folder.
int TemporaryTemplates();

// A job-template document (the header library's full-header fixture) with
// NAME as its name, and its Base64 text.
std::string Document(const std::string& name = "Scan to folder", const std::string& lang = "en");
std::string Base64(const std::string& text);

// Entry helpers.
CRVPropertyMapListOrStruct* List(CRVDSJTServiceTarget* target);
CRVPropertyMap* Entry(CRVDSJTServiceTarget* target, unsigned index);
std::string Text(CRVPropertyMap* entry, const char* key);
int Result(CRVPropertyMap* node);

}  // namespace jt_test
