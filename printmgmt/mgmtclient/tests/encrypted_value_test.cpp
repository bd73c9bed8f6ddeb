// Decoded encrypted values are sent as XML only when they are one
// EncryptedData element of the XML Encryption namespace.
#include "base64.h"
#include "encrypted_value.h"
#include "string_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace NVxmi::detail;

// The reference element: it declares its own prefix and has nothing before or after it, so the
// cases below can break one rule at a time by adding to it.
const std::string kElement =
    "<xenc:EncryptedData xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\" Type=\"http://www.w3.org/2001/04/xmlenc#Content\">"
    "<xenc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
    "<xenc:CipherData><xenc:CipherValue>AAECAwQ=</xenc:CipherValue></xenc:CipherData></xenc:EncryptedData>";

// Encodes with the library's own encoder. The text is copied into a std::string before the sink is
// released, because c_str() points into the sink.
std::string base64(const std::string& bytes) {
  IPmcStringBuffer<char>* sink = create_string_buffer();
  encode_base64(sink, bytes.data(), bytes.size());
  std::string text = sink->c_str();
  sink->release();
  return text;
}

TEST(EncryptedValue, OnlyOneEncryptedDataElementPasses) {
  const std::string ns = "xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\"";
  // Only white space may surround the element, and any prefix will do if it is bound to the right
  // namespace. Other text, a second element, an XML declaration, a comment, a processing
  // instruction, a DOCTYPE, an unbound prefix or a missing end tag each give -2.
  struct Case {
    std::string bytes;
    long want;
  } cases[] = {
      {kElement, 0},
      {"\n " + kElement + "\n", 0},
      {"<EncryptedData xmlns=\"http://www.w3.org/2001/04/xmlenc#\"/>", 0},
      {"plain text", -2},
      {"", -2},
      {kElement + "<x/>", -2},
      {kElement + "</cfg:Attribute><cfg:Attribute name=\"Admin\">", -2},
      {"</cfg:Attribute>" + kElement, -2},
      {kElement + "text", -2},
      {"<?xml version=\"1.0\"?>" + kElement, -2},
      {"<!-- c -->" + kElement, -2},
      {kElement + "<?pi x?>", -2},
      {"<!DOCTYPE x [<!ENTITY e \"v\">]>" + kElement, -2},
      {"<xenc:EncryptedData xmlns:xenc=\"urn:other\"/>", -2},
      {"<xenc:EncryptedKey " + ns + "/>", -2},
      {"<xenc:EncryptedData " + ns + "><y:CipherData/></xenc:EncryptedData>", -2},
      {"<xenc:EncryptedData " + ns + " y:a=\"1\"/>", -2},
      {"<xenc:EncryptedData " + ns + ">", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(check_encrypted_data(c.bytes.data(), c.bytes.size()), c.want) << c.bytes;
  // Up to the zero byte this is a valid element, so the check must go by the length given and not
  // stop at the zero.
  const std::string with_zero = std::string("<xenc:EncryptedData ") + ns + "/>" + std::string(1, '\0') + "<x/>";
  EXPECT_EQ(check_encrypted_data(with_zero.data(), with_zero.size()), -2);
  EXPECT_EQ(check_encrypted_data(nullptr, 3), -2);
}

TEST(EncryptedValue, DecodedFromBase64) {
  std::string xml = "left";
  EXPECT_EQ(decode_encrypted_value(base64(kElement).c_str(), xml), 0);
  EXPECT_EQ(xml, kElement);
  // An empty value is accepted and clears the output, although check_encrypted_data refuses empty
  // bytes.
  EXPECT_EQ(decode_encrypted_value("", xml), 0);
  EXPECT_EQ(xml, "");
  EXPECT_EQ(decode_encrypted_value(base64("<a/>").c_str(), xml), -2);
  EXPECT_EQ(xml, "");
  EXPECT_EQ(decode_encrypted_value("====", xml), -2);  // decodes to nothing
  EXPECT_EQ(decode_encrypted_value(nullptr, xml), -2);
  const std::string text = base64(kElement);
  // The text is encoded beforehand so that the helper's own Base64 call cannot use up the one
  // failure armed here. That failure is reported as -3, apart from the -2 for bad content.
  fail_next_base64_calls(1);
  EXPECT_EQ(decode_encrypted_value(text.c_str(), xml), -3);
}

}  // namespace
