// SOAP faults of whole requests and of single items.
#include "fault.h"

#include <NSoapToolKit.h>
#include <pmxml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::detail::ReaderPtr;

// Responses are built as SOAP 1.1 envelopes; the 1.2 namespace serves for a Subcode element placed
// inside the detail of such a fault.
const char kEnv11[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kEnv12[] = "http://www.w3.org/2003/05/soap-envelope";

ReaderPtr load(const std::string& text) {
  ReaderPtr reader = NSoapToolKit::create_soap_reader();
  reader->Load(text.c_str(), nullptr);
  return reader;
}

// A SOAP 1.1 fault; a null part is left out.
std::string fault_response(const char* code, const char* reason, const char* detail) {
  // The parts are inserted without escaping, so a detail can carry markup, and each part must be
  // well-formed XML content.
  std::string fault;
  if (code) fault += std::string("<faultcode>") + code + "</faultcode>";
  if (reason) fault += std::string("<faultstring>") + reason + "</faultstring>";
  if (detail) fault += std::string("<detail>") + detail + "</detail>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"") + kEnv11 +
         "\"><env:Body><env:Fault>" + fault + "</env:Fault></env:Body></env:Envelope>";
}

// Turns null into a visible marker, so that a missing text can be compared as a string and differs
// from an empty one.
std::string text(const char* t) { return t ? t : "<null>"; }

// Faults are given back through release(). unique_ptr does not call this for a null pointer, so a
// failed creation needs no extra check.
struct FaultReleaser {
  void operator()(IFault* f) const { f->release(); }
};

TEST(Fault, ReadTable) {
  // Kept in a named string because a row stores only its c_str() pointer.
  const std::string soap12_subcode = std::string("<e:Subcode xmlns:e=\"") + kEnv12 +
                                     "\"><e:Value>mgt:ResourceLocked</e:Value></e:Subcode>";
  struct Row {
    const char* code;
    const char* reason;
    const char* detail;
    IFault::ECode want_code;
    IFault::ESubCode want_subcode;
    const char* want_reason;
    const char* want_detail;
  };
  // Codes are recognised with or without a prefix, and both SOAP generations map to the same
  // values: Sender counts as client, Receiver as server. ServerSender counts as server. A subcode
  // is found in the detail text only after a dot or colon, so x.NotFound is known, but a bare
  // NotFound gives kSubCodeUnknown while its text is still kept as the detail.
  const Row rows[] = {
      {"soapEnv:Client", "bad user", "<m:Why xmlns:m=\"urn:m\">Error.UnauthorizedUser</m:Why>", IFault::kClient,
       IFault::kUnauthorizedUser, "bad user", "Error.UnauthorizedUser"},
      {"x:ServerSender", "r", "<a>.TooLongMessage</a>", IFault::kServer, IFault::kTooLongMessage, "r",
       ".TooLongMessage"},
      {"Sender", nullptr, "<a/>", IFault::kClient, IFault::kSubCodeUnknown, "<null>", "<null>"},
      {"s:Receiver", "r", "<a>x.NotFound and y.InternalError</a>", IFault::kServer, IFault::kNotFound, "r",
       "x.NotFound and y.InternalError"},
      {"VersionMismatch", "r", "<a>NotFound</a>", IFault::kVersionMismatch, IFault::kSubCodeUnknown, "r",
       "NotFound"},
      {"MustUnderstand", "r", soap12_subcode.c_str(), IFault::kMustUnderstand, IFault::kResourceLocked, "r",
       "mgt:ResourceLocked"},
      {"DataEncodingUnknown", "r", "<a>.DecryptionFailed</a>", IFault::kClient, IFault::kDecryptionFailed, "r",
       ".DecryptionFailed"},
      {"env:Other", "r", "<a>.Nothing</a>", IFault::kCodeNone, IFault::kSubCodeUnknown, "r", ".Nothing"},
      // Without a detail element the fault string still is the reason.
      {"env:Server", "device busy", nullptr, IFault::kServer, IFault::kSubCodeUnknown, "device busy", "<null>"},
      {nullptr, "only a reason", nullptr, IFault::kCodeNone, IFault::kSubCodeUnknown, "only a reason", "<null>"},
      {"env:Server", "Ger\xc3\xa4t belegt", nullptr, IFault::kServer, IFault::kSubCodeUnknown,
       "Ger\xc3\xa4t belegt", "<null>"},
  };
  for (const Row& r : rows) {
    // Starts at a value other than 0, so that the check below proves it was written.
    long result = 1;
    std::unique_ptr<IFault, FaultReleaser> fault(
        NVxmi::detail::create_fault(load(fault_response(r.code, r.reason, r.detail)), &result));
    // Stops the test on null, because the checks that follow use the fault.
    ASSERT_TRUE(fault) << text(r.code);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fault->get_code(), r.want_code) << text(r.code);
    EXPECT_EQ(fault->get_subcode(), r.want_subcode) << text(r.detail);
    EXPECT_EQ(text(fault->get_reason()), r.want_reason);
    EXPECT_EQ(text(fault->get_detail()), r.want_detail);
  }
}

