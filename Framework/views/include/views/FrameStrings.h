// The display texts of the main program, from its resource module
// "tleframeres" in the product's library folder (loaded on first use, freed
// at exit).  The shell, the views and the device operations share the one
// table; each names its numbers where it uses them.
#pragma once

#include <qvstd/CQVString.h>

namespace tleframe {

// String ID into TEXT; false (TEXT empty) when the module or the string is
// missing.
bool LoadFrameString(unsigned id, qvstd::CQVString& text);
// The same by value; empty when missing.
qvstd::CQVString FrameString(unsigned id);

}  // namespace tleframe
