// The print jobs of a QVCMI printer and their managers.
//
// A job lives first in the job table of the host system (its instance is
// the host system's device index, "101", and the job's index) and, once
// finished, in the table of the host-system history ("151" and the same
// index).  A job that no longer answers in the current table is looked for
// in the history table.  The current jobs are listed by walking the current
// table one job at a time; the job type is a code whose name, read from the
// device's text table, decides the job's class.
#pragma once

#include <pmdqvcmi_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdKCMIPrinterJob.h"

#include <string>

namespace NPmdQVCMIJob {
// Catalogue numbers of the QVCMI job objects.
enum : long {
  TYPE_CODE = 3029,
  CURRENT_LOCALIZATION = 3815,
  LOCALIZATION_CHARSET = 3823,
  INPUT_DESCRIPTION = 1037,
};
// The character set job texts are read in until the device names its own.
inline constexpr unsigned long DEFAULT_CHARSET = 17;

// The category of a job type name (the upper 16 bits of its row's code in
// the job type table); 0 for a name the table does not hold.
PMDQVCMI_EXPORT unsigned long job_type_category(const char* name);
// The class of a job of that type name: print, report and direct fax are
// print jobs, then fax, scan and copy jobs; everything else (an unknown
// name too) is another job.
PMDQVCMI_EXPORT IPmdObject::EClassId job_type_class(const char* name);
// The number of rows of the job type table.
PMDQVCMI_EXPORT long job_type_count();
}  // namespace NPmdQVCMIJob

class PMDQVCMI_EXPORT CPmdQVCMIPrinterJob : public CPmdKCMIPrinterJob {
 public:
  // TABLE_PREFIX is the device index of the table the job is in (CURRENT or
  // HISTORY), JOB_INDEX its row there.
  CPmdQVCMIPrinterJob(CPmdDevice* device, const char* instance_id, const std::string& table_prefix,
                      const std::string& job_index, const std::string& current_prefix,
                      const std::string& history_prefix, unsigned long charset, EClassId class_id,
                      NPmdJob::EStatus status);

  // A print job with status 1 for the same row, with no stored values.
  long clone(IPmdJob** out) const override;
  // A refresh that fails while the job is in the current table is tried
  // once more in the history table.
  long refresh(IPmcPtrList<unsigned long>* ids) override;
  // Fails (-9999) when the device answered none of the job's variables:
  // the job has left the table.
  long set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) override;
  // The state and type code columns, then the columns of IDS (may be null).
  long convert_property_to_mib_for_manager(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* tables) const override;

  // Moves the job to the current (true) or the history table.
  void set_active(bool active);
  const std::string& get_current_prefix() const { return m_current_prefix; }
  const std::string& get_history_prefix() const { return m_history_prefix; }

 protected:
  ~CPmdQVCMIPrinterJob() override;

  bool isAvailableQVPropJMExtAcctAttr() const override { return true; }
  long add_mib_for_refresh_SubmitTime(IPmaDataAccess* scalars, IPmaDataAccess* tables) const override;
  long add_mib_for_refresh_InputTray(IPmaDataAccess* scalars, IPmaDataAccess* tables) const override;
  long add_mib_for_refresh_Nup(IPmaDataAccess* scalars, IPmaDataAccess* tables) const override;
  // Only the finish-time column (3049) counts; -9999 without its row.
  long add_property_result_for_refresh_SubmitTime(const IPmaDataAccess* row3032, const IPmaDataAccess* row3049,
                                                  const IPmaDataAccessListList* walk, Results* results) override;
  // The description of the job's input tray, read from the Printer MIB;
  // -1005 for a job without one.
  long add_property_result_for_refresh_InputTray(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                                 Results* results) override;
  long add_property_result_for_refresh_Nup(const IPmaDataAccess* row, const IPmaDataAccessListList* walk,
                                           Results* results) override;

 private:
  const std::string m_current_prefix;
  const std::string m_history_prefix;
};

// The job manager of a QVCMI printer.  Print and fax jobs are listed.
class PMDQVCMI_EXPORT CPmdQVCMIPrinterJobManager : public CPmdKCMIPrinterJobManager {
 public:
  CPmdQVCMIPrinterJobManager(CPmdDevice* device, const char* printer_index, const char* current_prefix,
                             const char* history_prefix, unsigned long charset);
  CPmdQVCMIPrinterJobManager(const CPmdQVCMIPrinterJobManager&) = default;
  CPmdQVCMIPrinterJobManager& operator=(const CPmdQVCMIPrinterJobManager&) = default;

  // Without a completed list, the current jobs are walked one GET-NEXT a
  // job and their properties read with one GET; a completed list is made
  // the KCMI way (one walk of both tables).  A given job is looked for in
  // each table.
  long create_job_list(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** current,
                       IPmdJobList** completed) override;
  IPmdJob* create_job_object_internal(const IPmaDataAccess* trap, long* result) override;

  CPmdKCMIPrinterJob* create_KCMI_job_object(CPmdDevice* device, const char* instance_id,
                                             const std::string& first_part, const std::string& second_part,
                                             unsigned long charset, IPmdObject::EClassId class_id,
                                             NPmdJob::EStatus status) const override;
  bool is_valid_classId(IPmdObject::EClassId class_id) const override;
  // The class of the type code at INSTANCE of ROW: its name is read from
  // the text table in the manager's character set.  -1 for code 0 or an
  // empty name.
  long get_classId_from_data_access(const IPmaDataAccess* row, const char* instance,
                                    IPmdObject::EClassId* out) const override;
  const IPmaDataAccess* find_data_access_list_with_job_type(const IPmaDataAccessListList* walk) const override;
  long get_job_type_mib() const override;

  virtual IPmdObject::EClassId get_job_classId(const char* name) const;
  virtual long create_job_list_internal(IPmdJob* job, IPmcPtrList<unsigned long>* ids, IPmdJobList** current,
                                        IPmdJobList** completed);

 protected:
  ~CPmdQVCMIPrinterJobManager() override;
  const std::string& get_current_prefix() const { return m_current_prefix; }
  const std::string& get_history_prefix() const { return m_history_prefix; }

 private:
  // The job of the walk's answer ROW after the job at PREVIOUS (empty for
  // the first step).  MORE stays false when the walk has left the current
  // table; an answer that does not move past PREVIOUS fails.
  long create_job_in_QVCMI(const IPmaDataAccess* row, const std::string& previous, CPmdKCMIPrinterJob** job,
                           bool* more) const;

  std::string m_current_prefix;
  std::string m_history_prefix;
};

// The job manager of a printer whose job texts are in the character set of
// the device's current localization: asked of the device until it answers
// (17 meanwhile), then kept.
class PMDQVCMI_EXPORT CPmdQVCMIMultiCharSetPrinterJobManager : public CPmdQVCMIPrinterJobManager {
 public:
  CPmdQVCMIMultiCharSetPrinterJobManager(CPmdDevice* device, const char* printer_index, const char* current_prefix,
                                         const char* history_prefix);

  unsigned long get_character_set() const override;

 protected:
  ~CPmdQVCMIMultiCharSetPrinterJobManager() override;

 private:
  mutable CPmcCriticalSection m_cs;
  mutable bool m_cached = false;
  mutable unsigned long m_charset = NPmdQVCMIJob::DEFAULT_CHARSET;
};
