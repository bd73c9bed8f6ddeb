#include "fd/ui.h"
#include "thread_call.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace fd::ui {

MessageEvent::MessageEvent(unsigned message, std::intptr_t wparam, std::intptr_t lparam)
    : QEvent(event_type()), message_(message), wparam_(wparam), lparam_(lparam) {}

QEvent::Type MessageEvent::event_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

MessageEvent* MessageEvent::from(QEvent* e) {
  // A message posted from another thread was made there: what it and its
  // poster wrote is ordered before what the receiver reads from here on.
  take_published();
  return e && e->type() == event_type() ? static_cast<MessageEvent*>(e) : nullptr;
}

bool post_message(QObject* target, unsigned message, std::intptr_t wparam, std::intptr_t lparam) {
  if (!target) return false;
  auto* event = new MessageEvent(message, wparam, lparam);
  publish();
  QCoreApplication::postEvent(target, event);
  return true;
}

std::intptr_t send_message(QObject* target, unsigned message, std::intptr_t wparam,
                           std::intptr_t lparam) {
  if (!target) return 0;
  std::intptr_t answer = 0;
  auto deliver = [&] {
    MessageEvent e(message, wparam, lparam);
    QCoreApplication::sendEvent(target, &e);
    answer = e.result();
  };
  if (target->thread() == QThread::currentThread()) {
    deliver();
  } else {
    // A receiver deleted before its thread gets to the call answers 0.
    QPointer<QObject> alive(target);
    run_on_thread_of(target, [&] {
      if (alive) deliver();
    });
  }
  return answer;
}

}  // namespace fd::ui
