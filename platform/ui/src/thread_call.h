// Running a function on the thread of a QObject and waiting for it.
#pragma once

#include <QObject>

#include <functional>

namespace fd::ui {

// Runs FN on the thread of CONTEXT and waits until it has run, or until Qt
// drops the call unrun (the thread ended without handling it).  The waiting
// thread is woken through a mutex of its own, so everything FN wrote is
// ordered before the caller reads it, also for the thread checker, which
// cannot see the synchronisation inside Qt's blocking queued calls.
void run_on_thread_of(QObject* context, const std::function<void()>& fn);

}  // namespace fd::ui
