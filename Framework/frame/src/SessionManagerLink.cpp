#include "frame/SessionManagerLink.h"

#include <shell/LogSession.h>

#include <BlLogging.h>
#include <fd/dynlib.h>

#include <QGuiApplication>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>

namespace tleframe {
namespace {

// libICE's entry points, as its headers declare them (an IceConn is an
// opaque pointer); the library is the one the xcb plug-in loaded.
using IceConnection = void*;
using IceIOErrorHandler = void (*)(IceConnection);
using IceSetIOErrorHandlerFn = IceIOErrorHandler (*)(IceIOErrorHandler);
using IceConnectionNumberFn = int (*)(IceConnection);

constexpr char kIceLibrary[] = "libICE.so.6";

IceConnectionNumberFn g_connection_number = nullptr;

// A datagram socket with no address and no peer: nothing can ever be sent to
// it, so it never becomes readable and never reports a hang-up or an error
// (a socket notifier on it stays quiet).  Made once and kept, so that the
// handler needs no new descriptor when the connection breaks.
int Silent() {
  static int silent = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return silent;
}

bool SameFile(int a, int b) {
  struct stat first {}, second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A write to the connection after the session manager's end but before the
// toolkit has read that end (a reply sent in the same turn of the event
// loop) would raise SIGPIPE, whose default action ends the process without a
// word.  An empty handler turns it into EPIPE, which libICE hands to the
// handler below like any other broken connection.  A handler, not SIG_IGN:
// programs the desktop starts from here get the default action back at exec.
void OnBrokenPipe(int) {}

void KeepBrokenPipesFromEndingTheProgram() {
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction quiet {};
  quiet.sa_handler = &OnBrokenPipe;
  ::sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &quiet, nullptr);
}

void OnBrokenConnection(IceConnection connection) {
  // Returning tells libICE to give the connection up; it is not closed here,
  // the toolkit still holds it.
  ForgetSessionManagerConnection(g_connection_number ? g_connection_number(connection) : -1);
}

}  // namespace

bool ForgetSessionManagerConnection(int fd) {
  const int silent = Silent();
  if (fd >= 0 && silent >= 0 && SameFile(fd, silent)) return true;
  bool covered = false;
  int error = EBADF;
  if (fd >= 0 && silent >= 0) {
    covered = ::dup3(silent, fd, O_CLOEXEC) == fd;
    error = errno;
  }
  constexpr char kGone[] = "The session manager went away; the program runs on without session management";
  if (covered)
    GetLogSession()->LogWrite(1, "%s", kGone);
  else
    GetLogSession()->LogWrite(1, "%s (its connection %d stays open: %s)", kGone, fd, std::strerror(error));
  return covered;
}

bool InstallSessionManagerLinkHandler() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  // Only the library already in the process is wanted: without it there is
  // no session connection to look after.  The handle is kept for good (the
  // handler must outlive every use of the connection).
  fd::dynlib::Handle ice = fd::dynlib::open_loaded(kIceLibrary);
  auto set_handler = fd::dynlib::function<IceSetIOErrorHandlerFn>(ice, "IceSetIOErrorHandler");
  g_connection_number = fd::dynlib::function<IceConnectionNumberFn>(ice, "IceConnectionNumber");
  if (!set_handler || !g_connection_number || Silent() < 0) {
    fd::dynlib::close(ice);
    g_connection_number = nullptr;
    return false;
  }
  set_handler(&OnBrokenConnection);
  KeepBrokenPipesFromEndingTheProgram();
  return true;
}

}  // namespace tleframe
