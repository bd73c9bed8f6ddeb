// The application's log session: the main program and its views write their
// records through it (levels 1 errors, 4 notifications, 8 commands, 16
// method traces).
#pragma once

class BlLogging;

// Started under the name "Ravelin" on the first call, writing to
// "TasklineEditor.log" with the settings of the "Logging" key below the
// product key of the user's settings; never null.
BlLogging* GetLogSession();
