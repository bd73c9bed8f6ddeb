// CRVSearchMethodMgr: the engine of "Search and Add Device".  For one
// command it holds the search condition (the UDP addresses, the broadcast
// first, and the time-out), runs the SNMP finds (on the result dialog's
// worker thread; the finds of the addresses may run side by side, their
// devices are still taken one address after another, in list order), keeps
// one record per usable device (identity read, duplicates by MAC address,
// unsupported types and devices the active service manages dropped), and
// adds the device the user checked to the active service or to every device
// service, through the attribute-reading progress dialog when asked, with
// its reports.
//
// The dialogs and reports it opens are virtual steps, so that a test can
// answer them; every message goes through ShowSearchMessage.
#pragma once

#include "deviceops/CRVSearchTarget.h"

#include <qvstd/CQVString.h>
#include <rvcommon/NRVResult.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CRVCommonTargetMgr;
class CRVServiceMgr;
class IPmdObject;
class IRVService;

// One device that services declined: "<name> : <address>" and the display
// names of the services.
struct CRVAddRefusal {
  qvstd::CQVString strKey;
  std::vector<qvstd::CQVString> services;
};

// One device queued for the attribute-reading progress dialog: the found
// record and the services to add it to, the active one at ACTIVE_INDEX.
struct CRVSearchAddJob {
  CRVSearchTarget record;
  std::vector<IRVService*> services;
  int activeIndex = -1;
};

// Shows TEXT in a message box of TYPE (fd::ui MB_* bits): with USE_CAPTION
// owned by the active window and titled with its caption (at most 257
// characters), else the program's own box.  The answer (fd::ui ID*).
int ShowSearchMessage(bool use_caption, const qvstd::CQVString& text, unsigned type);
// The report of services that added a device without its latest attributes
// (caption "Add Device"), DETAILS below its heading.
void ShowAttributeFailureReport(const qvstd::CQVString& details);

class CRVSearchMethodMgr {
 public:
  // One device a find answered, with its identity read and its reported
  // sysObjectID, not yet mapped to a device type.
  struct CFoundDevice {
    std::unique_ptr<CRVSearchTarget> record;
    qvstd::CQVString sysObjectID;
  };

  // Property and class identifiers read from a found device.
  static constexpr unsigned long kProductNameProperty = 256;
  static constexpr unsigned long kNameProperty = 257;
  static constexpr unsigned long kLocationProperty = 258;
  static constexpr unsigned long kEthernetClass = 0x4f00;
  static constexpr unsigned long kEthernetAddressProperty = 0x4f00;
  // The longest wait one search makes, whatever time-out was stored.
  static constexpr unsigned long kMaxTimeOutMs = 3600UL * 1000UL;

  CRVSearchMethodMgr();
  virtual ~CRVSearchMethodMgr();
  CRVSearchMethodMgr(const CRVSearchMethodMgr&) = delete;
  CRVSearchMethodMgr& operator=(const CRVSearchMethodMgr&) = delete;

  void SetService(IRVService* service) { m_pService = service; }
  IRVService* GetService() const { return m_pService; }
  void SetTargetMgr(CRVCommonTargetMgr* mgr) { m_pTargetMgr = mgr; }
  void SetServiceMgr(CRVServiceMgr* mgr) { m_pServiceMgr = mgr; }

  // Stores the time-out; the address list becomes "255.255.255.255"
  // followed by SUBNETS in their order.
  void SetUdpCondition(int timeout_seconds, const std::vector<qvstd::CQVString>& subnets);
  const std::vector<qvstd::CQVString>& GetUdpAddressList() const { return m_udpAddresses; }
  int GetUdpTimeOut() const { return m_nUdpTimeOut; }
  // The wait of one find for a time-out in seconds: in-range values times
  // 1000, anything else held between 0 and kMaxTimeOutMs.
  static unsigned long TimeOutMs(long long seconds);

  // One SNMP find to ADDRESS and the identity of every device found, each
  // device offered to AddFoundTarget in the find's order; 0, or -1 when the
  // find cannot be set up or run.  Takes the find StartFinds started for
  // ADDRESS (waiting for its end) when there is one, else runs it now.
  // Runs on the worker thread.
  virtual long SearchSnmp(const qvstd::CQVString& address);
  // Starts the finds of ADDRESSES side by side, each reading the identity of
  // its devices, so that their waits overlap: the limited broadcast has no
  // host list to wait for and always takes its whole time-out, and the
  // subnets after it no longer wait behind it.  Nothing of the engine's
  // state changes until SearchSnmp takes them.  Finds still running from an
  // earlier start are dropped first.
  void StartFinds(const std::vector<qvstd::CQVString>& addresses);
  // Waits for the started finds that SearchSnmp has not taken and drops
  // their devices (a cancelled search; the destructor does it too).
  void DropStartedFinds();

  std::vector<CRVSearchTarget*>& GetFoundTargets() { return m_found; }
  void SelectTarget(CRVSearchTarget* target);
  void DeselectTarget(CRVSearchTarget* target);
  // Empties the selection and deletes every found record.
  void ClearResults();

  // Adds the selected device(s): 0 done (reports shown), -1 failed or a
  // duplicate was reported, -2 nothing selected, -19 cancelled.
  long AddSelectedTargets();
  // Adds RECORD's managed target to SERVICE (called by the progress dialog
  // for each of its pairs, too): the service's answer; 0 and -25 append an
  // added entry.
  NRVResult::ECode AddToService(IRVService* service, CRVSearchTarget* record);

