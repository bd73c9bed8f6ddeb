// The key interfaces against the device simulator, with material made by
// openssl: a PKCS#12 with a password added from data, a PKCS#7 and a DER
// certificate added from files, read back with the fields openssl prints
// and the key data byte for byte, assigned and deleted; keys generated of
// the asked length; and get_key paged in windows.
#include "jobtemplate_peer.h"

#include <fd/testsupport.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvvxmi_test;
using namespace NVxmi;
using Keys = IPmcPtrList<IKeyInfo>;
using Added = IPmcPtrList<IAddedKey>;

// TEXT, or "<null>".
std::string text(const char* value) { return value ? value : "<null>"; }

// Binary mode keeps the bytes as they are on disk, which matters because the tests compare them
// with what the device sends back. A file that can't be opened gives an empty string.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ASSERT_EQ needs a function returning void, so the text goes out through a pointer. A failed run
// leaves this helper but not its caller, and OUTPUT then keeps its old value.
void openssl(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<std::string> argv{fd::test::find_program("openssl")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  ASSERT_EQ(fd::test::run(argv, &out), 0) << out;
  if (output) *output = out;
}

// What `openssl x509 -noout -subject -issuer -serial -dates` prints, by name.
std::map<std::string, std::string> printed_fields(const std::string& pem) {
  std::string out;
  openssl({"x509", "-in", pem, "-noout", "-subject", "-issuer", "-serial", "-dates"}, &out);
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The split is at the first '=', so a name that holds more of them stays whole:
    // "subject=CN=key peer" gives "subject" and "CN=key peer".
    auto at = line.find('=');
    if (at == std::string::npos) continue;
    // Some openssl builds print a space after the '=', which the loop below strips so that the
    // value compares equal to the device's text.
    std::string value = line.substr(at + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    fields[line.substr(0, at)] = value;
  }
  return fields;
}

// With -r the digest comes first on the line, before the file name. SHA-256 is 32 bytes, so its
// hex form is the first 64 characters.
std::string sha256(const std::string& path) {
  std::string out;
  openssl({"dgst", "-sha256", "-r", path}, &out);
  return out.substr(0, 64);
}

// The length is taken from the record because key data may hold zero bytes; a record without data
// gives an empty string.
std::string key_bytes(const IKeyInfo& key) {
  const unsigned char* data = nullptr;
  unsigned long length = 0;
  EXPECT_EQ(key.get_key_data(&data, &length), 0);
  return data ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
}

// Adds to the device fixture the openssl material, shared by the tests of the process, and helpers
// that seed keys and read back the counts asked for.
class KeyPeer : public DevicePeer {
 protected:
  // The material of the tests, made once.
  struct Material {
    // Kept in the same object as the paths into it, so the folder lives as long as they do.
    fd::test::TempDir dir{"keypeer"};
    std::string pem, p12, p7b, der;
    std::map<std::string, std::string> fields;
  };
  static Material& material() {
    static Material m;
    // The pem path doubles as the mark that the material was made. It is set before openssl runs,
    // so the commands run once per process and the tests share one certificate.
    if (m.pem.empty()) {
      m.pem = m.dir.file("cert.pem");
      m.p12 = m.dir.file("cert.p12");
      m.p7b = m.dir.file("cert.p7b");
      m.der = m.dir.file("cert.der");
      const std::string key = m.dir.file("key.pem");
      // The certificate is self-signed, so its subject and issuer are the same name. The key is
      // written without a passphrase, which lets the pkcs12 command below read it unattended.
      openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", m.pem, "-days", "30", "-subj",
               "/CN=key peer/O=fleetdesk tests"});
      // The password given here must stay the same as the one
      // AddReadAssignAndDeleteOverHttpAndHttps sets on its first request.
      openssl({"pkcs12", "-export", "-in", m.pem, "-inkey", key, "-passout", "pass:p12-Pa55", "-out", m.p12});
      // Wraps the same certificate, without a revocation list, so the three files all carry one
      // subject, issuer and serial number.
      openssl({"crl2pkcs7", "-nocrl", "-certfile", m.pem, "-outform", "DER", "-out", m.p7b});
      openssl({"x509", "-in", m.pem, "-outform", "DER", "-out", m.der});
      m.fields = printed_fields(m.pem);
    }
    return m;
  }
  static Owned<IKeyManagement> make(const ISoapParameter& p) {
    // Starting from -1 shows that the creator itself wrote the 0.
    long result = -1;
    Owned<IKeyManagement> m(NCommon::create_key_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }
  static std::string ns() { return device().service_namespace("/2003/12/vxm/management/key"); }
  // N keys "k001" ... with a subject each.
  static void seed_keys(int n) {
    std::string keys;
    for (int i = 1; i <= n; ++i) {
      char id[8];
      // Three digits keep the text order equal to the number order up to k999, and the 8
      // characters hold up to six digits. For n = 2 the list has k001 with subject CN=k001, then
      // k002 with CN=k002.
      std::snprintf(id, sizeof id, "k%03d", i);
      keys += std::string(i > 1 ? "," : "") + R"({"id": ")" + id + R"(", "subject": "CN=)" + id + R"("})";
    }
    device().seed(R"({"KeyManagement": {"keys": [)" + keys + "]}}");
  }
  // The Scope counts of the GetKey requests served.
  static std::vector<std::string> asked_counts() {
    // One entry per request still on record, oldest first, so a test that wants one call's windows
    // clears the requests before it. A GetKey without a Scope count shows as "none".
    std::vector<std::string> counts;
    for (const auto& r : served()) {
      Body body(r.body, {{"key", ns()}});
      counts.push_back(body.count("//key:GetKey/key:Scope/@count") ? body.text("//key:GetKey/key:Scope/@count")
                                                                    : "none");
    }
    return counts;
  }
};

