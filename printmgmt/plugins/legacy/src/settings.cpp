// The legacy device's communities, from the secret settings.
#include "legacy_settings.h"

#include <fd/secret_setting.h>

namespace pmdold {

CLegacyCommunities legacy_communities() {
  CLegacyCommunities c;
  c.read = fd::secret_setting::value("LegacyDevice.ReadCommunity");
  c.write = fd::secret_setting::value("LegacyDevice.WriteCommunity");
  c.trap = fd::secret_setting::value("LegacyDevice.TrapCommunity");
  return c;
}

}  // namespace pmdold
