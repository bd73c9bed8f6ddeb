/*
 * Reads the product settings into a map once, on first use, and serves every identity text from
 * it. The C-style names are a thin layer over get: their pointers lead into the map or to a static
 * empty text. The constants at the end are filled during static initialisation, which already
 * triggers the read; the function-local static makes the map ready by then.
 */
#include "OemKit.h"
#include "fd/product.h"

#include "fd/paths.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace fd::product {
namespace {

using Settings = std::map<std::string, std::string>;

Settings load() {
  Settings values;
  std::string text;
  std::string path = settings_file();
  if (!fd::paths::read_file(path, text)) {
    std::fprintf(stderr, "product: cannot read the product settings %s\n", path.c_str());
    return values;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first '=', so "A=V=Name" gives key "A" and value "V=Name"; a line that starts
    // with '=' is skipped.
    auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    // Spaces are kept, and a repeated key takes its last value.
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Never changed after it is made, so texts handed out stay valid.
const Settings& settings() {
  static const Settings values = load();
  return values;
}

}  // namespace

std::string settings_file() { return fd::paths::share_dir() + "/product.ini"; }

const std::string& get(const std::string& key) {
  static const std::string empty;
  auto it = settings().find(key);
  return it == settings().end() ? empty : it->second;
}

std::string maker_namespace(const std::string& path) {
  std::string base = get("ManagementNamespaceBase");
  if (base.empty()) {
    const std::string& home = get("VendorHomePage");
    auto scheme = home.find("://");
    std::string host = scheme == std::string::npos ? home : home.substr(scheme + 3);
    base = "http://" + host.substr(0, host.find('/'));
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

}  // namespace fd::product

namespace NOemKit {

const char* GetOemInfoString(const char* key) {
  return key ? fd::product::get(key).c_str() : "";
}

const CHyperLink c_objProductHomePage = {GetOemInfoString("ProductHomePageName"),
                                         GetOemInfoString("ProductHomePage")};
const CHyperLink c_objVendorHomePage = {GetOemInfoString("VendorHomePageName"),
                                        GetOemInfoString("VendorHomePage")};
const char* const c_lpszProductRegKey = GetOemInfoString("ProductRegKey");

}  // namespace NOemKit
