// The KCMI device's default secrets, from the secret settings (installed
// defaults, a user's protected override).
#include "kcmi_settings.h"

#include <fd/secret_setting.h>

namespace pmdkcmi {

CDefaultSecrets default_secrets() {
  CDefaultSecrets s;
  s.write_community = fd::secret_setting::value("KCMIDevice.WriteCommunity");
  s.trap_community = fd::secret_setting::value("KCMIDevice.TrapCommunity");
  s.user_name = fd::secret_setting::value("KCMIDevice.UserName");
  s.auth_pass_phrase = fd::secret_setting::value("KCMIDevice.AuthPassPhrase");
  s.priv_pass_phrase = fd::secret_setting::value("KCMIDevice.PrivPassPhrase");
  return s;
}

}  // namespace pmdkcmi
