// Printer errors, system faults and the fault history.
#include "CPmdDevice.h"
#include "CPmdPrinterError.h"
#include "CPmdSystemFault.h"
#include "PmcAsnDatum.h"
#include "internal.h"
#include "pmaToolkit.h"
#include "pmdBase.h"

#include <cstring>
#include <new>

using pmdbase::Owned;

// ------------------------------------------------------------ printer error

CPmdPrinterError::~CPmdPrinterError() = default;

long CPmdPrinterError::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdPrinterError*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

// Sets no reference and makes no copy: the pointer handed out is this object itself, under its
// printer error interface. An unknown identifier clears out.
long CPmdPrinterError::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdInterfaceId::ROOT) == 0 || std::strcmp(iid, NPmdInterfaceId::PRINTER_ERROR) == 0) {
    *out = static_cast<IPmdPrinterError*>(this);
    return 0;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

// This object creates no further interfaces, so a well-formed request clears out and reports the
// interface as unknown.
long CPmdPrinterError::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

void CPmdPrinterError::destroy() { delete this; }

long CPmdPrinterError::get_event(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = m_event;
  return 0;
}

long CPmdPrinterError::set_event(long event) {
  // Events are kept in 32 bits; where long is 64 bits wide, the upper half is dropped.
  m_event = static_cast<std::int32_t>(event);
  return 0;
}

// The copy is independent and belongs to the caller, who ends it with destroy. Out is cleared
// first, so it is null when memory runs out.
long CPmdPrinterError::clone(IPmdPrinterError** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  auto* copy = new (std::nothrow) CPmdPrinterError(*this);
  if (copy == nullptr) return NPmdResult::NO_MEMORY;
  *out = copy;
  return 0;
}

// ------------------------------------------------------------ system fault

CPmdSystemFault::~CPmdSystemFault() = default;

long CPmdSystemFault::get_time(NPmdTypes::CTime* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Time, code and description each have their own flag, so a value that was never set is reported
  // as NOT_SUPPORTED and cannot be confused with a code of 0.
  if (!m_has_time) return NPmdResult::NOT_SUPPORTED;
  *out = m_time;
  return 0;
}

long CPmdSystemFault::get_code(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (!m_has_code) return NPmdResult::NOT_SUPPORTED;
  *out = m_code;
  return 0;
}

// Hands out a pointer into this object's own string. It stays valid only until the next
// set_description or destroy, and the caller must not free it.
long CPmdSystemFault::get_description(const char** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (!m_has_description) return NPmdResult::NOT_SUPPORTED;
  *out = m_description.c_str();
  return 0;
}

void CPmdSystemFault::destroy() { delete this; }

long CPmdSystemFault::set_time(const NPmdTypes::CTime& time) {
  m_time = time;
  m_has_time = true;
  return 0;
}

long CPmdSystemFault::set_code(long code) {
  m_code = static_cast<std::int32_t>(code);
  m_has_code = true;
  return 0;
}

// The flag is raised only after the text has been stored, so running out of memory does not make a
// missing description look present.
long CPmdSystemFault::set_description(const char* text) {
  if (text == nullptr) return NPmdResult::BAD_ARGUMENT;
  try {
    m_description = text;
  } catch (const std::bad_alloc&) {
    return NPmdResult::NO_MEMORY;
  }
  m_has_description = true;
  return 0;
}

// ------------------------------------------------------------ history

CPmdSystemFaultHistory::CPmdSystemFaultHistory(CPmdDevice* device) : m_device(device) {}
CPmdSystemFaultHistory::~CPmdSystemFaultHistory() = default;

void CPmdSystemFaultHistory::destroy() { delete this; }

// Asks the device for the fault table and turns each row into a fault object. Out is written only
// at the very end, so on failure it keeps the value it had.
long CPmdSystemFaultHistory::create_system_fault_list(IPmcPtrList<IPmdSystemFault>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (m_device == nullptr) return NPmdResult::NOT_BOUND;
  Owned<IPmaDataAccess> access(m_device->create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = add_mib_for_fault_table(access.get());
  if (rc != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = m_device->get_mib_instance_list(access.get(), &raw);
  // The reply is taken over before rc is looked at, so one that arrives together with an error is
  // released too.
  Owned<IPmaDataAccessListList> reply(raw);
  if (rc != 0) return rc;
  Owned<IPmcPtrList<IPmdSystemFault>> faults(pmd_create_system_fault_list());
  if (!faults) return NPmdResult::NO_MEMORY;
  CRow row;
  row.table = reply.get();
  row.rows = get_fault_rows(reply.get());
  // A reply without fault rows counts as 0, and the caller gets an empty list and success.
  const long count = row.rows ? row.rows->get_count() : 0;
  for (row.index = 0; row.index < count; ++row.index) {
    auto* fault = new (std::nothrow) CPmdSystemFault;
    if (fault == nullptr) return NPmdResult::NO_MEMORY;
    long code = 0;
    const IPmcAsnDatum* description = nullptr;
    NPmdTypes::CTime time{};
    rc = 0;
    // A column that cannot be read leaves its field unset and rc at 0, so the fault still enters
    // the list. Only a failing setter or add_tail gives up the whole list.
    if (get_fault_code(row, &code) == 0) rc = fault->set_code(code);
    if (rc == 0 && get_fault_description(row, &description) == 0) {
      std::string text;
      // A description that is present but yields no text is stored as an empty one, so
      // get_description later succeeds instead of answering NOT_SUPPORTED.
      if (description == nullptr || description->get_text(&text) != 0) text.clear();
      rc = fault->set_description(text.c_str());
    }
    if (rc == 0 && get_fault_time(row, &time) == 0) rc = fault->set_time(time);
    if (rc == 0) rc = faults->add_tail(fault);
    if (rc != 0) {
      // A fault that did not get into the list still belongs to this function and has to be
      // destroyed here; after a successful add_tail it must not be.
      fault->destroy();
      return rc;
    }
  }
  *out = faults.release();
  return 0;
}
