/*
 * Implements a service plug-in whose answers are steered, and whose calls are recorded, through a
 * TestServiceProbe. Each service copies the module-wide defaults when it is constructed, and the
 * targets it creates refer to that copy, so a knob changed later through Probe() takes effect at
 * the next call. Most overrides note the call, give the forced answer if one is set, and otherwise
 * pass on to the framework's base class. Paper is the exception in storage: its two numbers are
 * written and read as one text.
 */
#include "test_service.h"

#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVSimpleAdjustContext.h>

#include <cstdio>
#include <string>

using NRVResult::ECode;
using qvstd::CQVString;

namespace {

class TestFunctionTarget : public CRVCommonFunctionTarget {
 public:
  const char* GetTargetFunctionName() override { return CTestService::kFunctionName; }
};

// Holds a reference to the service's probe, not a copy, so a target must not be used after its
// service is gone.
class TestServiceTarget : public CRVCommonServiceTarget {
 public:
  explicit TestServiceTarget(TestServiceProbe& probe) : m_probe(probe) {}

  CRVDisplayPropertyMap::EStateType GetEditStatus() override {
    for (const std::string& id : m_probe.edited_targets)
      if (id == GetTargetID().c_str()) return CRVDisplayPropertyMap::TemporarilyModified;
    return CRVCommonServiceTarget::GetEditStatus();
  }

  NRVResult::ECode GetLimitationPath(CQVString& out) override {
    out = m_probe.upgradable_path.c_str();
    return NRVResult::kSuccess;
  }
  // Inside the limitation only Paper and what it holds take stored values.
  NRVResult::ECode IsUpgradable(CRVPropertyMap* node) override {
    if (!node) return NRVResult::kNotUpgradable;
    const std::string path = node->getFullPathWithoutNo().c_str();
    // rfind with position 0 can match only at the start, which makes this a prefix test:
    // Root/Paper/Width passes and Root/Port does not.
    return path.rfind("Root/Paper", 0) == 0 ? NRVResult::kSuccess : NRVResult::kNotUpgradable;
  }
  // Records the call; a device type that may not keep passwords gets the
  // stored one cleared.
  NRVResult::ECode AdjustPropertyMap(CRVDeviceTypeDefault*, CRVPropertyMap* map, CRVAdjustContext* context) override {
    TestAdjustRecord record;
    record.target_id = GetTargetID().c_str();
    // The context's kind is tested before each static_cast. A null context or one of another kind
    // leaves the record's defaults in place, so clear_job_template stays -1 unless an import
    // context is given.
    if (context && context->IsKindOf(&CRVSimpleAdjustContext::classCRVSimpleAdjustContext)) {
      auto* simple = static_cast<CRVSimpleAdjustContext*>(context);
      record.operation = simple->GetOperation();
      record.file_version = simple->GetFileVersion().c_str();
      record.clear_password = simple->GetClearPasswordStatus();
      if (record.clear_password && map) {
        if (CRVPropertyMap* password = map->getNodeByPath("Root/Password"))
          if (auto* text = password->getPropertyMapString()) {
            // Value and origin are cleared together, so the old password remains in neither and
            // the two do not differ.
            text->setValue("");
            text->setValueOrigin("");
          }
      }
    }
    if (context && context->IsKindOf(&CRVImportAdjustContext::classCRVImportAdjustContext))
      record.clear_job_template = static_cast<CRVImportAdjustContext*>(context)->IsClearJobTemplate();
    // Recorded before the answer is given, so calls that are made to fail are listed too.
    m_probe.adjusts.push_back(record);
    return static_cast<ECode>(m_probe.adjust_answer);
  }

 protected:
  NRVResult::ECode CreateFunctionTarget(IRVFunctionTarget*& out) override {
    auto* function = new TestFunctionTarget();
    function->SetTargetID(GetTargetID());
    out = function;
    return NRVResult::kSuccess;
  }

 private:
  TestServiceProbe& m_probe;
};

// Gives null both when the child is absent and when it is not an unsigned number.
CRVPropertyMapNumberUnsigned* Dimension(CRVPropertyMapListOrStruct* paper, const char* name) {
  CRVPropertyMap* node = paper->find(name, CRVPropertyMap::NumberUnsigned);
  return node ? node->getPropertyMapNumberUnsigned() : nullptr;
}

}  // namespace

namespace {
// One object for the whole module. Changing it affects services constructed afterwards, not those
// that already hold their copy.
TestServiceProbe g_defaults;
}  // namespace

RV_SERVICE_FACTORY TestServiceProbe* TestServiceDefaults() { return &g_defaults; }

CTestService::CTestService() : m_probe(g_defaults) {}

