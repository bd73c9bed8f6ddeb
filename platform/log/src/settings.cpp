// Settings sources and the level texts the log settings tool writes.
#include "fd/log/settings.h"

#include "OemKit.h"

#include <cctype>

namespace fd::log {
namespace {

// The token is constant, so a sink bound to this source reads it once and finds nothing new at
// later checks.
class FixedSource final : public SettingsSource {
 public:
  explicit FixedSource(Settings s) : settings_(s) {}
  std::uint64_t version() override { return 0; }
  Settings read() override { return settings_; }

 private:
  Settings settings_;
};

// Folds case byte by byte; the casts matter because std::tolower is undefined for a negative char.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<SettingsSource> fixed_settings(Settings settings) {
  return std::make_shared<FixedSource>(settings);
}

std::string default_settings_key() {
  const char* text = NOemKit::GetOemInfoString("ProductRegKey");
  std::string product = text ? text : "";
  // With no product key the result is empty, not "\Logging"; registry_settings answers an empty
  // key with the defaults.
  return product.empty() ? std::string() : product + "\\Logging";
}

// Gives a cumulative mask: "warning" yields 1 | 2 = 3, so errors pass too. An unknown text yields
// nullopt, and RegistrySource then keeps the levels it had.
std::optional<unsigned> levels_from_text(std::string_view text) {
  static constexpr struct {
    const char* name;
    unsigned levels;
  } kLevels[] = {
      {"Error", 1}, {"Warning", 1 | 2}, {"Info", 1 | 2 | 4}, {"Debug", 1 | 2 | 4 | 8}, {"Trace", 1 | 2 | 4 | 8 | 16},
  };
  for (const auto& l : kLevels) {
    if (equals_ignoring_case(text, l.name)) return l.levels;
  }
  return std::nullopt;
}

}  // namespace fd::log
