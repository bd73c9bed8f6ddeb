#include "reader.h"

#include "fd/product.h"
#include "pmxml.h"

#include <new>

namespace NSoapToolKit::detail {
namespace {

constexpr const char kFaultPath[] = "/2003/12/vxm/management/fault";

// The devices' management fault namespace, on their maker's web host.
std::string fault_namespace() { return fd::product::maker_namespace(kFaultPath); }

}  // namespace

std::string selection_namespaces() {
  return "    xmlns:flt='" + fault_namespace() + "'" +
         "     xmlns:SOAP='http://www.w3.org/2003/05/soap-envelope'" +
         "     xmlns:env='http://schemas.xmlsoap.org/soap/envelope/'";
}

CSoapReader* CSoapReader::create_instance() {
  OpLog log("CSoapReader::create_instance()");
  return new (std::nothrow) CSoapReader();
}

void CSoapReader::destroy() {
  OpLog log("CSoapReader::destroy()");
  delete this;
}

long CSoapReader::parse(const char* text) {
  fd::xml::Document document = NXMLUtility::create_dom_document();
  document.setValidateOnParse(true);
  document.setAsync(false);
  document.setProperty("SelectionLanguage", "XPath");
  document.setProperty("SelectionNamespaces", selection_namespaces());
  // The whole answer is already in memory (the HTTP layer read it): its texts
  // may be as large as it is, e.g. a block of system data as Base64.
  document.setProperty("AllowLargeDocuments", "true");
  if (!text) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed to Load(%p, %p) - InvalidParam",
                  static_cast<const void*>(text), nullptr);
    return -2;
  }
  // The bytes go to the parser as they are, so the declared encoding applies;
  // the XML layer loads without DTDs or external entities.
  if (!document.loadBytes(text)) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed to load the response: %s",
                  document.parseError().reason.c_str());
    return -10;
  }
  envelope_ = document.selectSingleNode("//env:Envelope");
  body_ = document.selectSingleNode("//env:Body");
  fault_ = document.selectSingleNode("//env:Fault");
  if (envelope_ && body_ && fault_ && fault_.hasChildNodes()) {
    for (fd::xml::Node child : fault_.selectNodes("*")) {
      std::string local = child.baseName();
      if (local == "faultcode") faultcode_ = child;
      else if (local == "faultstring") faultstring_ = child;
      else if (local == "detail") detail_ = child;
    }
  }
  return envelope_ && body_ ? 0 : -1;
}

long CSoapReader::Load(const char* text, const char*) {
  OpLog log("CSoapReader::Load()");
  // Every load starts empty: nothing of an earlier response survives.
  envelope_ = body_ = fault_ = faultcode_ = detail_ = faultstring_ = fd::xml::Node();
  long result = -1;
  try {
    result = parse(text);
  } catch (const fd::xml::ComError& e) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed to MSXML(GetLastError = %d)", e.Error());
    result = -930;
  } catch (...) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed to MSXML(GetLastError = %d)", 0);
    result = -9999;
  }
  if (result != 0) fail(result, 200, "failed to Load(ErrorCode = %d)", static_cast<int>(result));
  return 0;
}

}  // namespace NSoapToolKit::detail
