// What the log settings dialog does, without the window: find the
// installation's key, read the two log values, check and write them back.
//
//   HKEY_CURRENT_USER\<product key>\Logging           "FileMaxSize"  DWORD, KB (missing: 1024)
//   HKEY_CURRENT_USER\<product key>\Logging\LogLevel  "All"          string     (missing: "Trace")
//
// The product key is the path of the key below HKEY_LOCAL_MACHINE\Software\Welby
// whose "InstallDir" is the folder the tool runs from.
#pragma once

#include "registry_access.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fd::logtool {

inline constexpr char kMakerKey[] = "Software\\Welby";
inline constexpr char kCaption[] = "Debug Log Setting Tool";
inline constexpr char kWriteFailedText[] = "Failed to write into the system registry. Please try again.";
inline constexpr char kTooLargeText[] = "The input log file maximum size exceeds the limit.";
inline constexpr char kNotANumberText[] = "Please enter a positive integer.";

inline constexpr std::uint32_t kDefaultSize = 1024;
inline constexpr char kDefaultLevel[] = "Trace";

class LogSettingLogic {
 public:
  enum class Result { Written, NotANumber, TooLarge, WriteFailed };

  explicit LogSettingLogic(RegistryAccess& registry) : registry_(registry) {}

  // The level list as the dialog shows it (sorted).
  static const std::vector<std::string>& levels();

  // The folder of PROGRAM_PATH: the path cut before its last slash, or the
  // whole path when it has none.
  static std::string folder_of(const std::string& program_path);
  // The folder of the running program.
  static std::string program_folder();

  // Depth-first search below ROOT\PATH for the first key whose "InstallDir"
  // equals FOLDER (ASCII letter case ignored); its path, or nothing.
  std::optional<std::string> find_install_key(HKEY root, const std::string& path, const std::string& folder);

  // Finds the Logging key for the installation in PROGRAM_FOLDER and reads
  // the current size and level.
  void load(const std::string& program_folder);

  const std::string& log_key() const { return log_key_; }
  std::string level_key() const;
  std::uint32_t size() const { return size_; }
  std::string size_text() const { return std::to_string(size_); }
  // Index into levels(), -1 when the stored level matches no item.
  int selected_level() const { return selected_; }

  // Checks SIZE_TEXT and writes it with the level item SELECTED; nothing is
  // written unless the size is acceptable.
  Result save(const std::string& size_text, int selected);

  // Unsigned decimal, blanks around it allowed, saturating at 4294967295;
  // nothing when the text is not a non-negative integer.
  static std::optional<std::uint32_t> parse_size(const std::string& text);

  static const char* message(Result result);

 private:
  RegistryAccess& registry_;
  std::string log_key_;
  std::uint32_t size_ = kDefaultSize;
  std::string stored_level_ = kDefaultLevel;
  int selected_ = -1;
};

}  // namespace fd::logtool
