// The product identity settings (see OemKit.h for the callers' names).
#pragma once

#include <fd_product_export.h>

#include <string>

namespace fd::product {

// The settings file: "<share folder>/product.ini", lines "Key=Value".
FD_PRODUCT_EXPORT std::string settings_file();

// The value of KEY; empty when absent.  Read once per process.
FD_PRODUCT_EXPORT const std::string& get(const std::string& key);

}  // namespace fd::product
