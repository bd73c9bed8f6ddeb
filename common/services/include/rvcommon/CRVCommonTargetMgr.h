// CRVCommonTargetMgr: the process-wide owner of the managed targets, reached
// through its static getter, and their file "Target/Device/BLRVCommonTarget.xml"
// in the data folder.
//
// The targets are kept in one list in the order they were added; each gets a
// unique ID ("D", "H" or "S" and 32 hex digits of a new GUID), addresses are
// unique across all targets (CRVCommonTarget::IsSameAddress), and everyone
// else works on copies.  Lookups by ID and by address answer from indexes
// kept in step with every change; they answer exactly as a walk of the list
// in order would (first match wins).
//
// Threads: a reader-writer lock guards the list, so worker threads may read
// targets while the main thread changes them.  The observer is always called
// with the lock released.  A pointer to a stored target (the AddTarget form
// that hands one out) is the caller's to use only while no other thread uses
// the manager; a caller that sets a new target's fields while other threads
// may read targets adds it with the AddTarget form that takes a FILL.
//
// The file keeps the credentials (password, communities, SNMPv3 pass
// phrases) protected (CRVSecretText); files of versions before "3.0.3" are
// read in their older forms and written protected at the next save.  A
// protected credential that does not unprotect here reads as empty and is
// written back as it was stored while it stays empty
// (CRVCommonTarget::KeepUnreadable).
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/IRVTargetObserver.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class CRVCommonTargetMgr;
class CRVCollaborationServiceTarget;

// Deletes the instance when the library unloads.
class RVCOMMON_EXPORT CRVCommonTargetMgrCleaner {
 public:
  CRVCommonTargetMgrCleaner() = default;
  ~CRVCommonTargetMgrCleaner();
  CRVCommonTargetMgrCleaner(const CRVCommonTargetMgrCleaner&) = delete;
  CRVCommonTargetMgrCleaner& operator=(const CRVCommonTargetMgrCleaner&) = delete;
  void Set(CRVCommonTargetMgr* mgr) { m_pMgr = mgr; }

 private:
  CRVCommonTargetMgr* m_pMgr = nullptr;
};

class RVCOMMON_EXPORT CRVCommonTargetMgr {
 public:
  // The instance whatever the arguments are; when there is none, a new one
  // initialised from DATA_PATH when both arguments are given (also when
  // that fails: see GetInitializeState), else null.
  static CRVCommonTargetMgr* GetTargetMgr(const qvstd::CQVString* data_path, IRVTargetObserver* observer);
  CRVCommonTargetMgr(const CRVCommonTargetMgr&) = delete;
  CRVCommonTargetMgr& operator=(const CRVCommonTargetMgr&) = delete;
  // Deletes every target and unregisters the instance.
  virtual ~CRVCommonTargetMgr();

  // The result of the initialisation at creation; any non-zero state is a
  // failed start (-19: the user cancelled a device-type upgrade).
  NRVResult::ECode GetInitializeState() const { return m_eInitializeState; }
  // Keeps DATA_PATH (with a "/" appended; -2 when then shorter than 3
  // characters) and loads the device file when it exists: 0 without file,
  // -1 when it cannot be opened, else the loader's result.  Targets loaded
  // before a failure stay.
  NRVResult::ECode Initialize(const qvstd::CQVString& data_path);
  // Writes the devices to the device file of the data path.
  NRVResult::ECode SaveFile();
  // Writes the targets of TYPE to PATH: 0; -2 for an unknown type; -26 for
  // a full disk; -1 otherwise.  A failed save leaves an earlier file whole.
  NRVResult::ECode SaveFile(CRVCommonTarget::ETargetType type, qvstd::CQVString path);
  // The "version" of the file last loaded; empty before or without one.
  qvstd::CQVString GetFileVersion() const;

  // Adds a new target of TYPE with a new ID: -17 when a target has the same
  // address, -1 when no ID can be made, -2 for an empty device type.  OUT
  // receives a copy of the stored target.
  NRVResult::ECode AddTarget(CRVCommonTarget::ETargetType type, const qvstd::CQVString& device_type,
                             const qvstd::CQVString& address, CRVCommonTarget& out);
  // The same, with FILL run on the stored target before the lock is
  // released, so that no other thread ever sees the new target without what
  // FILL sets.  FILL must not call the manager.  OUT receives a copy of the
  // filled target.
  NRVResult::ECode AddTarget(CRVCommonTarget::ETargetType type, const qvstd::CQVString& device_type,
                             const qvstd::CQVString& address, const std::function<void(CRVCommonTarget&)>& fill,
                             CRVCommonTarget& out);
  // The same, handing out the stored target itself.
  NRVResult::ECode AddTarget(CRVCommonTarget::ETargetType type, const qvstd::CQVString& device_type,
                             const qvstd::CQVString& address, CRVCommonTarget*& out);
  NRVResult::ECode AddTarget(CRVCommonTarget::ETargetType type, const qvstd::CQVString& device_type,
                             const qvstd::CQVString& address);
  // A new target with SOURCE's type, device type and address (nothing else).
  NRVResult::ECode AddTarget(const CRVCommonTarget& source, CRVCommonTarget& out);
  // Adds under ID without address check (loading): -1 for an empty ID, -17
  // when the ID exists.  OUT may be null.
  NRVResult::ECode AddTarget(CRVCommonTarget::ETargetType type, const qvstd::CQVString& id,
                             const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                             CRVCommonTarget** out);

