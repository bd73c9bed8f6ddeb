// The Base64 codec and the encrypted values.  The expected texts are what
// python3's base64 module gives for the same bytes (b64encode, and
// b64decode for the texts it accepts).
#include "base64.h"
#include "fake_connector.h"
#include "ptr_list.h"
#include "string_buffer.h"

#include <NVxmiCommon.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace NVxmi::detail;

// Holds one string buffer for the length of a scope and releases it at the end. The destructor
// releases the raw pointer, so keep each Buffer a plain local and do not copy it.
struct Buffer {
  IPmcStringBuffer<char>* p = create_string_buffer();
  ~Buffer() { p->release(); }
  // Builds the string from pointer and length, not from a terminated text, so decoded bytes such
  // as 00 ff fe 01 come back whole. A buffer whose c_str() is null reads as the empty string.
  std::string text() const { return p->c_str() ? std::string(p->c_str(), p->length()) : std::string(); }
};

TEST(Base64, EncodesAsPython) {
  struct Case {
    // A std::string with an explicit length where needed, because two of the cases hold zero bytes
    // and a plain literal would end at the first one.
    std::string bytes;
    const char* text;
  } cases[] = {
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe\x01", 4), "AP/+AQ=="},
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13", 20),
       "AAECAwQFBgcICQoLDA0ODxAREhM="},
      {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", "R3LDvMOfZSDigqw="},
  };
  for (const Case& c : cases) {
    Buffer sink;
    ASSERT_EQ(encode_base64(sink.p, c.bytes.data(), c.bytes.size()), 0);
    EXPECT_EQ(sink.text(), c.text);
    // encoded_size counts the terminating zero as well: "foob" has 4 bytes, gives the 8 characters
    // "Zm9vYg==", and the expected size is 9.
    EXPECT_EQ(CBase64::encoded_size(c.bytes.size()), std::string(c.text).size() + 1);
    Buffer back;
    ASSERT_EQ(decode_base64_text(c.text, back.p), 0);
    EXPECT_EQ(back.text(), c.bytes);
  }
}

TEST(Base64, DecodesDamagedTexts) {
  struct Case {
    // Kept as a std::string so that the last case can carry a zero in the middle. Its 9 characters
    // are passed with their full length, and the decoder still stops after "Zm9v".
    std::string text;
    std::string bytes;
  } cases[] = {
      {"Zm9v\nYmFy", "foobar"},        // line breaks skipped
      {"Zm 9v\tYm Fy\r\n", "foobar"},  // blanks skipped
      {"Zm9vYg==junk", "foob"},        // nothing after the padding
      {"Zm9v\x80YmFy", "foobar"},      // characters of code 128 or more skipped
      {"Zg", "f"},                     // padding missing: python3 needs "Zg=="
      {"Zm8", "fo"},                   // python3 needs "Zm8="
      {"Zm9vY", "foo"},                // one character short of a byte: dropped
      {std::string("Zm9v\0YmFy", 9), "foo"},  // a zero ends the text
  };
  for (const Case& c : cases) {
    Buffer sink;
    ASSERT_EQ(decode_base64(sink.p, c.text.data(), c.text.size()), 0) << c.text;
    EXPECT_EQ(sink.text(), c.bytes) << c.text;
  }
}

// Each refusal returns -2 before the buffer is touched, which the text "kept" proves. The checks
// after it may change the buffer, so they have to stay behind that comparison.
TEST(Base64, RefusalsLeaveTheSink) {
  Buffer sink;
  sink.p->assign("kept");
  EXPECT_EQ(encode_base64(sink.p, "x", 0), -2);
  EXPECT_EQ(encode_base64(sink.p, nullptr, 3), -2);
  EXPECT_EQ(encode_base64(nullptr, "x", 1), -2);
  EXPECT_EQ(decode_base64(sink.p, "Zg==", 0), -2);
  EXPECT_EQ(decode_base64_text(nullptr, sink.p), -2);
  EXPECT_EQ(sink.text(), "kept");
  // A text without any alphabet character decodes to nothing: refused.
  EXPECT_EQ(decode_base64_text("!!!!", sink.p), -2);
  // An empty terminated text is a valid empty value: it returns 0 and empties the buffer. This
  // differs from decode_base64 with a count of 0, which is refused above.
  EXPECT_EQ(decode_base64_text("", sink.p), 0);
  EXPECT_EQ(sink.p->length(), 0u);
}

