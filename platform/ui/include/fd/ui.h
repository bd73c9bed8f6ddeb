// The GUI-thread helpers every window of the product uses in place of the
// window-message and UI-thread machinery of the original design:
//
//  * Window messages: a message number (WM_USER + n kept as a named constant
//    by its owner) with two parameters, delivered to a QObject as a Qt event.
//    A receiver overrides QObject::event(), recognises the event with
//    fd::ui::MessageEvent::from(e), reads message()/wparam()/lparam(), and may
//    set_result() for a sent message.
//  * GUI-thread calls: run a function on the GUI thread and wait for its answer
//    (used when a worker thread must show a box or touch a view).
//  * Progress runs: the long work runs on a worker thread while the GUI
//    thread keeps handling its events (a local event loop when the caller
//    waits) and the other windows take no input; the caller reads as if it
//    had waited for the work.
//  * Message boxes and file dialogs with the Windows-style type and answer
//    numbers, and one test seam: a test installs an answerer that is asked
//    instead of showing the box or dialog (see fd/ui_test_seam.h).
#pragma once

#include <fd_ui_export.h>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QMessageBox;

namespace fd::ui {

// Base of the user message numbers (Windows WM_USER); owners name theirs as
// constants, e.g. constexpr unsigned WM_TLE_SHOWITEM = fd::ui::kUserMessage + 9.
constexpr unsigned kUserMessage = 0x0400;

class FD_UI_EXPORT MessageEvent : public QEvent {
 public:
  MessageEvent(unsigned message, std::intptr_t wparam, std::intptr_t lparam);
  static QEvent::Type event_type();
  // The message event behind E, or null when E is another event.
  static MessageEvent* from(QEvent* e);

  unsigned message() const { return message_; }
  std::intptr_t wparam() const { return wparam_; }
  std::intptr_t lparam() const { return lparam_; }
  // The answer of a sent message (0 unless the receiver sets one).
  void set_result(std::intptr_t result) { result_ = result; }
  std::intptr_t result() const { return result_; }

 private:
  unsigned message_;
  std::intptr_t wparam_;
  std::intptr_t lparam_;
  std::intptr_t result_ = 0;
};

// Queues the message for TARGET (any thread); false when TARGET is null.
FD_UI_EXPORT bool post_message(QObject* target, unsigned message, std::intptr_t wparam = 0,
                               std::intptr_t lparam = 0);
// Delivers the message to TARGET now and returns the receiver's answer (0 for
// a null target or an unhandled message).  From a thread other than TARGET's
// it runs on TARGET's thread and waits.
FD_UI_EXPORT std::intptr_t send_message(QObject* target, unsigned message,
                                        std::intptr_t wparam = 0, std::intptr_t lparam = 0);

// True on the thread of the application object (or when there is none yet).
FD_UI_EXPORT bool on_gui_thread();
// Runs FN on the GUI thread and waits for it; directly when already there.
FD_UI_EXPORT void run_on_gui_thread(const std::function<void()>& fn);
template <class F>
auto call_on_gui_thread(F fn) -> decltype(fn()) {
  if constexpr (std::is_void_v<decltype(fn())>) {
    run_on_gui_thread(fn);
  } else {
    decltype(fn()) result{};
    run_on_gui_thread([&] { result = fn(); });
    return result;
  }
}

// Progress runs: the long work of a command (device, network, file) runs on
// a worker thread while the GUI thread goes on handling its events, so that
// the progress window advances and every window repaints.
//
// While a run's work runs, user input (mouse, keys, shortcuts, drops,
// input-method commits, gestures) and close requests reach only its DIALOG
// (the progress window, may be null) and the windows opened after the run
// began (the questions the work asks through message_box or
// call_on_gui_thread, a nested run's progress window); every other window
// takes no input and refuses to close, as under a modal dialog.  As under a
// modal dialog, a DIALOG without a parent widget is kept above the window it
// blocks (made transient for the window active when the run began, else for
// the first visible blocked window; the one it had is given back at the end),
// and a press on a blocked window brings the visible DIALOG forward and
// activates it.
// Code of the GUI thread that reads what the work uses (the command-state
// refresh, a timer) asks work_running() and waits for the end with
// after_work().
//
// A run always ends with its bookkeeping: when no worker thread can be
// started, the work runs on the calling thread with the windows left as they
// are; and a run waited for returns only once its work has ended and the run
// has finished, however its local loop was ended (QCoreApplication::exit()
// ends every loop: the GUI thread goes on handling events until then).
namespace detail {
FD_UI_EXPORT void run_work(QWidget* dialog, const std::function<void()>& work);
}

// Runs WORK on a worker thread while the GUI thread waits for it in a local
// event loop, and answers what WORK answered (an exception WORK throws is
// thrown here).  DIALOG is shown while the work runs and hidden afterwards.
// Off the GUI thread (already on a worker) or without a GUI application the
// work runs directly on the calling thread.
template <class F>
auto run_with_progress(QWidget* dialog, F&& work) -> std::invoke_result_t<F&> {
  using Result = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<Result>) {
    detail::run_work(dialog, work);
  } else {
    std::optional<Result> result;
    detail::run_work(dialog, [&] { result.emplace(work()); });
    return std::move(*result);
  }
}

