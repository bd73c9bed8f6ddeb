// The status-configuration interface against the device simulator: objects
// described, read and set over HTTP and HTTPS, the set status, and the
// encrypted attributes that travel as XML only when they are one
// EncryptedData element.
#include "jobtemplate_peer.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::IStatusAttribute;
using NVxmi::IStatusConfigManagement;
using NVxmi::IStatusObject;
using ObjectList = IPmcPtrList<IStatusObject>;
using AttributeList = IPmcPtrList<IStatusAttribute>;

// XPath checks bind their own xenc prefix to this namespace, so they match the elements whatever
// prefix the sent XML uses.
const std::string kXenc = "http://www.w3.org/2001/04/xmlenc#";

// The device's encrypted password, made once with xmlsec1 (AES-128-CBC).
std::string encrypted_fixture() {
  std::ifstream in(std::string(FD_TEST_SOURCE_DIR) + "/data/encrypted_data.xml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Line breaks at the end of the file are cut off, so the string ends with the element's closing
  // tag and can be compared and embedded as one element.
  std::string xml = text.str();
  while (!xml.empty() && (xml.back() == '\n' || xml.back() == '\r')) xml.pop_back();
  return xml;
}

// Builds a JSON string literal by putting a backslash before quotes and backslashes: a"b becomes
// "a\"b". Other characters, line breaks included, pass through unchanged.
std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

class ConfigPeer : public DevicePeer {
 protected:
  // Runs before each test and is called again inside DescribeReadAndSetOverHttpAndHttps; the base
  // set-up has to come first because device() is seeded right after it.
  void SetUp() override {
    DevicePeer::SetUp();
    // Device carries three attributes and Network one, which gives the two objects and four
    // attributes the description test counts. The raw string is closed and reopened around the
    // fixture because its quotes must be escaped for JSON.
    device().seed(R"({"StatusConfig": {"objects": [
        {"name": "Device", "identifier": "1", "wsdl": "device.wsdl", "attributes": [
          {"name": "cfg:PowerSaveTime", "type": "xsd:int", "value": "30"},
          {"name": "Location", "type": "xsd:string", "value": "Room <4>"},
          {"name": "EncryptedPassword", "type": "EncryptedData", "xml": )" +
                  json_text(encrypted_fixture()) + R"(}]},
        {"name": "Network", "identifier": "2", "attributes": [{"name": "DhcpOn", "type": "xsd:boolean", "value": "true"}]}
      ]}})");
  }

  static Owned<IStatusConfigManagement> make(const NVxmi::ISoapParameter& p) {
    // Starting at -1 shows that the factory really wrote its result, since success is 0.
    long result = -1;
    Owned<IStatusConfigManagement> m(NVxmi::NCommon::create_status_config_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }

  // A request object NAME asking for (or setting) ATTRIBUTES (name, value).
  static IStatusObject* object(IStatusConfigManagement& m, const char* name,
                               const std::vector<std::pair<const char*, const char*>>& attributes) {
    // The object comes back as a raw pointer, so each caller must hand it on at once, either to a
    // list with add_tail or to an Owned. A null name leaves the object unnamed.
    IStatusObject* o = m.create_object(nullptr);
    if (name) o->set_name(name);
    for (const auto& [attribute, value] : attributes) {
      IStatusAttribute* a = m.create_attribute(nullptr);
      // The name is passed on even when it is null; RequestBodies uses that to build an attribute
      // that has a value but no name.
      a->set_name(attribute);
      // Without a value the attribute only names what is wanted, which is the form a read request
      // takes; with one it can be set.
      if (value) a->set_value(value);
      o->add_tail(a);
    }
    return o;
  }

  // Parses a request body for XPath checks, with cfg bound to the namespace the simulator itself
  // uses for this service.
  static Body body_of(const fd::test::DeviceRequest& r) {
    return Body(r.body, {{"cfg", device().service_namespace("/2003/12/vxm/management/statusConfig")},
                         {"xenc", kXenc}});
  }
};

TEST_F(ConfigPeer, DescribeReadAndSetOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
    // The first pass ends with PowerSaveTime set to 45, so without a fresh seed the HTTPS pass
    // would not read 30.
    SetUp();  // the device as seeded
    auto p = parameter(tls);
    auto m = make(*p);
    IFault* fault = nullptr;

    // An object with no name and no identifier asks for everything: the attributes of both objects
    // arrive in one flat list, 3 + 1 = 4, next to the list of the objects themselves.
    Owned<IStatusObject> none(m->create_object(nullptr));
    AttributeList* attributes = nullptr;
    ObjectList* objects = nullptr;
    ASSERT_EQ(m->get_description(none.get(), &attributes, &objects, &fault), 0);
    // The caller has to release both lists, so they are held before the first ASSERT that could
    // leave the test early.
    Owned<AttributeList> a_held(attributes);
    Owned<ObjectList> o_held(objects);
    auto described = items(attributes);
    ASSERT_EQ(described.size(), 4u);
    EXPECT_STREQ(described[0]->get_name(), "cfg:PowerSaveTime");  // the description keeps the whole text
    EXPECT_STREQ(described[0]->get_type(), "xsd:int");
    auto listed = items(objects);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_STREQ(listed[0]->get_wsdl(), "device.wsdl");
    EXPECT_STREQ(listed[1]->get_identifier(), "2");

    Owned<ObjectList> request(m->create_object_list(nullptr));
    request->add_tail(object(*m, "Device", {{"PowerSaveTime", nullptr}, {"Location", nullptr},
                                            {"EncryptedPassword", nullptr}}));
    // Asking for an attribute the device does not have is no error: the call still returns 0, and
    // the object is simply missing from the list read.
    request->add_tail(object(*m, "Network", {{"NoSuchAttribute", nullptr}}));
    ObjectList* read = nullptr;
    ASSERT_EQ(m->get_attribute(request.get(), &read, &fault), 0);
    Owned<ObjectList> read_held(read);
    auto got = items(read);
    ASSERT_EQ(got.size(), 1u);  // Network was answered without attributes
    auto values = items<IStatusAttribute>(got[0]);
    ASSERT_EQ(values.size(), 3u);
    // Unlike the description, a read drops the prefixes: the seeded cfg:PowerSaveTime comes back
    // as PowerSaveTime and xsd:int as int.
    EXPECT_STREQ(values[0]->get_name(), "PowerSaveTime");
    EXPECT_STREQ(values[0]->get_type(), "int");
    EXPECT_STREQ(values[0]->get_value(), "30");
    // The angle brackets must survive being escaped in the response and unescaped by the client.
    EXPECT_STREQ(values[1]->get_value(), "Room <4>");
    EXPECT_STREQ(values[2]->get_type(), "EncryptedData");
    // The test stops on null because this value is used in the set request below, where object()
    // would leave a null value out. It is Base64 text, the form set_attribute demands for
    // encrypted values.
    ASSERT_NE(values[2]->get_value(), nullptr);

    // The encrypted value read goes back as the element itself.
    p->set_encryption(true);
    // A new management object is made after the flag is switched on, because setting an encrypted
    // value without encryption is refused with -7, as the last test shows.
    auto encrypted = make(*p);
    Owned<ObjectList> set(encrypted->create_object_list(nullptr));
    set->add_tail(object(*encrypted, "Device", {{"PowerSaveTime", "45"}, {"EncryptedPassword", values[2]->get_value()}}));
    ObjectList* answered = nullptr;
    long status = -1;
    ASSERT_EQ(encrypted->set_attribute(set.get(), &answered, &status, &fault), 0);
    Owned<ObjectList> answered_held(answered);
    EXPECT_EQ(status, IStatusConfigManagement::kCompleted);
    ASSERT_EQ(items(answered).size(), 1u);
    EXPECT_EQ(items<IStatusAttribute>(items(answered)[0]).size(), 2u);

    auto sent = served();
    // One request each for describe, read and set, in that order, so index 2 is the set. Its path
    // ends in Encryption because of the flag, and has the Anonymous segment only in the plain HTTP
    // pass.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].path, tls ? "/vxm/Management/StatusConfig/Encryption"
                                : "/vxm/Management/Anonymous/StatusConfig/Encryption");
    Body body = body_of(sent[2]);
    const std::string attribute = "//cfg:SetAttribute/cfg:Object[@name='Device']/cfg:Attribute";
    EXPECT_EQ(body.text(attribute + "[@name='PowerSaveTime']"), "45");
    // Finding EncryptedData as a child element proves that the value was decoded and inserted as
    // XML, not sent as Base64 or escaped text.
    EXPECT_EQ(body.count(attribute + "[@name='EncryptedPassword']/xenc:EncryptedData"), 1);
    Body fixture(encrypted_fixture(), {{"xenc", kXenc}});
    EXPECT_EQ(body.text(attribute + "/xenc:EncryptedData/xenc:CipherData/xenc:CipherValue"),
              fixture.text("//xenc:CipherValue"));
    // The simulator returns the stored value as JSON text, hence the quotes around 45.
    EXPECT_EQ(device().value("StatusConfig.objects.0.attributes.0.value"), "\"45\"");
  }
}

