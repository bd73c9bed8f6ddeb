// Reading SOAP faults into fault objects.
#pragma once

#include "NVxmiFault.h"
#include "logged_serializer.h"

#include <fd/xml/dom.h>

#include <string_view>

namespace NVxmi::detail {

// The fault of a response READER holds.  0; -2 for no reader or no Fault
// element; -3 out of memory; -9999 when reading fails (logged).  RESULT may
// be null.  Only a 0 result hands out an object.
IFault* create_fault(ReaderPtr reader, long* result);

// One item's fault description: the children PREFIX:Identifier, :Code,
// :Subcode and :Reason of ELEMENT (PREFIX must be bound in the selection
// namespaces of ELEMENT's document).  0; -2 for no element or no prefix; -3
// out of memory; the push result of a reason; -9999 when reading fails.
IFaultDetail* create_fault_detail(const fd::xml::Node& element, const char* prefix, long* result);

// The code of the first fault name found in TEXT (0 for none).
IFault::ECode fault_code_of(std::string_view text);
// The subcode of the first subcode name found in TEXT, each name looked for
// after LEAD ("." or nothing); FALLBACK when none is found.
IFault::ESubCode fault_subcode_of(std::string_view text, std::string_view lead, IFault::ESubCode fallback);

}  // namespace NVxmi::detail
