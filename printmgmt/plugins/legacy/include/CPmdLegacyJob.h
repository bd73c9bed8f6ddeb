// The jobs of a legacy device: one job of its active or completed job
// table, the job lists, and the job manager that makes jobs from a job
// client id, from a received job trap or as whole lists of both tables.
//
// A job reads its properties into the base's cache at refresh; the device
// codes are translated into the job enumerations of the plug-in base by
// the value functions of NPmdLegacyJobValue, which hold no state.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdJobList.h"
#include "IPmdJobManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class IPmaDataAccessListList;
class IPmcAsnDatum;

namespace NPmdLegacyJobMib {
// The active job table (indexed by the job index) and its cancel variable.
inline constexpr long ACTIVE_INDEX = 12118;
inline constexpr long ACTIVE_OWNER = 12119;
inline constexpr long ACTIVE_STATUS = 12120;
inline constexpr long ACTIVE_SUBMIT_TIME = 12121;
inline constexpr long ACTIVE_HOST_INTERFACE = 12122;
inline constexpr long ACTIVE_PRINT_MODE = 12123;
inline constexpr long ACTIVE_CANCEL = 12124;
inline constexpr long ACTIVE_ACCOUNTING_USER = 12125;
// The completed job table.
inline constexpr long COMPLETED_INDEX = 12128;
inline constexpr long COMPLETED_OWNER = 12129;
inline constexpr long COMPLETED_STATUS = 12130;
inline constexpr long COMPLETED_FAX_NUMBER = 12132;
inline constexpr long COMPLETED_SUBMIT_TIME = 12133;
inline constexpr long COMPLETED_HOST_INTERFACE = 12134;
inline constexpr long COMPLETED_PRINT_MODE = 12135;
inline constexpr long COMPLETED_MEDIA_SHEETS = 12136;
inline constexpr long COMPLETED_OUTPUT_TRAY = 12137;
inline constexpr long COMPLETED_IMPRESSIONS = 12138;
inline constexpr long COMPLETED_ACCOUNTING_USER = 12139;
// The job client id table, indexed by the client id as an OID (its length,
// then each character's code): the id, and the job's index in either table.
inline constexpr long CLIENT_ID = 12143;
inline constexpr long CLIENT_ACTIVE_INDEX = 12144;
inline constexpr long CLIENT_COMPLETED_INDEX = 12145;
// The output tray names; a row's instance ends in the tray number.
inline constexpr long OUTPUT_TRAY_NAME = 10065;
// The traps: a printer status change and a job change.
inline constexpr long PRINTER_TRAP = 10035;
inline constexpr long JOB_TRAP = 12146;
}  // namespace NPmdLegacyJobMib

// The translations of job values (no device access).
namespace NPmdLegacyJobValue {
PMOLDPLUG_EXPORT long active_status(long device_status);
PMOLDPLUG_EXPORT long completed_status(long device_status);
PMOLDPLUG_EXPORT long active_state_reason(long device_status);
PMOLDPLUG_EXPORT long completed_state_reason(long device_status);
// 1..11 as they are, others 0.
PMOLDPLUG_EXPORT long host_interface(long device_code);
// 1..23 as they are, others 0.
PMOLDPLUG_EXPORT long print_mode(long device_code);
// "YY?MM?DD?hh?mm?ss" (exactly 17 bytes, any separators); years from 90 on
// are 19YY, below 20YY; any other length, or a field that is not two
// digits, gives an all-zero time.
PMOLDPLUG_EXPORT NPmdTypes::CTime submit_time(const std::string& bytes);
// The four bytes between "[" at the first byte and "]" at the sixth; -1005
// for anything else.
PMOLDPLUG_EXPORT long fax_document_number(const std::string& bytes, std::string* out);
// The job class of a status and host interface: 0x14300 above status 100,
// else 0xC300 for host interface 11, else 0x4300.
PMOLDPLUG_EXPORT IPmdObject::EClassId job_class(long status, long host_interface);
// Whether a manager of class MANAGER hands out jobs of class JOB.
PMOLDPLUG_EXPORT bool manager_takes(IPmdObject::EClassId manager, IPmdObject::EClassId job);
}  // namespace NPmdLegacyJobValue

// The position of each row of a column walk by its instance, per column:
// a list looks its rows up through it instead of searching each column.
class PMOLDPLUG_EXPORT CPmdLegacyRowIndex {
 public:
  explicit CPmdLegacyRowIndex(const IPmaDataAccessListList* walk);
  // The value of MIB at INSTANCE: 0 and the value, or the code the data
  // access gives for a missing or refused one.
  long find(long mib, const std::string& instance, const IPmcAsnDatum** out) const;

 private:
  struct CColumn {
    const IPmaDataAccess* rows = nullptr;
    std::unordered_map<std::string, long> at;
  };
  std::unordered_map<long, CColumn> m_columns;
};

// Where a job's values come from at refresh: a GET reply of the one job, or
// the column walk of a job list with its row index; CLIENTS is the walk of
// the client id table (null when the job client id was not asked for).
struct CPmdLegacyJobSource {
  const IPmaDataAccess* reply = nullptr;
  const IPmaDataAccessListList* walk = nullptr;
  const CPmdLegacyRowIndex* rows = nullptr;
  const IPmaDataAccessListList* clients = nullptr;
};

class PMOLDPLUG_EXPORT CPmdLegacyJob : public CPmdPrinterJob {
 public:
  // ACTIVE_INDEX is 0 for a completed job, COMPLETED_INDEX 0 for an active one.
  CPmdLegacyJob(CPmdDevice* device, std::int32_t active_index, std::int32_t completed_index, bool active,
                EClassId class_id);

