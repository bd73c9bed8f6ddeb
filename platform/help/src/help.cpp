/*
 * Maps a book and topic to an HTML file in the share folder and hands it to the browser as a file
 * URL. open_topic() and open_contents() both find the page through topic_page() and open it
 * through open_file(), which tells the user when the system refuses. Web links and pages alike end
 * in open_url(), where a replacement opener, if set, takes the browser's place.
 */
#include "fd/help.h"

#include "fd/log.h"
#include "fd/paths.h"
#include "fd/ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

namespace fd::help {

namespace {

// Returned by reference so that set_opener() can replace it; being a local static, it is ready at
// its first use.
std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> fn;
  return fn;
}

constexpr const char* kLog = "help.log";

// Hands an existing PAGE to the system.  When the system cannot open it (no
// program to open web pages), the user hears of it here, the one place every
// help page passes: a Help button would otherwise do nothing visible.
Opened open_file(const std::string& page) {
  // fromLocalFile escapes characters such as spaces, so an opener receives a valid file URL and
  // not the bare path.
  if (open_url(QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString())) return Opened::kYes;
  fd::log::writef(kLog, fd::log::kError, "the system could not open the help page %s", page.c_str());
  // A message box needs a QApplication. Without one the failure is only logged, and the answer is
  // still kNotOpened.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Widgets may be touched only on the GUI thread, and a help page may be opened from another
    // one.
    QWidget* owner = fd::ui::call_on_gui_thread([] { return QApplication::activeWindow(); });
    fd::ui::message_box(owner,
                        "The help page\n" + page +
                            "\ncannot be opened: no program to open web pages was found on this computer.",
                        "Help", fd::ui::MB_OK | fd::ui::MB_ICONWARNING);
  }
  return Opened::kNotOpened;
}

}  // namespace

std::string book_dir(const std::string& book) {
  // The window suffix goes first so that the extension is at the end: "docs/tledit.chm>main"
  // becomes "docs/tledit.chm", then "tledit.chm", then "tledit".
  std::string name = book.substr(0, book.find('>'));
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".chm") == 0) name.resize(name.size() - 4);
  return fd::paths::share_dir() + "/help/" + name;
}

std::string topic_page(const std::string& book, unsigned topic) {
  // Topic 12 of "tledit" gives help/tledit/12.html under the share folder; topic 0 gives
  // index.html there.
  std::string page = book_dir(book) + "/" + (topic ? std::to_string(topic) : "index") + ".html";
  std::error_code ec;
  // With the error code, an unreadable path counts as a missing page and doesn't throw.
  return std::filesystem::is_regular_file(page, ec) ? page : std::string();
}

Opened open_topic(const std::string& book, unsigned topic) {
  std::string page = topic_page(book, topic);
  if (page.empty()) {
    fd::log::writef(kLog, fd::log::kTrace, "help topic %u not found in %s", topic,
                    book_dir(book).c_str());
    return Opened::kNoPage;
  }
  return open_file(page);
}

Opened open_contents(const std::string& book) {
  std::string page = topic_page(book, 0);
  if (page.empty()) {
    fd::log::writef(kLog, fd::log::kTrace, "help book %s not found", book_dir(book).c_str());
    return Opened::kNoPage;
  }
  return open_file(page);
}

bool open_url(const std::string& url) {
  // The opener's answer is passed on as the system's, so returning false takes callers down the
  // failure path.
  if (opener()) return opener()(url);
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void set_opener(std::function<bool(const std::string& url)> fn) { opener() = std::move(fn); }

}  // namespace fd::help
