// Searches of the document model by path: FindServiceItem and FindAttribute
// over a flow of N mail services (each following the one before), with 30
// operator inputs bound to their attributes.  The path names the last
// service, so every search walks the whole flow: the cost per search should
// grow with N and no faster (compare the 32 and 64 rows with the 16 row).
#include "TLAttribute.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLServiceItemImpl.h"

#include <TLCore/TLEditItemDetailInfo.h>
#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace TLCore;

const char* const kSequence = "//jt:DocumentProcess/jt:Sequence[1]";

std::string MailPath(int position) {
  return std::string(kSequence) + "/jt:Distribute[" + std::to_string(position) + "]/jt:Smtp[1]";
}

// Builds the flow of COUNT services and binds 30 operator inputs.
void BuildFlow(int count) {
  TLDirectionsDocumentImpl& document = TLDirectionsDocumentImpl::Instance();
  document.Reset();
  TLDirectionsDocumentSchemaImpl::Instance().Clear();
  TLDirectionsDocumentSchemaImpl::Instance().Build();
  TLEditGroup* group = document.Setup().CreateEditGroup("g", "g");
  document.Setup().AddEditGroup(group);
  TLServiceItem* previous = nullptr;
  for (int i = 1; i <= count; ++i) {
    TLServiceItem* item = nullptr;
    TLServiceItemMeta::CreateInstance(TLServiceItemMeta::eMail, item);
    static_cast<TLServiceItemImpl*>(item)->SetPath(MailPath(i).c_str());
    if (previous)
      previous->AddNextServiceItem(item);
    else
      document.Process().AddNextServiceItem(item);
    previous = item;
  }
  // 30 inputs, spread over the flow, on the subject and the address.
  const int subject = 70050;  // jt:Subject
  for (int i = 0; i < 30; ++i) {
    std::vector<TLServiceItem*> items;
    document.Process().CollectServiceItems(items);
    TLServiceItem* item = items[static_cast<std::size_t>(i) % items.size()];
    TLEditItemDetailInfo* input = nullptr;
    TLEditItemDetailInfo::CreateInstance(TLEditItemDetailInfo::eString, input);
    input->SetName(("input" + std::to_string(i)).c_str());
    TLAttributeMeta* meta =
        item->GetMeta()->GetAttribute(static_cast<TLOIDs>(i % 2 ? subject : 70150));
    if (item->SetEditItemDetailInfo(input, meta) != eSuccess) TLEditItemDetailInfo::DeleteInstance(input);
  }
}

void BM_FindServiceItem(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  BuildFlow(count);
  std::string path = MailPath(count) + "/jt:Subject";
  TLDocumentProcessImpl& process = TLDirectionsDocumentImpl::Instance().Process();
  for (auto _ : state) benchmark::DoNotOptimize(process.FindServiceItem(path.c_str()));
  if (!process.FindServiceItem(path.c_str())) state.SkipWithError("not found");
  state.SetComplexityN(count);
}

void BM_FindAttribute(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  BuildFlow(count);
  std::string path = MailPath(count) + "/jt:Subject";
  TLDocumentProcessImpl& process = TLDirectionsDocumentImpl::Instance().Process();
  for (auto _ : state) benchmark::DoNotOptimize(process.FindAttribute(path.c_str()));
  if (!process.FindAttribute(path.c_str())) state.SkipWithError("not found");
  state.SetComplexityN(count);
}

BENCHMARK(BM_FindServiceItem)->RangeMultiplier(2)->Range(8, 64)->Complexity();
BENCHMARK(BM_FindAttribute)->RangeMultiplier(2)->Range(8, 64)->Complexity();

}  // namespace
