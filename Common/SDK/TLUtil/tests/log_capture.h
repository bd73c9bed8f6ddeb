// Captures the library's log records of a test in a CSV file.
#pragma once

#include <TLUtil/TLCoreDebug.h>

#include <fd/testsupport.h>

#include <string>

// Records all log levels to a CSV file in a temporary directory while the object lives. The log is
// shared by the whole process, so the destructor closes it and puts the narrower filter back.
class LogCapture {
 public:
  LogCapture() {
    // A format change is ignored while a file is open, so any open log is closed first.
    TLCoreDebug::CloseLogFile();
    TLCoreDebug::SetOutputFormat(TLCoreDebug::eFormatCSV);
    TLCoreDebug::SetOutputType(0xFFFFFFFFUL);
    TLCoreDebug::OpenLogFile(path().c_str());
  }
  ~LogCapture() {
    TLCoreDebug::CloseLogFile();
    TLCoreDebug::SetOutputType(0xFFFFFFF7UL);
  }
  // Everything recorded so far.
  std::string text() {
    TLCoreDebug::CloseLogFile();
    std::string all = fd::test::read_text(path());
    // Drops the head line and adds the records to those kept earlier, because reopening the path
    // starts the file afresh.
    kept_ += all.substr(all.find('\n') + 1);
    TLCoreDebug::OpenLogFile(path().c_str());
    return kept_;
  }
  bool has(const std::string& piece) { return text().find(piece) != std::string::npos; }

 private:
  std::string path() const { return dir_.file("log.csv"); }
  fd::test::TempDir dir_{"tlucap"};
  std::string kept_;
};