// The hook runs first, then a forced answer ends the call before the base class has done anything.
// Managed devices are added only after the base has succeeded, and the result of each addition is
// ignored, so one refused device does not fail the start.
ECode CTestService::Initialize(CQVString& data_path, IRVEventObserver* observer) {
  if (m_probe.work_hook) m_probe.work_hook("Initialize");
  if (m_probe.initialize_answer != 0) return static_cast<ECode>(m_probe.initialize_answer);
  const ECode rc = CRVCommonService::Initialize(data_path, observer);
  if (rc != NRVResult::kSuccess || !m_probe.add_managed_devices) return rc;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  for (unsigned i = 0; targets && i < targets->GetTargetCount(); ++i) {
    CRVCommonTarget target;
    IRVServiceTarget* held = nullptr;
    // A failed FindServiceTarget means the service does not hold this device yet; without the
    // test, devices the base has already set up would be added a second time.
    if (targets->GetTargetByIndex(i, target) == NRVResult::kSuccess &&
        FindServiceTarget(target.GetTargetID(), held) != NRVResult::kSuccess)
      AddServiceTarget(target.GetTargetID(), IRVServiceTarget::Other, false);
  }
  return NRVResult::kSuccess;
}

ECode CTestService::Finalize(EFinalizeMode mode) {
  // Counted before the hook and the forced answer, so refused calls count as well. Because the
  // answer is read after the hook, the hook itself can still set finalize_answer.
  ++m_probe.finalize_calls;
  if (m_probe.finalize_hook) m_probe.finalize_hook();
  if (m_probe.finalize_answer != 0) return static_cast<ECode>(m_probe.finalize_answer);
  return CRVCommonService::Finalize(mode);
}

int CTestService::IsNewPropertyAdded() {
  // Any negative knob value leaves the decision to the base.
  return m_probe.new_property_answer >= 0 ? m_probe.new_property_answer : CRVCommonService::IsNewPropertyAdded();
}

CQVString CTestService::GetServiceName() const { return kName; }

IRVService::EServiceTargetType CTestService::GetServiceTargetType() { return kServiceTargetDevice; }

TestServiceProbe& CTestService::Probe() { return m_probe; }

// "Reads" the device: the target's Name becomes "read from device".
bool CTestService::IsSearchMethodSupported(ESearchMethodType method) {
  return method == kSearchSNMPOverUDP && m_probe.search_udp;
}

int CTestService::IsTargetAddAllowed(CQVString) { return m_probe.refuse_target_add ? 0 : 1; }

ECode CTestService::IsDeviceTypeChangeAllowed(const CRVCommonTarget&, const CQVString&, CQVString& message) {
  // The message is overwritten whatever the answer is, so it becomes empty when no text was set.
  message = m_probe.type_change_message.c_str();
  return static_cast<ECode>(m_probe.type_change_answer);
}

int CTestService::IsPasswordWarningNeeded(CQVString& text) {
  text = m_probe.password_warning.c_str();
  return m_probe.password_warning.empty() ? 0 : 1;
}

ECode CTestService::GetProperty(IRVServiceTarget* target) {
  ++m_probe.get_property_calls;
  // The hook takes precedence over get_property_answer and replaces the simulated read entirely,
  // but the call has already been counted.
  if (m_probe.get_property_hook) return static_cast<ECode>(m_probe.get_property_hook(target));
  if (m_probe.get_property_answer != 0) return static_cast<ECode>(m_probe.get_property_answer);
  // A null target or one of a foreign class gives null here and ends in kFailed below, before
  // anything has been changed.
  auto* common = dynamic_cast<CRVCommonServiceTarget*>(target);
  CRVPropertyMap* name = common && common->GetPropertyMap() ? common->GetPropertyMap()->getNodeByPath("Root/Name")
                                                            : nullptr;
  if (!name || !name->getPropertyMapString()) return NRVResult::kFailed;
  name->getPropertyMapString()->setValue("read from device");
  // Setting the origin along with the value makes the text count as the device's own state and not
  // as an edit.
  name->getPropertyMapString()->setValueOrigin("read from device");
  common->SetSourceType(IRVServiceTarget::Active);
  return NRVResult::kSuccess;
}

ECode CTestService::AddServiceTarget(const CQVString& id, IRVServiceTarget::ESourceType source,
                                     bool read_attributes, IRVServiceTarget*& out) {
  // Recorded before any refusal, so add_calls lists attempts, not successful additions.
  m_probe.add_calls.push_back(std::string(id.c_str()) + ":" + std::to_string(source) + ":" +
                              (read_attributes ? "1" : "0"));
  if (!m_probe.add_answers.empty()) {
    // Each call uses up one entry, and a zero passes that call to the base. With {0, 5} the first
    // call goes to the base, the second answers 5, and the third finds the list empty and goes to
    // the base again.
    const int answer = m_probe.add_answers.front();
    m_probe.add_answers.erase(m_probe.add_answers.begin());
    if (answer != 0) return static_cast<ECode>(answer);
  }
  return CRVCommonService::AddServiceTarget(id, source, read_attributes, out);
}

