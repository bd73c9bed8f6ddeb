// The test side of the UI driver: a program started with Environment()
// loads the driver plug-in, which answers a Client on a local socket with
// what its windows show and carries out what a user would do in them.
//
// Requests and answers are JSON objects (one per line); every answer holds
// "ok" and, when false, "error".  Commands ("window" names a visible
// top-level window by object name, title or class, or "@modal"/"@active";
// "widget" a control inside it by object name or button/label text, or
// "class" + "index", counting subclasses unless "exact"):
//   ping; windows; stall {reset}: the largest delay of the GUI thread (ms);
//   widgets / describe / grab {file} / get {property} on a window or control;
//   trigger {id | text}: a command of the window (an action's data or object
//   name, or its text); actions: the window's commands ({text, id, name,
//   enabled, visible});
//   click, check {checked}, set_text {text}, choose {text}, key {key} (to
//   the window's focus widget), focus (in an activated window), close;
//   set {property, value} is refused: no user can set a property;
//   view: an item view's headers and rows ({path, cells, selected, checked});
//   select {rows: [path | text, ...] | "all", column}, check_rows {rows,
//   checked}, open {row},
//   context_menu {row}: rows by the first column's texts from the top
//   (path) or by one text in COLUMN of a flat view.
// click, check, choose, select, check_rows, open and context_menu act as the
// user does, through fd/testsupport/user_input.h: a click (a double click,
// a right click) at the control's (the row's, its check box's, the box's
// list entry's) visible place, sent to its window, refused naming the
// control when the user could not reach it there (disabled, no size,
// outside the window or the screen, covered).  Menu commands are
// triggered.
// Clicks, commands, typing and selections are answered when queued and
// carried out on the program's next turn of its event loop, so that a
// modal window they open does not hold up the answer: wait for their
// effect with WaitFor().  A click found out of reach only when carried
// out (a row inside a tree opened on the way) is reported on the program's
// error output ("fduidriver: select not done: ...").
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace fd::uidriver {

// The folder to put in QT_PLUGIN_PATH (it holds generic/libfduidriver.so).
std::string PluginFolder();

// NAME=VALUE entries that make a Qt program load the driver listening on SOCKET.
std::vector<std::string> Environment(const std::string& socket);

class Client {
 public:
  Client() = default;
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects to SOCKET, retrying until TIMEOUT (the program may still be
  // starting).  A path longer than the system allows for a local socket is
  // refused at once.  On failure ConnectError() says why, naming the path.
  bool Connect(const std::string& socket, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool Connected() const { return fd_ >= 0; }
  const std::string& ConnectError() const { return connect_error_; }

  // Sends REQUEST and waits for its answer; {"ok":false,"error":...} when
  // the program does not answer within the client's time-out, or when the
  // client is not connected (the error then says why Connect failed).
  QJsonObject Call(const QJsonObject& request);
  // Call() with "cmd" set to CMD and the other FIELDS.
  QJsonObject Do(const QString& cmd, QJsonObject fields = {});

  // The visible top-level windows (each as the "windows" command gives it).
  QJsonArray Windows();
  // The window (as listed) named by object name, title or class; empty when none.
  QJsonObject FindWindow(const QString& name);
  // Polls until PREDICATE holds or TIMEOUT passes.
  static bool WaitFor(const std::function<bool()>& predicate,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool WaitWindow(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool WaitGone(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The rows of an item view: each row's cells.
  std::vector<QJsonArray> Rows(const QString& window, const QJsonObject& widget);

  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

 private:
  int fd_ = -1;
  std::string buffer_;
  std::string connect_error_;
  std::chrono::milliseconds timeout_ = std::chrono::seconds(60);
};

}  // namespace fd::uidriver
