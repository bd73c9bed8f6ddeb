// Locales for tests that format or read texts in another locale than "C".
#pragma once

#include <string>

namespace fd::test {

// Makes the locale NAME ("de_DE.UTF-8": the source de_DE, charmap UTF-8)
// available under FOLDER with localedef, once (later calls find it made).
// Returns FOLDER, for LOCPATH, when the locale is usable there; empty when
// the locale sources or localedef are missing.
std::string compiled_locale(const std::string& name, const std::string& folder);

// Sets LOCPATH and LC_ALL for the life of the object, restoring both after.
class ScopedLocale {
 public:
  ScopedLocale(const std::string& locpath, const std::string& name);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  struct Saved {
    bool had = false;
    std::string value;
  } locpath_, lc_all_;
};

}  // namespace fd::test
