// Readings and writings of the legacy device's values, free of any request:
// the date text, the fault code, the option bits and the text forms of the
// network addresses.  Shared by the property steps and the fuzzer.
#pragma once

#include <pmoldplug_export.h>

#include "IPmdObject.h"

#include <string>

namespace NPmdLegacyText {

// "YY/MM/DD hh:mm:ss": 0 and the time (two-digit years 70-99 are 19YY,
// others 20YY), or -9999 when fewer than six numbers read.
PMOLDPLUG_EXPORT long parse_date(const unsigned char* bytes, unsigned long length, NPmdTypes::CTime* out);
// The 17-character wire form of TIME, or -2 when the year does not print
// as four digits (or a field as two).
PMOLDPLUG_EXPORT long format_date(const NPmdTypes::CTime& time, std::string* out);

// A fault code: exactly four octets, big-endian; else -9999.
PMOLDPLUG_EXPORT long parse_fault_code(const unsigned char* bytes, unsigned long length, unsigned long* out);

// The device option bits: at least four octets, else -9999.  Hard disk: bit
// 0x40 of the fourth; PostScript: bit 0x80 of the fourth, or 0x40 or 0x20 of
// the third.
PMOLDPLUG_EXPORT long option_has_hdd(const unsigned char* bytes, unsigned long length, bool* out);
PMOLDPLUG_EXPORT long option_has_postscript(const unsigned char* bytes, unsigned long length, bool* out);

// "XX:XX:XX:XX:XX:XX" of the first six octets; -9999 when fewer.
PMOLDPLUG_EXPORT long hardware_address(const unsigned char* bytes, unsigned long length, std::string* out);
// "NNNNNNNN:HHHHHHHHHHHH" of the first ten octets; -9999 when fewer.
PMOLDPLUG_EXPORT long ipx_address(const unsigned char* bytes, unsigned long length, std::string* out);
// "a.b.c.d" of four octets; -9999 for another length.
PMOLDPLUG_EXPORT long ip_address(const unsigned char* bytes, unsigned long length, std::string* out);
// The four octets of the text "a.b.c.d" (anything after the fourth number
// is ignored); -2 when four numbers do not read or one is above 255.
PMOLDPLUG_EXPORT long parse_ip_address(const char* text, unsigned long length, unsigned char out[4]);

}  // namespace NPmdLegacyText
