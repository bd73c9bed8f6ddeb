// The stores read real certificates made by openssl; the openssl program is the
// oracle for names, e-mail and validity.
#include <fd/certstore.h>

#include "cert_fixture.h"

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>

namespace {

using fd::certstore::Certificate;
using fd::certstore::CertificatePtr;
using fd::certstore::Constraints;
using fd::certstore::Context;
using fd::certstore::Store;
using fd::test::CertFactory;
using fd::test::CertOptions;
using fd::test::cert_for;

// Goes through openssl's DER conversion, which leaves a .der copy beside the PEM file. The tests
// therefore load only files outside the store folders, where the copy can't become one more entry
// for a store to read.
CertificatePtr load(const std::string& pem_path) {
  std::string der = fd::test::pem_file_to_der(pem_path);
  return Certificate::from_der(der.data(), der.size());
}

// The value of FIELD in `openssl x509 -noout -<what> -nameopt multiline`, "" when absent.
std::string oracle_name_field(const std::string& pem, const std::string& what,
                              const std::string& field) {
  // The multiline form puts each attribute on its own indented line, such as "    commonName
  // = Bob". utf8 with -esc_msb leaves non-ASCII characters as raw UTF-8 bytes, so the text
  // compares directly with what Certificate returns.
  std::string text = fd::test::openssl_x509(pem, "-" + what + " -nameopt multiline,utf8,-esc_msb");
  // The spaces on both sides make the field match as a whole word.
  std::size_t at = text.find("    " + field + " ");
  if (at == std::string::npos) return {};
  std::size_t eq = text.find("= ", at);
  // openssl_x509 strips the final line end, so the last attribute has no newline after it and its
  // value runs to the end of the text.
  std::size_t end = text.find('\n', eq);
  return text.substr(eq + 2, end == std::string::npos ? std::string::npos : end - eq - 2);
}

// The first e-mail of subjectAltName, else the first of the subject's.
std::string oracle_email(const std::string& pem) {
  std::string alt = fd::test::openssl_x509(pem, "-ext subjectAltName");
  std::size_t at = alt.find("email:");
  // The 6 is the length of "email:". When the address ends the output, find_first_of gives npos
  // and the count becomes huge, which substr cuts to what is left.
  if (at != std::string::npos) return alt.substr(at + 6, alt.find_first_of(",\n", at) - at - 6);
  // Reached only when subjectAltName holds no address, so the first line printed here comes from
  // the subject. Empty output gives an empty string.
  std::string emails = fd::test::openssl_x509(pem, "-email");
  return emails.substr(0, emails.find('\n'));
}

// Takes "startdate" or "enddate" and returns seconds since the epoch, to be compared with
// not_before() and not_after().
std::int64_t oracle_time(const std::string& pem, const std::string& which) {
  // "notAfter=2027-12-17 02:30:00Z"
  std::string text = fd::test::openssl_x509(pem, "-" + which + " -dateopt iso_8601");
  // Zeroed first because strptime sets only the fields its format names.
  std::tm tm{};
  strptime(text.substr(text.find('=') + 1).c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  // The printed time is UTC, so timegm is needed; mktime would shift it by the machine's time
  // zone.
  return timegm(&tm);
}

// Gives each test its own temporary folder with a fresh authority under "ca" and the store folders
// under "stores". Serials, issued files and stores thus never carry over from one test to the
// next.
class CertstoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("ca")); std::filesystem::create_directories(dir_.file("stores"));
    factory_ = std::make_unique<CertFactory>(dir_.file("ca"));
  }
  // Creates the store's folder as well as naming it. A test that wants the folder to be missing
  // must call open() without calling this first.
  std::string store(const std::string& name) {
    std::string folder = dir_.file("stores/" + name);
    std::filesystem::create_directories(folder);
    return folder;
  }
  // The last argument sends the lookup to the temporary folder, so "MY" is read from stores/MY
  // there. The context handle is local, so tests use the returned Store after that handle is gone.
  std::unique_ptr<Store> open(const std::string& name, int* error = nullptr) {
    auto context = Context::acquire();
    return Store::open(*context, name, error, dir_.file("stores"));
  }

  // Declared before factory_ and so destroyed after it: the folder outlasts the factory that works
  // in it.
  fd::test::TempDir dir_{"certstore"};
  std::unique_ptr<CertFactory> factory_;
};

