/*
 * Checks the identity texts twice: in this process against the installed settings, and in a probe
 * program against files written by the test. The probe is needed because a process keeps the
 * settings it read first.
 */
#include "OemKit.h"
#include "fd/product.h"

#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Product, InstalledIdentity) {
  EXPECT_STREQ(NOemKit::GetOemInfoString("ProductRegKey"), "SOFTWARE\\Welby\\Ravelin");
  // Compares addresses, not texts: both must point to the same stored value.
  EXPECT_EQ(NOemKit::c_lpszProductRegKey, NOemKit::GetOemInfoString("ProductRegKey"));
  EXPECT_STREQ(NOemKit::GetOemInfoString("ProductVersion"), PROJECT_VERSION);
  EXPECT_GT(std::strlen(NOemKit::GetOemInfoString("ProductName")), 0u);
  EXPECT_EQ(std::strncmp(NOemKit::c_objProductHomePage.m_lpszUrl, "https://", 8), 0);
  EXPECT_EQ(std::strncmp(NOemKit::c_objVendorHomePage.m_lpszUrl, "https://", 8), 0);
  EXPECT_STREQ(NOemKit::GetOemInfoString("NoSuchKey"), "");
  EXPECT_STREQ(NOemKit::GetOemInfoString(nullptr), "");
}

TEST(Product, ValuesComeFromTheSettingsFile) {
  fd::test::TempDir share;
  fd::test::write_text(share.file("product.ini"),
                       "# comment\r\nProductName=Other Name\r\nProductRegKey=SOFTWARE\\X\\Y\n"
                       "ProductHomePage=https://p.example/\nVendorHomePage=https://v.example/\n"
                       "VendorHomePageName=V=Name\nbroken line\n");
  std::string out;
  ASSERT_EQ(fd::test::run({"/usr/bin/env", "FLEETDESK_SHAREDIR=" + share.path(), PRODUCT_PROBE}, &out), 0);
  // The last field is empty because the probe asks for an unknown key there.
  EXPECT_EQ(out, "Other Name|SOFTWARE\\X\\Y|https://p.example/|https://v.example/|V=Name|\n");

  fd::test::TempDir empty;  // no settings file: empty texts, no crash
  ASSERT_EQ(fd::test::run({"/usr/bin/env", "FLEETDESK_SHAREDIR=" + empty.path(), PRODUCT_PROBE}, &out), 0);
  // Five bars part six empty texts; searching allows other output before them.
  EXPECT_NE(out.find("|||||\n"), std::string::npos) << out;
}

}  // namespace
