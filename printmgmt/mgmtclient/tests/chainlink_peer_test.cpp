// The chain-link interface against the device simulator: links read by
// identifier or window with a type selection, values with kinds and Base64
// bytes, current values written back, over HTTP and HTTPS, never on the
// anonymous path.
#include "jobtemplate_peer.h"

#include <string>

namespace {

using namespace qvvxmi_test;
using NVxmi::IChainLink;
using NVxmi::IChainLinkManagement;
using NVxmi::IChainLinkTypeElement;
using NVxmi::IChainLinkValue;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using LinkList = IPmcPtrList<IChainLink>;
using TextList = IPmcPtrList<const char>;

// Gives the value's bytes by pointer and length, so zero bytes survive. A missing value, a missing
// buffer and an empty one all read as the empty string, so a test that must tell them apart has to
// check the pointer itself.
std::string bytes_of(IChainLinkValue* value) {
  IPmcStringBuffer<char>* data = value ? value->get_data() : nullptr;
  return data && data->c_str() ? std::string(data->c_str(), data->length()) : std::string();
}

class ChainLinkPeer : public DevicePeer {
 protected:
  // Seeds four links that cover the cases needed: a value with all four parts, one with a current
  // value only, a kind in the wrong case next to a default without data, and another kind of
  // number. A test may call this again to get the starting values back.
  void SetUp() override {
    DevicePeer::SetUp();
    // "AAAAHg==" 00 00 00 1e; "AAAAAA==" 00 00 00 00; "AAAD6A==" 00 00 03 e8; "cGFwZXI=" "paper".
    device().seed(R"({"CustomerEngineer/ChainLink": {"links": [
        {"id": "cl.timeout", "current": {"type": "Integer", "data": "AAAAHg=="},
         "default": {"type": "Integer", "data": "AAAAHg=="}, "minimum": {"type": "Integer", "data": "AAAAAA=="},
         "maximum": {"type": "Integer", "data": "AAAD6A=="}},
        {"id": "cl.tray", "current": {"type": "String", "data": "cGFwZXI="}},
        {"id": "cl.lower", "current": {"type": "integer", "data": "AQ=="}, "default": {"type": "Integer"}},
        {"id": "cl.count", "current": {"type": "NonNegativeInteger", "data": "Ag=="}}
      ]}})");
  }

  // Adds the user and password to the basic parameter. Tests that want requests without a user
  // take parameter() directly.
  static Owned<NVxmi::ISoapParameter> user_parameter(bool tls) {
    auto p = parameter(tls);
    p->set_auth_user(kUser);
    p->set_auth_password(kPassword);
    return p;
  }
  static Owned<IChainLinkManagement> make(const NVxmi::ISoapParameter& p) {
    long result = -1;
    Owned<IChainLinkManagement> m(NVxmi::NCommon::create_chainlink_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }
  // Binds the prefix "cl" to the chain-link namespace of the device, which the XPath questions
  // below rely on.
  static Body body_of(const fd::test::DeviceRequest& r) {
    return Body(r.body, {{"cl", device().service_namespace("/2003/12/vxm/management/chainLink")}});
  }
};

