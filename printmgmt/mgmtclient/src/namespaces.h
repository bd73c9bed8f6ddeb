// Namespaces of the management service: the product's namespace base
// followed by a dated path.
#pragma once

#include <fd/product.h>

#include <string>

namespace NVxmi::detail {

// The namespace of the common elements ("mgt").
inline std::string management_namespace() { return fd::product::maker_namespace("/2003/12/vxm/management"); }

// An interface namespace: the management namespace followed by "/" + NAME.
inline std::string interface_namespace(const char* name) {
  return fd::product::maker_namespace(std::string("/2003/12/vxm/management/") + name);
}

// The selection of a response document: "vxm" for the interface namespace.
inline std::string response_selection(const std::string& ns) { return "xmlns:vxm='" + ns + "'"; }

}  // namespace NVxmi::detail
