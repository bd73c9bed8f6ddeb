// tleframe: the main program.  The application object runs the start-up
// gates, the login and the main window; the event loop runs until the main
// window closes; the exit step saves (when asked) and tears down.
// Exit status: 0 for a normal end, a cancelled login or a start handed to
// the running instance; 1 for a refused start or a failed start-up.
#include <frame/CRavelinApp.h>
#include <frame/SessionManagerLink.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // A session manager that goes away leaves the program running.
  tleframe::InstallSessionManagerLinkHandler();
  int status;
  {
    CRavelinApp app;
    if (app.InitInstance()) application.exec();
    status = app.ExitInstance();
  }
  return status;
}
