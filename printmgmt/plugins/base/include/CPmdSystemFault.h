// System faults of a device and the history that reads them from the
// device's fault table.
#pragma once

#include <pmdbase_export.h>

#include "IPmdObject.h"

#include <cstdint>
#include <string>

class CPmdDevice;
class IPmcAsnDatum;

// One fault: a time, a code and a description, each of which may be unset.
class IPmdSystemFault {
 public:
  // -2 without OUT, -5 when the value was never set.
  virtual long get_time(NPmdTypes::CTime* out) const = 0;
  virtual long get_code(long* out) const = 0;
  // The text stays owned by the fault.
  virtual long get_description(const char** out) const = 0;
  virtual void destroy() = 0;
  virtual ~IPmdSystemFault() = default;
};

class PMDBASE_EXPORT CPmdSystemFault : public IPmdSystemFault {
 public:
  CPmdSystemFault() = default;
  CPmdSystemFault(const CPmdSystemFault&) = default;
  CPmdSystemFault& operator=(const CPmdSystemFault&) = default;
  ~CPmdSystemFault() override;

  long get_time(NPmdTypes::CTime* out) const override;
  long get_code(long* out) const override;
  long get_description(const char** out) const override;
  void destroy() override;

  long set_time(const NPmdTypes::CTime& time);
  long set_code(long code);
  // Keeps a copy of TEXT (-2 for null, -3 without memory).
  long set_description(const char* text);

 private:
  NPmdTypes::CTime m_time{};
  std::int32_t m_code = 0;
  std::string m_description;
  bool m_has_time = false;
  bool m_has_code = false;
  bool m_has_description = false;
};

// Reads the device's fault table into a list of faults.  The plug-in's
// class names the table's columns through the five steps.
class PMDBASE_EXPORT CPmdSystemFaultHistory {
 public:
  explicit CPmdSystemFaultHistory(CPmdDevice* device);
  CPmdSystemFaultHistory(const CPmdSystemFaultHistory&) = delete;
  CPmdSystemFaultHistory& operator=(const CPmdSystemFaultHistory&) = delete;

  // A new list with one fault per table row, in row order; the caller
  // destroys it (and the faults) through the list.
  virtual long create_system_fault_list(IPmcPtrList<IPmdSystemFault>** out) const;
  virtual void destroy();
  virtual ~CPmdSystemFaultHistory();

  // One row of the fault table: entry INDEX of ROWS (the row set
  // get_fault_rows picked), inside the whole reply TABLE.
  struct CRow {
    const IPmaDataAccessListList* table = nullptr;
    const IPmaDataAccess* rows = nullptr;
    long index = 0;
  };

 protected:
  // Adds the columns of the fault table to walk.
  virtual long add_mib_for_fault_table(IPmaDataAccess* access) const = 0;
  // The row set of the table in REPLY, or null when the device has none.
  virtual const IPmaDataAccess* get_fault_rows(const IPmaDataAccessListList* reply) const = 0;
  // One value of a row; 0 when the row gives it.
  virtual long get_fault_code(const CRow& row, long* out) const = 0;
  virtual long get_fault_description(const CRow& row, const IPmcAsnDatum** out) const = 0;
  virtual long get_fault_time(const CRow& row, NPmdTypes::CTime* out) const = 0;

  CPmdDevice* get_device() const { return m_device; }

 private:
  CPmdDevice* const m_device;
};