TEST_F(CertstoreTest, NamesEmailAndValidityAgreeWithOpenssl) {
  struct Case {
    const char* file;
    CertOptions options;
    const char* subject_field;  // the attribute the display name falls back to
  };
  // "both" carries two addresses and expects the one of subjectAltName. "ou" also has an
  // organization, so it passes only if the unit is preferred to the organization when there is no
  // common name.
  const Case cases[] = {
      {"san", cert_for("/CN=Alice Example/O=Fleet", "alice@example.com"), "commonName"},
      {"dn", cert_for("/CN=Bob/emailAddress=bob@example.org"), "commonName"},
      {"both", cert_for("/CN=Carol/emailAddress=dn@example.org", "san@example.org"), "commonName"},
      {"ou", cert_for("/OU=Only Unit/O=Org"), "organizationalUnitName"},
      {"org", cert_for("/O=Only Org/emailAddress=o@example.org"), "organizationName"},
      {"utf8", cert_for("/CN=\xE5\xB1\xB1\xE7\x94\xB0"), "commonName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string pem = dir_.file(std::string(c.file) + ".pem");
    factory_->issue(c.options, pem);
    auto certificate = load(pem);
    // An assertion rather than an expectation, because the pointer is dereferenced next. A failure
    // ends the whole test, not just this case.
    ASSERT_TRUE(certificate);
    EXPECT_EQ(certificate->subject_display_name(), oracle_name_field(pem, "subject", c.subject_field));
    EXPECT_EQ(certificate->issuer_display_name(), oracle_name_field(pem, "issuer", "commonName"));
    // A fixed text beside the oracle's answer: if both sides came out empty, the line above would
    // still pass.
    EXPECT_EQ(certificate->issuer_display_name(), "Fixture CA");
    EXPECT_EQ(certificate->email(), oracle_email(pem));
    EXPECT_EQ(certificate->not_before(), oracle_time(pem, "startdate"));
    EXPECT_EQ(certificate->not_after(), oracle_time(pem, "enddate"));
  }
}

TEST_F(CertstoreTest, NoEmailAndNoNameGiveEmptyTexts) {
  std::string pem = dir_.file("c.pem");
  // The subject is not empty, but a country alone supplies no display name.
  factory_->issue(cert_for("/C=JP"), pem);
  auto certificate = load(pem);
  ASSERT_TRUE(certificate);
  EXPECT_EQ(certificate->email(), "");
  EXPECT_EQ(certificate->subject_display_name(), "");
}

TEST_F(CertstoreTest, BasicConstraintsFromNewAndOldExtension) {
  struct Case {
    const char* extensions;
    Constraints expected;
  };
  const Case cases[] = {
      {"basicConstraints=CA:FALSE", Constraints::kEndEntity},
      {"basicConstraints=critical,CA:TRUE", Constraints::kAuthority},
      {"", Constraints::kUnknown},
      {"2.5.29.10=DER:30:04:03:02:07:80", Constraints::kAuthority},
      {"2.5.29.10=DER:30:07:03:02:06:40:02:01:00", Constraints::kEndEntity},
      {"2.5.29.10=DER:30:02:03:00", Constraints::kUnknown},        // no bit string byte
      {"2.5.29.10=DER:30:03:03:01:00", Constraints::kUnknown},     // empty subject type
      {"2.5.29.10=DER:30:05:03:02:07:80", Constraints::kUnknown},  // length past the end
      // The first of the two extensions decides.
      {"2.5.29.10=DER:30:04:03:02:07:80\nbasicConstraints=CA:FALSE", Constraints::kAuthority},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    // The running number keeps the certificates of all cases apart in the one folder.
    std::string pem = dir_.file("bc" + std::to_string(n++) + ".pem");
    CertOptions options;
    // Replaces the default CA:FALSE line instead of adding to it, so each certificate carries just
    // the constraints given by its case.
    options.extensions = c.extensions;
    factory_->issue(options, pem);
    auto certificate = load(pem);
    ASSERT_TRUE(certificate);
    EXPECT_EQ(certificate->basic_constraints(), c.expected);
  }
  // The authority's own certificate is made by "openssl req" and not by issue(), so it checks the
  // result on a certificate from another path.
  auto ca = load(factory_->ca_pem_path());
  EXPECT_EQ(ca->basic_constraints(), Constraints::kAuthority);
}

TEST_F(CertstoreTest, IssuerAndSerialDecideEquality) {
  factory_->issue(cert_for("/CN=First"), dir_.file("a.pem"));
  factory_->issue(cert_for("/CN=Second"), dir_.file("b.pem"));
  // "First" took serial 1000 and "Second" 1001. Rewinding makes "Reissued" take 1000 again from
  // the same issuer, which gives two different certificates with equal issuer and serial.
  factory_->restart_serial("1000");
  factory_->issue(cert_for("/CN=Reissued"), dir_.file("c.pem"));
  auto a = load(dir_.file("a.pem"));
  auto b = load(dir_.file("b.pem"));
  auto c = load(dir_.file("c.pem"));
  auto ca = load(factory_->ca_pem_path());
  // The file is loaded a second time, so the comparison is between two separate objects and can't
  // succeed by identity alone.
  EXPECT_TRUE(a->same_issuer_and_serial(*load(dir_.file("a.pem"))));
  EXPECT_FALSE(a->same_issuer_and_serial(*b));
  EXPECT_TRUE(a->same_issuer_and_serial(*c));  // same issuer and serial, other content
  EXPECT_TRUE(ca->issuer_equals_subject());
  EXPECT_FALSE(a->issuer_equals_subject());
  // The encoded names must agree byte for byte; the store's search by issuer is given the
  // authority's subject in this same form.
  EXPECT_EQ(a->issuer_der(), ca->subject_der());
}

TEST_F(CertstoreTest, NotACertificateGivesTheOpensslError) {
  unsigned long error = 0;
  // None of the bytes is zero, so the string built from the literal keeps all five.
  const std::string junk = "\x30\x03\x02\x01\x05";
  EXPECT_FALSE(Certificate::from_der(junk.data(), junk.size(), &error));
  EXPECT_NE(error, 0u);
  // A null pointer with size 0 must be refused too; only the null result is checked here, not the
  // error value.
  EXPECT_FALSE(Certificate::from_der(nullptr, 0, &error));
}

TEST_F(CertstoreTest, StoreListsFilesInNameOrderAndSkipsOthers) {
  std::string my = store("MY");
  // "Zed" would come last if sorted by subject but sits in the file that sorts first, so the
  // expected list shows that file names set the order.
  factory_->issue(cert_for("/CN=Zed"), my + "/a.pem");
  // Two certificates in one file keep their order.
  std::string b1 = factory_->issue(cert_for("/CN=Beta1"), dir_.file("b1.pem"));
  // Both are issued outside the store and only their joined text is written into it; otherwise
  // each would be listed a second time from its own file.
  std::string b2 = factory_->issue(cert_for("/CN=Beta2"), dir_.file("b2.pem"));
  fd::test::write_text(my + "/b.pem", b1 + b2);
  factory_->issue(cert_for("/CN=Der"), dir_.file("c.pem"));
  // The same store must accept binary DER next to PEM text.
  fd::test::write_text(my + "/c.cer", fd::test::pem_file_to_der(dir_.file("c.pem")));
  fd::test::write_text(my + "/bb.txt", "not a certificate\n");
  // Has the PEM frame but no certificate inside, so finding the BEGIN line is not enough to accept
  // a file.
  fd::test::write_text(my + "/bc.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  // A subfolder must not disturb the listing.
  std::filesystem::create_directories(my + "/sub");

  auto listed = open("MY");
  ASSERT_TRUE(listed);
  std::vector<std::string> names;
  for (const auto& certificate : listed->certificates())
    names.push_back(certificate->subject_display_name());
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Beta1", "Beta2", "Der"}));
  std::string log = fd::test::read_text(fd::paths::log_dir() + "/certstore.log");
  EXPECT_NE(log.find("bb.txt holds no certificate; skipped"), std::string::npos);
  EXPECT_NE(log.find("bc.pem holds no certificate; skipped"), std::string::npos);
}

TEST_F(CertstoreTest, PrivateKeyMatchedByItsPublicHalf) {
  std::string my = store("MY");
  // Every issue() makes a new key pair, so 1.key belongs to this certificate and to neither of the
  // others.
  factory_->issue(cert_for("/CN=With Key"), my + "/1.pem", my + "/1.key");
  // The key exists but lies outside the store folder, so it must not count.
  factory_->issue(cert_for("/CN=Without"), my + "/2.pem", dir_.file("elsewhere.key"));
  // A key stored in the same file as its certificate counts as well.
  std::string both = factory_->issue(cert_for("/CN=Bundled"), dir_.file("3.pem"), dir_.file("3.key"));
  fd::test::write_text(my + "/3.pem", both + fd::test::read_text(dir_.file("3.key")));
  auto listed = open("MY");
  ASSERT_TRUE(listed);
  std::map<std::string, bool> keys;
  for (const auto& certificate : listed->certificates())
    keys[certificate->subject_display_name()] = certificate->has_private_key();
  // Comparing whole maps also shows that no other subject name was listed, for instance from the
  // key file.
  EXPECT_EQ(keys, (std::map<std::string, bool>{{"With Key", true}, {"Without", false}, {"Bundled", true}}));
}

TEST_F(CertstoreTest, MissingFolderIsEmptyAndAFileInItsPlaceFails) {
  // Starts at -1 so that the 0 expected below proves that open() wrote it.
  int error = -1;
  auto empty = open("ROOT", &error);
  ASSERT_TRUE(empty);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(empty->certificates().empty());
  fd::test::write_text(dir_.file("stores/CA"), "a file where the folder should be");
  EXPECT_FALSE(open("CA", &error));
  EXPECT_EQ(error, ENOTDIR);
  // Only the store still held by "empty" counts; the failed open must leave nothing behind. The
  // count is exact, so a Store kept alive elsewhere in the process would break this test.
  EXPECT_EQ(Store::held(), 1);
  empty.reset();
  EXPECT_EQ(Store::held(), 0);
}

TEST_F(CertstoreTest, FindBySubjectOrIssuerName) {
  std::string book = store("AddressBook");
  factory_->issue(cert_for("/CN=Dana"), book + "/1.pem");
  factory_->issue(cert_for("/CN=Eve"), book + "/2.pem");
  auto listed = open("AddressBook");
  // Relies on the file name order: 1.pem, and so Dana, comes first.
  auto dana = listed->certificates()[0];
  auto ca = load(factory_->ca_pem_path());
  EXPECT_EQ(listed->find_by_subject(dana->subject_der()).size(), 1u);
  EXPECT_EQ(listed->find_by_issuer(ca->subject_der()).size(), 2u);
  // The authority issued both entries but is not in the book itself, so a search by subject must
  // not match on issuers.
  EXPECT_TRUE(listed->find_by_subject(ca->subject_der()).empty());
}

TEST(CertstoreRoot, UnderTheUserSettingsFolderUnlessOverridden) {
  // The environment belongs to the whole process, so the variable is cleared before the default is
  // checked and again at the end. XDG_CONFIG_HOME must be set, since its value goes straight into
  // a std::string.
  unsetenv("FLEETDESK_CERTSTORE");
  EXPECT_EQ(fd::certstore::store_dir("MY"),
            std::string(getenv("XDG_CONFIG_HOME")) + "/fleetdesk/certificates/MY");
  setenv("FLEETDESK_CERTSTORE", "/tmp/x", 1);
  // The changed variable must take effect at once, so the folder can't be remembered from the
  // earlier call.
  EXPECT_EQ(fd::certstore::store_dir("CA"), "/tmp/x/CA");
  unsetenv("FLEETDESK_CERTSTORE");
}

}  // namespace
