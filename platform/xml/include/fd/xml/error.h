// Errors of the XML layer.  Operations that fail raise ComError, which carries
// a 32-bit result code in the style of the platform the callers were written
// for (so callers can tell "out of memory" from "access denied") and a text.
#pragma once

#include <fd_xml_export.h>

#include <cstdint>
#include <exception>
#include <string>

namespace fd::xml {

using HResult = std::int32_t;

constexpr HResult hr(std::uint32_t code) { return static_cast<HResult>(code); }

constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kFail = hr(0x80004005);
constexpr HResult kNotImplemented = hr(0x80004001);
constexpr HResult kNoInterface = hr(0x80004002);
constexpr HResult kPointer = hr(0x80004003);
constexpr HResult kUnexpected = hr(0x8000FFFF);
constexpr HResult kInvalidArg = hr(0x80070057);
constexpr HResult kOutOfMemory = hr(0x8007000E);
constexpr HResult kAccessDenied = hr(0x80070005);
constexpr HResult kFileNotFound = hr(0x80070002);
constexpr HResult kPathNotFound = hr(0x80070003);
constexpr HResult kDiskFull = hr(0x80070070);
constexpr HResult kClassNotRegistered = hr(0x80040154);
// A document that is not well-formed, or that this layer refuses (DOCTYPE).
constexpr HResult kParseError = hr(0xC00CE501);

// Builds the result code of an operating-system error number (errno).
FD_XML_EXPORT HResult hresult_from_errno(int error);

class FD_XML_EXPORT ComError : public std::exception {
 public:
  explicit ComError(HResult code, std::string text = {});

  HResult Error() const noexcept { return code_; }
  // The text of the error: the description given, or a standard text for the code.
  const std::string& Description() const noexcept { return text_; }
  const char* ErrorMessage() const noexcept { return text_.c_str(); }
  const char* what() const noexcept override { return text_.c_str(); }

  // Standard text for a result code ("Not enough memory.", ...).
  static std::string message_for(HResult code);

 private:
  HResult code_;
  std::string text_;
};

}  // namespace fd::xml