TEST_F(ChainLinkPeer, ReadAndWriteOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
    // Seeds the device again for each pass. The first pass changes the timeout from 1e to 3c, and
    // without a fresh start the second would not read the expected 1e.
    SetUp();
    auto p = user_parameter(tls);
    auto m = make(*p);
    IFault* fault = nullptr;
    Owned<TextList> ids(NVxmi::NCommon::create_const_char_list(nullptr));
    ids->add_tail("cl.timeout");
    ids->add_tail("cl.lower");
    Owned<NVxmi::IChainLinkType> type(m->create_chainlink_type(nullptr));
    IChainLinkTypeElement* element = m->create_chainlink_type_element(nullptr);
    element->set_name("Panel");
    element->set_target(IChainLinkTypeElement::kSameModel);
    element->set_phase(IChainLinkTypeElement::kFirst);
    type->set_element(element);
    LinkList* read = nullptr;
    ASSERT_EQ(m->get_chainlink(ids.get(), nullptr, type.get(), &read, &fault), 0);
    Owned<LinkList> held(read);
    auto links = items(read);
    ASSERT_EQ(links.size(), 2u);
    // The request named "cl.timeout" first, so the answer is not in the order of the request and
    // the checks below have to follow the order of the answer.
    EXPECT_STREQ(links[0]->get_identifier(), "cl.lower");  // the device's order
    EXPECT_EQ(links[0]->get_current_value()->get_kind(), 0);  // "integer" is no kind
    // An unknown kind does not cost the data: "AQ==" is still decoded to the single byte 01.
    EXPECT_EQ(bytes_of(links[0]->get_current_value()), "\x01");
    EXPECT_EQ(links[0]->get_default_value(), nullptr);  // an element without text
    EXPECT_EQ(links[1]->get_current_value()->get_kind(), IChainLinkValue::kInteger);
    EXPECT_EQ(bytes_of(links[1]->get_current_value()), std::string("\0\0\0\x1e", 4));
    EXPECT_EQ(bytes_of(links[1]->get_minimum_value()), std::string("\0\0\0\0", 4));
    EXPECT_EQ(bytes_of(links[1]->get_maximum_value()), std::string("\0\0\x03\xe8", 4));

    // Write a new timeout, a link the device does not know, and one without
    // a current value (left out).
    Owned<LinkList> set(m->create_chainlink_list(nullptr));
    // Adds one link to the list that is written. A negative kind leaves the current value out
    // altogether, while kNone with no bytes creates a value that is present but empty. The two
    // lead to different requests.
    auto add = [&](const char* id, const std::string& bytes, long kind) {
      IChainLink* link = m->create_chainlink(nullptr);
      link->set_identifier(id);
      if (kind >= 0) {
        IChainLinkValue* value = m->create_chainlink_value(nullptr);
        value->set_data(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), kind);
        link->set_current_value(value);
      }
      set->add_tail(link);
    };
    // The new value is 60, hexadecimal 3c, in four bytes with the highest first. Its Base64 text
    // is "AAAAPA==", which is checked both in the device and in the request.
    add("cl.timeout", std::string("\0\0\0\x3c", 4), IChainLinkValue::kInteger);
    add("cl.unknown", "x", IChainLinkValue::kString);
    add("cl.tray", "", -1);
    add("cl.count", "", IChainLinkValue::kNone);
    TextList* answered = nullptr;
    IPmcPtrList<IFaultDetail>* details = nullptr;
    ASSERT_EQ(m->set_chainlink(set.get(), &answered, &fault, &details), 0);
    Owned<TextList> answered_held(answered);
    Owned<IPmcPtrList<IFaultDetail>> details_held(details);
    auto names = items(answered);
    // Of the four links added, "cl.tray" is not sent because it has no current value. The device
    // accepts two of the remaining three and reports "cl.unknown" in the fault details, so the
    // call as a whole still returns 0.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0], "cl.timeout");
    EXPECT_STREQ(names[1], "cl.count");
    EXPECT_EQ(items(details).size(), 1u);
    // Index 0 is the first seeded link, "cl.timeout". The state comes back as JSON text, hence the
    // quotation marks in the expected value.
    EXPECT_EQ(device().value("CustomerEngineer/ChainLink.links.0.current.data"), "\"AAAAPA==\"");

    auto sent = served();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) EXPECT_EQ(r.path, "/vxm/Management/CustomerEngineer/ChainLink");
    Body get = body_of(sent[0]);
    EXPECT_EQ(get.count("//cl:GetChainLink/cl:Identifier"), 2);
    EXPECT_EQ(get.count("//cl:GetChainLink/cl:ChainLinkType/cl:Panel[@target='sameModel' and @phase='first']"), 1);
    Body put = body_of(sent[1]);
    EXPECT_EQ(put.count("//cl:SetChainLink/cl:ChainLink"), 3);
    EXPECT_EQ(put.text("//cl:ChainLink[cl:Identifier='cl.timeout']/cl:CurrentValue[@type='Integer']"), "AAAAPA==");
    // An empty value without a kind is written as an empty element with no type attribute, and the
    // device still lists the link as set.
    EXPECT_EQ(put.count("//cl:ChainLink[cl:Identifier='cl.count']/cl:CurrentValue[not(@type) and not(node())]"), 1);
    // Writing sends current values only, so the other three parts of a link do not appear in the
    // request.
    EXPECT_EQ(put.count("//cl:DefaultValue | //cl:MinimumValue | //cl:MaximumValue"), 0);
  }
}

