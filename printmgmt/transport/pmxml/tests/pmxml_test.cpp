// Parser factories, the selection policy and indent_xml.  The policy is fixed
// once per process, each kind of parser is logged once per process and the
// classes a case unregisters stay so: every case runs in a process of its
// own, so each starts with the policy unfixed, every class registered and
// nothing logged, in whatever order the cases run.
#include <pmxml.h>
#include <pmxmlTesting.h>

#include <fd/paths.h>
#include <fd/testsupport/own_process.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Pmxml : public ::testing::Test {
 protected:
  void SetUp() override {
    // A log folder of this case's own.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    logDir_ = std::string(FD_TEST_BINARY_DIR) + "/log_" + info->name();
    std::system(("rm -rf '" + logDir_ + "'").c_str());
    fd::paths::ensure_dir(logDir_);
    setenv("FLEETDESK_LOG", logDir_.c_str(), 1);
  }

  // The records of the XMLUtility journal, text after the level only.
  std::vector<std::string> journal() const {
    std::ifstream in(logDir_ + "/pm_XMLUtility.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      auto pos = line.find("create ");
      lines.push_back(pos == std::string::npos ? line : line.substr(pos));
    }
    return lines;
  }

  std::string logDir_;
};

// A string buffer of the core library, released at the end of the scope.
struct Buffer {
  Buffer() : b(pmc_create_string_buffer<char>()) {}
  ~Buffer() { b->release(); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  IPmcStringBuffer<char>* operator->() const { return b; }
  IPmcStringBuffer<char>& operator*() const { return *b; }
  IPmcStringBuffer<char>* b;
};

}  // namespace

TEST_F(Pmxml, GetDoesNotFixThePolicy) {
  FD_TEST_IN_OWN_PROCESS();
  EXPECT_EQ(get_parser_selection_policy(), 0);
  EXPECT_TRUE(set_parser_selection_policy(1));
  EXPECT_EQ(get_parser_selection_policy(), 1);
  NXMLUtility::create_dom_document();
  EXPECT_EQ(journal(), (std::vector<std::string>{"create DOMDocument60 instance."}));
}

TEST_F(Pmxml, FirstCreationFixesPolicyZero) {
  FD_TEST_IN_OWN_PROCESS();
  NXMLUtility::create_dom_document();
  EXPECT_FALSE(set_parser_selection_policy(1));
  EXPECT_TRUE(set_parser_selection_policy(0));
  NXMLUtility::create_mx_writer();
  NXMLUtility::create_sax_reader();
  NXMLUtility::create_dom_document();  // logged once per kind only
  NXMLUtility::create_mx_writer();
  EXPECT_EQ(journal(), (std::vector<std::string>{"create DOMDocument40 instance.",
                                                 "create MXXMLWriter40 instance.",
                                                 "create SAXXMLReader40 instance."}));
}

TEST_F(Pmxml, FirstSetterWins) {
  FD_TEST_IN_OWN_PROCESS();
  EXPECT_TRUE(set_parser_selection_policy(2));
  EXPECT_FALSE(set_parser_selection_policy(3));
  EXPECT_EQ(get_parser_selection_policy(), 2);
  NXMLUtility::create_sax_reader();
  EXPECT_EQ(journal(), (std::vector<std::string>{"create SAXXMLReader60 instance."}));
}

TEST_F(Pmxml, MissingClassIsSkippedSilently) {
  FD_TEST_IN_OWN_PROCESS();
  ASSERT_TRUE(pmxml_set_class_registered("DOMDocument40", false));
  EXPECT_FALSE(pmxml_set_class_registered("DOMDocument30", false));
  fd::xml::Document doc = NXMLUtility::create_dom_document();
  EXPECT_TRUE(doc.loadXML("<a/>"));
  EXPECT_EQ(journal(), (std::vector<std::string>{"create DOMDocument60 instance."}));
}

TEST_F(Pmxml, NoClassRaisesAndIndentFails) {
  FD_TEST_IN_OWN_PROCESS();
  pmxml_set_class_registered("DOMDocument40", false);
  pmxml_set_class_registered("DOMDocument60", false);
  try {
    NXMLUtility::create_dom_document();
    ADD_FAILURE() << "created";
  } catch (const fd::xml::ComError& e) {
    EXPECT_EQ(e.Error(), fd::xml::kClassNotRegistered);
  }
  Buffer out;
  out->assign("old");
  EXPECT_FALSE(NXMLUtility::indent_xml("<a/>", *out));
  EXPECT_STREQ(out->c_str(), "old");
  EXPECT_TRUE(journal().empty());
}

TEST_F(Pmxml, IndentXml) {
  FD_TEST_IN_OWN_PROCESS();
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r a=\"1\"><b>t</b><c><d/></c></r>", true,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
       "<r a=\"1\">\r\n\t<b>t</b>\r\n\t<c>\r\n\t\t<d/>\r\n\t</c>\r\n</r>"},
      {"<s:E xmlns:s='urn:s'>\n  <s:B>x &amp; y</s:B>\n</s:E>", true,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
       "<s:E xmlns:s=\"urn:s\">\r\n\t<s:B>x &amp; y</s:B>\r\n</s:E>"},
      {"<r><unclosed></r>", false, nullptr},
      {"", false, nullptr},
      {nullptr, false, nullptr},
      {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in ? c.in : "(null)");
    Buffer out;
    out->assign("previous content that is longer than the result of any case here ...........");
    std::string before = out->c_str();
    EXPECT_EQ(NXMLUtility::indent_xml(c.in, *out), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(out->c_str(), out->length()), c.out);
      EXPECT_EQ(out->length(), std::strlen(c.out));
    } else {
      EXPECT_EQ(std::string(out->c_str()), before);
    }
  }
}
