// The legacy device's value readings without a device: the date text, the
// fault code, the option bits and the address forms.
#include "NPmdLegacyText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace T = NPmdLegacyText;
using Bytes = std::basic_string<unsigned char>;

Bytes b(std::initializer_list<unsigned char> list) { return Bytes(list); }
// Stops at the first NUL, so binary values that contain zero octets go through the list overload
// above, which keeps the full count.
Bytes b(const char* text) { return Bytes(reinterpret_cast<const unsigned char*>(text)); }

TEST(LegacyText, DateTextBothWays) {
  struct Case {
    const char* text;
    long rc;
    // The two-digit year pivots between 69 and 70: "69" must read as 2069 and "70" as 1970. Text
    // without seconds, or empty, is -9999.
    int year, month, day, hour, minute, second;
  } cases[] = {
      {"07/05/31 09:56:06", 0, 2007, 5, 31, 9, 56, 6},
      {"69/12/31 23:59:59", 0, 2069, 12, 31, 23, 59, 59},
      {"70/01/01 00:00:00", 0, 1970, 1, 1, 0, 0, 0},
      {"99/01/01 00:00:00", 0, 1999, 1, 1, 0, 0, 0},
      {"07/05/31 09:56", -9999, 0, 0, 0, 0, 0, 0},
      {"", -9999, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    NPmdTypes::CTime t{};
    const Bytes text = b(c.text);
    ASSERT_EQ(T::parse_date(text.data(), text.size(), &t), c.rc) << c.text;
    // After a failed parse the contents of t are not checked; only the code counts.
    if (c.rc != 0) continue;
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
  }
  std::string wire;
  // The initializer runs hour, minute, second, day, month, year, unlike the wire text, which
  // starts with the year.
  ASSERT_EQ(T::format_date({9, 56, 6, 31, 5, 2007}, &wire), 0);
  EXPECT_EQ(wire, "07/05/31 09:56:06");
  // A year of five digits or a month of three does not fit the fixed-width text and gives -2.
  EXPECT_EQ(T::format_date({9, 56, 6, 31, 5, 12345}, &wire), -2);
  EXPECT_EQ(T::format_date({9, 56, 6, 31, 100, 2007}, &wire), -2);
}

TEST(LegacyText, FaultCodeAndOptionBits) {
  unsigned long code = 0;
  const Bytes four = b({0x80, 0x01, 0x02, 0x03});
  ASSERT_EQ(T::parse_fault_code(four.data(), 4, &code), 0);
  // The first octet is the most significant, and a set top bit must not turn the value negative.
  // The length must be exactly 4: 3 and 5 both fail.
  EXPECT_EQ(code, 0x80010203ul);
  EXPECT_EQ(T::parse_fault_code(four.data(), 3, &code), -9999);
  EXPECT_EQ(T::parse_fault_code(four.data(), 5, &code), -9999);

  struct Case {
    Bytes bits;
    long rc;
    // The disk is bit 0x40 of octet 3; PostScript is any of 0x80 in octet 3 and 0x40 or 0x20 in
    // octet 2. The row FF FF 9F 3F sets every bit but those four, so both must be false. A fifth
    // octet is ignored, but three are too few.
    bool hdd, postscript;
  } cases[] = {
      {b({0, 0, 0, 0x40}), 0, true, false},  {b({0, 0, 0, 0x80}), 0, false, true},
      {b({0, 0, 0x40, 0}), 0, false, true},  {b({0, 0, 0x20, 0, 9}), 0, false, true},
      {b({0xFF, 0xFF, 0x9F, 0x3F}), 0, false, false}, {b({0, 0, 0x40}), -9999, false, false},
  };
  for (const auto& c : cases) {
    bool hdd = false, ps = false;
    EXPECT_EQ(T::option_has_hdd(c.bits.data(), c.bits.size(), &hdd), c.rc);
    EXPECT_EQ(T::option_has_postscript(c.bits.data(), c.bits.size(), &ps), c.rc);
    if (c.rc != 0) continue;
    EXPECT_EQ(hdd, c.hdd);
    EXPECT_EQ(ps, c.postscript);
  }
}

TEST(LegacyText, AddressForms) {
  std::string text;
  const Bytes mac = b({0x00, 0x00, 0xAA, 0x12, 0x3B, 0xFF});
  ASSERT_EQ(T::hardware_address(mac.data(), 6, &text), 0);
  EXPECT_EQ(text, "00:00:AA:12:3B:FF");
  EXPECT_EQ(T::hardware_address(mac.data(), 5, &text), -9999);
  const Bytes ipx = b({0, 0, 0, 1, 0, 0, 0xAA, 0x12, 0x3B, 0xFF});
  // The first four octets form the network number, the last six the node, with one colon between.
  ASSERT_EQ(T::ipx_address(ipx.data(), 10, &text), 0);
  EXPECT_EQ(text, "00000001:0000AA123BFF");
  EXPECT_EQ(T::ipx_address(ipx.data(), 9, &text), -9999);
  const Bytes ip = b({192, 168, 1, 44});
  ASSERT_EQ(T::ip_address(ip.data(), 4, &text), 0);
  EXPECT_EQ(text, "192.168.1.44");
  EXPECT_EQ(T::ip_address(ip.data(), 3, &text), -9999);

  struct Case {
    std::string text;
    // A trailing blank is accepted. 300 would become 44 if cut to one octet (300 - 256), hence the
    // -2.
    long rc;
    unsigned char octets[4];
  } cases[] = {
      {"10.0.0.1 ", 0, {10, 0, 0, 1}},
      {"255.255.255.0", 0, {255, 255, 255, 0}},
      {"192.168.1.300", -2, {}},  // never cut to .44
      {"192.168.1", -2, {}},
      {"", -2, {}},
  };
  for (const auto& c : cases) {
    unsigned char out[4] = {};
    ASSERT_EQ(T::parse_ip_address(c.text.data(), static_cast<unsigned long>(c.text.size()), out), c.rc) << c.text;
    if (c.rc == 0) {
      // Compared with an explicit length of 4, since octets may be zero.
      EXPECT_EQ(Bytes(out, 4), Bytes(c.octets, 4)) << c.text;
    }
  }
}

}  // namespace
