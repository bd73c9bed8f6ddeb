/*
 * Parses both dotted texts into number lists, then compares them from the front; the first
 * differing number decides, so 1.10 ranks above 1.9.
 */
#include "version_rule.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tla {
namespace {

constexpr std::size_t kMaxField = 259;

// Splits at '.'; an empty field counts as 0 and a trailing '.' adds none.
bool ParseVersion(const char* text, std::vector<long long>& numbers) {
  if (text == nullptr || *text == '\0') return false;
  std::string field;
  for (const char* p = text;; ++p) {
    if (*p == '.' || *p == '\0') {
      // "1.2." stops here as {1, 2}, while "1..2" becomes {1, 0, 2}.
      if (*p == '\0' && field.empty() && p != text && p[-1] == '.') break;
      // strtoll turns an empty field into 0 and caps a number too large for long long at its
      // maximum, so two such numbers compare equal.
      numbers.push_back(std::strtoll(field.c_str(), nullptr, 10));
      field.clear();
      if (*p == '\0') break;
    } else if (*p >= '0' && *p <= '9') {
      if (field.size() == kMaxField) return false;
      field.push_back(*p);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool SupportsVersion(const char* model_version, const char* version) {
  std::vector<long long> model;
  std::vector<long long> wanted;
  if (!ParseVersion(version, wanted) || !ParseVersion(model_version, model)) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i >= model.size()) return true;
    if (wanted[i] > model[i]) return false;
    if (wanted[i] < model[i]) return true;
  }
  return true;
}

}  // namespace tla
