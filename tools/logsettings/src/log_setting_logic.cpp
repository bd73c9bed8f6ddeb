#include "log_setting_logic.h"

#include "fd/log/settings.h"

#include <unistd.h>

#include <cctype>
#include <climits>

namespace fd::logtool {
namespace {

constexpr char kLoggingKey[] = "\\Logging";
constexpr char kLevelKey[] = "LogLevel";
constexpr char kSizeValue[] = "FileMaxSize";
constexpr char kLevelValue[] = "All";
constexpr char kInstallDirValue[] = "InstallDir";
// A stored level text this long or longer cannot be read (its buffer).
constexpr std::size_t kLevelCapacity = 260;

bool equal_ascii_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool starts_with_nocase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && equal_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

const std::vector<std::string>& LogSettingLogic::levels() {
  static const std::vector<std::string> items = {"Debug", "Error", "Info", "Trace", "Warning"};
  return items;
}

std::string LogSettingLogic::folder_of(const std::string& program_path) {
  auto slash = program_path.rfind('/');
  return slash == std::string::npos ? program_path : program_path.substr(0, slash);
}

std::string LogSettingLogic::program_folder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return folder_of(std::string(buf, static_cast<std::size_t>(n)));
}

std::optional<std::string> LogSettingLogic::find_install_key(HKEY root, const std::string& path,
                                                             const std::string& folder) {
  if (!registry_.exists(root, path)) return std::nullopt;
  if (registry_.has_values(root, path)) {
    auto dir = registry_.get_string(root, path, kInstallDirValue);
    if (dir && equal_ascii_nocase(*dir, folder)) return path;
  }
  for (const auto& name : registry_.subkeys(root, path)) {
    if (auto found = find_install_key(root, path + "\\" + name, folder)) return found;
  }
  return std::nullopt;
}

void LogSettingLogic::load(const std::string& program_folder) {
  // Without a matching installation the values go where the log back end
  // reads them for this product, not to a place nothing ever reads.
  // Installed programs live in <installation folder>/bin, and the
  // installation records <installation folder> under the product key; keys
  // below it (an installed program's own, such as the editor's) record the
  // program folder itself.  The installation folder is looked for first, so
  // that the tool in <installation folder>/bin finds the product key rather
  // than a program's key below it; then the program folder as it is.
  std::optional<std::string> key;
  const std::string bin = "/bin";
  if (program_folder.size() > bin.size() &&
      program_folder.compare(program_folder.size() - bin.size(), bin.size(), bin) == 0)
    key = find_install_key(HKEY_LOCAL_MACHINE, kMakerKey, program_folder.substr(0, program_folder.size() - bin.size()));
  if (!key) key = find_install_key(HKEY_LOCAL_MACHINE, kMakerKey, program_folder);
  log_key_ = key ? *key + kLoggingKey : fd::log::default_settings_key();

  size_ = registry_.get_dword(HKEY_CURRENT_USER, log_key_, kSizeValue).value_or(kDefaultSize);
  auto level = registry_.get_string(HKEY_CURRENT_USER, level_key(), kLevelValue);
  stored_level_ = level && level->size() < kLevelCapacity ? *level : std::string(kDefaultLevel);

  selected_ = -1;
  const auto& items = levels();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (starts_with_nocase(items[i], stored_level_)) {
      selected_ = static_cast<int>(i);
      break;
    }
  }
}

std::string LogSettingLogic::level_key() const {
  return log_key_.empty() ? std::string(kLevelKey) : log_key_ + "\\" + kLevelKey;
}

std::optional<std::uint32_t> LogSettingLogic::parse_size(const std::string& text) {
  std::size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (i == end) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < end; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) value = UINT32_MAX;  // saturate, like the edit's own parse
  }
  return static_cast<std::uint32_t>(value);
}

LogSettingLogic::Result LogSettingLogic::save(const std::string& size_text, int selected) {
  auto size = parse_size(size_text);
  if (!size) return Result::NotANumber;
  if (*size >= UINT32_MAX) return Result::TooLarge;
  // With no item selected (the stored level was none of them) the stored
  // text is kept as it is.
  const auto& items = levels();
  std::string level = selected >= 0 && selected < static_cast<int>(items.size())
                          ? items[static_cast<std::size_t>(selected)]
                          : stored_level_;
  std::string level_key = this->level_key();
  // Each step stops at the first failure; what was written stays written.
  if (!registry_.create(HKEY_CURRENT_USER, log_key_) ||
      !registry_.set_dword(HKEY_CURRENT_USER, log_key_, kSizeValue, *size) ||
      !registry_.create(HKEY_CURRENT_USER, level_key) ||
      !registry_.set_string(HKEY_CURRENT_USER, level_key, kLevelValue, level))
    return Result::WriteFailed;
  size_ = *size;
  stored_level_ = level;
  return Result::Written;
}

const char* LogSettingLogic::message(Result result) {
  switch (result) {
    case Result::NotANumber: return kNotANumberText;
    case Result::TooLarge: return kTooLargeText;
    case Result::WriteFailed: return kWriteFailedText;
    case Result::Written: break;
  }
  return "";
}

}  // namespace fd::logtool
