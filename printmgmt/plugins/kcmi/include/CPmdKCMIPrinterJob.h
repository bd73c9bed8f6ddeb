// The print jobs of a KCMI printer and their manager.
//
// A job lives in the device's KCMI job tables at its instance: a first part
// (the part before the first ".", which also heads the instance of the
// job's texts in the text table) and a second part (the job's own number
// within it).  A job answers reads from the values stored at its last
// refresh: alone (one GET of its row, then one GET of its texts) or as part
// of a list, where the manager walks the job tables once for all jobs and
// reads all their texts with one GET.
//
// The vendor plug-ins derive their jobs and managers from these classes and
// override the hooks (input tray and pages per side, job creation, the
// character set of the texts).
#pragma once

#include <pmdkcmi_export.h>

#include "CPmdPrinterJob.h"
#include "IPmdJobManager.h"

#include <atomic>
#include <cstdint>
#include <string>

class IPmaDataAccessListList;
class IPmcAsnDatum;

namespace NPmdKCMIJob {
// The MIB-index interface of a job: its instance in the job tables.
inline constexpr const char* IID_MIB_INDEX = "5916cb47-5289-4212-b4ec-193219482b81";
// Catalogue numbers of the KCMI job tables.
enum : long {
  TRAP_JOB_INSTANCE = 3007,
  CLIENT_ID = 3009,
  TYPE = 3010,
  NAME_CODE = 3011,
  OWNER_CODE = 3012,
  HOST_INTERFACE = 3013,
  STATE = 3015,
  STATE_REASON_1 = 3016,
  STATE_REASON_2 = 3017,
  STATE_REASON_3 = 3018,
  INDEX_OF_CLIENT_ID = 3022,
  ORIGINATOR_CODE = 3023,
  OUTPUT_TRAY = 3028,
  SUBMIT_TIME = 3032,
  ACCOUNTING_USER_CODE = 3047,
  DONE_SUBMIT_TIME = 3049,
  IMPRESSIONS = 3050,
  MEDIA_SHEETS = 3051,
  COMPLETE_TIME = 3052,
  OPERATION = 3206,
  TEXT = 3827,
  INPUT_TRAY = 20001,
  NUP = 20000,
};
// The value of OPERATION that cancels a job.
inline constexpr long OPERATION_CANCEL = 1414;

// The translations of device values.
PMDKCMI_EXPORT long translate_hostinterface_int_to_enum(long code);
PMDKCMI_EXPORT long translate_status_int_to_enum(long code);
PMDKCMI_EXPORT long translate_state_reason_int_to_enum(unsigned long word1, unsigned long word2,
                                                       unsigned long word3);
// A DateAndTime value: year from octets 1 and 2, month, day, hour, minute,
// second from octets 3 to 7; fewer than 8 octets (or none) give all zeros.
PMDKCMI_EXPORT NPmdTypes::CTime translate_octet_to_CTime(const unsigned char* bytes, unsigned long length);
}  // namespace NPmdKCMIJob

// The MIB-index interface of a job.
class IPmdKCMIMIBIndex {
 public:
  // -5: a KCMI job has no single index number.
  virtual long get_index(long* out) const = 0;
  virtual const char* get_instance_id() const = 0;

 protected:
  virtual ~IPmdKCMIMIBIndex() = default;
};

class PMDKCMI_EXPORT CPmdKCMIPrinterJob : public CPmdPrinterJob, public IPmdKCMIMIBIndex {
 public:
  CPmdKCMIPrinterJob(CPmdDevice* device, const char* instance_id, const std::string& first_part,
                     const std::string& second_part, unsigned long charset, EClassId class_id,
                     NPmdJob::EStatus status);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;

