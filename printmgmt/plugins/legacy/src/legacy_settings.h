// The SNMP settings a legacy device starts from (not installed).  The three
// communities are secret settings with installed defaults; never log them.
// A setting that cannot be read is empty: the device then answers nobody
// rather than a community nobody chose.
#pragma once

#include <string>

namespace pmdold {

inline constexpr long kLegacyTimeoutMs = 3000;
inline constexpr long kLegacyRetries = 1;

struct CLegacyCommunities {
  std::string read;
  std::string write;
  std::string trap;
};

// The current values (the user's protected override, else the installed
// default).
CLegacyCommunities legacy_communities();

}  // namespace pmdold
