// The file name an export offers for one job template.
#pragma once

#include <qvstd/CQVString.h>

namespace rvuijobtpl {

// "JT_<identifier>_<name>.xml", each of \ / : * ? < > | " in the name
// replaced by "_".
qvstd::CQVString JTExportFileName(const qvstd::CQVString& identifier, const qvstd::CQVString& name);

}  // namespace rvuijobtpl
