// Small helpers shared by the whole library: strict number reading, date-time
// texts, XML escaping, the unique header keyword, checked list stepping and
// the masking of secrets in log records.
#pragma once

#include "TLLog.h"

#include <ctime>
#include <iterator>
#include <string>

namespace TLCore {

// Strict whole-number reading: an optional "-", then decimal digits only, no
// leading zero (except the text "0" itself).  A number outside the 32-bit
// signed range is refused.  OUT is written only on success.
TLCORE_INTERNAL bool StringToInt(const char* text, int& out);

// Reads "YYYY-MM-DDThh:mm:ss" followed by "+hh:mm" or "-hh:mm" and returns
// the moment it names (the zone offset is honoured).  0 with a Warning record
// when the text is not of that form.
TLCORE_INTERNAL time_t StringToTime(const char* text);

// The local time of T as "YYYY-MM-DDThh:mm:ss+hh:mm" with the real offset of
// that moment (daylight saving included), in a buffer the next call
// overwrites; "" with a Warning record when T cannot be converted.
TLCORE_INTERNAL const char* TimeToString(time_t t);

// Replaces &, ", < and > by their entity references (the apostrophe stays),
// in a shared buffer that the next call overwrites.
TLCORE_INTERNAL const char* EscapeXmlText(const char* text);

// The text of the header keyword that makes a job template unique: "_ID4R_"
// and the 32 upper-case hexadecimal digits of a new GUID (the local time with
// milliseconds when no GUID can be made).
TLCORE_INTERNAL std::string UniqueKeywordText();

// Moves IT up to N steps forward, stopping at END; an Error record
// "Assertion Failed" when it ends at END.
template <typename Iterator>
Iterator AdvanceChecked(Iterator it, Iterator end, int n) {
  for (int i = 0; i < n && it != end; ++i) ++it;
  TL_ASSERT(it != end);
  return it;
}

// Identifiers whose values are passwords, passcodes or their encrypted forms.
TLCORE_INTERNAL bool IsSecretOID(int id);

// The text to put into a log record for a value of attribute ID: secrets are
// masked entirely, a URL keeps everything but the password of its user
// information.
TLCORE_INTERNAL std::string LogSafeValue(int id, const char* text);

// "scheme://user:password@host..." -> "scheme://user:********@host...".
TLCORE_INTERNAL std::string MaskUrlPassword(const char* text);

}  // namespace TLCore
