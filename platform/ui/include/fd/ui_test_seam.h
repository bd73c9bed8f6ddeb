// Test seams of fd/ui.h: while a BoxAnswerer or FileDialogAnswerer object
// lives, message_box and file_dialog show nothing and ask it instead, and it
// keeps every request it was asked.  One of each at a time; the destructor
// removes it again.  fail_next_worker_start makes the worker of the next
// progress run fail to start, as when the system has no thread to give.
// Production code never includes this header.
#pragma once

#include <fd_ui_export.h>

#include "fd/ui.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fd::ui {

struct BoxRequest {
  QWidget* owner;
  std::string text;
  std::string caption;
  unsigned type;
};

class FD_UI_EXPORT BoxAnswerer {
 public:
  // Answers from ANSWERS in order, then DEFAULT_ANSWER.
  explicit BoxAnswerer(std::deque<int> answers = {}, int default_answer = IDOK);
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  int answer(const BoxRequest& request);
  const std::vector<BoxRequest>& requests() const { return requests_; }
  // Runs RUN with each request before it is answered: the time a shown box
  // would take, spent in a local event loop of the test's own as the box's
  // exec() spends it (and the key or mouse press that answers it).
  void while_asked(std::function<void(const BoxRequest&)> run) { while_asked_ = std::move(run); }

 private:
  std::deque<int> answers_;
  int default_answer_;
  std::vector<BoxRequest> requests_;
  std::function<void(const BoxRequest&)> while_asked_;
};

class FD_UI_EXPORT FileDialogAnswerer {
 public:
  explicit FileDialogAnswerer(std::deque<std::string> answers = {});
  ~FileDialogAnswerer();
  FileDialogAnswerer(const FileDialogAnswerer&) = delete;
  FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

  std::string answer(const FileDialogRequest& request);
  const std::vector<FileDialogRequest>& requests() const { return requests_; }

 private:
  std::deque<std::string> answers_;
  std::vector<FileDialogRequest> requests_;
};

// The next progress run (run_with_progress, start_with_progress) cannot
// start its worker thread (std::system_error, as from std::thread).
FD_UI_EXPORT void fail_next_worker_start();

}  // namespace fd::ui
