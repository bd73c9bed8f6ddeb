// A growable byte buffer that hands out a certificate's encoded bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pki {

class ByteBuffer {
 public:
  ByteBuffer() : m_data(32) {}
  // Makes room for NEEDED bytes: the capacity becomes NEEDED + 32, the
  // content stays.
  void Reserve(std::size_t needed) {
    if (needed > m_data.size()) m_data.resize(needed + 32);
  }
  void Assign(const void* data, std::size_t length) {
    Reserve(length);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::copy(bytes, bytes + length, m_data.begin());
    m_length = length;
  }
  const unsigned char* GetData() const { return m_data.data(); }
  std::size_t GetLength() const { return m_length; }
  std::size_t GetCapacity() const { return m_data.size(); }

 private:
  std::vector<unsigned char> m_data;
  std::size_t m_length = 0;
};

}  // namespace pki
