// Feeds arbitrary bytes to both text conversions (with small and worst-case
// output buffers), the Shift-JIS test and the legacy device's value
// readings: the date text, fault code, option bits, hardware, IPX and IP
// forms.  Each must end with a value or a result code, never read or write
// past its buffers (ASan) and keep its stated bounds.
#include "CPmdCharSetUtility.h"
#include "NPmdLegacyText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

// OUT must hold a terminating zero within its SIZE bytes after either
// result.
void check_terminated(const std::vector<char>& out, long size) {
  check(std::memchr(out.data(), 0, static_cast<std::size_t>(size)) != nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Zero-terminated private copy, so that a read past the end is caught.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  const long length = static_cast<long>(std::strlen(text.data()));

  for (long out_size : {1L, 9L, 3 * length + 10}) {
    std::vector<char> out(static_cast<std::size_t>(out_size));
    const long to_jis = CPmdCharSetUtility::sjis_to_jis(text.data(), out_size, out.data());
    check(to_jis == 0 || to_jis == -1);
    check_terminated(out, out_size);
    // ASCII passes unchanged.
    if (to_jis == 0 && CPmdCharSetUtility::is_ascii(text.data())) check(std::strcmp(out.data(), text.data()) == 0);
    const long to_sjis = CPmdCharSetUtility::jis_to_sjis(text.data(), out_size, out.data());
    check(to_sjis == 0 || to_sjis == -1);
    check_terminated(out, out_size);
  }
  // The sizes the strings use are always enough for a well-formed text.
  CPmdJISEncodingString jis;
  const long rc = jis.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, text.data(), length);
  if (CPmdCharSetUtility::is_shift_jis(text.data())) check(rc == 0);
  CPmdShiftJISString sjis;
  check(sjis.set_string(NPmdCharSet::CHARSET_JIS, text.data(), length) == 0);
  check(sjis.get_length() <= length);

  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  NPmdTypes::CTime t{};
  const long date = NPmdLegacyText::parse_date(bytes, size, &t);
  check(date == 0 || date == -9999);
  if (date == 0) {
    std::string wire;
    const long printed = NPmdLegacyText::format_date(t, &wire);
    check(printed == -2 || (printed == 0 && wire.size() == 17));
  }
  unsigned long code = 0;
  check((NPmdLegacyText::parse_fault_code(bytes, size, &code) == 0) == (size == 4));
  bool flag = false;
  check((NPmdLegacyText::option_has_hdd(bytes, size, &flag) == 0) == (size >= 4));
  check((NPmdLegacyText::option_has_postscript(bytes, size, &flag) == 0) == (size >= 4));
  std::string form;
  if (NPmdLegacyText::hardware_address(bytes, size, &form) == 0) check(size >= 6 && form.size() == 17);
  if (NPmdLegacyText::ipx_address(bytes, size, &form) == 0) check(size >= 10 && form.size() == 21 && form[8] == ':');
  if (NPmdLegacyText::ip_address(bytes, size, &form) == 0) check(size == 4 && form.size() <= 15);
  unsigned char octets[4];
  const long ip = NPmdLegacyText::parse_ip_address(reinterpret_cast<const char*>(data), size, octets);
  check(ip == 0 || ip == -2);
  return 0;
}