TEST_F(KeyPeer, AddReadAssignAndDeleteOverHttpAndHttps) {
  const Material& m = material();
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
    // The second round would otherwise meet keys left by the first, and the checks below address
    // records by index from 0. The user is added again after the reset.
    device().reset();
    device().add_user(kUser, kPassword);
    auto p = parameter(tls);
    auto keys = make(*p);
    Owned<IPmcPtrList<IAddKeyRequest>> requests(keys->create_add_key_request_list(nullptr));
    const std::string p12 = file_bytes(m.p12);
    // The request is raw because add_tail hands it to the list, which releases it; it can still be
    // filled until then.
    IAddKeyRequest* from_data = keys->create_add_key_request(nullptr);
    from_data->set_key_data(reinterpret_cast<const unsigned char*>(p12.data()), p12.size());
    from_data->set_format_type(NKey::kPkcs12);
    from_data->set_password_type(NKey::kPrivate);
    from_data->set_password("p12-Pa55");
    requests->add_tail(from_data);
    IAddKeyRequest* p7 = keys->create_add_key_request(nullptr);
    p7->set_key_file(m.p7b.c_str());
    p7->set_format_type(NKey::kPkcs7);
    requests->add_tail(p7);
    IAddKeyRequest* der = keys->create_add_key_request(nullptr);
    der->set_key_file(m.der.c_str());
    der->set_format_type(NKey::kX509);
    requests->add_tail(der);
    Added* added = nullptr;
    IFault* fault = nullptr;
    IPmcPtrList<IFaultDetail>* key_faults = nullptr;
    // The requests go in the order PKCS#12, PKCS#7, DER, and the indexes 0, 1 and 2 below depend
    // on it.
    ASSERT_EQ(keys->add_key(requests.get(), &added, &fault, &key_faults), 0);
    Owned<Added> added_held(added);
    Owned<IPmcPtrList<IFaultDetail>> faults_held(key_faults);
    EXPECT_EQ(key_faults->get_count(), 0u);
    // The two transports use different paths: HTTPS the plain one, HTTP the one with Anonymous in
    // it.
    EXPECT_EQ(served().back().path, tls ? "/vxm/Management/KeyManagement" : "/vxm/Management/Anonymous/KeyManagement");
    // The device decoded exactly the files' bytes; the PKCS#12 opened with its password.
    EXPECT_EQ(device().value("KeyManagement.received.0.sha256"), "\"" + sha256(m.p12) + "\"");
    // The device's values come back as JSON text, so a boolean is bare while the strings around it
    // are compared with their quotes.
    EXPECT_EQ(device().value("KeyManagement.received.0.checked"), "true");
    EXPECT_EQ(device().value("KeyManagement.received.0.password_type"), "\"Private\"");
    EXPECT_EQ(device().value("KeyManagement.received.1.sha256"), "\"" + sha256(m.p7b) + "\"");
    EXPECT_EQ(device().value("KeyManagement.received.2.sha256"), "\"" + sha256(m.der) + "\"");
    auto answered = items(added);
    // An ASSERT, because the loop over the read keys indexes this vector.
    ASSERT_EQ(answered.size(), 3u);
    for (IAddedKey* key : answered) {
      EXPECT_EQ(text(key->get_subject()), m.fields.at("subject"));
      EXPECT_EQ(text(key->get_issuer()), m.fields.at("issuer"));
    }

    Keys* got = nullptr;
    // 0x7FF sets the low eleven bits, one for each field a request can ask for, so identifier
    // through assigned usage all come back.
    ASSERT_EQ(keys->get_key(NKey::kServerCertificate, nullptr, nullptr, nullptr, 0x7FF, &got, &fault, nullptr), 0);
    Owned<Keys> got_held(got);
    auto list = items(got);
    ASSERT_EQ(list.size(), 3u);
    // Same order as the requests, so that entry i of the answer is checked against file i and
    // format i.
    const std::string files[] = {p12, file_bytes(m.p7b), file_bytes(m.der)};
    const long formats[] = {NKey::kPkcs12, NKey::kPkcs7, NKey::kX509};
    for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(i);
      const IKeyInfo& key = *list[i];
      EXPECT_STREQ(key.get_identifier(), answered[i]->get_identifier());
      EXPECT_EQ(text(key.get_subject()), m.fields.at("subject"));
      EXPECT_EQ(text(key.get_issuer()), m.fields.at("issuer"));
      EXPECT_EQ(text(key.get_serial_number()), m.fields.at("serial"));
      EXPECT_EQ(text(key.get_validity()->get_not_before()), m.fields.at("notBefore"));
      EXPECT_EQ(text(key.get_validity()->get_not_after()), m.fields.at("notAfter"));
      bool present = false;
      EXPECT_EQ(key.get_format_type(&present), formats[i]);
      EXPECT_EQ(key.get_status(&present), NKey::kValid);
      EXPECT_TRUE(key.get_imported(&present));
      EXPECT_EQ(key_bytes(key), files[i]);
    }

    Owned<IPmcPtrList<IKeyAssign>> assigns(keys->create_key_assign_list(nullptr));
    IKeyAssign* assign = keys->create_key_assign(nullptr);
    assign->set_identifier(list[0]->get_identifier());
    // The two uses are bits 0x1 and 0x4, which gives the 0x5 expected below.
    assign->set_key_usage(NKey::kSslServer | NKey::kSMime);
    assigns->add_tail(assign);
    // An identifier the device doesn't know fails alone: the call still returns 0, the known key
    // is assigned and this one comes back as a fault naming it.
    IKeyAssign* unknown = keys->create_key_assign(nullptr);
    unknown->set_identifier("nobody");
    assigns->add_tail(unknown);
    IPmcPtrList<IKeyAssign>* assigned = nullptr;
    ASSERT_EQ(keys->assign_key(assigns.get(), &assigned, &fault, &key_faults), 0);
    Owned<IPmcPtrList<IKeyAssign>> assigned_held(assigned);
    // key_faults now points at a new list; the one from add_key is still owned by faults_held.
    Owned<IPmcPtrList<IFaultDetail>> assign_faults(key_faults);
    ASSERT_EQ(items(assigned).size(), 1u);
    EXPECT_EQ(items(assigned)[0]->get_key_usage(nullptr), 0x5u);
    ASSERT_EQ(key_faults->get_count(), 1u);
    EXPECT_STREQ(items(key_faults)[0]->get_identifier(), "nobody");
    const std::wstring first = list[0]->get_identifier_wide();
    Keys* one = nullptr;
    // Type -1 has no text, so no KeyType is sent. 0x401 is bit 0 for Identifier plus bit 10 for
    // AssignedKeyUsage, which is why the subject is absent.
    ASSERT_EQ(keys->get_key(-1, nullptr, first.c_str(), nullptr, 0x401, &one, &fault, nullptr), 0);
    Owned<Keys> one_held(one);
    ASSERT_EQ(items(one).size(), 1u);
    EXPECT_EQ(items(one)[0]->get_assigned_key_usage(nullptr), 0x5u);
    EXPECT_EQ(items(one)[0]->get_subject(), nullptr);  // not asked for

    Owned<IPmcPtrList<const wchar_t>> ids(NCommon::create_const_wchar_list(nullptr));
    ids->add_tail(first.c_str());
    IPmcPtrList<const wchar_t>* deleted = nullptr;
    ASSERT_EQ(keys->delete_key(ids.get(), &deleted, &fault, nullptr), 0);
    Owned<IPmcPtrList<const wchar_t>> deleted_held(deleted);
    ASSERT_EQ(items(deleted).size(), 1u);
    EXPECT_EQ(std::wstring(items(deleted)[0]), first);
    // Two of the three keys are left, at indexes 0 and 1, so index 2 answers with nothing.
    EXPECT_EQ(device().value("KeyManagement.keys.2"), "");
  }
}

