// Checks run on every service item of the flow before the editor saves: each
// operator input must have a value, the service's own rules hold, and
// attributes the device fills itself are tidied.  A validator answers true,
// or false with the offending attribute in *ATTRIBUTE (and for iFax, mail and
// external services sometimes a message number in *MESSAGE).
#pragma once

#include <tlui_export.h>

#include <string>

namespace TLCore {
class TLServiceItem;
}

TLUI_EXPORT bool CheckInputAttribute(TLCore::TLServiceItem* item, int attribute);

TLUI_EXPORT bool ValidateScan(TLCore::TLServiceItem* item, int* attribute);
TLUI_EXPORT bool ValidateBoxIn(TLCore::TLServiceItem* item, int* attribute);
TLUI_EXPORT bool ValidateBoxOut(TLCore::TLServiceItem* item, int* attribute);
TLUI_EXPORT bool ValidateFax(TLCore::TLServiceItem* item, int* attribute);
TLUI_EXPORT bool ValidateIFax(TLCore::TLServiceItem* item, int* attribute, int* message);
TLUI_EXPORT bool ValidateMail(TLCore::TLServiceItem* item, int* attribute, int* message);
TLUI_EXPORT bool ValidatePrint(TLCore::TLServiceItem* item, int* attribute);
TLUI_EXPORT bool ValidateFileTransfer(TLCore::TLServiceItem* item, int* attribute);
TLUI_EXPORT bool ValidateExternalService(TLCore::TLServiceItem* item, int* attribute,
                                         int* message);
// The validator of EDITOR_TYPE (box-out for 2, 4 and unknown types).
TLUI_EXPORT bool ValidateServiceItem(int editor_type, TLCore::TLServiceItem* item, int* attribute,
                                     int* message);

// S/MIME encryption with a recipient certificate.
TLUI_EXPORT bool IsSecureMail(TLCore::TLServiceItem* item);
// For a secure mail item: the certificate must be readable (else false) and
// name ADDRESS, ignoring ASCII case (else false with message 1032).
TLUI_EXPORT bool CheckSecureMailCertificate(TLCore::TLServiceItem* item, const char* address,
                                            int* message);
