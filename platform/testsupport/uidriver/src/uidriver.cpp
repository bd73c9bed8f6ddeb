/*
 * Puts one JSON request per line on a local stream socket and reads one line back, so a test can
 * drive another program's windows. Connect() must succeed first; after that the lookups and row
 * reads go through Do() into Call(), which blocks until an answer line, a lost connection or the
 * time-out. Bytes received beyond an answer stay in buffer_ for the next call. Failures come back
 * as ordinary objects with "ok" false, so the helpers built on Call() see them as missing fields
 * and return empty results.
 */
#include "fd/uidriver.h"

#include <QJsonDocument>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace fd::uidriver {

std::string PluginFolder() { return FD_UIDRIVER_PLUGIN_FOLDER; }

std::vector<std::string> Environment(const std::string& socket) {
  return {"QT_QPA_GENERIC_PLUGINS=fduidriver:" + socket, "QT_PLUGIN_PATH=" + PluginFolder()};
}

Client::~Client() {
  if (fd_ >= 0) close(fd_);
}

bool Client::Connect(const std::string& socket, std::chrono::milliseconds timeout) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its end mark must fit the address: a longer one would name
  // another socket than the program listens on (or none).
  if (socket.size() >= sizeof address.sun_path) {
    connect_error_ = "the socket path is too long (" + std::to_string(socket.size()) + " bytes, at most " +
                     std::to_string(sizeof address.sun_path - 1) + " fit a local socket's address): " + socket;
    return false;
  }
  // The end mark is not copied: address was zeroed above, and the length check leaves at least one
  // zero byte after the path.
  std::memcpy(address.sun_path, socket.c_str(), socket.size());
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Tries at least once, even with a zero timeout. Each round makes a new socket, because one
  // whose connect failed cannot portably be used again.
  do {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      connect_error_ = std::string("no local socket can be made: ") + std::strerror(errno);
      return false;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      fd_ = fd;
      connect_error_.clear();
      return true;
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  connect_error_ = "nothing answered on " + socket + " within " + std::to_string(timeout.count()) + " ms";
  return false;
}

QJsonObject Client::Call(const QJsonObject& request) {
  auto fail = [](const std::string& why) { return QJsonObject{{"ok", false}, {"error", QString::fromStdString(why)}}; };
  if (fd_ < 0) return fail(connect_error_.empty() ? "not connected" : "not connected: " + connect_error_);
  const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
  for (qsizetype sent = 0; sent < line.size();) {
    // One send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return; otherwise SIGPIPE would end the test process.
    const ssize_t n = ::send(fd_, line.constData() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return fail("the program closed the connection");
    sent += n;
  }
  const auto end = std::chrono::steady_clock::now() + timeout_;
  for (;;) {
    // Looked at before reading, since an earlier recv may have brought more than one line. With
    // {"ok":true} and a line end followed by {, newline is 11: 11 bytes are parsed, 12 erased, and
    // { stays.
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      const QByteArray answer = QByteArray::fromStdString(buffer_.substr(0, newline));
      buffer_.erase(0, newline + 1);
      // A line that is not a JSON object gives an empty object, without "ok" or "error".
      return QJsonDocument::fromJson(answer).object();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // A late answer would be taken for the next request's: start afresh.
      close(fd_);
      fd_ = -1;
      return fail("the program did not answer in time");
    }
    pollfd p{fd_, POLLIN, 0};
    // A time-out or an interrupted wait goes back to the deadline check above, which decides
    // whether to give up.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      close(fd_);
      fd_ = -1;
      return fail("the program closed the connection");
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

QJsonObject Client::Do(const QString& cmd, QJsonObject fields) {
  // Replaces any "cmd" already in FIELDS.
  fields.insert("cmd", cmd);
  return Call(fields);
}

QJsonArray Client::Windows() { return Do("windows").value("windows").toArray(); }

// Compares with the listed names only, so "@modal" and "@active" are not resolved here; the first
// match in the list is returned.
QJsonObject Client::FindWindow(const QString& name) {
  for (const QJsonValue& w : Windows()) {
    const QJsonObject o = w.toObject();
    if (o.value("name").toString() == name || o.value("title").toString() == name ||
        o.value("class").toString() == name)
      return o;
  }
  return {};
}

bool Client::WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    // Checked after the predicate, so that runs at least once; a predicate that blocks in Call()
    // can overrun TIMEOUT.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool Client::WaitWindow(const QString& name, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return !FindWindow(name).isEmpty(); }, timeout);
}

bool Client::WaitGone(const QString& name, std::chrono::milliseconds timeout) {
  // A failed call lists no windows either, so a program that has exited counts as gone.
  return WaitFor([&] { return FindWindow(name).isEmpty(); }, timeout);
}

// Tree rows come flattened, each parent before its children. A refused request gives no rows, just
// as an empty view does.
std::vector<QJsonArray> Client::Rows(const QString& window, const QJsonObject& widget) {
  QJsonObject request = widget;
  request.insert("window", window);
  std::vector<QJsonArray> rows;
  for (const QJsonValue& row : Do("view", request).value("rows").toArray())
    rows.push_back(row.toObject().value("cells").toArray());
  return rows;
}

}  // namespace fd::uidriver
