// The document library's display strings, as a module loaded at run time
// from the library's folder.  One lookup: copy string ID into BUFFER.
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct Row {
  unsigned id;
  const char* text;
};

const Row kStrings[] = {
#include "TLCoreRcTable.inc"
};

}  // namespace

// Copies string ID (cut to SIZE - 1 bytes, at a character boundary) into
// BUFFER and returns its length in bytes; 0 and an empty buffer when the
// module has no such string.
extern "C" __attribute__((visibility("default"))) int fd_resource_load_string(unsigned id,
                                                                             char* buffer,
                                                                             int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  const Row* end = std::end(kStrings);
  const Row* row = std::lower_bound(std::begin(kStrings), end, id,
                                    [](const Row& r, unsigned key) { return r.id < key; });
  if (row == end || row->id != id) return 0;
  std::size_t length = std::strlen(row->text);
  if (length >= static_cast<std::size_t>(size)) {
    length = static_cast<std::size_t>(size) - 1;
    // Do not cut a UTF-8 sequence in half.
    while (length > 0 && (static_cast<unsigned char>(row->text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(buffer, row->text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