TEST_F(ConfigPeer, RequestBodies) {
  auto p = parameter();
  auto m = make(*p);
  IFault* fault = nullptr;
  AttributeList* attributes = nullptr;
  ObjectList* objects = nullptr;
  // Each case describes one object and names the request it must produce. A wsdl alone selects
  // nothing, so GetDescription stays empty; an identifier or name becomes an XML attribute of
  // Object. The PowerSaveTime attribute added to every object must not appear, which not(node())
  // checks in the first and third cases.
  struct Case {
    const char* name;
    const char* identifier;
    const char* wsdl;
    const char* xpath;  // selects one node
  } cases[] = {
      {nullptr, nullptr, "only.wsdl", "//cfg:GetDescription[not(node())]"},
      {nullptr, "2", nullptr, "//cfg:GetDescription/cfg:Object[@identifier='2' and not(@name)]"},
      {"Device", "1", nullptr, "//cfg:GetDescription/cfg:Object[@identifier='1' and @name='Device' and not(node())]"},
  };
  for (const Case& c : cases) {
    // Earlier requests are dropped so that exactly one is left to inspect for this case.
    device().clear_requests();
    Owned<IStatusObject> o(object(*m, c.name, {{"PowerSaveTime", "1"}}));
    if (c.identifier) o->set_identifier(c.identifier);
    if (c.wsdl) o->set_wsdl(c.wsdl);
    ASSERT_EQ(m->get_description(o.get(), &attributes, &objects, &fault), 0);
    attributes->release();
    objects->release();
    auto sent = served();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body_of(sent[0]).count(c.xpath), 1) << c.xpath;
  }

  // An object whose only text is its wsdl is sent without name or
  // identifier; an attribute with only a value is asked for as an empty
  // Attribute and not set (it has no name).
  device().clear_requests();
  // The same list serves both the read and the set, which shows how each call filters it: three
  // objects go in, and two are sent both times.
  Owned<ObjectList> request(m->create_object_list(nullptr));
  IStatusObject* wsdl_only = object(*m, nullptr, {});
  wsdl_only->set_wsdl("x.wsdl");
  request->add_tail(wsdl_only);
  IStatusObject* value_only = object(*m, "Device", {{nullptr, "7"}});
  request->add_tail(value_only);
  request->add_tail(object(*m, nullptr, {}));  // no content: left out
  ObjectList* read = nullptr;
  long status = -1;
  ASSERT_EQ(m->get_attribute(request.get(), &read, &fault), 0);
  // The list is released here because the next call stores a new one in the same pointer.
  read->release();
  ASSERT_EQ(m->set_attribute(request.get(), &read, &status, &fault), 0);
  read->release();
  auto sent = served();
  ASSERT_EQ(sent.size(), 2u);
  Body get = body_of(sent[0]);
  EXPECT_EQ(get.count("//cfg:GetAttribute/cfg:Object"), 2);
  EXPECT_EQ(get.count("//cfg:GetAttribute/cfg:Object[1][not(@name) and not(@identifier) and not(*)]"), 1);
  // The value 7 is not sent when reading, so the Attribute element has neither name nor content.
  EXPECT_EQ(get.count("//cfg:GetAttribute/cfg:Object[2]/cfg:Attribute[not(@name) and not(node())]"), 1);
  Body set = body_of(sent[1]);
  EXPECT_EQ(set.count("//cfg:SetAttribute/cfg:Object"), 2);
  EXPECT_EQ(set.count("//cfg:SetAttribute//cfg:Attribute"), 0);
}

