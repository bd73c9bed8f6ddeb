// CRVDeviceTypeMgr: the process-wide registry of the known device types,
// reached through its static getter.
//
// On creation it reads the device-type file of the data folder and asks the
// device plug-in manager which device identifiers the installed device
// plug-ins serve.  Lookups hand out copies.  OIDs are compared by whole
// components: a type ID is compatible with an OID that equals it or
// continues it after a ".".  The instance registers itself as the one
// instance when constructed and unregisters when destroyed; it is deleted
// when the library unloads.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <string>
#include <unordered_map>
#include <vector>

class CRVDeviceTypeMgr;

// Deletes the instance when the library unloads.
class RVCOMMON_EXPORT CRVDeviceTypeMgrCleaner {
 public:
  CRVDeviceTypeMgrCleaner() = default;
  ~CRVDeviceTypeMgrCleaner();
  CRVDeviceTypeMgrCleaner(const CRVDeviceTypeMgrCleaner&) = delete;
  CRVDeviceTypeMgrCleaner& operator=(const CRVDeviceTypeMgrCleaner&) = delete;
  void Set(CRVDeviceTypeMgr* mgr) { m_pMgr = mgr; }

 private:
  CRVDeviceTypeMgr* m_pMgr = nullptr;
};

class RVCOMMON_EXPORT CRVDeviceTypeMgr {
 public:
  // The instance whatever DATA_FOLDER is; when there is none, null for a
  // null DATA_FOLDER, else a new instance made with that folder (whether or
  // not its initialisation succeeds).
  static CRVDeviceTypeMgr* GetDeviceTypeMgr(const qvstd::CQVString* data_folder);
  CRVDeviceTypeMgr(const CRVDeviceTypeMgr&) = delete;
  CRVDeviceTypeMgr& operator=(const CRVDeviceTypeMgr&) = delete;
  virtual ~CRVDeviceTypeMgr();

  // Reads DATA_FOLDER + "Target/Device/" + the file name and asks the
  // plug-in manager for its identifiers.  0; -2 for a data folder shorter
  // than 3 characters with its separator; -1 or the reader's code when the
  // file or the plug-in manager fails (types read so far stay).  The
  // installed file is first copied into the data folder when that has none
  // or an older one.
  NRVResult::ECode Initialize(const qvstd::CQVString& data_folder);
  // 0 when the last initialisation succeeded, else -1.
  NRVResult::ECode GetInitializeState() const;
  // -1 when not initialised; else clears the state, 0.
  NRVResult::ECode Finalize();

  unsigned int GetDeviceTypeCount() const { return static_cast<unsigned int>(m_deviceTypes.size()); }
  // -2 when INDEX is not below the count.
  NRVResult::ECode GetDeviceTypeByIndex(unsigned int index, CRVDeviceType& out) const;
  // A copy of the first type whose ID equals OID exactly; -12 (OUT
  // unchanged) when there is none.
  NRVResult::ECode GetDeviceTypeByID(const qvstd::CQVString& oid, CRVDeviceType& out) const;
  // Appends to OUT (not emptied) a copy of the type of every OID of OIDS
  // that has one.
  NRVResult::ECode GetDeviceTypeByID(const CRVQVStringList& oids, CRVDeviceTypeList& out) const;
  // OUT = copies of all types in order.
  NRVResult::ECode GetDeviceTypeList(CRVDeviceTypeList& out) const;

