// CRVSearchAddMgr: the controller of "Search and Add Device" for one
// command.  It takes part only for a device service that supports a search
// method, runs the method dialog and then the result dialog around a fresh
// search engine, and hands back every device added meanwhile.
#pragma once

#include "deviceops/CRVSearchMethodMgr.h"
#include "deviceops/CRVSearchTarget.h"

#include <qvstd/CQVString.h>

#include <memory>
#include <vector>

class CRVCommonTargetMgr;
class CRVServiceMgr;
class IRVService;

// The names of the search methods: keys of the method list, compared byte
// for byte and never shown (Shift-JIS texts; "\x8C\x9F\x8D\xF5" is "search").
namespace NRVSearchMethodName {
inline constexpr const char kSnmpUdp[] = "SNMP UDP \x8C\x9F\x8D\xF5";
inline constexpr const char kSnmpIpx[] = "SNMP IPX \x8C\x9F\x8D\xF5";
inline constexpr const char kSalutation[] = "Salutation \x8C\x9F\x8D\xF5";
inline constexpr const char kKorrin[] = "KORRIN \x8C\x9F\x8D\xF5";
inline constexpr const char kPcAgent[] = "PC\x83" "G\x81[\x83W\x83" "F\x83\x93\x83g\x8C\x9F\x8D\xF5";
}  // namespace NRVSearchMethodName

class CRVSearchAddMgr {
 public:
  CRVSearchAddMgr() = default;
  virtual ~CRVSearchAddMgr();
  CRVSearchAddMgr(const CRVSearchAddMgr&) = delete;
  CRVSearchAddMgr& operator=(const CRVSearchAddMgr&) = delete;

  // The whole interaction for the active service of SERVICE_MGR.
  void Run(CRVServiceMgr* service_mgr, CRVCommonTargetMgr* target_mgr);
  // Replaces ENTRIES by the devices added (true) when there are any.
  bool GetAddedTargets(std::vector<CRVAddTargetEntry>& entries) const;

  // The steps of Run.
  bool StartSearch();
  bool CollectSearchMethods(IRVService* service);
  std::vector<qvstd::CQVString>& GetMethodList() { return m_methods; }
  CRVSearchMethodMgr* GetEngine() const { return m_engine.get(); }

 protected:
  // The method dialog, then (after OK) the result dialog.
  virtual void ShowMethodDialog();
  virtual void ShowResultDialog();
  // A new engine (a test may give its own).
  virtual std::unique_ptr<CRVSearchMethodMgr> MakeEngine();

 private:
  CRVServiceMgr* m_pServiceMgr = nullptr;
  CRVCommonTargetMgr* m_pTargetMgr = nullptr;
  IRVService* m_pService = nullptr;
  std::unique_ptr<CRVSearchMethodMgr> m_engine;
  std::vector<qvstd::CQVString> m_methods;
};
