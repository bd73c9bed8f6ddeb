// The printer status interface.  The list records of its console display
// come first: the base library's list creator makes their lists.
#pragma once

#include "IPmdObject.h"

#include <cstdint>

class IPmcAsnDatum;

class IPmdPrinterStatus {
 public:
  // One line of the console display: its index and its text, the value
  // read from the device (the record owns it and releases it).
  struct CPmdPrtConsoleDisplayBuffer {
    std::int32_t line_index = 0;
    IPmcAsnDatum* text = nullptr;
  };

 protected:
  virtual ~IPmdPrinterStatus() = default;
};
