// The program's link to the desktop's session manager when that manager goes
// away (it ended or crashed) while the program runs.
//
// On X11 the toolkit keeps the session manager's connection through libICE
// and leaves libICE's default handler of a broken connection in place, which
// ends the process at once: nothing is asked and nothing is saved.  The
// program's own handler returns instead, so that libICE merely ignores the
// connection from then on and the program runs on without session
// management.  It frees nothing (the toolkit still holds the connection and
// its socket notifier) and puts over the connection's descriptor one that
// never becomes readable: the toolkit ignores libICE's error status, and a
// dead socket, readable at its end for ever, would wake the event loop
// without pause.  A write to the connection that meets its end before the
// toolkit has read it fails with EPIPE instead of ending the process by
// SIGPIPE.
#pragma once

namespace tleframe {

// Installs the handler when the program runs on the xcb platform, whose
// plug-in has loaded libICE for its session connection; on any other
// platform (offscreen) it does nothing.  True when the handler is installed.
// Called once, on the GUI thread, after the application object is made.
bool InstallSessionManagerLinkHandler();

// The handler's work on the broken connection's descriptor FD: FD is made to
// refer to a socket that nobody can ever write to (FD stays open: it is
// still libICE's), and one record at level 1 of the program's log says that
// the session manager went away.  A second call for a descriptor already
// covered does nothing more.  False when FD could not be covered (the record
// is written all the same).
bool ForgetSessionManagerConnection(int fd);

}  // namespace tleframe
