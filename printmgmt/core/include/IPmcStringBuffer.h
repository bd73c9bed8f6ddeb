// Growable counted text buffers of the printer-management line.
//
// IPmcStringBuffer<Ch> holds a length and the characters; when not empty the
// characters are always followed by one zero, so the text can be read as a
// zero-terminated string, while embedded zeros stay whole (the length, not
// the first zero, tells where the text ends).  An empty buffer answers a
// null text.  Only lack of memory fails (-3), and then the contents stay.
//
// The virtual operations are declared in the order every implementation and
// caller relies on; do not reorder them.  Buffers are ended by release.
// CPmcStringBuffer<Ch> is the ready implementation; pmc_create_string_buffer
// makes one.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>

template <class Ch>
class IPmcStringBuffer {
 public:
  using size_type = std::uint32_t;

  virtual void release() = 0;                                         // 1
  virtual size_type length() const = 0;                               // 2
  virtual const Ch* c_str() const = 0;                                // 3: null when empty
  virtual long assign(const Ch* bytes, size_type length) = 0;         // 4
  virtual long assign(const Ch* text) = 0;                            // 5: null = empty
  virtual long append(const Ch* bytes, size_type length) = 0;         // 6
  virtual long append(const Ch* text) = 0;                            // 7: null = nothing
  virtual long append(const IPmcStringBuffer* other) = 0;             // 8: null = nothing
  // 9: *OUT receives a new buffer with the same text; -3 when it cannot be
  // made; when the text cannot be copied *OUT is null and the result is 0.
  virtual long clone(IPmcStringBuffer** out) const = 0;
  virtual bool equals(const Ch* bytes, size_type length) const = 0;   // 10
  virtual bool equals(const Ch* text) const = 0;                      // 11: null = false
  virtual bool equals(const IPmcStringBuffer* other) const = 0;       // 12: null = false

 protected:
  ~IPmcStringBuffer() = default;
};

template <class Ch>
class CPmcStringBuffer final : public IPmcStringBuffer<Ch> {
 public:
  using Base = IPmcStringBuffer<Ch>;
  using typename Base::size_type;

  CPmcStringBuffer() = default;
  CPmcStringBuffer(const CPmcStringBuffer&) = delete;
  CPmcStringBuffer& operator=(const CPmcStringBuffer&) = delete;

  void release() override { delete this; }
  size_type length() const override { return m_length; }
  const Ch* c_str() const override { return m_text; }

  long assign(const Ch* bytes, size_type length) override {
    if (length == 0 || !bytes) {
      replace(nullptr, 0);
      return 0;
    }
    Ch* block = new (std::nothrow) Ch[std::size_t(length) + 1];
    if (!block) return -3;
    std::memcpy(block, bytes, length * sizeof(Ch));
    block[length] = Ch(0);
    replace(block, length);
    return 0;
  }
  long assign(const Ch* text) override { return assign(text, text ? text_length(text) : 0); }

  long append(const Ch* bytes, size_type length) override {
    if (length == 0 || !bytes) return 0;
    if (length > UINT32_MAX - 1 - m_length) return -3;
    size_type total = m_length + length;
    Ch* block = new (std::nothrow) Ch[std::size_t(total) + 1];
    if (!block) return -3;
    if (m_length) std::memcpy(block, m_text, m_length * sizeof(Ch));
    // BYTES may point into our own block, which stays alive until replace.
    std::memcpy(block + m_length, bytes, length * sizeof(Ch));
    block[total] = Ch(0);
    replace(block, total);
    return 0;
  }
  long append(const Ch* text) override { return text ? append(text, text_length(text)) : 0; }
  long append(const Base* other) override {
    return other ? append(other->c_str(), other->length()) : 0;
  }

  long clone(Base** out) const override {
    CPmcStringBuffer* copy = new (std::nothrow) CPmcStringBuffer;
    if (!copy) return -3;
    if (copy->assign(m_text, m_length) != 0) {
      copy->release();
      copy = nullptr;
    }
    if (out) *out = copy;
    else if (copy) copy->release();
    return 0;
  }

  bool equals(const Ch* bytes, size_type length) const override {
    if (!bytes) return m_length == 0;
    if (length != m_length) return false;
    return length == 0 || std::memcmp(bytes, m_text, length * sizeof(Ch)) == 0;
  }
  bool equals(const Ch* text) const override {
    return text ? equals(text, text_length(text)) : false;
  }
  bool equals(const Base* other) const override {
    return other ? equals(other->c_str(), other->length()) : false;
  }

 private:
  ~CPmcStringBuffer() { delete[] m_text; }

  void replace(Ch* block, size_type length) {
    delete[] m_text;
    m_text = block;
    m_length = length;
  }

  static size_type text_length(const char* s) { return static_cast<size_type>(std::strlen(s)); }
  static size_type text_length(const wchar_t* s) {
    return static_cast<size_type>(std::wcslen(s));
  }

  Ch* m_text = nullptr;
  size_type m_length = 0;
};

// A new empty buffer, or null when out of memory.
template <class Ch = char>
IPmcStringBuffer<Ch>* pmc_create_string_buffer() {
  return new (std::nothrow) CPmcStringBuffer<Ch>;
}
