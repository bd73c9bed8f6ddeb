/*
 * Drives the log settings dialog through its own widgets and looks in the hives for the outcome.
 * Both tests load the logic from a folder that no installation records, so the dialog starts from
 * the defaults, and both call app() first because Qt needs a QApplication before a widget is
 * built. Errors land in a list in a subclass, where a test can compare their text after each
 * click.
 */
#include "fixture.h"
#include "log_setting_dialog.h"

#include "fd/registry.h"
#include <fd/testsupport/caption_check.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

using fd::logtool::HiveRegistry;
using fd::logtool::LogSettingDialog;
using fd::logtool::LogSettingLogic;

namespace {

// Qt keeps referring to argc and argv for the life of the application, so they are static like the
// object itself, which is left undeleted and shared by the tests.
QApplication& app() {
  static int argc = 1;
  static char name[] = "rvlogtool_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The dialog with its message boxes caught instead of shown.
class TestDialog : public LogSettingDialog {
 public:
  using LogSettingDialog::LogSettingDialog;
  QStringList errors;

 protected:
  void show_error(const QString& text, bool) override { errors << text; }
};

using DialogTest = HiveTest;

TEST_F(DialogTest, OkWritesOrExplainsAndStaysOpen) {
  app();
  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load("/nowhere");
  TestDialog dialog(logic);
  dialog.show();
  EXPECT_EQ(dialog.size_edit()->text(), "1024");
  EXPECT_EQ(dialog.level_list()->currentText(), "Trace");
  EXPECT_EQ(dialog.size_edit()->maxLength(), 10);

  // The rejected texts must come before the accepted one: the check that no log key exists holds
  // only until 2048 is saved. The text 4294967295 has ten characters, so it just fits the edit's
  // maximum length and reaches the limit check uncut.
  struct Step {
    const char* text;
    const char* error;  // nullptr: accepted
  } steps[] = {
      {"abc", "Please enter a positive integer."},
      {"4294967295", "The input log file maximum size exceeds the limit."},
      {"2048", nullptr},
  };
  for (const auto& s : steps) {
    dialog.errors.clear();
    dialog.size_edit()->setText(s.text);
    dialog.level_list()->setCurrentText("Info");
    dialog.ok_button()->click();
    if (s.error) {
      EXPECT_EQ(dialog.errors, QStringList{s.error}) << s.text;
      EXPECT_TRUE(dialog.isVisible()) << s.text;
      // A failed open shows that a rejected click did not even create the key.
      fd::registry::Key key;
      EXPECT_FALSE(key.open(HKEY_CURRENT_USER, logic.log_key())) << s.text;
    } else {
      EXPECT_TRUE(dialog.errors.isEmpty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      fd::registry::Key key;
      std::uint32_t size = 0;
      std::string level;
      ASSERT_TRUE(key.open(HKEY_CURRENT_USER, logic.log_key()));
      EXPECT_TRUE(key.get_dword("FileMaxSize", size));
      EXPECT_EQ(size, 2048u);
      ASSERT_TRUE(key.open(HKEY_CURRENT_USER, logic.log_key() + "\\LogLevel"));
      EXPECT_TRUE(key.get_string("All", level));
      EXPECT_EQ(level, "Info");
    }
  }
}

TEST_F(DialogTest, ScreenshotOfTheWindow) {
  app();
  HiveRegistry registry;
  LogSettingLogic logic(registry);
  logic.load("/nowhere");
  LogSettingDialog dialog(logic);
  dialog.show();
  EXPECT_EQ(fd::test::CutCaptions(&dialog), std::vector<std::string>{}) << "log setting";
  QImage image = dialog.grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(dialog.windowTitle(), "Debug Log Setting Tool");
  QStringList items;
  // This order gives the indexes that selected_level() and save() work with, so Debug is 0 and
  // Warning is 4.
  for (int i = 0; i < dialog.level_list()->count(); ++i) items << dialog.level_list()->itemText(i);
  EXPECT_EQ(items, (QStringList{"Debug", "Error", "Info", "Trace", "Warning"}));
  EXPECT_TRUE(image.save(QString(FD_TEST_BINARY_DIR) + "/rvlogtool.png"));
}

}  // namespace
