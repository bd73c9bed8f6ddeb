// The library's own display texts, from its resource module "rvcommonres"
// beside the library (loaded on first use, freed when the library unloads).
#pragma once

#include <qvstd/CQVString.h>

namespace rvcommon {

// String ID into TEXT; false (TEXT empty) when the module or the string is
// missing.
bool LoadCommonString(unsigned id, qvstd::CQVString& text);

}  // namespace rvcommon