  // The filter every found record passes (takes RECORD when it returns true).
  virtual bool AddFoundTarget(CRVSearchTarget* record);

  void SetAddToAllServices(bool on) { m_bAddToAllServices = on; }
  void SetReadLatestAttributes(bool on) { m_bReadLatestAttributes = on; }
  bool GetReadLatestAttributes() const { return m_bReadLatestAttributes; }
  bool IsDeviceAnswered() const { return m_bDeviceAnswered; }
  void ClearDeviceAnswered() { m_bDeviceAnswered = false; }
  bool IsDuplicateFound() const { return m_bDuplicateFound; }
  void ClearDuplicateFound() { m_bDuplicateFound = false; }
  const std::vector<CRVAddTargetEntry>& GetAddedEntries() const { return m_added; }
  const std::vector<CRVAddRefusal>& GetRefusals() const { return m_refusals; }

  // The report texts.
  static qvstd::CQVString RefusalText(const std::vector<CRVAddRefusal>& refusals);
  // String 62026 with the sorted warning lines, each followed by "\n".
  static qvstd::CQVString AttributeFailureText(std::vector<qvstd::CQVString> lines);
  // "<type name> : <address>" of every added entry, each line once.
  std::vector<qvstd::CQVString> GetAddedDeviceLines() const;

 protected:
  // The network part of one SNMP find to ADDRESS: DEVICES receives every
  // device that answered and whose identity (sysObjectID, name, location,
  // MAC address) could be read, in the find's order; 0, or -1 when the find
  // cannot be set up or run.  Runs on several threads at once (StartFinds);
  // the engine's own version reads one device at a time.
  virtual long FindDevices(const qvstd::CQVString& address, std::vector<CFoundDevice>& devices);

  // The attribute question: fd::ui::IDOK (read), IDNO (add without), IDCANCEL.
  virtual int AskAttributeReading();
  // Runs the queued jobs in the progress dialog with this engine as owner:
  // 0, -25 (some attributes missing) or -1.
  virtual long RunProgress(const std::vector<CRVSearchAddJob>& jobs);
  // The reports, each modal.
  virtual void ShowDuplicateReport(const std::vector<qvstd::CQVString>& texts);
  virtual void ShowRefusalReport(const qvstd::CQVString& text);
  virtual void ShowAddedReport(const std::vector<qvstd::CQVString>& lines);
  // The report of services that added a device without its latest
  // attributes (ShowAttributeFailureReport).
  virtual void ShowAttributeReport(const qvstd::CQVString& details);

 private:
  bool ReadDeviceInfo(IPmdObject* object, CRVSearchTarget* record);
  long ReadMACAddress(IPmdObject* object, CRVSearchTarget* record);
  bool IsDeviceTypeSupported(CRVSearchTarget* record) const;
  bool IsManagedInService(CRVSearchTarget* record);
  bool IsTargetInUse(const qvstd::CQVString& id, const qvstd::CQVString& device_type) const;
  // FOUND false when reading the managed targets failed; the answer tells
  // whether a target with RECORD's address exists.
  bool FindManagedTarget(CRVSearchTarget* record, bool& found);
  bool CreateManagedTarget(CRVSearchTarget* record);
  long AddToAllServices(CRVSearchTarget* record, IRVService*& failed);
  NRVResult::ECode AddWithAttributes(CRVSearchTarget* record);
  bool CanAddToService(IRVService* service, CRVSearchTarget* record);
  CRVSearchAddJob MakeJob(CRVSearchTarget* record) const;
  void DiscardProgress();
  void ShowDuplicates();
  void ShowRefusals();
  void ShowAttributeFailures();
  qvstd::CQVString ServiceItemName(IRVService* service) const;
  qvstd::CQVString ServiceDisplayName(IRVService* service) const;

  std::vector<CRVAddRefusal> m_refusals;
  bool m_bQuestionAsked = false;
  std::vector<qvstd::CQVString> m_duplicates;
  std::vector<qvstd::CQVString> m_attributeWarnings;
  std::vector<CRVSearchAddJob> m_jobs;  // the progress run being prepared
  bool m_bProgress = false;           // a progress run was created
  bool m_bDuplicateFound = false;
  CRVCommonTargetMgr* m_pTargetMgr = nullptr;
  bool m_bDeviceAnswered = false;
  bool m_bAddToAllServices = false;
  bool m_bReadLatestAttributes = false;
  CRVServiceMgr* m_pServiceMgr = nullptr;
  std::vector<qvstd::CQVString> m_udpAddresses;
  std::vector<CRVAddTargetEntry> m_added;
  int m_nUdpTimeOut = 10;
  std::vector<CRVSearchTarget*> m_found;
  std::vector<CRVSearchTarget*> m_selected;
  IRVService* m_pService = nullptr;

  // A find started by StartFinds: its result and its devices.
  struct CFindRun {
    long result = -1;
    std::vector<CFoundDevice> devices;
  };
  std::vector<std::pair<qvstd::CQVString, std::future<CFindRun>>> m_started;
  // Held by FindDevices except while it waits for answers: the plug-in
  // managers and device objects of finds running side by side are used
  // one at a time.
  std::mutex m_readLock;
};
