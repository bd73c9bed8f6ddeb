/*
 * Turns the fault part of a SOAP answer into objects a caller can query. create_fault() reads the
 * fault through the SOAP reader, and create_fault_detail() reads one detail element with its list
 * of reasons. Both find codes by searching the text for known names, work inside guarded(), and
 * either return a complete object with code 0 or clean up and return null with an error code.
 */
#include "fault.h"

#include "frame_types.h"
#include "management_base.h"
#include "ptr_list.h"

#include <pmxml.h>

#include <new>
#include <string>

namespace NVxmi::detail {
namespace {

constexpr const char kSoap12Envelope[] = "http://www.w3.org/2003/05/soap-envelope";

struct CodeName {
  const char* name;
  IFault::ECode code;
};
// Looked for in this order; the first found decides.
constexpr CodeName kCodes[] = {
    {"VersionMismatch", IFault::kVersionMismatch}, {"MustUnderstand", IFault::kMustUnderstand},
    {"DataEncodingUnknown", IFault::kClient},      {"Client", IFault::kClient},
    {"Server", IFault::kServer},                   {"Sender", IFault::kClient},
    {"Receiver", IFault::kServer},
};

// The position decides the number: fault_subcode_of() returns index + 2 as an ESubCode.
// "UnauthorizedUser" is 2, "NotSupported" at index 3 is 5 and "DecryptionFailed" at index 16 is
// 18. The order must therefore follow the enum, and a new name inserted in the middle would shift
// all those after it.
constexpr const char* kSubCodes[] = {
    "UnauthorizedUser",  "InvalidMessage",        "TooLongMessage",   "NotSupported",
    "ServiceIsNotWorking", "ServiceIsProcessing", "NextServiceNotRespond", "TooLongResponse",
    "SystemIsLocked",    "NotFound",              "InstanceAlreadyExists", "InvalidOperation",
    "ResourceLimitExceeded", "ResourceLocked",    "InternalError",    "ConfigurationError",
    "DecryptionFailed",
};

// The fields are public because create_fault() fills them directly; callers see the object through
// IFault and its getters. code_text_ and detail_match_text_ keep the raw text that was searched
// for the codes.
class CFault final : public IFault {
 public:
  ECode get_code() const override { return code_; }
  ESubCode get_subcode() const override { return subcode_; }
  const char* get_reason() const override { return reason_.narrow(); }
  const char* get_detail() const override { return detail_.narrow(); }
  const wchar_t* get_reason_w() const override { return reason_.wide(); }
  const wchar_t* get_detail_w() const override { return detail_.wide(); }
  void release() override { delete this; }

  ECode code_ = kCodeNone;
  ESubCode subcode_ = kSubCodeUnknown;
  std::string code_text_;
  std::string detail_match_text_;
  CDualString reason_;
  CDualString detail_;
};

class CFaultReason final : public IFaultReason {
 public:
  const char* get_text() const override { return text_.narrow(); }
  const wchar_t* get_text_w() const override { return text_.wide(); }
  void set_text(const char* text) override { text_.assign(text); }
  void set_text_w(const wchar_t* text) override { text_.assign_wide(text); }
  void release() override { delete this; }
  const char* get_lang() const override { return lang_.narrow(); }
  void set_lang(const char* lang) override { lang_.assign(lang); }

 private:
  CDualString lang_;
  CDualString text_;
};

class CFaultDetail final : public IFaultDetail {
 public:
  // The list is created after the object, so a failure in between leaves reasons_ null; the test
  // lets such a half-built detail be released too.
  ~CFaultDetail() override {
    if (reasons_) reasons_->release();
  }
  const char* get_identifier() const override { return identifier_.narrow(); }
  IFault::ECode get_code() const override { return code_; }
  IFault::ESubCode get_subcode() const override { return subcode_; }
  IPmcPtrList<IFaultReason>* get_reasons() const override { return reasons_; }
  void release() override { delete this; }