TEST_F(ChainLinkPeer, RequestsThatAreRefusedOrNarrowed) {
  auto p = user_parameter(false);
  auto m = make(*p);
  IFault* fault = nullptr;
  LinkList* read = nullptr;
  Owned<TextList> ids(NVxmi::NCommon::create_const_char_list(nullptr));
  Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  scope->set_from("cl.lower");
  scope->set_count(2);
  // Identifiers and a window exclude each other. The pair is refused even though the identifier
  // list is empty.
  EXPECT_EQ(m->get_chainlink(ids.get(), scope.get(), nullptr, &read, &fault), -2);
  // The pointers that receive the fault and, further down, the answered identifiers are required,
  // as is the list of links to write. Each of these calls returns -2 before a request is sent,
  // which the empty record of served requests confirms.
  EXPECT_EQ(m->get_chainlink(nullptr, nullptr, nullptr, &read, nullptr), -2);
  Owned<LinkList> links(m->create_chainlink_list(nullptr));
  TextList* answered = nullptr;
  EXPECT_EQ(m->set_chainlink(links.get(), nullptr, &fault, nullptr), -2);
  EXPECT_EQ(m->set_chainlink(nullptr, &answered, &fault, nullptr), -2);
  EXPECT_TRUE(served().empty());

  // A window, and a type element without target (not written).
  Owned<NVxmi::IChainLinkType> type(m->create_chainlink_type(nullptr));
  // The element gets a name but no target. That leaves nothing to write for the type, so the first
  // request has no ChainLinkType at all.
  IChainLinkTypeElement* element = m->create_chainlink_type_element(nullptr);
  element->set_name("Panel");
  type->set_element(element);
  ASSERT_EQ(m->get_chainlink(nullptr, scope.get(), type.get(), &read, &fault), 0);
  Owned<LinkList> window(read);
  auto got = items(read);
  // A window of two from "cl.lower" gives that link and "cl.timeout", although "cl.tray" was
  // seeded between the two. The simulator counts the window in its own order of links, not in the
  // order of seeding.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_STREQ(got[0]->get_identifier(), "cl.lower");
  EXPECT_STREQ(got[1]->get_identifier(), "cl.timeout");
  // A plain type name; an empty identifier list sends neither Identifier nor Scope.
  type->set_name("Engine");
  ASSERT_EQ(m->get_chainlink(ids.get(), nullptr, type.get(), &read, &fault), 0);
  // Released by hand because read now points to a second list, while window still owns the first.
  read->release();
  auto sent = served();
  ASSERT_EQ(sent.size(), 2u);
  Body first = body_of(sent[0]);
  EXPECT_EQ(first.count("//cl:GetChainLink/cl:Scope[@from='cl.lower' and @count='2']"), 1);
  EXPECT_EQ(first.count("//cl:ChainLinkType"), 0);
  Body second = body_of(sent[1]);
  EXPECT_EQ(second.count("//cl:GetChainLink/*"), 1);
  EXPECT_EQ(second.count("//cl:GetChainLink/cl:ChainLinkType/cl:Engine[not(@*)]"), 1);

  // Never the anonymous path, with or without a user.
  device().clear_requests();
  // The parameter is a temporary that is gone after this statement, so the management object has
  // to keep by itself what it needs for the call below.
  auto anonymous = make(*parameter(false));
  EXPECT_NE(anonymous->get_chainlink(nullptr, nullptr, nullptr, &read, &fault), 0);
  for (const auto& r : device().requests()) EXPECT_EQ(r.path, "/vxm/Management/CustomerEngineer/ChainLink");
}

// Needs no device, since records are created and changed without sending a request.
TEST(ChainLinkRecords, ValuesAreHeldOnce) {
  Owned<NVxmi::ISoapParameter> p(NVxmi::NCommon::create_soap_parameter(nullptr));
  p->set_host("127.0.0.1");
  Owned<IChainLinkManagement> m(NVxmi::NCommon::create_chainlink_management(p.get(), nullptr));
  Owned<IChainLink> link(m->create_chainlink(nullptr));
  // A link counts as valid only with both an identifier and a current value. It turns valid once
  // both are set and invalid again when the value is taken away.
  EXPECT_FALSE(link->is_valid());
  IChainLinkValue* value = m->create_chainlink_value(nullptr);
  // A null data pointer is refused even with a count of 0. An empty value therefore needs a
  // pointer that is not null, as the empty string gives in the writing test.
  EXPECT_EQ(value->set_data(nullptr, 0, 1), -2);
  const unsigned char byte = 7;
  ASSERT_EQ(value->set_data(&byte, 1, 2), 0);
  link->set_current_value(value);
  // The link releases its old value when a new one is set. With the same pointer given twice, the
  // value must not be freed on the way, which the byte and the kind read below confirm.
  link->set_current_value(value);  // the same value again stays alive
  link->set_identifier("x");
  EXPECT_TRUE(link->is_valid());
  EXPECT_EQ(bytes_of(link->get_current_value()), "\x07");
  EXPECT_EQ(link->get_current_value()->get_kind(), 2);
  link->set_current_value(nullptr);
  EXPECT_FALSE(link->is_valid());
  // A null identifier clears the field, and the getter then returns an empty text instead of a
  // null pointer.
  link->set_identifier(nullptr);
  EXPECT_STREQ(link->get_identifier(), "");
}

}  // namespace
