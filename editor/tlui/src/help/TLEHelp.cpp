#include "TLEHelp.h"

#include "TLESession.h"

#include <fd/help.h>

void TLEHelp::Show(QWidget*) const {
  if (context_ != 0) {
    if (fd::help::open_topic("tledit.chm>NoNavi", static_cast<unsigned>(context_))) return;
    TLE_TRACE("context does not exist.");
  }
  if (!fd::help::open_contents("tledit.chm")) TLE_TRACE("Help file does not exist.");
}
