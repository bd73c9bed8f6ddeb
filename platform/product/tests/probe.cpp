/*
 * Prints six identity texts joined by bars, in a process of its own because settings load once per
 * process.
 */
#include "OemKit.h"

#include <cstdio>

int main() {
  std::printf("%s|%s|%s|%s|%s|%s\n", NOemKit::GetOemInfoString("ProductName"),
              NOemKit::c_lpszProductRegKey, NOemKit::c_objProductHomePage.m_lpszUrl,
              NOemKit::c_objVendorHomePage.m_lpszUrl, NOemKit::c_objVendorHomePage.m_lpszName,
              NOemKit::GetOemInfoString("NoSuchKey"));
  return 0;
}
