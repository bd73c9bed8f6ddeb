// CRVRegistry: typed values of the settings hives in one call each, for
// callers that keep a setting without holding a key open (the device
// search settings).  Each answers true on success.
#pragma once

#include <fd/hive.h>

#include <cstdint>
#include <string>

class CRVRegistry {
 public:
  // Creates SUB_KEY below ROOT when it is not empty, then writes the text
  // (or the number) as NAME.
  static bool SetStringValue(HKEY root, const std::string& sub_key, const std::string& name, const std::string& text);
  static bool SetDWordValue(HKEY root, const std::string& sub_key, const std::string& name, std::uint32_t value);
  // Reads NAME of SUB_KEY into BUFFER of SIZE bytes (zero-terminated; false
  // when it does not fit) or into VALUE.
  static bool GetStringValue(HKEY root, const std::string& sub_key, const std::string& name, char* buffer,
                             std::size_t size);
  static bool GetDWordValue(HKEY root, const std::string& sub_key, const std::string& name, std::uint32_t& value);
};