ECode CTestService::DeleteServiceTarget(IRVServiceTarget* target) {
  // Only a target the service holds is read: a caller may pass one that is gone.
  for (unsigned i = 0; target && i < GetServiceTargetCount(); ++i) {
    IRVServiceTarget* held = nullptr;
    // Compares addresses only; target is dereferenced once it is known to be held. The identifier
    // is noted before the base call, as the object may no longer exist afterwards.
    if (GetServiceTargetByIndex(i, held) == NRVResult::kSuccess && held == target) {
      m_probe.delete_calls.push_back(target->GetTargetID().c_str());
      break;
    }
  }
  return CRVCommonService::DeleteServiceTarget(target);
}

bool CTestService::IsDeviceTypeSupported(const CQVString& oid) {
  for (const std::string& type : m_probe.unsupported_types)
    if (type == oid.c_str()) return false;
  return CRVCommonService::IsDeviceTypeSupported(oid);
}

ECode CTestService::OnBeginImport(const CQVString& file_version, int mode) {
  // Runs before the record is made, so a hook that looks at begin_imports does not yet see this
  // call.
  if (m_probe.work_hook) m_probe.work_hook("OnBeginImport");
  m_probe.begin_imports.push_back(std::string(file_version.c_str()) + ":" + std::to_string(mode));
  return static_cast<ECode>(m_probe.begin_import_answer);
}

ECode CTestService::OnBeginLoad(const CQVString& file_version) {
  m_probe.begin_load_versions.push_back(file_version.c_str());
  return static_cast<ECode>(m_probe.begin_load_answer);
}

// Paper is stored as "<Width>x<Height>" in its value element.
ECode CTestService::LoadCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                   CRVPropertyMapListOrStruct* node) {
  // Nodes other than Paper are declined without being counted.
  if (!node || node->getAttrName() != "Paper") return NRVResult::kNotSupported;
  ++m_probe.customized_loads;
  CQVString text;
  if (!reader->GetNodeValue(element, text)) return NRVResult::kFailed;
  unsigned width = 0, height = 0;
  char end = 0;
  // The extra %c detects trailing characters: "210x297" converts two items and is accepted,
  // "210x297mm" converts three and "210" only one, so both are bad data. A trailing blank is
  // refused too, since %c does not skip white space.
  if (std::sscanf(text.c_str(), "%ux%u%c", &width, &height, &end) != 2) return NRVResult::kBadData;
  // The old children are dropped only after the text has been parsed, so a bad text leaves the
  // node as it was.
  node->clear_all();
  node->append(new CRVPropertyMapNumberUnsigned("Width", width));
  node->append(new CRVPropertyMapNumberUnsigned("Height", height));
  return NRVResult::kSuccess;
}

ECode CTestService::SaveCustomized(CRVXMLReader* reader, const IXMLDOMNode* element,
                                   CRVPropertyMapListOrStruct* node) {
  if (!node || node->getAttrName() != "Paper") return NRVResult::kNotSupported;
  ++m_probe.customized_saves;
  CRVPropertyMapNumberUnsigned* width = Dimension(node, "Width");
  CRVPropertyMapNumberUnsigned* height = Dimension(node, "Height");
  // Both numbers are required before anything is written, so a failure here leaves the element
  // untouched. With 210 and 297 the text becomes "210x297", the exact form LoadCustomized accepts.
  if (!width || !height) return NRVResult::kFailed;
  const std::string text = std::to_string(width->getValue()) + "x" + std::to_string(height->getValue());
  return reader->SetNodeValue(element, text.c_str()) ? NRVResult::kSuccess : NRVResult::kFailed;
}

ECode CTestService::CreateServiceTarget(const CQVString& id, CRVPropertyMap* map, IRVServiceTarget*& out) {
  if (m_probe.create_target_answer != 0) return static_cast<ECode>(m_probe.create_target_answer);
  auto* target = new TestServiceTarget(m_probe);
  target->SetTargetID(id);
  target->SetPropertyMap(map);
  // Identifier and map are set beforehand so that Initialize works on a complete target.
  const ECode rc = target->Initialize(this, GetEventObserver());
  if (rc != NRVResult::kSuccess) {
    // The map is detached before destroy(), so the target goes away without it and a caller that
    // sees the failure still has its map. out is not touched in that case.
    target->SetPropertyMap(nullptr);
    target->destroy();
    return rc;
  }
  out = target;
  return NRVResult::kSuccess;
}

// Supplies a text for one code itself and leaves the others to the base.
ECode CTestService::GetCodeString(int code, CQVString& out) {
  if (code == 2) {
    out = "failed";
    return NRVResult::kSuccess;
  }
  return CRVCommonService::GetCodeString(code, out);
}

// The new service takes its copy of the defaults at this moment, so they have to be set before the
// factory is called if Initialize is to see them.
RV_SERVICE_FACTORY IRVService* CreateRVService() { return new CTestService(); }
