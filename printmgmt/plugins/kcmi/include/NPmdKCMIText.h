// Pure readings of KCMI device values: the product information text, the
// billing-meter row texts, the IPX address text and the fault time.  They
// take the device's octets as they come and never read past them.
#pragma once

#include <pmdkcmi_export.h>

#include "IPmdObject.h"

#include <cstddef>
#include <string>

namespace NPmdKCMIText {

// Splits a product information text into its model part (at most
// MODEL_LENGTH characters up to the first space or NUL) and serial part (at
// most SERIAL_LENGTH characters after the spaces and NULs that follow, up to
// the next space or NUL); only letters and digits are kept.  A text of 9 or
// 10 characters is all serial number.
PMDKCMI_EXPORT void split_product_info(const unsigned char* bytes, std::size_t length, std::size_t model_length,
                                       std::size_t serial_length, std::string* model, std::string* serial);

// The meter number and type of a meter row text: the text holds "meter"
// directly followed by a decimal number; the type is the code of the first
// type name that occurs in the text (0 when none does).  False when the row
// is no meter row.
PMDKCMI_EXPORT bool parse_meter_text(const unsigned char* bytes, std::size_t length, long* number, long* type);

// The IPX address as reported: the first 21 characters with a colon as the
// ninth (network number, colon, node number).  -9999 for a text shorter
// than 21 characters.
PMDKCMI_EXPORT long ipx_address_text(const unsigned char* bytes, std::size_t length, std::string* out);

// A fault time of exactly 7 octets: year (high octet first), month, day,
// hour, minute, second.  -9999 for any other length.
PMDKCMI_EXPORT long fault_time(const unsigned char* bytes, std::size_t length, NPmdTypes::CTime* out);

}  // namespace NPmdKCMIText
