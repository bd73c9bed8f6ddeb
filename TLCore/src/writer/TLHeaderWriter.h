// The frame of a written job-template document: the two prologue lines, the
// attributes of soapENV:Envelope, the header and the identifier keyword.
#pragma once

#include "TLLog.h"

#include <functional>
#include <map>
#include <string>

namespace TLCore {

class TLElementWriter;
class TLHeaderInfoImpl;

TLCORE_INTERNAL extern const char* const kSchemaInstanceNamespace;
TLCORE_INTERNAL extern const char* const kXmlSignatureNamespace;

// The XML declaration and the editor's comment, each ended by CR LF.
TLCORE_INTERNAL void WritePrologue(std::string& stream);

// The attributes kept from the read envelope (in name order), then the
// declarations of the jt and xsi prefixes when they were not among them.
// A schema location without a blank is not written, nor are the ds and xenc
// declarations when the flow carries no encrypted data.
TLCORE_INTERNAL void WriteEnvelopeAttributes(TLElementWriter& envelope,
                                             const std::map<std::string, std::string>& kept,
                                             bool encryptedData);

// soapENV:Header with jt:JobTemplate.  False (after an Error record) when the
// header content could not be written completely; the header's elements are
// closed in every case.
TLCORE_INTERNAL bool WriteHeader(std::string& stream, TLHeaderInfoImpl& header);

// Adds the identifier keyword ("_ID4R_" and 32 hexadecimal digits, empty
// scope) when the header has none.  MAKE_TEXT gives the keyword's text; the
// default makes a new one from a GUID.
TLCORE_INTERNAL void EnsureIdentifierKeyword(TLHeaderInfoImpl& header,
                                             const std::function<std::string()>& makeText);

}  // namespace TLCore
