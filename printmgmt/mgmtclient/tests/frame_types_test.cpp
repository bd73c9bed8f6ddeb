// The small shared types: two-view texts, optional pairs, the client's
// lists and the logged serializer's masked copy.
#include "frame_types.h"
#include "logged_serializer.h"
#include "ptr_list.h"
#include "string_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using NVxmi::detail::CDualString;

// One object is taken through a chain of states here, and each assignment replaces the last, so
// the checks depend on the order of the steps.
TEST(DualString, ViewsAndUnset) {
  CDualString s;
  EXPECT_FALSE(s.is_set());
  EXPECT_EQ(s.narrow(), nullptr);
  EXPECT_EQ(s.wide(), nullptr);
  // The literal is split after \x9f because a hex escape swallows every hex digit that follows it,
  // and the letter e is one.
  s.assign("Stra\xc3\x9f" "e");
  EXPECT_STREQ(s.narrow(), "Stra\xc3\x9f" "e");
  EXPECT_EQ(std::wstring(s.wide()), L"Stra\u00dfe");
  CDualString copy = s;  // copies share the text
  // EXPECT_EQ on two char pointers compares addresses, not characters, which is what shows that
  // the text is shared.
  EXPECT_EQ(copy.narrow(), s.narrow());
  s.assign_wide(L"\u65e5\u672c");
  EXPECT_STREQ(s.narrow(), "\xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_STREQ(copy.narrow(), "Stra\xc3\x9f" "e");
  s.assign(nullptr);
  EXPECT_FALSE(s.is_set());
  EXPECT_EQ(s.narrow(), nullptr);
  // A text that is not UTF-8 has no wide view; its narrow view is kept as
  // given, so that a request refuses it instead of leaving it out.
  s.assign("\xff\xfe");
  EXPECT_STREQ(s.narrow(), "\xff\xfe");
  EXPECT_EQ(s.wide(), nullptr);
  s.assign("");
  // Empty and null are different states: an empty text still has a view, while null gives none.
  ASSERT_NE(s.narrow(), nullptr);
  EXPECT_STREQ(s.narrow(), "");
}

TEST(OptionalStringPair, AtMostOnePresent) {
  NVxmi::detail::COptionalStringPair pair;
  EXPECT_EQ(pair.first(), nullptr);
  pair.set_first("clear");
  EXPECT_STREQ(pair.first(), "clear");
  pair.set_second("encrypted");
  EXPECT_EQ(pair.first(), nullptr);
  EXPECT_STREQ(pair.second(), "encrypted");
  pair.set_first(nullptr);  // null changes nothing
  EXPECT_STREQ(pair.second(), "encrypted");
}

TEST(ClientLists, TextsAreCopiedAndObjectsReleased) {
  IPmcPtrList<const char>* texts = NVxmi::detail::create_text_list<char>();
  ASSERT_NE(texts, nullptr);
  char mine[] = "original";
  EXPECT_EQ(texts->add_tail(mine), 0);
  EXPECT_EQ(texts->add_tail(nullptr), -2);
  // Both words have eight letters, so the new text and its terminator exactly fill the nine bytes
  // of the array.
  std::strcpy(mine, "changed!");
  IPmcPosition* at = texts->create_head_position(nullptr);
  EXPECT_STREQ(texts->get_data(at), "original");
  texts->destroy_position(at);
  texts->release();

  // Counted deletes itself on release, so it must come from new, and the pointer must not be used
  // after the list has released it.
  struct Counted {
    int* released;
    void release() {
      ++*released;
      delete this;
    }
  };
  int released = 0;
  IPmcPtrList<Counted>* objects = NVxmi::detail::create_release_list<Counted>();
  ASSERT_NE(objects, nullptr);
  for (int i = 0; i < 3; ++i) objects->add_tail(new Counted{&released});
  IPmcPosition* p = objects->create_head_position(nullptr);
  // Fetch the object before remove_at, because afterwards this pointer is the test's sole way to
  // reach and free it.
  Counted* taken = objects->get_data(p);
  objects->remove_at(p);  // unlinked, not released
  objects->destroy_position(p);
  EXPECT_EQ(released, 0);
  // Unlike remove_at, remove_head releases what it unlinks. Of three objects the first was taken
  // out, the second brings the count to 1, and releasing the list with the third in it brings it
  // to 2.
  objects->remove_head();
  EXPECT_EQ(released, 1);
  objects->release();
  EXPECT_EQ(released, 2);
  taken->release();
}

TEST(StringBuffer, BytesStayWhole) {
  IPmcStringBuffer<char>* b = NVxmi::detail::create_string_buffer();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->c_str(), nullptr);
  // The length is passed along because the text holds a NUL; counting up to the terminator would
  // give 1 instead of 3.
  EXPECT_EQ(b->assign("a\0b", 3), 0);
  EXPECT_EQ(b->length(), 3u);
  EXPECT_TRUE(b->equals("a\0b", 3));
  // A length of zero empties the buffer even though the pointer is not null, and c_str() goes back
  // to null.
  EXPECT_EQ(b->assign("x", 0), 0);
  EXPECT_EQ(b->c_str(), nullptr);
  EXPECT_TRUE(b->equals(static_cast<const char*>(nullptr), 0));
  b->release();
}

TEST(LoggedSerializer, LogCopyMasksPasswordElements) {
  NHttp::IHttpBuffer* sent = NHttp::create_http_buffer(true);
  NVxmi::detail::SerializerPtr request = NSoapToolKit::create_soap_serializer();
  ASSERT_TRUE(request);
  request->Init(sent);
  NVxmi::detail::CLoggedSerializer out(request);
  std::string copy;
  EXPECT_FALSE(out.get_log_text(copy));  // no copy while logging is off
  // The copy must be started before the envelope is opened, so that it holds the message from its
  // first element.
  ASSERT_TRUE(out.start_log_copy());
  out.StartEnvelope("soapEnv", "NONE", "");
  out.StartBody("NONE");
  out.StartElement("SetUser", "urn:u", "NONE", "u");
  // The middle two names contain "Password" and are masked, whether the word stands at the end or
  // the start; the other two must stay readable.
  const char* elements[] = {"Name", "NewPassword", "PasswordType", "password"};
  for (const char* name : elements) {
    out.StartElement(name, "urn:u", "NONE", "u");
    out.WriteString((std::string("value-of-") + name).c_str());
    out.EndElement();
  }
  out.EndElement();
  out.EndBody();
  out.EndEnvelope();
  std::string request_text(sent->data(), sent->length());
  ASSERT_TRUE(out.get_log_text(copy));
  EXPECT_EQ(copy.find("<?"), std::string::npos);
  // Masking may touch the copy alone: the request that goes out must still carry the real values.
  EXPECT_NE(request_text.find(">value-of-NewPassword<"), std::string::npos);
  EXPECT_NE(request_text.find(">value-of-PasswordType<"), std::string::npos);
  EXPECT_EQ(copy.find("value-of-NewPassword"), std::string::npos);
  EXPECT_EQ(copy.find("value-of-PasswordType"), std::string::npos);
  EXPECT_NE(copy.find("<u:NewPassword>****</u:NewPassword>"), std::string::npos) << copy;
  EXPECT_NE(copy.find(">value-of-Name<"), std::string::npos);
  EXPECT_NE(copy.find(">value-of-password<"), std::string::npos);  // case-sensitive
  sent->destroy();
}

}  // namespace
