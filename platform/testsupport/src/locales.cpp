#include "fd/testsupport/locales.h"

#include "fd/testsupport.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

namespace fd::test {

namespace {

// Whether the compiled locale is there.  (Asked of the C library only once
// it is: the library remembers a locale it did not find.)
bool made(const std::string& folder, const std::string& name) {
  struct stat st {};
  return ::stat((folder + "/" + name + "/LC_TIME").c_str(), &st) == 0;
}

bool usable(const std::string& folder, const std::string& name) {
  if (!made(folder, name)) return false;
  const char* old = std::getenv("LOCPATH");
  std::string saved = old ? old : "";
  ::setenv("LOCPATH", folder.c_str(), 1);
  locale_t loc = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (old) ::setenv("LOCPATH", saved.c_str(), 1); else ::unsetenv("LOCPATH");
  if (!loc) return false;
  ::freelocale(loc);
  return true;
}

}  // namespace

std::string compiled_locale(const std::string& name, const std::string& folder) {
  if (made(folder, name)) return usable(folder, name) ? folder : std::string();
  auto dot = name.find('.');
  std::string source = name.substr(0, dot);
  std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
  std::string localedef = find_program("localedef");
  if (localedef.empty()) return {};
  ::mkdir(folder.c_str(), 0755);
  // Made beside its final place and renamed, so that test programs running
  // at the same time never see half a locale.
  std::string part = folder + "/" + name + ".part" + std::to_string(std::random_device{}());
  if (run({localedef, "-i", source, "-f", charmap, part}) > 1) return {};  // 1: warnings only
  if (::rename(part.c_str(), (folder + "/" + name).c_str()) != 0) run({"rm", "-rf", part});
  return usable(folder, name) ? folder : std::string();
}

ScopedLocale::ScopedLocale(const std::string& locpath, const std::string& name) {
  for (auto [var, saved] : {std::pair{"LOCPATH", &locpath_}, std::pair{"LC_ALL", &lc_all_}}) {
    const char* v = std::getenv(var);
    saved->had = v != nullptr;
    saved->value = v ? v : "";
  }
  ::setenv("LOCPATH", locpath.c_str(), 1);
  ::setenv("LC_ALL", name.c_str(), 1);
}

ScopedLocale::~ScopedLocale() {
  for (auto [var, saved] : {std::pair{"LOCPATH", &locpath_}, std::pair{"LC_ALL", &lc_all_}}) {
    if (saved->had) ::setenv(var, saved->value.c_str(), 1); else ::unsetenv(var);
  }
}

}  // namespace fd::test