  // -12 for an unknown ID.
  NRVResult::ECode DeleteTarget(const qvstd::CQVString& id);
  // -2 when INDEX is not below the count.
  NRVResult::ECode DeleteTarget(unsigned int index);
  // Deletes every target in upgrade state 2; 0.
  NRVResult::ECode ReleaseCancelledTargets();

  unsigned int GetTargetCount() const;
  // -2 when INDEX is not below the count.
  NRVResult::ECode GetTargetByIndex(unsigned int index, CRVCommonTarget& out) const;
  // -12 when no target has ID.
  NRVResult::ECode GetTargetByID(const qvstd::CQVString& id, CRVCommonTarget& out) const;
  // 1 when a target has exactly this ID, else 0.
  int IsTargetExist(const qvstd::CQVString& id) const;
  // LIST = copies of every target (of TYPE) in order; 0.
  NRVResult::ECode GetTargetList(CRVCommonTargetList& list) const;
  NRVResult::ECode GetTargetList(CRVCommonTarget::ETargetType type, CRVCommonTargetList& list) const;
  // Whether some target has the same address (the device type takes no
  // part); the forms with OUT copy the first such target, the form with ID
  // leaves out the target of that ID.
  bool IsTargetAddressExist(const qvstd::CQVString& device_type, const qvstd::CQVString& address) const;
  bool IsTargetAddressExist(const qvstd::CQVString& address, CRVCommonTarget& out) const;
  bool IsTargetAddressExist(const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                            CRVCommonTarget& out) const;
  bool IsTargetAddressExist(const qvstd::CQVString& device_type, const qvstd::CQVString& id,
                            const qvstd::CQVString& address) const;
  // The number of targets of exactly DEVICE_TYPE whose address is empty.
  int GetEmptyAddressCount(const qvstd::CQVString& device_type) const;

  // Replaces the stored target of TARGET's ID: -12 when there is none, -17
  // when another target has the new address.  A change of address or device
  // type is told to the observer (with 1 when only the address's letter case
  // changed, else SUPPRESS).  A device moved from CIV 7 or later to a type
  // below 7 falls back from SNMPv3 to SNMPv1 (logged as a warning).
  NRVResult::ECode SetTarget(const CRVCommonTarget& target, int suppress);

  // 0 when OID needs no upgrade; -74 with NEW_OID set when the observer
  // chose a newer type; -19 without observer or when it cancelled; -2 for
  // an empty OID; -1 without device-type manager.
  NRVResult::ECode CheckDeviceTypeUpgradeNeeded(const qvstd::CQVString& oid, const qvstd::CQVString& address,
                                                IRVTargetObserver::EUpgradeType type, qvstd::CQVString& new_oid);

  static CRVCommonTargetMgr* m_pTargetMgr;
  static CRVCommonTargetMgrCleaner m_MgrCleaner;

  static const qvstd::CQVString m_strTargetIDPrefixDevice;
  static const qvstd::CQVString m_strTargetIDPrefixHost;
  static const qvstd::CQVString m_strTargetIDPrefixService;

  // Folders and files below the data path.
  static const char* const STR_PATH_SEPERATOR;
  static const qvstd::CQVString m_strTargetPath;
  static const qvstd::CQVString m_strDevicePath;
  static const qvstd::CQVString m_strPCPath;
  static const qvstd::CQVString m_strServicePath;
  static const qvstd::CQVString STR_DEVICE_TARGET_FILENAME;
  static const qvstd::CQVString STR_PC_TARGET_FILENAME;
  static const qvstd::CQVString STR_SERVICE_TARGET_FILENAME;
  static const qvstd::CQVString STR_CURRENT_VERSION;