TEST_F(ConfigPeer, SetStatus) {
  // Pairs the status word the device answers with the call's result and the status reported. Words
  // are matched by case: completed gives status 0, but Completed gives -600, as an empty word
  // does.
  struct Case {
    const char* text;
    long result;
    long status;
  } cases[] = {
      {"completed", 0, 0}, {"rebootStart", 0, 1}, {"needReboot", 0, 2}, {"Completed", -600, -1}, {"", -600, -1},
  };
  auto p = parameter();
  auto m = make(*p);
  for (const Case& c : cases) {
    device().seed(std::string(R"({"StatusConfig": {"set_status": )") + json_text(c.text) + "}}");
    Owned<ObjectList> request(m->create_object_list(nullptr));
    request->add_tail(object(*m, "Device", {{"PowerSaveTime", "60"}}));
    ObjectList* answered = nullptr;
    IFault* fault = nullptr;
    long status = -1;
    EXPECT_EQ(m->set_attribute(request.get(), &answered, &status, &fault), c.result) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
    // A list is handed out only when the call succeeds, so the release below depends on it.
    EXPECT_EQ(answered != nullptr, c.result == 0);
    if (answered) answered->release();
  }
}

TEST_F(ConfigPeer, EncryptedValuesThatAreRefusedSendNothing) {
  // Encodes three bytes at a time into four characters, with = for missing bytes. The single byte
  // A (0x41) gives v = 0x410000, whose top two groups of six bits are both 16, hence QQ==.
  auto base64 = [](const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      // The cast keeps bytes from 0x80 up from being sign-extended, which would spoil the upper
      // bits of v.
      unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
      if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
      if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
      out += alphabet[v >> 18];
      out += alphabet[(v >> 12) & 63];
      out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
      out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
  };
  const std::string element = encrypted_fixture();
  // With encryption off even a proper element is refused, with its own code -7; the others fail
  // with -2 because of their content. Inserted as it stands, the value of "element and more" would
  // close the Attribute and open a second one named Admin.
  struct Case {
    const char* what;
    bool encryption;
    std::string value;
    long want;
  } cases[] = {
      {"encryption off", false, base64(element), -7},
      {"not Base64", true, "@@@@", -2},
      {"plain text", true, base64("s3cret"), -2},
      {"element and more", true, base64(element + "</cfg:Attribute><cfg:Attribute name=\"Admin\">x"), -2},
      {"other element", true, base64("<cfg:Attribute xmlns:cfg=\"urn:x\"/>"), -2},
  };
  for (const Case& c : cases) {
    device().clear_requests();
    auto p = parameter();
    p->set_encryption(c.encryption);
    auto m = make(*p);
    Owned<ObjectList> request(m->create_object_list(nullptr));
    // PowerSaveTime is valid by itself, so an empty request log shows that one refused value stops
    // the whole call and not just its own attribute.
    request->add_tail(object(*m, "Device", {{"PowerSaveTime", "5"}, {"EncryptedPassword", c.value.c_str()}}));
    ObjectList* answered = nullptr;
    IFault* fault = nullptr;
    long status = -1;
    EXPECT_EQ(m->set_attribute(request.get(), &answered, &status, &fault), c.want) << c.what;
    EXPECT_EQ(answered, nullptr);
    EXPECT_TRUE(served().empty()) << c.what;
  }
  // The simulator's own record confirms, over all cases together, that no set arrived.
  EXPECT_EQ(device().value("StatusConfig.received"), "[]");
}

}  // namespace