TEST(Fault, WideTextsMatchTheNarrowOnes) {
  // The result pointer may be null when the caller does not need the code.
  std::unique_ptr<IFault, FaultReleaser> fault(NVxmi::detail::create_fault(
      load(fault_response("env:Server", "Ger\xc3\xa4t", "<a>.SystemIsLocked</a>")), nullptr));
  ASSERT_TRUE(fault);
  // The two UTF-8 bytes c3 a4 must become the single character U+00E4, so the wide text is
  // converted and not widened byte by byte.
  EXPECT_EQ(std::wstring(fault->get_reason_w()), L"Ger\u00e4t");
  EXPECT_EQ(std::wstring(fault->get_detail_w()), L".SystemIsLocked");
  EXPECT_EQ(fault->get_subcode(), IFault::kSystemIsLocked);
}

TEST(Fault, NoFaultIsABadArgument) {
  long result = 0;
  EXPECT_EQ(NVxmi::detail::create_fault(ReaderPtr(), &result), nullptr);
  EXPECT_EQ(result, -2);
  result = 0;
  // A well-formed response whose Body has no Fault is refused with the same -2 as an empty reader.
  const std::string ok = std::string("<env:Envelope xmlns:env=\"") + kEnv11 + "\"><env:Body><r/></env:Body></env:Envelope>";
  EXPECT_EQ(NVxmi::detail::create_fault(load(ok), &result), nullptr);
  EXPECT_EQ(result, -2);
  // Both arguments empty at once: the failure must not be written through the null result.
  EXPECT_EQ(NVxmi::detail::create_fault(ReaderPtr(), nullptr), nullptr);
}

// ------------------------------------------------------------ fault details

struct DetailReleaser {
  void operator()(IFaultDetail* d) const { d->release(); }
};
using Detail = std::unique_ptr<IFaultDetail, DetailReleaser>;

// The first element named Fault of XML, in a document that binds PREFIX to
// the management namespace.
fd::xml::Node fault_element(const std::string& xml, const std::string& prefix) {
  // The selection prefix belongs to the query and need not be the one in the XML: the tests write
  // m: and select with mgt:, both bound to urn:mgt. create_fault_detail gets the same prefix,
  // because it selects the children through this binding.
  fd::xml::Document document = NXMLUtility::create_dom_document();
  document.setProperty("SelectionLanguage", "XPath");
  document.setProperty("SelectionNamespaces", "xmlns:" + prefix + "='urn:mgt'");
  EXPECT_TRUE(document.loadXML(xml));
  // The caller uses the node after the local document has gone out of scope, so the node itself
  // has to keep the tree alive.
  return document.selectSingleNode("//" + prefix + ":Fault");
}

