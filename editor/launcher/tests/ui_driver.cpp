// Preloaded into tleditor by its tests.  Every message box is answered (No
// when it offers No, else OK) and its text appended to $TLE_DRIVER_LOG; once
// the editor window shows, $TLE_DRIVER_ACTION runs once: "save" (the Save
// command) or "close" (the window's close box).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void note(const QString& text) {
  const char* log = std::getenv("TLE_DRIVER_LOG");
  if (!log) return;
  if (std::FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%s\n", text.toUtf8().constData());
    std::fclose(f);
  }
}

void start() {
  auto* timer = new QTimer(qApp);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [] {
    static bool acted = false;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      note(box->text());
      QAbstractButton* button = box->button(QMessageBox::No);
      if (!button) button = box->button(QMessageBox::Ok);
      if (button) {
        button->click();
      } else {
        box->reject();
      }
      return;
    }
    if (acted) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != "TLEFrame" || !window->isVisible()) continue;
      acted = true;
      const std::string action = std::getenv("TLE_DRIVER_ACTION") ? std::getenv("TLE_DRIVER_ACTION") : "";
      if (action == "save") {
        if (QAction* save = window->findChild<QAction*>("32790")) save->trigger();
      } else if (action == "close") {
        window->close();
      }
    }
  });
  timer->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
