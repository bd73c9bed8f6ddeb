#include "XPathText.h"

namespace rvcommonui::detail {

std::string XPathLiteral(const std::string& text) {
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  // Both quotes: double-quoted runs, each double quote as '"'.
  std::string out = "concat(";
  std::string run;
  bool first = true;
  auto part = [&](const std::string& p) {
    if (!first) out += ",";
    out += p;
    first = false;
  };
  for (char c : text) {
    if (c == '"') {
      if (!run.empty()) part("\"" + run + "\"");
      run.clear();
      part("'\"'");
    } else {
      run += c;
    }
  }
  if (!run.empty()) part("\"" + run + "\"");
  // concat() needs two arguments at least.
  if (out.find(',') == std::string::npos) part("\"\"");
  return out + ")";
}

}  // namespace rvcommonui::detail
