/*
 * Draws 16 random bytes, stamps the version and variant bits and packs them big-endian into a
 * GUID, with CoCreateGuid turning the outcome into result codes.
 */
#include "fd/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace fd::uuid {

bool create(GUID& out) {
  std::uint8_t b[16];
  std::size_t got = 0;
  // getrandom may return short or be interrupted by a signal, so the loop resumes at got until 16
  // bytes are in.
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  out.Data1 = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
              (std::uint32_t(b[2]) << 8) | b[3];
  out.Data2 = static_cast<unsigned short>((b[4] << 8) | b[5]);
  out.Data3 = static_cast<unsigned short>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) out.Data4[i] = b[8 + i];
  return true;
}

bool is_null(const GUID& g) {
  if (g.Data1 || g.Data2 || g.Data3) return false;
  for (unsigned char c : g.Data4)
    if (c) return false;
  return true;
}

std::string to_string(const GUID& g) {
  char buf[40];
  // The mask keeps Data1 to eight digits where unsigned long is 64 bits, so 36 characters plus the
  // terminator fit buf.
  std::snprintf(buf, sizeof buf, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                g.Data1 & 0xFFFFFFFFul, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

}  // namespace fd::uuid

long CoCreateGuid(GUID* out) {
  if (!out) return -2147024809L;  // E_INVALIDARG
  return fd::uuid::create(*out) ? 0 : -2147467259L;  // E_FAIL
}
