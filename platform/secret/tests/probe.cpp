// A second process of the secret tests, as a restarted program (or another
// user) would run:
//   probe KEY NAME        prints the secret stored protected in the user
//                         hive under KEY NAME;
//   probe protect PLAIN   prints PLAIN protected under the installation key
//                         (on standard error why the user's key was taken
//                         instead);
//   probe unprotect TEXT  prints what TEXT holds (exit 4 when it does not
//                         open; on standard error why a key was refused);
//   probe lock FOLDER     takes the machine hive's lock in FOLDER as a writer
//                         would (exit 0), without waiting (exit 7 when it
//                         is held), or cannot open it (exit 6).
#include "fd/registry.h"
#include "fd/secret.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[1];
  std::string text, plain, why;
  if (mode == "protect") {
    if (!fd::secret::protect(argv[2], text, fd::secret::Scope::Installation, &why)) return 5;
    std::fputs(why.c_str(), stderr);
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (mode == "lock") {
    const int fd = ::open((std::string(argv[2]) + "/registry.lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 6;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return held ? 0 : 7;
  }
  if (mode == "unprotect") {
    const bool opens = fd::secret::unprotect(argv[2], plain, &why);
    std::fputs(why.c_str(), stderr);
    if (!opens) return 4;
    std::fwrite(plain.data(), 1, plain.size(), stdout);
    return 0;
  }
  fd::registry::Key key;
  if (!key.open(HKEY_CURRENT_USER, argv[1]) || !key.get_string(argv[2], text)) return 3;
  if (!fd::secret::unprotect(text, plain)) return 4;
  std::fwrite(plain.data(), 1, plain.size(), stdout);
  return 0;
}
