// Help books: the product's help, kept as HTML pages in the share folder and
// opened in the user's browser.  A book named like its original help file
// ("tledit.chm" or "tledit") is the folder <share>/help/tledit/ holding:
//   index.html       the contents page
//   <number>.html    the topic of that context number
// Opening never fails loudly: a missing book or topic is logged (log file
// "help.log") and answered false, and the caller decides what follows.
#pragma once

#include <fd_help_export.h>

#include <functional>
#include <string>

namespace fd::help {

// The folder of BOOK (any ".chm" extension and ">window" suffix removed).
FD_HELP_EXPORT std::string book_dir(const std::string& book);
// The page of TOPIC in BOOK (the contents page for 0); empty when it does not exist.
FD_HELP_EXPORT std::string topic_page(const std::string& book, unsigned topic);

// Opens the topic page; false (and a log record) when the page is missing.
FD_HELP_EXPORT bool open_topic(const std::string& book, unsigned topic);
// Opens the contents page; false (and a log record) when the book is missing.
FD_HELP_EXPORT bool open_contents(const std::string& book);
// Opens a web link or file URL in the user's browser.
FD_HELP_EXPORT bool open_url(const std::string& url);

// Test seam: while set, every open goes to OPENER (given the URL) instead of
// the browser.  Pass an empty function to restore the browser.
FD_HELP_EXPORT void set_opener(std::function<bool(const std::string& url)> opener);

}  // namespace fd::help
