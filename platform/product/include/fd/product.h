// The product identity settings (see OemKit.h for the callers' names).
#pragma once

#include <fd_product_export.h>

#include <string>

namespace fd::product {

// The settings file: "<share folder>/product.ini", lines "Key=Value".
FD_PRODUCT_EXPORT std::string settings_file();

// The value of KEY; empty when absent.  Read once per process.
FD_PRODUCT_EXPORT const std::string& get(const std::string& key);

// A namespace URI on the device maker's web host: the setting
// "ManagementNamespaceBase" (else "http://" + the host of "VendorHomePage")
// followed by PATH, e.g. "/2003/12/vxm/jobTemplate".  The job-template
// documents, the management service and its faults all use this one host.
FD_PRODUCT_EXPORT std::string maker_namespace(const std::string& path);

}  // namespace fd::product
