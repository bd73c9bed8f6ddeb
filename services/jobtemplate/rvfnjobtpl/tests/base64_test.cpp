// Base64 of the job-template transport against coreutils' base64.
#include "Base64.h"
#include "support.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

using rvfnjobtpl::detail::DecodeBase64;
using rvfnjobtpl::detail::EncodeBase64;

std::string run(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string encoded(const std::string& bytes) {
  std::string out;
  EncodeBase64(bytes, out);
  return out;
}

std::string decoded(const std::string& text) {
  std::string out;
  DecodeBase64(text, out);
  return out;
}

std::string random_bytes(std::mt19937& rng, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
  return bytes;
}

}  // namespace

TEST(Base64, PaddingAndStops) {
  const struct {
    std::string bytes, text;
  } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\0\xff", 2), "AP8="}};
  for (const auto& c : cases) {
    EXPECT_EQ(encoded(c.bytes), c.text);
    EXPECT_EQ(decoded(c.text), c.bytes);
  }
  // Decoding stops at the first "=" and skips what is not in the alphabet.
  EXPECT_EQ(decoded("YQ==YWJj"), "a");
  EXPECT_EQ(decoded("YW\r\nJj \x80\t"), "abc");
  // Bits left over at the end are dropped.
  EXPECT_EQ(decoded("YWJjZ"), "abc");
}

TEST(Base64, SameAsCoreutils) {
  fd::test::TempDir dir("b64");
  std::mt19937 rng(54);
  for (std::size_t size : {1u, 2u, 3u, 57u, 1000u, 65537u}) {
    SCOPED_TRACE(size);
    const std::string bytes = random_bytes(rng, size);
    const std::string file = dir.path() + "/bytes";
    fd::test::write_text(file, bytes);
    const std::string reference = run("base64 -w0 " + file);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(encoded(bytes), reference);

    // The same text with a line end after every 76 characters (as base64
    // writes it) and CR LF after every 4: decoded as coreutils decodes it.
    std::string wrapped_crlf;
    for (std::size_t i = 0; i < reference.size(); i += 4) wrapped_crlf += reference.substr(i, 4) + "\r\n";
    const std::string lines = dir.path() + "/lines";
    fd::test::write_text(lines, wrapped_crlf);
    EXPECT_EQ(run("base64 -d -i " + lines), bytes);
    EXPECT_EQ(decoded(wrapped_crlf), bytes);
    EXPECT_EQ(decoded(run("base64 " + file)), bytes);
  }
}

TEST(Base64, TextFormsKeepEveryByte) {
  const std::string bytes("a\0b\xfe", 4);
  qvstd::CQVString text;
  for (char c : bytes) text.append(c);
  qvstd::CQVString base64, back;
  EXPECT_TRUE(CRVDSTLEAccess::encodeBuff(text, base64));
  EXPECT_STREQ(base64.c_str(), rvfn_test::base64_of(bytes).c_str());
  EXPECT_TRUE(CRVDSTLEAccess::DecodeBuff(base64, back));
  EXPECT_EQ(std::string(back.c_str(), back.length()), bytes);
}