// The same without waiting: returns at once; DONE runs on the GUI thread
// once WORK has returned (input stays blocked until then).  WORK must not
// throw: nothing would catch it.  Called on the
// GUI thread of a GUI application; otherwise WORK and DONE run directly.
FD_UI_EXPORT void start_with_progress(QWidget* dialog, std::function<void()> work, std::function<void()> done);

// True while the work of a progress run runs (read on the GUI thread).
FD_UI_EXPORT bool work_running();
// Runs FN on the GUI thread once no progress run's work runs: at once when
// none does.  Dropped when CONTEXT is deleted first.
FD_UI_EXPORT void after_work(QObject* context, std::function<void()> fn);
// Waits until no progress run's work runs, the GUI thread's events flowing
// in a local event loop, and returns true; at once when none does.  Inside a
// GUI-thread call that another thread waits for (a question a run's work
// asks through call_on_gui_thread or message_box, and the loops that question
// runs) the work cannot end before the call returns: there it does not wait
// and returns false, and the caller defers what needs the end (after_work).
FD_UI_EXPORT bool wait_for_work();

// Message-box type bits and answers, numbered as the original design does.
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0,
  MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;

// Builds the box (not shown) for TEXT, CAPTION and TYPE, owned by OWNER;
// the caller owns it.  Used by message_box and by screenshot tests.
FD_UI_EXPORT QMessageBox* make_message_box(QWidget* owner, const std::string& text,
                                           const std::string& caption, unsigned type);
// Shows a modal box (on the GUI thread, from any thread) and answers the ID
// of the pressed button; with a test answerer installed, asks it instead.
FD_UI_EXPORT int message_box(QWidget* owner, const std::string& text, const std::string& caption,
                             unsigned type);

// Captions.  A toolkit window is as wide as its contents, and a window
// manager cuts a caption that its title bar cannot hold ("Enter Passw...
// Editor").  Every box and dialog whose contents may be narrower than its
// caption goes through fit_caption.
//
// What a title bar takes besides the caption's text: the window-menu icon,
// minimise, maximise and close (four buttons of about 22 pixels, as the
// common themes draw them at their default sizes), the padding either side
// of the caption and the frame's two borders (about 32 pixels together).
constexpr int kCaptionAllowance = 120;
// The advance of CAPTION in the bold form of the title-bar font (window
// managers draw captions bold or at least as wide as the toolkit's font).
FD_UI_EXPORT int caption_advance(const QString& caption);
// caption_advance(CAPTION) + kCaptionAllowance.
FD_UI_EXPORT int caption_width(const QString& caption);
// Makes the top-level WINDOW at least caption_width(its title) wide, so that
// its caption shows whole.  Call it once the title and contents are set:
// a window with a grid or box layout gets a spacer item of that width,
// which the layout honours (a QMessageBox ignores a minimum width of its
// own and sizes itself to its layout when it is shown); a window without a
// layout (children placed by hand) is widened, its children moved right by
// half the gain so that they stay centred.  Never narrows a window.
FD_UI_EXPORT void fit_caption(QWidget* window);

enum class FileDialog { kOpen, kSave, kFolder, kOpenMany };
struct FileDialogRequest {
  FileDialog kind;
  QWidget* owner;
  std::string caption;
  std::string start;   // folder or file name to start from
  std::string filter;  // Qt filter text ("XML files (*.xml)"), empty for all files
};
// Asks for a file or folder name; empty when cancelled.  With a test answerer
// installed, asks it instead.
FD_UI_EXPORT std::string file_dialog(const FileDialogRequest& request);
// Asks for one or more existing files (an open dialog that allows several);
// the chosen paths in the dialog's order, none when cancelled.  A test
// answerer is asked once with the request's kind set to kOpenMany and
// answers the paths separated by '\n'.
FD_UI_EXPORT std::vector<std::string> open_files_dialog(FileDialogRequest request);

}  // namespace fd::ui
