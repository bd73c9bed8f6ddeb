// Static helpers of the application line: path parts, file and disk-space
// tests, context help, dotted IPv4 addresses, mail addresses, version texts,
// the single-/double-byte measure of texts in code page 932 and drawing
// bitmaps with a transparent colour.  Int results are 1
// for yes, 0 for no and, where stated, -1 for an error.
#pragma once

#include <rvcommon_export.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>

#include <cstdint>

class QBitmap;
class QPainter;
class QPixmap;

class RVCOMMON_EXPORT CRVCommonUtility {
 public:
  CRVCommonUtility() = default;
  virtual ~CRVCommonUtility();
  CRVCommonUtility(const CRVCommonUtility&) = default;
  CRVCommonUtility& operator=(const CRVCommonUtility&) = default;

  // FOLDER = the folder part of PATH ending with "/" ("/a/b/" for
  // "/a/b/file.txt"; empty for a bare file name).  Always 1.
  static int GetDirectory(const qvstd::CQVString& path, qvstd::CQVString& folder);
  // DRIVE = the root of the file system tree PATH lives in: "/" for every
  // path (this platform has no drive letters).  Always 1.
  static int GetDrive(const qvstd::CQVString& path, qvstd::CQVString& drive);
  // 1 when at least NEEDED bytes are free for the calling user on the file
  // system of PATH (a folder; empty: the working folder), 0 when fewer, -1
  // when the query fails.
  static int CheckDiskSpace(const qvstd::CQVString& path, std::uint64_t needed);
  // 1 when PATH is a file that can be opened for reading, 0 when it does not
  // exist in an existing folder, -1 otherwise (a folder, a missing folder,
  // no access).
  static int CheckFileExist(const qvstd::CQVString& path);
  // FOLDER = the folder of the running program, ending with "/"; 0 when it
  // cannot be found.
  static int GetRunTimeDirectory(qvstd::CQVString& folder);

  // Opens topic CONTEXT_ID of the help book FILE (named like its help file,
  // "book.chm"; WINDOW, when not empty, is appended as ">WINDOW"; with
  // RELATIVE set the program folder comes first).  When the topic is
  // missing and FALL_BACK is set, the book's contents page of FILE is opened
  // instead.  1 when a page was opened; 0 for an empty FILE, when the running
  // Qt application has no window to own the help, or when nothing opened.
  static int ShowContextHelp(const qvstd::CQVString& file, unsigned long context_id, const qvstd::CQVString& window,
                             int fall_back, int relative);

  // 1 for an address of the form local "@" domain, also in angle brackets
  // after a quoted display name; 0 otherwise.
  static int IsValidMailAddress(qvstd::CQVString& text);

  // Four non-empty parts of decimal digits separated by three dots.
  static bool IsIPAddress(const char* text);
  // The same with parts 0..255, the first neither 127 nor 224 and above.
  static bool IsValidIPAddress(const char* text);
  // The same with every part a mask octet (0, 128, ..., 254, 255).
  static bool IsValidSubNetMask(const char* text);
  // The first four parts' values, each taken modulo 256, are equal.
  static bool IsSameIPAddress(const char* first, const char* second);
  // Valid addresses by value, two non-addresses as texts (outer blanks and
  // letter case ignored; names are not resolved); else false.
  static bool IsSameAddress(const char* first, const char* second);

  // 1 when SECOND is older (lower) than FIRST.
  static int IsOldVersion(const qvstd::CQVString& first, const qvstd::CQVString& second);
  // "a.b.c" as a*65536 + b*256 + c (one to three parts); -1 when empty, with
  // an empty part or more than three parts.
  static int GetVersionFromString(const qvstd::CQVString& text);

  // The measure of a text in code page 932: a character that takes one
  // byte there is single-byte (half-width); any other, also one the code
  // page cannot hold, is double-byte (full-width).
  static bool IsFullAngel(mfcstd::CString text);
  static bool IsHalfAngel(mfcstd::CString text);
  static int CountFullAngel(mfcstd::CString text);
  static int CountHalfAngel(mfcstd::CString text);
  // True for the code-page-932 codes of the 25 hiragana with a voiced or
  // semi-voiced sound mark.
  static bool IsConsonantMark(unsigned int code);

  // Makes MASK the size of IMAGE: colour0 (white) where IMAGE has the
  // transparent colour, colour1 (black) elsewhere, and turns those pixels of
  // IMAGE black.  COLOUR is an RGB value (alpha ignored); 0 takes the colour
  // of IMAGE's pixel at (X, Y), so black is named only through a pixel.
  static void PrepareMask(QPixmap* image, QBitmap* mask, unsigned int colour, int x, int y);
  // Draws the WIDTH x HEIGHT part of SOURCE at (SOURCE_X, SOURCE_Y) onto
  // TARGET at (X, Y), only where MASK (made by PrepareMask, so in SOURCE's
  // coordinates) is colour1: elsewhere TARGET keeps its pixels.
  static void DrawTransparentBitmap(QPainter* target, const QBitmap* mask, int x, int y, int width, int height,
                                    const QPixmap* source, int source_x, int source_y);
};

namespace rvcommon::testing {
// Replaces the free-space query of CheckDiskSpace (tests only): the query
// answers false for a failure, else true and the bytes free.  Null restores
// the file system's own figure.
using FreeSpaceQuery = bool (*)(const char* path, std::uint64_t& free_bytes);
RVCOMMON_EXPORT void SetFreeSpaceQuery(FreeSpaceQuery query);
}  // namespace rvcommon::testing