TEST(Base64, RoundTripOfRandomBytes) {
  // The fixed seed makes the generator yield the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  // Steps of 7 move the length through all three remainders modulo 3: 1, 8 and 15 leave 1, 2 and
  // 0. Texts with two, one and no padding characters are therefore all covered, up to 295 bytes.
  for (std::size_t n = 1; n < 300; n += 7) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    Buffer text, back;
    ASSERT_EQ(encode_base64(text.p, bytes.data(), bytes.size()), 0);
    // length() leaves out the terminating zero that encoded_size includes, hence the 1 taken off.
    EXPECT_EQ(text.p->length(), CBase64::encoded_size(n) - 1);
    ASSERT_EQ(decode_base64(back.p, text.p->c_str(), text.p->length()), 0);
    EXPECT_EQ(back.text(), bytes);
  }
}

// The name has to begin with "EncryptedPassword" in exactly this case. A longer name with that
// beginning passes, while the same word further inside the name, another case or a null name does
// not.
TEST(Base64, EncryptedNames) {
  EXPECT_TRUE(is_encrypted_name("EncryptedPassword"));
  EXPECT_TRUE(is_encrypted_name("EncryptedPasswordForPoolService"));
  EXPECT_FALSE(is_encrypted_name("NewEncryptedPassword"));
  EXPECT_FALSE(is_encrypted_name("encryptedPassword"));
  EXPECT_FALSE(is_encrypted_name(nullptr));
}

TEST(Base64, EncryptedDataIsHandedOutWhole) {
  const std::string element =
      "<xenc:EncryptedData xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\" Type=\"t\">"
      "<xenc:CipherData><xenc:CipherValue>AAEC</xenc:CipherValue></xenc:CipherData></xenc:EncryptedData>";
  Buffer sink;
  // The wrapper element is dropped and the inner EncryptedData element is returned as Base64 of
  // its own text. Decoding must give the same characters again, including the namespace
  // declaration and the Type attribute.
  ASSERT_EQ(extract_encrypted_data(("<EncryptedPassword>" + element + "</EncryptedPassword>").c_str(), sink.p), 0);
  Buffer back;
  ASSERT_EQ(decode_base64_text(sink.p->c_str(), back.p), 0);
  EXPECT_EQ(back.text(), element);

  sink.p->assign("kept");
  // The four texts fail for different reasons: nothing to parse, XML that is not closed, no
  // EncryptedData element inside, and an element with the right local name in another namespace.
  const char* refused[] = {
      "", "<a>not closed", "<EncryptedPassword>plain</EncryptedPassword>",
      "<x:EncryptedData xmlns:x=\"urn:other\">A</x:EncryptedData>",
  };
  for (const char* text : refused) EXPECT_EQ(extract_encrypted_data(text, sink.p), -2) << text;
  EXPECT_EQ(extract_encrypted_data(nullptr, sink.p), -2);
  EXPECT_EQ(sink.text(), "kept");
}

// A codec failure (memory running out) ends a job-template operation with
// the codec's code: a document that cannot be encoded is not sent, and an
// answered document that cannot be decoded hands out no list.
constexpr char kJobTemplateNs[] = "http://www.welby.example/2003/12/vxm/management/jobTemplate";

