// The application's log session: the main program and its views write their
// records through it (levels 1 errors, 4 notifications, 8 commands, 16
// method traces).
#pragma once

class BlLogging;

// Started under the name "Ravelin" on the first call; never null.
BlLogging* GetLogSession();
