// The text of one log record: "YYYY-MM-DD HH:MM:SS.mmm [tid] LEVEL text\n".
#pragma once

#include <string>
#include <string_view>

namespace fd::log::detail {

// Appends the finished line for a record of LEVEL with TEXT to OUT.  Line
// breaks and other control characters in TEXT are escaped so that a record
// is always exactly one line; trailing line breaks are dropped.
void format_record(unsigned level, std::string_view text, std::string& out);

}  // namespace fd::log::detail
