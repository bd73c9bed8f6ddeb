// Product identity texts and links, read from the product's settings file
// (share/fleetdesk/product.ini) so that no caller spells them out.
#pragma once

#include <fd_product_export.h>

namespace NOemKit {

// A named web link; the second field is the address.
struct CHyperLink {
  const char* m_lpszName;
  const char* m_lpszUrl;
};

// The identity text for KEY ("ProductRegKey", "ProductVersion",
// "ProductName", ...), owned by the library and valid for the process's
// life; an empty text for an unknown key or a missing settings file.
FD_PRODUCT_EXPORT const char* GetOemInfoString(const char* key);

FD_PRODUCT_EXPORT extern const CHyperLink c_objProductHomePage;
FD_PRODUCT_EXPORT extern const CHyperLink c_objVendorHomePage;
// The same text as GetOemInfoString("ProductRegKey").
FD_PRODUCT_EXPORT extern const char* const c_lpszProductRegKey;

}  // namespace NOemKit
