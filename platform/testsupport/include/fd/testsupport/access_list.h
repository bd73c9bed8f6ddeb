// Access lists for a test's own files, and what a file's list holds.
#pragma once

#include <string>

namespace fd::test {

// Sets the access list of PATH (the default list of a folder where DEFAULT)
// from TEXT in the short form of the access-list tools ("u::rwx,g::r-x,
// u:4321:rwx,m::rwx,o::r-x").  Empty when done, else why not; where the
// file system takes no access lists the answer begins with
// "no access lists here".
std::string set_access_list(const std::string& path, const std::string& text, bool default_list = false);

// The access list of PATH as that text, one entry per line; empty where it
// has none beyond its mode.
std::string access_list(const std::string& path);

}  // namespace fd::test
