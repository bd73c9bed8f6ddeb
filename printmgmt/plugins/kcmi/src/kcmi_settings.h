// The SNMP secrets the KCMI device starts from: the write and trap
// community and the SNMPv3 user with its two pass phrases.  They are
// secret settings with installed defaults; never log them.  A setting that
// cannot be read is empty (the device then answers nobody rather than a
// secret nobody chose).
#pragma once

#include <string>

namespace pmdkcmi {

struct CDefaultSecrets {
  std::string write_community;
  std::string trap_community;
  std::string user_name;
  std::string auth_pass_phrase;
  std::string priv_pass_phrase;
};

// The current values (the user's protected override, else the installed
// default).
CDefaultSecrets default_secrets();

}  // namespace pmdkcmi
