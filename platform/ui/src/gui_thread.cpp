#include "fd/ui.h"

#include <QCoreApplication>
#include <QThread>

namespace fd::ui {

bool on_gui_thread() {
  auto* app = QCoreApplication::instance();
  return !app || app->thread() == QThread::currentThread();
}

void run_on_gui_thread(const std::function<void()>& fn) {
  if (on_gui_thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

}  // namespace fd::ui
