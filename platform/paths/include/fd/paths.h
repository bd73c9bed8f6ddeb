// The product's folders, following the XDG rules, each overridable by an
// environment variable so that tests run in a temporary folder:
//   data      $FLEETDESK_DATA or $XDG_DATA_HOME/fleetdesk (~/.local/share/fleetdesk)
//   log       $FLEETDESK_LOG  or <data>/log
//   config    $XDG_CONFIG_HOME/fleetdesk (~/.config/fleetdesk): the user settings hive
//   machine   $FLEETDESK_ETC or /etc/fleetdesk: the machine settings hive
//   runtime   $XDG_RUNTIME_DIR/fleetdesk or <temp>/fleetdesk-<uid>: lock files
//   libdir    $FLEETDESK_LIBDIR or the folder of this library (lib/fleetdesk)
//   sharedir  $FLEETDESK_SHAREDIR or <libdir>/../../share/fleetdesk
#pragma once

#include <fd_paths_export.h>

#include <string>

struct stat;

namespace fd::paths {

FD_PATHS_EXPORT std::string data_dir();
FD_PATHS_EXPORT std::string log_dir();
FD_PATHS_EXPORT std::string config_dir();
// config_dir() for callers that ask for it very often: built again only when
// the environment it is made from changed since this thread's last call.
// The reference is valid until the thread's next call.
FD_PATHS_EXPORT const std::string& current_config_dir();
FD_PATHS_EXPORT std::string machine_dir();
FD_PATHS_EXPORT std::string runtime_dir();
FD_PATHS_EXPORT std::string lib_dir();
FD_PATHS_EXPORT std::string share_dir();
FD_PATHS_EXPORT std::string temp_dir();

// Makes sure runtime_dir() is the user's own: creates it with mode 0700 when
// missing (and the folders above it), and answers true only when it is a
// folder (not a symbolic link) owned by the user that nobody else may write
// in.  Otherwise false, and ERROR (when given) says why.
FD_PATHS_EXPORT bool ensure_runtime_dir(std::string* error = nullptr);

// Creates FOLDER and its parents (MODE for new folders, less what the umask
// takes away: never wider than MODE, whatever the umask).  True when the
// folder exists afterwards.
FD_PATHS_EXPORT bool ensure_dir(const std::string& folder, unsigned mode = 0700);

// Whether FOLDER is shared by its group: a folder its group may write, such
// as the data folder of an installation that a group of administrators
// keeps.  Where the folder has an access list the group's own entry must
// grant the write right and the list's mask let it through: a user or
// group the list names does not make the folder the owning group's.  What
// is made in a shared folder is made for the group whatever the umask.
FD_PATHS_EXPORT bool shared_by_group(const std::string& folder);

// The rights of a file of FOLDER that its administrators alone may read
// (a key, a lock): read for the folder's group where FOLDER is shared by
// its group (shared_by_group), with the folder's group (GROUP receives
// it), else its owner's alone.  Answers 0640 or 0600; 0 when FOLDER cannot
// be examined.
FD_PATHS_EXPORT unsigned administrators_mode(const std::string& folder, unsigned* group = nullptr);

// Gives the file open as FD, which this user owns, administrators_mode of
// FOLDER whatever the umask, and no access list of its own (one inherited
// from a folder's default list is removed before any right is given): the
// folder's group is handed to it where that mode has group rights, and
// where it cannot be (a folder without the set-group-ID bit, a maker not in
// the folder's group) the file is its owner's alone.  Answers the mode it
// has afterwards, 0 on failure.  A file whose rights do not fit yet is
// changed only where it is a regular file with one name: one with a second
// name (a hard link, which whoever may write the folder can make to another
// file of this user) is left as it is, and the answer is 0 with errno
// EMLINK.
FD_PATHS_EXPORT unsigned give_administrators_mode(int fd, const std::string& folder);

// Whether the file open as FD, another user's file of FOLDER, has no more
// rights than administrators_mode of FOLDER gives, except the group's write
// right where the group shares the folder (its members may replace the
// file anyway, and the README's recipe for a group of administrators gives
// it), and no access list naming users or groups.
FD_PATHS_EXPORT bool within_administrators_mode(int fd, const std::string& folder);

// The name of user UID, "uid <n>" where it has none.
FD_PATHS_EXPORT std::string user_name(unsigned uid);

// "owner <user>, group <group>, mode <octal>" of the file ST describes, as
// the messages that name a file with unfit rights give them.
FD_PATHS_EXPORT std::string rights_text(const struct stat& st);

// Creates FOLDER and its parents as ensure_dir does, except that a folder
// made inside a folder shared by its group (shared_by_group) is that group's too:
// group read, write and search, and the set-group-ID bit, so that what is
// made below it keeps the group, whatever the umask.  Others get nothing
// either way.  True when the folder exists afterwards.
FD_PATHS_EXPORT bool ensure_shared_dir(const std::string& folder);

// Creates a new, empty file with a unique unpredictable name in FOLDER (the
// temp folder when empty), mode 0600, and returns its path; empty on failure.
// PREFIX and SUFFIX frame the random part.
FD_PATHS_EXPORT std::string make_temp_file(const std::string& folder = {},
                                           const std::string& prefix = "fd",
                                           const std::string& suffix = ".tmp");

// The same, open for reading and writing: answers the descriptor (PATH
// receives the name), -1 on failure.  Whoever writes the file writes it
// through this descriptor: opening the name again would find whatever
// another user of the folder put there meanwhile.
FD_PATHS_EXPORT int open_temp_file(const std::string& folder, const std::string& prefix,
                                   const std::string& suffix, std::string& path);

// Writes CONTENT to PATH atomically: a temporary file in the same folder
// (open_temp_file, written through the descriptor that made it), fsync,
// rename over PATH, fsync of the folder.  The old file stays intact
// when anything fails.  MODE applies to the new file.
FD_PATHS_EXPORT bool write_file_atomic(const std::string& path, const std::string& content,
                                       unsigned mode = 0644, std::string* error = nullptr);

// The user's private temporary folder, <temp>/fleetdesk-tmp-<uid>: created on
// first use with mode 0700 and refused (empty answer) when it exists but is a
// symbolic link, not a folder, owned by someone else or open to others.
// Files that other users must not read or replace (temporary documents, files
// handed between modules) go here rather than into the shared temp folder.
FD_PATHS_EXPORT std::string private_temp_dir();

// Creates the file PATH only when nothing exists there yet (no symbolic link
// followed), with MODE, and writes CONTENT into it.  False when PATH already
// exists (errno EEXIST) or cannot be created or written (a partly written
// file is removed).
FD_PATHS_EXPORT bool create_exclusive(const std::string& path, const std::string& content = {},
                                      unsigned mode = 0600);

// Reads the whole file; false when it cannot be read.
FD_PATHS_EXPORT bool read_file(const std::string& path, std::string& content);

}  // namespace fd::paths
