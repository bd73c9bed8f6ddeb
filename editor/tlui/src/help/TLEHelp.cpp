#include "TLEHelp.h"

#include "TLESession.h"

#include <fd/help.h>

void TLEHelp::Show(QWidget*) const {
  if (context_ != 0) {
    // A topic page the system could not open was named to the user already.
    if (fd::help::open_topic("tledit.chm>NoNavi", static_cast<unsigned>(context_)) != fd::help::Opened::kNoPage)
      return;
    TLE_TRACE("context does not exist.");
  }
  if (fd::help::open_contents("tledit.chm") == fd::help::Opened::kNoPage) TLE_TRACE("Help file does not exist.");
}
