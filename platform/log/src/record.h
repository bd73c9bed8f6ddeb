// The text of one log record: "YYYY-MM-DD HH:MM:SS.mmm [tid] LEVEL text\n".
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace fd::log::detail {

// A line built in a buffer of the caller's (no allocation); the caller
// sizes the buffer with record_bound().
class LineBuffer {
 public:
  LineBuffer(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}
  void reserve(std::size_t) {}
  void append(const char* text, std::size_t length) {
    std::memcpy(data_ + size_, text, length);
    size_ += length;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  LineBuffer& operator+=(char c) {
    data_[size_++] = c;
    return *this;
  }
  LineBuffer& operator+=(const char* text) {
    append(text, std::strlen(text));
    return *this;
  }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// The most bytes the line of a record with a text of TEXT_SIZE bytes takes:
// the head (date, time, thread, level), every byte escaped as "\xNN", the
// line break.
constexpr std::size_t kRecordHeadMax = 96;
constexpr std::size_t record_bound(std::size_t text_size) { return kRecordHeadMax + 4 * text_size + 1; }

// Appends the finished line for a record of LEVEL with TEXT to OUT.  Line
// breaks and other control characters in TEXT are escaped so that a record
// is always exactly one line; trailing line breaks are dropped.
void format_record(unsigned level, std::string_view text, std::string& out);
// The same into OUT, whose capacity is at least record_bound(text.size()).
void format_record(unsigned level, std::string_view text, LineBuffer& out);

}  // namespace fd::log::detail
