// Checks of the values a user types for attributes, operator-input defaults
// and candidates: names, folder paths, ftp addresses, mail addresses, fax
// numbers and codes, box numbers.  Each takes a UTF-8 text and answers true
// for valid; none shows a message.  Byte limits count the text as it would be
// in code page 932 (fd/text.h).
#pragma once

#include <tlui_export.h>

#include <string>

class QWidget;

// Dispatches by attribute id: 70150 mail address, 70200 dial number, 71800
// and 73150 box number, 71802/72007/72006 names, 73100 F-code, 73104 remote
// identifier, 73106 final destinations; every other attribute is valid.
TLUI_EXPORT bool IsValidAttributeValue(const char* text, int attribute_id);

// A folder, file or server name that holds a character of \/:;*?<>|" , is a
// reserved device name (CON, PRN, AUX, CLOCK$, NUL, COM1-9, LPT1-9, any case)
// or ends with a space.  An empty name is not invalid.
TLUI_EXPORT bool IsInvalidName(const char* name);
// Not empty and not invalid.
TLUI_EXPORT bool IsValidName(const char* name);
// A folder path \\server\share[\folder...]: valid server name, no empty,
// invalid or dots-only component, no trailing backslash.
TLUI_EXPORT bool IsValidUncPath(const char* path);
// Whether TEXT is a valid ftp address ("ftp://" is put in front when it holds
// none); when it is and is not blank, its decoded parts.  A blank text is
// valid and leaves the outputs as they are.
TLUI_EXPORT bool ParseFtpUrl(const char* text, std::string& path, std::string& host,
                             std::string& user, std::string& password, int& port);
TLUI_EXPORT bool IsValidMailAddress(const char* address);
// Not empty and every character ASCII.
TLUI_EXPORT bool IsAsciiText(const char* text);
// Not empty, at most 128 bytes, ASCII.
TLUI_EXPORT bool IsValidDialNumber(const char* text);
// Empty, or at most 20 characters of "0123456789*# ".
TLUI_EXPORT bool IsValidFCode(const char* text);
// Empty, or decimal digits worth 1..99.
TLUI_EXPORT bool IsValidRemoteIdentifier(const char* text);
// Decimal digits worth 1..500.
TLUI_EXPORT bool IsValidBoxNumber(const char* text);
// Empty, or characters of "0123456789*# " with fewer than 20 blanks.
TLUI_EXPORT bool IsValidFinalDestinations(const char* text);

// Selects the whole text of WINDOW when it is a line or text edit and gives
// it the focus; answers the widget that had the focus before.
TLUI_EXPORT QWidget* FocusInvalidControl(QWidget* window);
