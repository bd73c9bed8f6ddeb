// Writing a job template of about 200 KB into its text, beside libxml2
// serialising the same document tree (through the XML layer) in the same
// program.
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLServiceItemImpl.h"
#include "writer/TLDirectionsDocumentWriter.h"

#include <benchmark/benchmark.h>
#include <fd/xml/dom.h>

#include <string>

namespace {

using namespace TLCore;

TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

TLServiceItemImpl* NewItem(TLServiceType type) {
  TLServiceItem* item = nullptr;
  TLServiceItemMeta::CreateInstance(type, item);
  return static_cast<TLServiceItemImpl*>(item);
}

// A scan followed by a chain of mail steps, each with a subject, a comment
// and a handful of addresses, until the text passes 200 KB.
TLDirectionsDocumentImpl& BuildDocument() {
  TLDirectionsDocumentImpl& document = TLDirectionsDocumentImpl::Instance();
  document.Reset();
  TLDirectionsDocumentSchemaImpl::Instance().Clear();
  TLDirectionsDocumentSchemaImpl::Instance().Build();
  document.Header().SetName("bench");
  TLServiceItemImpl* last = NewItem(TLServiceItemMeta::eScan);
  last->SetAttributeValue(O(71200), TLVariant(O(71204)), 0);
  document.Process().AddNextServiceItem(last);
  for (int i = 0; RenderDocument(document).size() < 200 * 1024; ++i) {
    for (int k = 0; k < 20; ++k) {
      TLServiceItemImpl* mail = NewItem(TLServiceItemMeta::eMail);
      mail->SetAttributeValue(O(70050), TLVariant("Monthly report & <summary>"), 0);
      mail->SetAttributeValue(O(70051), TLVariant("Sent by the job template of the office."), 0);
      for (int a = 0; a < 8; ++a)
        mail->AddAttributeValue(O(70150), TLVariant(("user" + std::to_string(a) + "@example.org").c_str()));
      last->AddNextServiceItem(mail);
      last = mail;
    }
  }
  return document;
}

void BM_WriteDocument(benchmark::State& state) {
  TLDirectionsDocumentImpl& document = BuildDocument();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = RenderDocument(document);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMicrosecond);

void BM_Libxml2Serialise(benchmark::State& state) {
  std::string text = RenderDocument(BuildDocument());
  fd::xml::Document dom;
  dom.loadXML(text);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = dom.saveToBytes();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Libxml2Serialise)->Unit(benchmark::kMicrosecond);

}  // namespace