  // -7 for a completed job; else one SET of the cancel variable = 2 at the
  // job's instance: its set result (0 or -109), or the SET's own error.
  long cancel() override;
  // A new job for the same row of the same table, with the class and the
  // job client id of this one.
  long clone(IPmdJob** out) const override;
  // SAME_JOB or OTHER_JOB for two jobs of the same table, 0 when one is
  // active and the other completed.
  long is_same_job(const IPmdJob* other, NPmdJob::EIsSame* out) const override;
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
                                       IPmaDataAccess* list) const override;
  long set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) override;
  const char* get_instanceId() const override { return m_instance.c_str(); }
  long add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const override;

  virtual long convert_property_to_mib_for_active_Job(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
                                                      IPmaDataAccess* list) const;
  virtual long convert_property_to_mib_for_complete_Job(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
                                                        IPmaDataAccess* list) const;
  // The list requests: the table's index, host interface and status
  // columns, then the converter of the table, all as whole columns.
  virtual long convert_property_to_mib_for_active_Job_list(IPmcPtrList<unsigned long>* ids,
                                                           IPmaDataAccess* list) const;
  virtual long convert_property_to_mib_for_complete_Job_list(IPmcPtrList<unsigned long>* ids,
                                                             IPmaDataAccess* list) const;
  // Stores IDS read from SOURCE (walks the client id table itself when
  // the job client id is asked for and SOURCE has no walk of it).
  virtual long set_property_for_refresh_from(IPmcPtrList<unsigned long>* ids, const CPmdLegacyJobSource& source);

  bool is_active() const { return m_active; }
  std::int32_t get_active_index() const { return m_active_index; }
  std::int32_t get_completed_index() const { return m_completed_index; }
  // Sets the job client id once (null: empty); later calls keep it and
  // return 0.
  long set_job_client_id(const char* text);
  // The job client id; false while none is set.
  bool get_job_client_id(std::string* out) const;

 protected:
  ~CPmdLegacyJob() override;

  // Queues MIB for this job: at the job's instance into REQUEST (once),
  // or as a whole column into LIST (once).
  long add_mib_to_data_access(long mib, bool for_active, IPmaDataAccess* request, IPmaDataAccess* list) const;

 private:
  long convert(bool for_active, IPmcPtrList<unsigned long>* ids, IPmaDataAccess* request,
               IPmaDataAccess* list) const;
  long add_result(unsigned long id, const CPmdLegacyJobSource& source, IPmcPtrList<CGetPropertyResult>* out) const;
  long read_output_tray(const CPmdLegacyJobSource& source, std::string* name) const;
  std::int32_t own_index() const { return m_active ? m_active_index : m_completed_index; }

  const bool m_active;
  const std::int32_t m_active_index;
  const std::int32_t m_completed_index;
  const std::string m_instance;
  std::unique_ptr<std::string> m_client_id;  // under m_cs
};

// A job list of the legacy manager: jobs are the same when their instance
// is.
class PMOLDPLUG_EXPORT CPmdLegacyJobList : public CPmdPrinterJobList {
 public:
  explicit CPmdLegacyJobList(CPmdDevice* device);
  ~CPmdLegacyJobList() override;
  // Under the list's lock, the first job whose instance equals JOB's; -2
  // for null arguments.
  long find_by_job_object(const IPmdJob* job, IPmdJob** out) override;
};

class PMOLDPLUG_EXPORT CPmdLegacyJobManager : public IPmdJobManagerInternal,
                                              public IPmdJobCreatorWithJCID,
                                              public IPmdJobClientIdInformation {
 public:
  // Which lists create_job_list makes.
  enum EMaskType : std::int32_t { MASK_BOTH = 0, MASK_ACTIVE = 1, MASK_COMPLETED = 2 };

  CPmdLegacyJobManager(CPmdDevice* device, IPmdObject::EClassId class_id);
  CPmdLegacyJobManager(const CPmdLegacyJobManager& other) = default;
  CPmdLegacyJobManager& operator=(const CPmdLegacyJobManager& other) = default;

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  // The active list into *ACTIVE, the completed one into *COMPLETED (either
  // may be null, not both), each job refreshed with IDS.
  long create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** active,
                       IPmdJobList** completed) override;
  unsigned long get_supported_job_operations() const override { return 1; }
  IPmdJob* create_job_object_internal(const IPmaDataAccess* trap, long* result) override;
  long create_job(const char* job_client_id, IPmdJob** out) override;
  bool is_recommendable() const override { return false; }
  virtual ~CPmdLegacyJobManager();

  virtual long create_job_list_from_data_access_list(const IPmaDataAccessListList* walk,
                                                     IPmcPtrList<unsigned long>* ids, EMaskType mask,
                                                     const CPmdLegacyJob* only, IPmdJobList** active,
                                                     IPmdJobList** completed) const;
  virtual CPmdLegacyJob* create_Legacy_job_object(CPmdDevice* device, std::int32_t active_index,
                                                  std::int32_t completed_index, bool active,
                                                  IPmdObject::EClassId class_id) const;

  IPmdObject::EClassId get_class_id() const { return m_class_id; }

 private:
  long fill_list(const IPmaDataAccessListList* walk, const CPmdLegacyJobSource& source,
                 IPmcPtrList<unsigned long>* ids, bool active, const CPmdLegacyJob* only, IPmdJobList* list) const;
  bool takes(IPmdObject::EClassId job_class) const;

  CPmdDevice* m_device;
  IPmdObject::EClassId m_class_id;
};
