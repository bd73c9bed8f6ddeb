// Loading and changing a hive file safely across threads and processes.
#pragma once

#include "model.h"

#include <functional>
#include <memory>
#include <string>

namespace fd::registry::detail {

// The current contents of HIVE (re-read only when the file changed); an
// absent file is an empty hive.  Null only when the hive cannot be read at
// all (the reason is in last_error).
std::shared_ptr<const Node> snapshot(Hive hive);

// Applies CHANGE to a fresh copy of HIVE under the hive's exclusive lock and
// writes the result atomically when CHANGE answers true.  False when CHANGE
// answers false or the hive cannot be locked, read or written.
bool modify(Hive hive, const std::function<bool(Node& root)>& change);

void set_error(const std::string& text);

}  // namespace fd::registry::detail
