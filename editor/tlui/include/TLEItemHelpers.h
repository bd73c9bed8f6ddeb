// Helpers over service items that several parts of the editor share: the
// capability rows and defaults of an item, resetting it, finding and removing
// an attribute's operator input, removing empty edit groups, the input medium
// size of a scan item, small text helpers, and the registry key holder with
// the recursive search for the product's key.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <TLCore/TLVariant.h>
#include <fd/hive.h>
#include <fd/registry.h>
#include <tldevbase.h>

#include <cstdint>
#include <memory>
#include <string>

namespace TLCore {
class TLServiceItem;
}

TLUI_EXPORT int GetItemServiceType(TLCore::TLServiceItem* item);
TLUI_EXPORT int GetItemCapabilityRows(TLCore::TLServiceItem* item, const TLEAttsInfo** rows);
// False for 70410, 73104, 73150 and 74002, which never get a default.
TLUI_EXPORT bool HasDefaultValue(int attribute);
TLUI_EXPORT TLCore::TLVariant GetDefaultValue(TLCore::TLServiceItem* item, const TLEAttsInfo& row);
TLUI_EXPORT void FillMissingDefaults(TLCore::TLServiceItem* item);
TLUI_EXPORT void ResetToDefaults(TLCore::TLServiceItem* item);
TLUI_EXPORT bool FindAndRemoveOperatorInput(TLCore::TLServiceItem* item, int attribute,
                                            int* group_index, int* position, std::string* name);
TLUI_EXPORT void RemoveEmptyEditGroups();

// Kind 1 (standard size keyword) or 128 (dimension: height, width).
TLUI_EXPORT void ReadInputMediumSize(TLCore::TLServiceItem* item, int& kind,
                                     TLCore::TLVariant& value);
TLUI_EXPORT int WriteInputMediumSize(TLCore::TLServiceItem* item, int kind,
                                     const TLCore::TLVariant& value);
TLUI_EXPORT void GetInputMediumSizeText(const TLCore::TLVariant& value, std::string& out);

TLUI_EXPORT void TLEBackslashesToSlashes(std::string& text);
TLUI_EXPORT void TLESlashesToBackslashes(std::string& text);
TLUI_EXPORT int TLETextToNumber(const char* text);
TLUI_EXPORT std::string TLENumberToText(int number);  // "%04d"

// Registry error codes the key holder answers.
constexpr long TLE_REG_OK = 0;
constexpr long TLE_REG_NOT_FOUND = 2;
constexpr long TLE_REG_ACCESS_DENIED = 5;

// One open registry key, closed when the holder goes.
class TLUI_EXPORT TLERegKey {
 public:
  TLERegKey() = default;
  ~TLERegKey() { Close(); }
  TLERegKey(const TLERegKey&) = delete;
  TLERegKey& operator=(const TLERegKey&) = delete;

  long Create(HKEY root, const char* subkey, bool* created = nullptr);
  long Open(HKEY root, const char* subkey);
  long Close();
  long QueryDword(std::uint32_t& out, const char* name) const;
  // A string value into BUFFER of *SIZE bytes (zero-terminated); *SIZE gets
  // the bytes needed.  234 (more data) when the buffer is too small.
  long Query(char* buffer, const char* name, std::uint32_t* size) const;
  long SetDword(std::uint32_t value, const char* name);
  const fd::registry::Key& key() const { return key_; }

 private:
  fd::registry::Key key_;
};

// Searches ROOT\PATH and the keys below it for the key whose "Name" equals
// NAME and whose "InstallDir" equals FOLDER (both ignoring case); 0 with its
// path in OUT, 2 when the starting key cannot be opened, else 1000.
TLUI_EXPORT long FindRegistryKey(HKEY root, const char* path, const char* folder,
                                 const char* name, std::string& out);
