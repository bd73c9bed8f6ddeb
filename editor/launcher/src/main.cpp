// tleditor: runs the job-template editor on an instruction file,
//   tleditor -f <instruction file> [-r]      (tleditor --help prints the usage)
// and ends with an exit code from the editor's result (TLEExitCode).
#include "TLELauncher.h"

#include <tlui.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // The usage is asked from a shell: it is printed there, and no window
  // (nor a display) is needed for it.
  if (TLEIsHelpRequest(argc - 1, argv + 1)) {
    std::fputs(TLEUsage(), stdout);
    return 0;
  }
  // The editor gets the arguments as given, before Qt takes its own out.
  std::vector<std::string> kept(argv + 1, argv + argc);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<const char*> args;
  for (const std::string& arg : kept) args.push_back(arg.c_str());
  const std::string command_line = TLEJoinArguments(static_cast<int>(args.size()), args.data());
  UIC_Init(command_line.c_str());

  // The loop runs while the editor's window exists; a refused start made
  // none (or closed it already).
  QPointer<QWidget> frame;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "TLEFrame" && window->isVisible()) frame = window;
  if (frame) {
    QObject::connect(frame, &QObject::destroyed, &app, &QApplication::quit);
    QApplication::exec();
  }
  const int result = UIC_GetLastError();
  UIC_Term();
  return TLEExitCode(result);
}