TEST(FaultDetail, ReadsIdentifierCodesAndReasonsInOrder) {
  fd::xml::Node element = fault_element(
      "<m:Fault xmlns:m='urn:mgt'><m:Identifier>job-7</m:Identifier><m:Code>m:Client</m:Code>"
      "<m:Subcode>m:NotFound</m:Subcode><m:Reason xml:lang='en'>no such job</m:Reason>"
      "<m:Reason>kein Auftrag</m:Reason></m:Fault>",
      "mgt");
  long result = 1;
  Detail detail(NVxmi::detail::create_fault_detail(element, "mgt", &result));
  ASSERT_TRUE(detail);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text(detail->get_identifier()), "job-7");
  // The values are written m:Client and m:NotFound; their prefix does not hinder recognition.
  EXPECT_EQ(detail->get_code(), IFault::kClient);
  EXPECT_EQ(detail->get_subcode(), IFault::kNotFound);
  IPmcPtrList<NVxmi::IFaultReason>* reasons = detail->get_reasons();
  ASSERT_EQ(reasons->get_count(), 2u);
  // The list is walked with a position object that the list creates, moves and must destroy again.
  // The list itself is not released here, as it belongs to the detail.
  IPmcPosition* at = reasons->create_head_position(nullptr);
  EXPECT_EQ(text(reasons->get_data(at)->get_lang()), "en");
  EXPECT_EQ(text(reasons->get_data(at)->get_text()), "no such job");
  reasons->get_next(at);
  // A Reason without xml:lang reports null as its language, not an empty string.
  EXPECT_EQ(reasons->get_data(at)->get_lang(), nullptr);
  EXPECT_EQ(text(reasons->get_data(at)->get_text()), "kein Auftrag");
  reasons->destroy_position(at);
}

TEST(FaultDetail, SubcodeTable) {
  struct Row {
    const char* children;
    IFault::ESubCode subcode;
    IFault::ECode code;
  };
  // A missing Subcode gives kSubCodeNone, but one that is present and not recognised gives
  // kSubCodeUnknown; for Code both cases give kCodeNone. Here a bare ResourceLimitExceeded is
  // enough, without the dot or colon that a whole fault's detail text needs. Code may also follow
  // Subcode.
  const Row rows[] = {
      {"", IFault::kSubCodeNone, IFault::kCodeNone},
      {"<m:Subcode>m:Nothing</m:Subcode>", IFault::kSubCodeUnknown, IFault::kCodeNone},
      {"<m:Subcode>ResourceLimitExceeded</m:Subcode><m:Code>Receiver</m:Code>", IFault::kResourceLimitExceeded,
       IFault::kServer},
      {"<m:Code>nothing known</m:Code>", IFault::kSubCodeNone, IFault::kCodeNone},
  };
  for (const Row& r : rows) {
    fd::xml::Node element = fault_element(std::string("<m:Fault xmlns:m='urn:mgt'>") + r.children + "</m:Fault>", "mgt");
    Detail detail(NVxmi::detail::create_fault_detail(element, "mgt", nullptr));
    ASSERT_TRUE(detail) << r.children;
    EXPECT_EQ(detail->get_subcode(), r.subcode) << r.children;
    EXPECT_EQ(detail->get_code(), r.code) << r.children;
    EXPECT_EQ(detail->get_identifier(), nullptr);
    // Without any Reason the list is still there, only empty, so callers can walk it without a
    // null check.
    EXPECT_EQ(detail->get_reasons()->get_count(), 0u);
  }
}

TEST(FaultDetail, PrefixOfAnyLength) {
  // 401 characters in all, which a short fixed buffer for the query could not hold.
  const std::string prefix = "p" + std::string(400, 'x');
  fd::xml::Node element =
      fault_element("<m:Fault xmlns:m='urn:mgt'><m:Identifier>long</m:Identifier></m:Fault>", prefix);
  Detail detail(NVxmi::detail::create_fault_detail(element, prefix.c_str(), nullptr));
  ASSERT_TRUE(detail);
  EXPECT_EQ(text(detail->get_identifier()), "long");
}

TEST(FaultDetail, BadArgumentsAndUnboundPrefix) {
  fd::xml::Node element = fault_element("<m:Fault xmlns:m='urn:mgt'/>", "mgt");
  long result = 0;
  // A null prefix and an empty node are both bad arguments and give -2, unlike the XML failure
  // below, where the arguments are present but the query cannot run.
  EXPECT_EQ(NVxmi::detail::create_fault_detail(element, nullptr, &result), nullptr);
  EXPECT_EQ(result, -2);
  result = 0;
  EXPECT_EQ(NVxmi::detail::create_fault_detail(fd::xml::Node(), "mgt", &result), nullptr);
  EXPECT_EQ(result, -2);
  // A prefix the document does not bind cannot be selected: an XML failure.
  result = 0;
  EXPECT_EQ(NVxmi::detail::create_fault_detail(element, "zz", &result), nullptr);
  EXPECT_EQ(result, -9999);
}

}  // namespace
