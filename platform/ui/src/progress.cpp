#include "fd/ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <thread>

namespace fd::ui {

int run_with_progress(QWidget* dialog, const std::function<int()>& work) {
  QPointer<QWidget> shown(dialog);
  if (shown) shown->show();
  QEventLoop loop;
  int answer = 0;
  std::thread worker([&] {
    answer = work();
    // Queued to the loop's thread, so the quit cannot run before exec() does.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (shown) shown->hide();
  return answer;
}

}  // namespace fd::ui
