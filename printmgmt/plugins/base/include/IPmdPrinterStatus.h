// The printer status interface: the general status word, the list of the
// printer's current errors and the lines of its operator panel.  The list
// records of the console display come first: the base library's list
// creator makes their lists.
#pragma once

#include "CPmdPrinterError.h"
#include "IPmdObject.h"

#include <cstdint>

class IPmcAsnDatum;
class IPmaDataAccess;

// The caller's priority of an error, used in place of the computed one
// when an error list is sorted; a result other than 0 stops the list.
class IPmdPrioritySortStrategy {
 public:
  virtual long get_priority(IPmdPrinterError* error, long* priority) = 0;

 protected:
  virtual ~IPmdPrioritySortStrategy() = default;
};

class IPmdPrinterStatus {
 public:
  // One line of the console display: its index and its text, the value
  // read from the device (the record owns it and releases it).
  struct CPmdPrtConsoleDisplayBuffer {
    std::int32_t line_index = 0;
    IPmcAsnDatum* text = nullptr;
  };

  // 1, 2: the status object for its own interface ids; -2 for null
  // arguments, -4 otherwise.
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  // 3: -2 for null arguments, else -4 (out cleared).
  virtual long create_interface(const char* iid, void** out) const = 0;
  // 4: ends the object.
  virtual void destroy() = 0;
  // 5: the general status bits.
  virtual long get_general_status(long* out) const = 0;
  // 6: the current errors (the caller owns the list and its elements),
  // sorted by priority, highest first, when a strategy is given.
  virtual long create_printer_error_list(IPmcPtrList<IPmdPrinterError>** out,
                                         IPmdPrioritySortStrategy* strategy) const = 0;
  // 7: the lines of the operator panel (the caller owns the list).
  virtual long get_operationpanel_string(IPmcPtrList<CPmdPrtConsoleDisplayBuffer>** out) const = 0;

 protected:
  virtual ~IPmdPrinterStatus() = default;
};

class IPmdPrinterStatusInternal : public IPmdPrinterStatus {
 public:
  // 8: a new error object from a data access holding one alert's columns
  // (a received trap); null on failure, the result in *RESULT when given.
  virtual IPmdPrinterError* create_error_object_internal(const IPmaDataAccess* alert, long* result) const = 0;

 protected:
  ~IPmdPrinterStatusInternal() override = default;
};
