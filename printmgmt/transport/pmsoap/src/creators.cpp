// The exported creators: each object comes with one reference in its holder.
#include "connector.h"
#include "reader.h"
#include "serializer.h"

namespace NSoapToolKit {

// Returns an empty holder when the allocation fails, so a caller tests the result before using it.
// The failure is logged here and not thrown.
CSmartPtr<CInterface<ISoapConnector>> create_soap_connector() {
  detail::CSoapConnector* c = detail::CSoapConnector::create_instance();
  if (!c) {
    pmc_log_write(detail::kCategory, NPmcJournal::LOG_ERROR, "failed to CSoapConnector(GetLastError = %d)", 12);
    return {};
  }
  // A new object's count is 0. This makes it 1 before the pointer goes into the holder; without it
  // the first Release would start from zero.
  c->AddRef();
  return CSmartPtr<CInterface<ISoapConnector>>(c);
}

CSmartPtr<CInterface<ISoapSerializer>> create_soap_serializer() {
  detail::CSoapSerializer* s = detail::CSoapSerializer::create_instance();
  if (!s) {
    pmc_log_write(detail::kCategory, NPmcJournal::LOG_ERROR, "failed to CSoapSerializer(GetLastError = %d)", 12);
    return {};
  }
  // As for the connector: count_ starts at 0, so the first reference is added by hand.
  s->AddRef();
  return CSmartPtr<CInterface<ISoapSerializer>>(s);
}

CSmartPtr<CInterface<ISoapReader>> create_soap_reader() {
  detail::CSoapReader* r = detail::CSoapReader::create_instance();
  if (!r) {
    pmc_log_write(detail::kCategory, NPmcJournal::LOG_ERROR, "failed to CSoapReader(GetLastError = %d)", 12);
    return {};
  }
  r->AddRef();
  return CSmartPtr<CInterface<ISoapReader>>(r);
}

}  // namespace NSoapToolKit