  // XML names of the file.
  static const qvstd::CQVString m_strPathRoot;
  static const qvstd::CQVString m_strPathServiceTargetType;
  static const qvstd::CQVString m_strServiceTargetTypeDevice;
  static const qvstd::CQVString m_strServiceTargetTypePC;
  static const qvstd::CQVString m_strServiceTargetTypeService;
  static const qvstd::CQVString m_strPathVersion;
  static const qvstd::CQVString m_strPathCommonTarget;
  static const qvstd::CQVString m_strPathCommonTargetID;
  static const qvstd::CQVString m_strPathAddress;
  static const qvstd::CQVString m_strPathIsAsIdentity;
  static const qvstd::CQVString m_strPathDeviceType;
  static const qvstd::CQVString m_strPathAccountName;
  static const qvstd::CQVString m_strPathPassword;
  static const qvstd::CQVString m_strPathSNMPMode;
  static const qvstd::CQVString m_strPathCommunity;
  static const qvstd::CQVString m_strPathWriteCommunity;
  static const qvstd::CQVString m_strPathSecurityName;
  static const qvstd::CQVString m_strPathSecurityLevel;
  static const qvstd::CQVString m_strPathAuthProtocol;
  static const qvstd::CQVString m_strPathAuthPassword;
  static const qvstd::CQVString m_strPathPrivProtocol;
  static const qvstd::CQVString m_strPathPrivPassword;
  static const qvstd::CQVString m_strPathKorrinPort;
  static const qvstd::CQVString m_strPathSNMPPort;
  static const qvstd::CQVString m_strPathHTTPPort;
  static const qvstd::CQVString m_strPathJTIdInit;

 protected:
  // Stores OBSERVER and initialises from DATA_PATH.
  CRVCommonTargetMgr(const qvstd::CQVString& data_path, IRVTargetObserver* observer);

 private:
  struct Entry {
    CRVCommonTarget* target;
    std::uint64_t order;  // grows with every add: list order
  };
  using Bucket = std::map<std::uint64_t, CRVCommonTarget*>;

  NRVResult::ECode LoadFile(qvstd::CQVString path);
  // Appends the CommonTarget element of TARGET to the file text DOCUMENT
  // (credentials protected); on failure DOCUMENT is left as it was.
  NRVResult::ECode AddTargetNode(CRVCommonTarget* target, std::string& document);
  static int CheckFileExist(qvstd::CQVString path);
  static bool GenerateTargetID(CRVCommonTarget::ETargetType type, qvstd::CQVString& id);

  // The common work of the adds; the caller holds the lock for writing.
  NRVResult::ECode AddTarget(const qvstd::CQVString& id, CRVCommonTarget::ETargetType type,
                             const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                             CRVCommonTarget** out);
  NRVResult::ECode AddNewTarget(CRVCommonTarget::ETargetType type, const qvstd::CQVString& device_type,
                                const qvstd::CQVString& address, CRVCommonTarget** out);
  NRVResult::ECode DeleteTargetAt(std::size_t index);
  NRVResult::ECode AddCollaborationServiceTarget(const CRVCommonTarget* target, CRVCollaborationServiceTarget** out);
  NRVResult::ECode DeleteCollaborationServiceTarget(const CRVCommonTarget* target);

  // Lookups for callers holding the lock.
  CRVCommonTarget* FindByID(const std::string& id) const;
  // The first target in list order with the same address as ADDRESS whose
  // ID is not EXCEPT_ID (when given).
  CRVCommonTarget* FindByAddress(const qvstd::CQVString& address, const qvstd::CQVString* except_id) const;
  void IndexTarget(CRVCommonTarget* target, std::uint64_t order);
  void UnindexTarget(CRVCommonTarget* target, std::uint64_t order);

  std::vector<Entry> m_targets;
  IRVTargetObserver* m_pObserver = nullptr;
  qvstd::CQVString m_strDataPath;
  NRVResult::ECode m_eInitializeState = NRVResult::kSuccess;
  qvstd::CQVString m_strFileVersion;

  std::uint64_t m_nNextOrder = 0;
  std::unordered_map<std::string, Bucket> m_byID;
  std::unordered_map<std::string, Bucket> m_byAddress;          // by address key
  std::unordered_map<std::string, int> m_emptyAddressCount;     // by device type
  std::unordered_map<const CRVCommonTarget*, std::uint64_t> m_order;
  // The list's reader-writer lock.  The thread holding it for writing may
  // read again without waiting for itself: adding or deleting a target
  // calls the collaboration service, which reads the target back.
  class WriterReentrantMutex {
   public:
    void lock() {
      m_mutex.lock();
      m_writer.store(std::this_thread::get_id());
    }
    void unlock() {
      m_writer.store(std::thread::id());
      m_mutex.unlock();
    }
    void lock_shared() {
      if (m_writer.load() != std::this_thread::get_id()) m_mutex.lock_shared();
    }
    void unlock_shared() {
      if (m_writer.load() != std::this_thread::get_id()) m_mutex.unlock_shared();
    }

   private:
    std::shared_mutex m_mutex;
    std::atomic<std::thread::id> m_writer{};
  };
  mutable WriterReentrantMutex m_lock;
};