// Gives each test a management object whose requests are recorded in script and answered from it.
// The script is a member, so it outlives the object that TearDown releases.
struct CodecFailure : ::testing::Test {
  NVxmi::ISoapParameter* parameter = NVxmi::NCommon::create_soap_parameter(nullptr);
  qvvxmi_test::Script script;
  NVxmi::detail::CJobTemplateManagement* object = nullptr;
  void SetUp() override {
    parameter->set_host("printer");
    object = new qvvxmi_test::Scripted<NVxmi::detail::CJobTemplateManagement>(*parameter, script);
  }
  void TearDown() override {
    // The failure count is shared by all codec calls in the process. Setting it back to 0 keeps a
    // failure that was armed but not used up from reaching the next test.
    fail_next_base64_calls(0);
    object->release();
    parameter->release();
  }
};

TEST_F(CodecFailure, DocumentThatCannotBeEncodedIsNotSent) {
  const std::string document =
      "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Header><h>x</h></e:Header>"
      "<e:Body/></e:Envelope>";
  IPmcPtrList<NVxmi::IJobTemplate>* list = object->create_jobtemplate_list(nullptr);
  NVxmi::IJobTemplate* t = object->create_jobtemplate(nullptr);
  t->set_document(document.data(), document.size());
  list->add_tail(t);
  IPmcPtrList<NVxmi::IJobTemplateResult>* results = nullptr;
  NVxmi::IFault* fault = nullptr;
  // Arms exactly one failure, which the encoding of the template's document uses up. The call then
  // returns -3 with no result list and nothing recorded as sent, so no answer has to be queued for
  // it.
  fail_next_base64_calls(1);
  EXPECT_EQ(object->add_jobtemplate(list, &results, &fault, nullptr), -3);
  EXPECT_EQ(results, nullptr);
  EXPECT_TRUE(script.sent.empty());

  // The same template goes out once the codec works again.
  script.answers.push_back({0, 200,
                            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                            "<v:AddJobTemplateResponse xmlns:v=\"" + std::string(kJobTemplateNs) +
                                "\"/></s:Body></s:Envelope>",
                            false});
  // The return value is not checked here. What counts is that one request went out and that it
  // carries the document in encoded form.
  object->add_jobtemplate(list, &results, &fault, nullptr);
  ASSERT_EQ(script.sent.size(), 1u);
  EXPECT_NE(script.sent[0].body.find("<jtm:Encoded>"), std::string::npos);
  if (results) results->release();
  if (fault) fault->release();
  list->release();
}

TEST_F(CodecFailure, AnsweredDocumentThatCannotBeDecodedGivesTheCode) {
  const std::string answer =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
      "<v:GetJobTemplateResponse xmlns:v=\"" + std::string(kJobTemplateNs) +
      "\"><v:JobTemplate><v:Identifier>a</v:Identifier>"
      "<v:JobTemplate><v:Encoded>Zm9v</v:Encoded></v:JobTemplate></v:JobTemplate></v:GetJobTemplateResponse>"
      "</s:Body></s:Envelope>";
  // The failing pass comes first and both passes use the same object, so the second also shows
  // that a decoding failure leaves the object usable. Each pass queues its own answer, since the
  // request is sent either way.
  for (bool failing : {true, false}) {
    script.answers.push_back({0, 200, answer, false});
    fail_next_base64_calls(failing ? 1 : 0);
    IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
    NVxmi::IFault* fault = nullptr;
    long r = object->get_jobtemplate(nullptr, "a", nullptr, 0, nullptr, 0, &read, &fault, nullptr, nullptr, nullptr);
    if (failing) {
      EXPECT_EQ(r, -3);
      EXPECT_EQ(read, nullptr);
    } else {
      ASSERT_EQ(r, 0);
      std::vector<NVxmi::IJobTemplateInfo*> entries;
      list_items(read, entries);
      ASSERT_EQ(entries.size(), 1u);
      const char* data = nullptr;
      unsigned long count = 0;
      entries[0]->get_document(&data, &count);
      // The answered "Zm9v" decodes to the 3 bytes "foo". They are copied with their count while
      // the list that holds the entry is still alive.
      EXPECT_EQ(std::string(data, count), "foo");
    }
    if (read) read->release();
    if (fault) fault->release();
  }
}

}  // namespace
