// The client's text and byte buffer: counted bytes followed by one zero, a
// null text while empty (the printer-management line's buffer).
#pragma once

#include <IPmcStringBuffer.h>

namespace NVxmi::detail {

using CStringBuffer = CPmcStringBuffer<char>;

// A new empty buffer; null when out of memory.
inline IPmcStringBuffer<char>* create_string_buffer() { return pmc_create_string_buffer<char>(); }

}  // namespace NVxmi::detail