  // True when TYPE_ID is OID or a prefix of whole components of it.
  static bool IsCompatibleDeviceType(const qvstd::CQVString& oid, const qvstd::CQVString& type_id);
  // OUT = the IDs of every known type compatible with OID, in order.
  NRVResult::ECode GetCompatibleDeviceType(const qvstd::CQVString& oid, CRVQVStringList& out) const;
  // OUT = the most specific (longest) compatible ID, the first of equal
  // length; -21 (OUT unchanged) when none.
  NRVResult::ECode GetCompatibleDeviceType(const qvstd::CQVString& oid, qvstd::CQVString& out) const;
  // The most specific ID compatible with both OIDs; -21 when none.
  NRVResult::ECode GetCompatibleDeviceType(const qvstd::CQVString& first, const qvstd::CQVString& second,
                                           qvstd::CQVString& out) const;
  // OUT = every item of FIRST, once for every equal item of SECOND.
  static NRVResult::ECode MatchDeviceTypeList(const CRVQVStringList& first, const CRVQVStringList& second,
                                              CRVQVStringList& out);
  // True for the undetermined-type OID and for the plug-ins' identifiers.
  bool IsSupportedByHarrow(const qvstd::CQVString& oid) const;
  // OUT = every known ID that continues OID by whole components (never OID
  // itself); -2 for an empty OID.
  NRVResult::ECode GetFutureCompatibleDeviceTypes(const qvstd::CQVString& oid, CRVQVStringList& out) const;
  bool IsUpgradableOID(const qvstd::CQVString& oid) const;

  static CRVDeviceTypeMgr* m_pDeviceTypeMgr;
  static CRVDeviceTypeMgrCleaner m_MgrCleaner;

  static const qvstd::CQVString STR_DEVICETYPE_FILENAME;
  static const qvstd::CQVString m_strDefaultOID;
  static const qvstd::CQVString m_strPathDeviceType;
  static const qvstd::CQVString m_strPathID;
  static const qvstd::CQVString m_strPathName;
  static const qvstd::CQVString m_strPathIsSupportKorrin;
  static const qvstd::CQVString m_strPathIsSupportSNMP;
  static const qvstd::CQVString m_strPathIsSupportHTTP;
  static const qvstd::CQVString m_strPathRebootMode;
  static const qvstd::CQVString m_strPathKOMode;
  static const qvstd::CQVString m_strPathIsSupportSMIME;
  static const qvstd::CQVString m_strPathIsSupportIFAXSMIME;
  static const qvstd::CQVString m_strPathDeviceVersion;
  static const qvstd::CQVString m_strPathDeviceVersionName;
  static const qvstd::CQVString m_strPathSoftwareVersion;
  static const qvstd::CQVString m_strPathSoftwareVersionName;
  static const qvstd::CQVString m_strPathIconID;
  static const qvstd::CQVString m_strPathCIV;
  static const qvstd::CQVString m_strPathSMBLoginNameLength;

 protected:
  // An empty manager (test stand-ins).
  CRVDeviceTypeMgr();
  // A manager initialised from DATA_FOLDER.
  explicit CRVDeviceTypeMgr(const qvstd::CQVString& data_folder);

  // Appends a new type (no check for an existing ID); 0.
  NRVResult::ECode AddDeviceType(const qvstd::CQVString& id, const qvstd::CQVString& name, bool korrin);
  NRVResult::ECode AddDeviceType(const qvstd::CQVString& id, const qvstd::CQVString& name, bool korrin,
                                 CRVDeviceType*& created);
  // -12 when no type has ID.
  NRVResult::ECode DeleteDeviceType(const qvstd::CQVString& id);
  // -2 when out of range.
  NRVResult::ECode DeleteDeviceType(unsigned int index);

 private:
  NRVResult::ECode LoadFile(qvstd::CQVString path);
  NRVResult::ECode LoadPluginIDs();
  void Reindex();
  // Indexes of the types whose ID is OID, in order.
  const std::vector<unsigned int>* TypesWithID(const std::string& oid) const;

 protected:
  // The known types in file order, owned.
  std::vector<CRVDeviceType*> m_deviceTypes;

 private:
  bool m_bInitialized = false;
  qvstd::CQVString m_strDataFolder;
  CRVQVStringList m_pluginOIDs;
  // Type ID -> indexes of the types with that ID, in order.
  std::unordered_map<std::string, std::vector<unsigned int>> m_index;
  std::unordered_map<std::string, bool> m_pluginIndex;
};
