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

// Orders what a thread wrote before it handed an event to Qt's queue
// (publish, before posting) before what the receiving thread reads of it
// (take_published, before reading).  Qt's queue orders them too, but through
// a lock the thread checker cannot see.
void publish();
void take_published();

// True on the GUI thread while it runs a call that another thread waits for
// (run_on_gui_thread from a worker, a message sent from one), also inside
// the event loops that call opens (a question's dialog).
bool serving_waiting_thread();

}  // namespace fd::ui