  // IPmdJob
  // Sets the job's operation variable to "cancel" (no lock, no restart).
  long cancel() override;
  // A new job for the same job on the device: a print job with status 1
  // and no stored values.
  long clone(IPmdJob** out) const override;
  // 1 when OTHER's instance, after its first ".", is this job's second part.
  long is_same_job(const IPmdJob* other, NPmdJob::EIsSame* out) const override;
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                       IPmaDataAccess* tables) const override;
  long set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) override;
  const char* get_instanceId() const override { return m_instance_id.c_str(); }
  long add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const override;

  // IPmdKCMIMIBIndex
  long get_index(long* out) const override;
  const char* get_instance_id() const override { return m_instance_id.c_str(); }

  // The status (17 once the device reports the job finished); read and
  // written atomically, a refresh may change it on another thread.
  NPmdJob::EStatus get_status() const { return static_cast<NPmdJob::EStatus>(m_status.load()); }
  const std::string& get_first_part() const { return m_first_part; }
  const std::string& get_second_part() const { return m_second_part; }
  unsigned long get_charset() const { return m_charset; }

  // The job manager's steps.
  // The state and type columns, then the columns of IDS, on TABLES.
  virtual long convert_property_to_mib_for_manager(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* tables) const;
  // Queues the texts of IDS on TEXTS, from REPLY (this job alone) or WALK.
  virtual long set_property_for_refresh_first(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply,
                                              const IPmaDataAccessListList* walk, IPmaDataAccess* texts);
  // Stores the values of IDS from REPLY or WALK and the texts read; the
  // stored values stay as they were when this fails.
  virtual long set_property_for_refresh_second(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply,
                                               const IPmaDataAccessListList* walk, const IPmaDataAccess* texts);

 protected:
  ~CPmdKCMIPrinterJob() override;

  using Results = IPmcPtrList<CGetPropertyResult>;
  // A "row" is where a job's variables are read: the GET reply of this job
  // alone, or a column of a walk that holds a row at the job's instance.
  // Result steps read further columns of the same job from WALK (null for
  // a job read alone).

  // Whether the derived job serves input tray and pages per side.
  virtual bool isAvailableQVPropJMExtAcctAttr() const { return false; }
  virtual long add_property_result_for_refresh_InputTray(const IPmaDataAccess* row,
                                                         const IPmaDataAccessListList* walk, Results* results);
  virtual long add_property_result_for_refresh_Nup(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                                   Results* results);
  // Queuing of the input tray and pages per side (nothing in this class).
  virtual long add_mib_for_refresh_InputTray(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long add_mib_for_refresh_Nup(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  // The submit time: both time columns queued (a finished job read alone
  // only the finish-time one); read from whichever rows were found.
  virtual long add_mib_for_refresh_SubmitTime(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long add_property_result_for_refresh_SubmitTime(const IPmaDataAccess* row3032,
                                                          const IPmaDataAccess* row3049,
                                                          const IPmaDataAccessListList* walk, Results* results);
  // Moves the job to another table: its first part and with it its
  // instance change (the second part stays).
  void set_first_part(const std::string& first_part);

  // Reads MIB of this job from ROW (or, with WALK, from its own column).
  long read_value(const IPmaDataAccess* row, const IPmaDataAccessListList* walk, long mib,
                  const IPmcAsnDatum** out) const;
  long read_number(const IPmaDataAccess* row, const IPmaDataAccessListList* walk, long mib, long* out) const;
  // The column MIB of WALK when it holds a row at INSTANCE, else null.
  static const IPmaDataAccess* get_data_access_from_listlist(const IPmaDataAccessListList* walk, long mib,
                                                              const char* instance);
  // Queues MIB at the instance on SCALARS, or on TABLES (the whole column
  // when the job has no second part).
  long add_mib_for_get_property(long mib, IPmaDataAccess* scalars, IPmaDataAccess* tables) const;

 private:
  long add_mib_for_property(unsigned long id, IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  long add_CodeIndex_for_refresh(const IPmaDataAccess* row, const IPmaDataAccessListList* walk, long mib,
                                 IPmaDataAccess* texts) const;
  long add_text_result(unsigned long id, long code_mib, const IPmaDataAccess* row,
                       const IPmaDataAccessListList* walk, const IPmaDataAccess* texts, Results* results) const;
  long set_propertyResult_from_CodeIndex(long code, const IPmaDataAccess* texts, std::string* buffer) const;
  long add_property_result_for_refresh_OutputTray(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                                  Results* results) const;
  long add_result(unsigned long id, unsigned long property, const IPmaDataAccess* row,
                  const IPmaDataAccessListList* walk, Results* results);
  std::string text_instance(long code) const;

  std::atomic<std::int32_t> m_status;
  std::string m_first_part;
  const std::string m_second_part;
  std::string m_instance_id;
  const unsigned long m_charset;
};

// The job manager of a KCMI printer.
class PMDKCMI_EXPORT CPmdKCMIPrinterJobManager : public IPmdJobManagerInternal,
                                                 public IPmdJobCreatorWithJCID,
                                                 public IPmdJobClientIdInformation {
 public:
  // Which lists a walk reply is turned into.
  enum EMaskType : long { MASK_BOTH = 0, MASK_CURRENT = 1, MASK_COMPLETED = 2 };

  CPmdKCMIPrinterJobManager(CPmdDevice* device, const char* printer_index, unsigned long charset);
  CPmdKCMIPrinterJobManager(const CPmdKCMIPrinterJobManager&) = default;
  CPmdKCMIPrinterJobManager& operator=(const CPmdKCMIPrinterJobManager&) = default;

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override { delete this; }
  // One walk of the job tables for all jobs (or one GET for JOB's row
  // alone), then one GET of all their texts.
  long create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** current,
                       IPmdJobList** completed) override;
  unsigned long get_supported_job_operations() const override { return 1; }
  // The job a job trap names (its instance in 3007); -5 for a job that is
  // not a print job.
  IPmdJob* create_job_object_internal(const IPmaDataAccess* trap, long* result) override;

  // IPmdJobCreatorWithJCID: the job marked with JOB_CLIENT_ID, found with
  // one GET-NEXT of the client-id index.
  long create_job(const char* job_client_id, IPmdJob** out) override;
  // IPmdJobClientIdInformation
  bool is_recommendable() const override { return true; }

  virtual long create_job_list_from_data_access_list(long mask, IPmcPtrList<unsigned long>* ids,
                                                     const IPmaDataAccessListList* walk, IPmdJobList** current,
                                                     IPmdJobList** completed);
  virtual CPmdKCMIPrinterJob* create_KCMI_job_object(CPmdDevice* device, const char* instance_id,
                                                     const std::string& first_part, const std::string& second_part,
                                                     unsigned long charset, IPmdObject::EClassId class_id,
                                                     NPmdJob::EStatus status) const;
  virtual bool is_valid_classId(IPmdObject::EClassId class_id) const;
  // The class of the job whose type MIB 3010 ROW holds (OUT unchanged for
  // an empty type).
  virtual long get_classId_from_data_access(const IPmaDataAccess* row, const char* instance,
                                            IPmdObject::EClassId* out) const;
  virtual const IPmaDataAccess* find_data_access_list_with_job_type(const IPmaDataAccessListList* walk) const;
  virtual IPmdJobList* create_KCMI_printer_job_list(CPmdDevice* device) const;
  virtual unsigned long get_character_set() const { return m_charset; }
  // The column whose rows name the job types (3010 here).
  virtual long get_job_type_mib() const;

  // The class of a job type text (exact text; an unknown one is a
  // host-system job).
  static IPmdObject::EClassId class_of_job_type(const std::string& type);

 protected:
  ~CPmdKCMIPrinterJobManager() override;
  CPmdDevice* get_device() const { return m_device; }
  const std::string& get_printer_index() const { return m_printer_index; }

 private:
  CPmdDevice* m_device;
  std::string m_printer_index;
  unsigned long m_charset;
};