// A PKCS#12 that can't be opened is a fault of that key and not of the call: add_key returns 0
// with an empty key list and one fault, and the device records the failed check.
TEST_F(KeyPeer, WrongPasswordGivesAPerKeyFault) {
  const std::string p12 = file_bytes(material().p12);
  auto p = parameter();
  auto keys = make(*p);
  Owned<IPmcPtrList<IAddKeyRequest>> requests(keys->create_add_key_request_list(nullptr));
  IAddKeyRequest* request = keys->create_add_key_request(nullptr);
  request->set_key_data(reinterpret_cast<const unsigned char*>(p12.data()), p12.size());
  request->set_password("wrong");
  requests->add_tail(request);
  Added* added = nullptr;
  IFault* fault = nullptr;
  IPmcPtrList<IFaultDetail>* key_faults = nullptr;
  ASSERT_EQ(keys->add_key(requests.get(), &added, &fault, &key_faults), 0);
  Owned<Added> added_held(added);
  Owned<IPmcPtrList<IFaultDetail>> faults_held(key_faults);
  EXPECT_EQ(added->get_count(), 0u);
  EXPECT_EQ(key_faults->get_count(), 1u);
  EXPECT_EQ(device().value("KeyManagement.received.0.checked"), "false");
}

TEST_F(KeyPeer, GeneratedKeysOfTheAskedLength) {
  auto p = parameter();
  long result = -1;
  Owned<IKeyManagementLocal> local(NCommon::create_key_management_local(p.get(), &result));
  ASSERT_EQ(result, 0);
  int i = 0;
  for (unsigned short length : {512, 1024}) {
    SCOPED_TRACE(length);
    Added* generated = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(local->generate_key(length, &generated, &fault), 0);
    Owned<Added> held(generated);
    ASSERT_EQ(items(generated).size(), 1u);
    // The device lists the generated keys in the order made, so the index rises with each length.
    const std::string at = "KeyManagementLocal.generated." + std::to_string(i++);
    EXPECT_EQ(device().value(at + ".bits"), std::to_string(length));
    EXPECT_EQ("\"" + text(items(generated)[0]->get_subject()) + "\"", device().value(at + ".subject"));
    // A generated key is self-signed, so issuer and subject agree.
    EXPECT_STREQ(items(generated)[0]->get_issuer(), items(generated)[0]->get_subject());
    EXPECT_NE(items(generated)[0]->get_identifier(), nullptr);
  }
  EXPECT_EQ(served().back().path, "/vxm/Management/Anonymous/KeyManagementLocal");
}

