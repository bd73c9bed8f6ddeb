// A printer error: one event code (the general status bits of a printer).
#pragma once

#include <pmdbase_export.h>

#include "IPmdObject.h"

#include <cstdint>

class IPmdPrinterError {
 public:
  // 1, 2: the error's own interface for the root and printer-error
  // identifiers; -2 for null arguments, -4 (out cleared) otherwise.
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  // 3: -2 for null arguments, else -4.
  virtual long create_interface(const char* iid, void** out) const = 0;
  // 4
  virtual void destroy() = 0;
  // 5
  virtual long get_event(long* out) const = 0;
  // 6: a new, independent record with the same event.
  virtual long clone(IPmdPrinterError** out) const = 0;

 protected:
  virtual ~IPmdPrinterError() = default;
};

class PMDBASE_EXPORT CPmdPrinterError : public virtual IPmdPrinterError {
 public:
  CPmdPrinterError() = default;
  CPmdPrinterError(const CPmdPrinterError& other) : IPmdPrinterError(), m_event(other.m_event) {}
  CPmdPrinterError& operator=(const CPmdPrinterError& other) {
    m_event = other.m_event;
    return *this;
  }

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long get_event(long* out) const override;
  long clone(IPmdPrinterError** out) const override;

  ~CPmdPrinterError() override;
  virtual long set_event(long event);

 private:
  std::int32_t m_event = 0;
};
