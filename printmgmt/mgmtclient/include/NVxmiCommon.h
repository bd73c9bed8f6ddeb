// The exported functions of the management-service client (qvvxmi).
//
// Factory contract: RESULT (may be null) receives 0, or the failure code with
// a null answer; a null parameter gives -2, lack of memory -3.  What a
// factory hands out belongs to the caller, who ends it with its release().
//
// Result codes of every client operation:
//    0 success                     -601 SOAP fault (a fault object is handed out)
//   -1 no usable answer            -602 HTTP redirection     -603 HTTP client error
//   -2 bad argument                -604 HTTP 401 (when the parameter asks for it)
//   -3 out of memory               -605 .. -618 HTTP 403 .. 505 (see map_soap_error)
//   -4 interface not available     -619 transport option refused
//   -7 no connector                -620 redirect between HTTP and HTTPS
//  -10 address resolution          -622 authentication or other transport failure
// -600 request not made or answer unusable            -624 request pending
// -626 invalid URL  -628 device cannot be reached      -637 time-out
// -639 certificate date  -640 certificate authority   -641 secure channel
// -650 certificate name  -670 cancelled  -671 no data  -9999 internal failure
#pragma once

#include <qvvxmi_export.h>

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "NVxmiState.h"

namespace NVxmi::NCommon {

// An empty connection parameter.
QVVXMI_EXPORT ISoapParameter* create_soap_parameter(long* result);

// The state interface (service "ServiceState", anonymous when no user is set).
QVVXMI_EXPORT IStateManagement* create_state_management(const ISoapParameter* parameter, long* result);

// True when this machine can run the client (an XML document can be made).
QVVXMI_EXPORT bool is_korrin_available();

}  // namespace NVxmi::NCommon