TEST_F(KeyPeer, PagingByIdentifier) {
  seed_keys(60);
  auto p = parameter();
  long result = 0;
  // The last argument is the window size: no single GetKey asks for more than 20 keys.
  Owned<IKeyManagement> keys(NCommon::create_key_management_split(p.get(), &result, 20));
  ASSERT_TRUE(keys);
  void* progress = nullptr;
  EXPECT_EQ(keys->query_interface(kSplitProgressId, &progress), -4);  // no observer here
  IFault* fault = nullptr;
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  scope->set_count(50);
  Keys* got = nullptr;
  // 0x9 asks for Identifier and Subject. Identifier has to be among the fields, since the next
  // window starts from the last one read.
  ASSERT_EQ(keys->get_key(-1, scope.get(), nullptr, nullptr, 0x9, &got, &fault, nullptr), 0);
  {
    Owned<Keys> held(got);
    auto list = items(got);
    ASSERT_EQ(list.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(text(list[i]->get_subject()), "CN=" + std::string(list[i]->get_identifier()));
    EXPECT_STREQ(list[49]->get_identifier(), "k050");
    // Each later window starts from the last key already read, so it brings one key twice. The
    // first gives k001 to k020, the second k020 to k039 for 39 in all, and the 11 still wanted
    // need a count of 12.
    EXPECT_EQ(asked_counts(), (std::vector<std::string>{"20", "20", "12"}));
  }

  // Without a scope every key is read, until a window brings only the key
  // it started from.
  device().clear_requests();
  ASSERT_EQ(keys->get_key(-1, nullptr, nullptr, nullptr, 0x1, &got, &fault, nullptr), 0);
  {
    Owned<Keys> held(got);
    EXPECT_EQ(got->get_count(), 60u);
    // The running totals are 20, 39, 58, 60 and 60. The fourth window holds just k058 to k060 but
    // doesn't end the reading; the fifth holds k060 alone and does.
    EXPECT_EQ(asked_counts(), (std::vector<std::string>{"20", "20", "20", "20", "20"}));
  }

  // A named key, or a count that fits one window, goes as one request.
  Owned<IScope> small(NCommon::create_scope(nullptr));
  small->set_count(20);
  struct Single {
    const char* name;
    IScope* scope;
    const wchar_t* identifier;
    // A scope and an identifier exclude each other, so that row expects -2 and no request.
    long want;
    unsigned long keys;
  } singles[] = {{"identifier", nullptr, L"k007", 0, 1}, {"identifier and scope", scope.get(), L"k007", -2, 0},
                 {"count of one window", small.get(), nullptr, 0, 20}};
  for (const Single& s : singles) {
    SCOPED_TRACE(s.name);
    device().clear_requests();
    // A refused call leaves this null, and the Owned below then has nothing to release.
    got = nullptr;
    ASSERT_EQ(keys->get_key(-1, s.scope, s.identifier, nullptr, 0x1, &got, &fault, nullptr), s.want);
    Owned<Keys> held(got);
    EXPECT_EQ(served().size(), s.want == 0 ? 1u : 0u);
    if (s.want == 0) {
      EXPECT_EQ(got->get_count(), s.keys);
    }
  }

  // Keys answered without their Identifier cannot be paged on.
  got = nullptr;
  // 0x8 asks for Subject alone, and 50 keys don't fit one window of 20. The call fails as a whole
  // and hands out no partial list.
  EXPECT_EQ(keys->get_key(-1, scope.get(), nullptr, nullptr, 0x8, &got, &fault, nullptr), -671);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(keys->get_key(-1, scope.get(), nullptr, nullptr, 0x1, nullptr, &fault, nullptr), -2);

  // A window of 0 keys and a missing parameter are refused when the object is made: the creator
  // returns null and writes -2.
  struct Factory {
    const ISoapParameter* parameter;
    unsigned long chunk;
    long want;
  } factories[] = {{p.get(), 0, -2}, {nullptr, 20, -2}};
  for (const Factory& f : factories) {
    result = 0;
    EXPECT_EQ(NCommon::create_key_management_split(f.parameter, &result, f.chunk), nullptr);
    EXPECT_EQ(result, f.want);
  }
}

}  // namespace
