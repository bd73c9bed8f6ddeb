/*
 * Keeps non-empty contents in one malloc block with a zero byte after them, so they can also be
 * read as a C string. The text and buffer variants of assign, append and equals reduce to the byte
 * versions, which do the real work. When an allocation fails there, the old contents stay in
 * place.
 */
#include "buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace NHttp::detail {

HttpBuffer* HttpBuffer::create(Kind kind) { return new (std::nothrow) HttpBuffer(kind); }

HttpBuffer::~HttpBuffer() { std::free(block_); }

long HttpBuffer::assign(const void* bytes, uint32_t count) {
  if (count == 0 || !bytes) {
    std::free(block_);
    block_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return 0;
  }
  // The new block is filled before the old one is freed, so BYTES may point into this buffer and a
  // failed malloc changes nothing.
  char* next = static_cast<char*>(std::malloc(static_cast<std::size_t>(count) + 1));
  if (!next) return -3;
  std::memcpy(next, bytes, count);
  next[count] = '\0';
  std::free(block_);
  block_ = next;
  length_ = count;
  capacity_ = static_cast<std::size_t>(count) + 1;
  return 0;
}

long HttpBuffer::assign(const char* text) {
  return assign(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

long HttpBuffer::append(const void* bytes, uint32_t count) {
  if (count == 0 || !bytes) return 0;
  std::size_t total = static_cast<std::size_t>(length_) + count;
  // Lengths are reported in 32 bits, so a longer total is refused before anything changes.
  if (total > 0xffffffffu) return -3;
  // BYTES may lie in our own block, which a realloc may move.
  const char* from = static_cast<const char*>(bytes);
  const bool own = block_ && from >= block_ && from < block_ + length_;
  const std::size_t offset = own ? static_cast<std::size_t>(from - block_) : 0;
  if (total + 1 > capacity_) {
    // Growing by half spares repeated appends a realloc each: with capacity 100, a need of 121
    // gets 150 and a need of 201 gets 201. If the larger request fails, the exact size is tried.
    std::size_t room = std::max(total + 1, capacity_ + capacity_ / 2);
    char* next = static_cast<char*>(std::realloc(block_, room));
    if (!next && room > total + 1) {
      room = total + 1;
      next = static_cast<char*>(std::realloc(block_, room));
    }
    if (!next) return -3;
    block_ = next;
    capacity_ = room;
  }
  std::memcpy(block_ + length_, own ? block_ + offset : from, count);
  block_[total] = '\0';
  length_ = static_cast<uint32_t>(total);
  return 0;
}

long HttpBuffer::append(const char* text) {
  if (!text) return 0;
  return append(text, static_cast<uint32_t>(std::strlen(text)));
}

long HttpBuffer::append(const IHttpBuffer* other) {
  if (!other) return 0;
  return append(other->data(), other->length());
}

long HttpBuffer::clone(IHttpBuffer** out) const {
  if (!out) return -2;
  HttpBuffer* copy = create(kind_);
  if (!copy) return -3;
  if (copy->assign(block_, length_) != 0) {
    copy->destroy();
    *out = nullptr;
    return 0;
  }
  *out = copy;
  return 0;
}

bool HttpBuffer::equals(const void* bytes, uint32_t count) const {
  // Two empty sequences are equal even when BYTES is null, and memcmp below never sees a null
  // block_.
  if (count == 0 && length_ == 0) return true;
  if (count != length_ || !bytes) return false;
  return std::memcmp(block_, bytes, count) == 0;
}

bool HttpBuffer::equals(const char* text) const {
  if (!text) return false;
  return equals(text, static_cast<uint32_t>(std::strlen(text)));
}

bool HttpBuffer::equals(const IHttpBuffer* other) const {
  if (!other) return false;
  return equals(other->data(), other->length());
}

IHttpBuffer* make_buffer(HttpBuffer::Kind kind, const void* bytes, std::size_t count) {
  HttpBuffer* b = HttpBuffer::create(kind);
  if (!b) return nullptr;
  // The size is checked before the cast, which would otherwise cut 4294967297 down to 1.
  if (count > 0xffffffffu || b->assign(bytes, static_cast<uint32_t>(count)) != 0) {
    b->destroy();
    return nullptr;
  }
  return b;
}

}  // namespace NHttp::detail