  IFault::ECode code_ = IFault::kCodeNone;
  // Starts as "none", unlike CFault, which starts as "unknown". A detail without a Subcode element
  // stays at none, and one whose Subcode is not in the table becomes unknown.
  IFault::ESubCode subcode_ = IFault::kSubCodeNone;
  CDualString identifier_;
  IPmcPtrList<IFaultReason>* reasons_ = nullptr;
};

// The SOAP 1.2 subcode a detail may carry as env:Subcode/env:Value.
IFault::ESubCode soap12_subcode(const fd::xml::Node& detail) {
  // The detail is parsed again as a document of its own because "//" searches from the document
  // root; in the original document it could find a Subcode outside this detail.
  fd::xml::Document document = NXMLUtility::create_dom_document();
  document.setValidateOnParse(true);
  document.setAsync(false);
  document.setProperty("SelectionLanguage", "XPath");
  // Binds env for the query alone. The device may use another prefix, as long as it is bound to
  // the same namespace.
  document.setProperty("SelectionNamespaces", std::string("xmlns:env='") + kSoap12Envelope + "'");
  if (!document.loadXML(detail.xml())) return IFault::kSubCodeUnknown;
  fd::xml::Node value = document.selectSingleNode("//env:Subcode/env:Value");
  if (!value) return IFault::kSubCodeUnknown;
  // The value is a qualified name with a prefix the device chose, so no lead is required:
  // "x:NotFound" matches as well as "NotFound".
  return fault_subcode_of(value.text(), "", IFault::kSubCodeUnknown);
}

void report(long* result, long code) {
  if (result) *result = code;
}

}  // namespace

// Searches for a part of the text, so a prefix does no harm: "env:Sender" gives kClient. Text with
// none of the names gives kCodeNone.
IFault::ECode fault_code_of(std::string_view text) {
  for (const auto& c : kCodes)
    if (text.find(c.name) != std::string_view::npos) return c.code;
  return IFault::kCodeNone;
}

// LEAD must stand directly before the name. With "." the text "a.NotFound" matches index 9 and
// gives 11, while "NotFound" alone gives FALLBACK. If several names occur, the order of the table
// decides, not their place in the text.
IFault::ESubCode fault_subcode_of(std::string_view text, std::string_view lead, IFault::ESubCode fallback) {
  std::string wanted;
  for (std::size_t i = 0; i < std::size(kSubCodes); ++i) {
    wanted.assign(lead);
    wanted += kSubCodes[i];
    if (text.find(wanted) != std::string_view::npos) return static_cast<IFault::ESubCode>(i + 2);
  }
  return fallback;
}

IFault* create_fault(ReaderPtr reader, long* result) {
  if (!reader) {
    report(result, -2);
    return nullptr;
  }
  // Declared outside the guarded block so that the cleanup below can reach an object that was made
  // before a later step failed.
  CFault* fault = nullptr;
  long code = guarded(
      [&]() -> long {
        fd::xml::Node node;
        reader->GetFault(&node);
        if (!node) return -2;
        fault = new (std::nothrow) CFault();
        if (!fault) return -3;
        fd::xml::Node faultcode;
        // The getter's own return value is not looked at; the node left empty is the sign that the
        // part is absent, and the field then keeps its default. The detail and fault string below
        // work the same way.
        if (reader->GetFaultCode(&faultcode); faultcode) {
          fault->code_text_ = faultcode.text();
          fault->code_ = fault_code_of(fault->code_text_);
        }
        fd::xml::Node detail;
        if (reader->GetFaultDetail(&detail); detail) {
          fault->detail_match_text_ = detail.text();
          fault->subcode_ = fault_subcode_of(fault->detail_match_text_, ".", IFault::kSubCodeUnknown);
          // The second form is tried only when no ".Name" was found, which spares the extra parse
          // for details that already gave a subcode.
          if (fault->subcode_ == IFault::kSubCodeUnknown) fault->subcode_ = soap12_subcode(detail);
          if (!fault->detail_match_text_.empty()) fault->detail_.assign(fault->detail_match_text_.c_str());
        }
        // The fault string is the reason whether or not a detail came with it.
        fd::xml::Node faultstring;
        if (reader->GetFaultString(&faultstring); faultstring) {
          std::string reason = faultstring.text();
          if (!reason.empty()) fault->reason_.assign(reason.c_str());
        }
        // A fault without code, detail or reason still succeeds; only a missing fault node or an
        // error makes the call fail.
        return 0;
      },
      [](long, long) { return -9999L; });
  // Drops this copy of the reader on success and failure alike, before the outcome is reported.
  reader = ReaderPtr();
  report(result, code);
  if (code != 0) {
    delete fault;
    return nullptr;
  }
  return fault;
}

// PREFIX must already be bound for XPath queries on the element's document, because the names are
// looked up as PREFIX:Identifier and so on. They are matched among the direct children of the
// element only.
IFaultDetail* create_fault_detail(const fd::xml::Node& element, const char* prefix, long* result) {
  if (!element || !prefix) {
    report(result, -2);
    return nullptr;
  }
  CFaultDetail* detail = nullptr;
  long code = guarded(
      [&]() -> long {
        detail = new (std::nothrow) CFaultDetail();
        if (!detail) return -3;
        // Made before anything is read, so a detail that is returned has a list even when it holds
        // no Reason, and callers get an empty list instead of null.
        detail->reasons_ = create_release_list<IFaultReason>();
        if (!detail->reasons_) return -3;
        const std::string p = std::string(prefix) + ":";
        if (fd::xml::Node n = element.selectSingleNode(p + "Identifier"))
          detail->identifier_.assign(n.text().c_str());
        if (fd::xml::Node n = element.selectSingleNode(p + "Code")) detail->code_ = fault_code_of(n.text());
        if (fd::xml::Node n = element.selectSingleNode(p + "Subcode"))
          detail->subcode_ = fault_subcode_of(n.text(), "", IFault::kSubCodeUnknown);
        for (fd::xml::Node n : element.selectNodes(p + "Reason")) {
          CFaultReason* reason = new (std::nothrow) CFaultReason();
          if (!reason) return -3;
          // The language is optional; without the attribute the reason is still kept, with its
          // language unset.
          if (auto lang = n.getAttribute("xml:lang")) reason->set_lang(lang->c_str());
          reason->set_text(n.text().c_str());
          // A reason the list did not accept still belongs to this function and must be released
          // here. Accepted ones stay with the list, which the detail releases in its destructor.
          if (long pushed = detail->reasons_->add_tail(reason); pushed != 0) {
            reason->release();
            return pushed;
          }
        }
        return 0;
      },
      [](long, long) { return -9999L; });
  report(result, code);
  if (code != 0) {
    // Releasing the detail also releases its reason list, so a failure halfway through the reasons
    // needs no further cleanup.
    if (detail) detail->release();
    return nullptr;
  }
  return detail;
}

}  // namespace NVxmi::detail
