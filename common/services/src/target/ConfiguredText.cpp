/*
 * Fetches a named secret setting through the fd library's lookup.
 */
#include "ConfiguredText.h"

#include <fd/secret_setting.h>

namespace rvcommon::detail {

std::string read_configured_text(std::string_view name) { return fd::secret_setting::value(name); }

}  // namespace rvcommon::detail
