// rvlogtool: sets the maximum size and the level of the product's logs.
#include "log_setting_dialog.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  fd::logtool::HiveRegistry registry;
  fd::logtool::LogSettingLogic logic(registry);
  logic.load(fd::logtool::LogSettingLogic::program_folder());
  fd::logtool::LogSettingDialog dialog(logic);
  dialog.exec();
  return 0;
}
