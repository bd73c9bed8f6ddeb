// The editor's message boxes: caption string 200, answers of fd::ui.
#include "TLESession.h"

#include <fd/ui.h>

#include <cstdio>

int TLEMessageBox(const std::string& text, unsigned type, QWidget* owner) {
  return fd::ui::message_box(owner, text, TLELoadString(200), type);
}

int TLEMessageBox(unsigned string_id, unsigned type, QWidget* owner) {
  return TLEMessageBox(TLELoadString(string_id), type, owner);
}

int TLEMessageBox(long first, long second, const char* format, unsigned string_id, unsigned type,
                  QWidget* owner) {
  // Each number into at most 31 characters, as the fixed buffers of the
  // message texts allow.
  char a[32] = "";
  char b[32] = "";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(a, sizeof a, format ? format : "%ld", first);
  std::snprintf(b, sizeof b, format ? format : "%ld", second);
#pragma GCC diagnostic pop
  return TLEMessageBox(TLEInsertTexts(TLELoadString(string_id), {a, b}), type, owner);
}
