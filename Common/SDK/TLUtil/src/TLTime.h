// Date-time texts of the header and dotted version texts.
#pragma once

namespace tlu {

// "2007-07-24T10:11:12+09:00" to a C time value (seconds since 1970 UTC).
// The zone offset is honoured ("Z" counts as +00:00).  0 and a Warning record
// when the text cannot be read.
long StringToTime(const char* text);

// A C time value to a date-time text of the local time with the offset that
// is in force at that instant (daylight saving included).  The text lives in
// a 64-byte buffer of the calling thread until its next call; empty when the
// value cannot be converted.
const char* TimeToString(long value);

// Compares dotted version texts ("3.0.4") part by part over the positions
// both have: -1, 0 or 1.  An invalid first text gives -1, an invalid second 1.
int CompareVersion(const char* a, const char* b);

}  // namespace tlu
