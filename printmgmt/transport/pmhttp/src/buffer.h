// The byte buffers handed out by requests: text (headers, status texts) and
// data (bodies) share one layout and differ only in their class.
#pragma once

#include "NHttp.h"

namespace NHttp::detail {

class HttpBuffer : public IHttpBuffer {
 public:
  enum class Kind { Text, Data };
  static HttpBuffer* create(Kind kind);

  void destroy() override { delete this; }
  uint32_t length() const override { return length_; }
  const char* data() const override { return length_ ? block_ : nullptr; }
  long assign(const void* bytes, uint32_t count) override;
  long assign(const char* text) override;
  long append(const void* bytes, uint32_t count) override;
  long append(const char* text) override;
  long append(const IHttpBuffer* other) override;
  long clone(IHttpBuffer** out) const override;
  bool equals(const void* bytes, uint32_t count) const override;
  bool equals(const char* text) const override;
  bool equals(const IHttpBuffer* other) const override;
  ~HttpBuffer() override;
  Kind kind() const { return kind_; }

 private:
  explicit HttpBuffer(Kind kind) : kind_(kind) {}
  Kind kind_;
  uint32_t length_ = 0;
  // Bytes the block holds room for (its zero included); appends grow it by
  // half again at least, so that a body read in small chunks is not copied
  // once per chunk.
  std::size_t capacity_ = 0;
  char* block_ = nullptr;
};

// A new buffer holding BYTES, or null when out of memory.
IHttpBuffer* make_buffer(HttpBuffer::Kind kind, const void* bytes, std::size_t count);

}  // namespace NHttp::detail
