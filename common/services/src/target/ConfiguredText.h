// Reading of the credential settings behind CRVConfiguredText.
#pragma once

#include <string>
#include <string_view>

namespace rvcommon::detail {

// The configured value of the secret setting NAME; empty when it has none.
std::string read_configured_text(std::string_view name);

}  // namespace rvcommon::detail
