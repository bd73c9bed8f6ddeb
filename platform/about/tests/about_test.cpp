/*
 * Builds the About box once with a title and links and once with neither, and compares its labels
 * with the identity settings. Labels are looked up by the object names that CreateDialog gives
 * them.
 */
#include "BlAbout.h"

#include "OemKit.h"

#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(About, ShowsIdentityAndLinksFromTheProductSettings) {
  // QApplication keeps references to argc and argv, so both are locals that outlive it. It is also
  // declared before the boxes, which are therefore destroyed first.
  int argc = 1;
  char name[] = "about_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  std::unique_ptr<QDialog> box(NBlAbout::CreateDialog("Task Line Editor", nullptr, true));
  EXPECT_EQ(box->windowTitle(), "Task Line Editor");
  EXPECT_EQ(box->findChild<QLabel*>("name")->text(),
            QString::fromUtf8(NOemKit::GetOemInfoString("ProductName")));
  EXPECT_TRUE(box->findChild<QLabel*>("version")->text().contains(
      QString::fromUtf8(NOemKit::GetOemInfoString("ProductVersion"))));
  auto links = box->findChildren<QLabel*>("link");
  ASSERT_EQ(links.size(), 2);
  // Children are listed in creation order, so the product link comes before the vendor link.
  EXPECT_TRUE(links[0]->text().contains(NOemKit::c_objProductHomePage.m_lpszUrl));
  EXPECT_TRUE(links[1]->text().contains(NOemKit::c_objVendorHomePage.m_lpszUrl));
  box->show();
  EXPECT_EQ(fd::test::CutCaptions(box.get()), std::vector<std::string>{}) << "about";
  EXPECT_FALSE(box->grab().isNull());

  std::unique_ptr<QDialog> plain(NBlAbout::CreateDialog(nullptr, nullptr, false));
  EXPECT_TRUE(plain->findChildren<QLabel*>("link").isEmpty());
}

}  // namespace
