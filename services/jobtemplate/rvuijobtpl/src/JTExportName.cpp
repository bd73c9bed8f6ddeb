/*
 * Builds the file name by swapping characters one for one in a copy: 7 and "a/b" give
 * "JT_7_a_b.xml".
 */
#include "JTExportName.h"

#include <string>

namespace rvuijobtpl {

qvstd::CQVString JTExportFileName(const qvstd::CQVString& identifier, const qvstd::CQVString& name) {
  std::string clean = name.c_str();
  for (char& c : clean)
    if (std::string("\\/:*?<>|\"").find(c) != std::string::npos) c = '_';
  return ("JT_" + std::string(identifier.c_str()) + "_" + clean + ".xml").c_str();
}

}  // namespace rvuijobtpl
