// Help books: the product's help, kept as HTML pages in the share folder and
// opened in the user's browser.  A book named like its original help file
// ("tledit.chm" or "tledit") is the folder <share>/help/tledit/ holding:
//   index.html       the contents page
//   <number>.html    the topic of that context number
// A missing book or topic is only logged (log file "help.log") and answered
// kNoPage, and the caller decides what follows (usually the contents page).
// A page that exists but that the system cannot open (no program on the
// machine opens web pages) is logged and named to the user in one message
// box owned by the active window, and answered kNotOpened: the user has been
// told, so the caller tries no other page.  A launcher that starts and then
// fails on its own (no handler for HTML) is not seen here.
#pragma once

#include <fd_help_export.h>

#include <functional>
#include <string>

namespace fd::help {

// The folder of BOOK (any ".chm" extension and ">window" suffix removed).
FD_HELP_EXPORT std::string book_dir(const std::string& book);
// The page of TOPIC in BOOK (the contents page for 0); empty when it does not exist.
FD_HELP_EXPORT std::string topic_page(const std::string& book, unsigned topic);

// What opening a help page came to.
enum class Opened {
  kYes,        // handed to the system, which took it
  kNoPage,     // the page does not exist (logged)
  kNotOpened,  // the page exists but the system could not open it (logged, the user told)
};

// Opens the topic page (the contents page for topic 0).
FD_HELP_EXPORT Opened open_topic(const std::string& book, unsigned topic);
// Opens the contents page.
FD_HELP_EXPORT Opened open_contents(const std::string& book);
// Opens a web link or file URL in the user's browser; false when the system
// could not (nothing is shown: the caller reports it).
FD_HELP_EXPORT bool open_url(const std::string& url);

// Test seam: while set, every open goes to OPENER (given the URL) instead of
// the browser.  Pass an empty function to restore the browser.
FD_HELP_EXPORT void set_opener(std::function<bool(const std::string& url)> opener);

}  // namespace fd::help
