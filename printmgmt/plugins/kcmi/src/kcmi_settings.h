// The SNMP secrets the KCMI device starts from: the write and trap
// community and the SNMPv3 user with its two pass phrases.  They are
// settings with built-in defaults; never log them.
#pragma once

#include <string>

namespace pmdkcmi {

struct CDefaultSecrets {
  std::string write_community;
  std::string user_name;
  std::string auth_pass_phrase;
  std::string priv_pass_phrase;
};

// The current defaults (the installation's or the user's settings, else the
// built-in ones).
CDefaultSecrets default_secrets();

}  // namespace pmdkcmi
