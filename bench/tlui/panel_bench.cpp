// The panel setting editor's tree over a template of 150 mail steps, 30 of
// them with their subject as an operator input, beside a single walk of the
// flow that reads the attribute identity of every capability row of every
// step.  The tree searches the flow once per input, so the ratio of the two
// is the price of that search.
#include "TLEItemHelpers.h"
#include "TLEPanelTree.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <fd/testsupport.h>
#include <tldevadapter.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSteps = 150;
// Should divide kSteps evenly. With 30 inputs the links fall on every fifth step and the last one
// on step 150; with 40 the quotient would truncate to 3 and the last link would stop at step 120.
constexpr int kInputs = 30;

std::string MakeTemplate() {
  // Three pieces are gathered separately because they land in different places of the text: the
  // inputs under Setup, the links under Assign, and the steps after Assign.
  std::string groups, links, flow;
  for (int i = 1; i <= kSteps; ++i) {
    flow += "<jt:Distribute jt:label=\"Mail " + std::to_string(i) +
            "\"><jt:Subject>s</jt:Subject><jt:Comment>c</jt:Comment>"
            "<jt:Destinations><jt:Smtp><jt:Address>a@example.com</jt:Address></jt:Smtp>"
            "</jt:Destinations></jt:Distribute>";
  }
  for (int n = 1; n <= kInputs; ++n) {
    // Input 1 goes to step 5, input 2 to step 10, input 30 to step 150.
    int step = n * (kSteps / kInputs);  // spread over the flow, the last at its end
    groups += "<jt:Input xsi:type=\"jt:StringType\" jt:name=\"in" + std::to_string(n) +
              "\" jt:label=\"Input " + std::to_string(n) + "\"><jt:Value>s</jt:Value></jt:Input>";
    // A link names both ends by position, not by name. XPath counts from 1, which is why both
    // loops start at 1: for n = 2 the source is Input[2] and the destination Distribute[10].
    // Changing the order of the inputs or steps would silently tie an input to another step.
    links += "<jt:Duplicate xsi:type=\"jt:Replace\"><jt:Source jt:xpath=\"//jt:Setup/"
             "jt:OperatorInputs/jt:Group[1]/jt:Input[" + std::to_string(n) +
             "]/jt:Value/text()\"/><jt:Destination jt:xpath=\"//jt:DocumentProcess/jt:Distribute[" +
             std::to_string(step) + "]/jt:Subject\"/></jt:Duplicate>";
  }
  // The paths in the links depend on this nesting: a single Group, so Group[1] fits all inputs,
  // and the steps directly under DocumentProcess.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<soapENV:Header><jt:JobTemplate jt:version=\"1.0\"><jt:Name>Bench</jt:Name>"
         "</jt:JobTemplate></soapENV:Header><soapENV:Body><jt:ProcessRequest><jt:Setup>"
         "<jt:OperatorInputs><jt:Group jt:name=\"g\" jt:label=\"G\">" + groups +
         "</jt:Group></jt:OperatorInputs></jt:Setup><jt:DocumentProcess><jt:Assign>" + links +
         "</jt:Assign>" + flow + "</jt:DocumentProcess></jt:ProcessRequest></soapENV:Body>"
         "</soapENV:Envelope>";
}

// The mail rows the search reads: every plain attribute of a mail step.
TLEAttsInfo kMailRows[] = {
    TLEAttsInfo(70150, 64, 64, 0, 0, 0, nullptr, 0), TLEAttsInfo(74000, 2, 2, 0, 64, 0, nullptr, 0),
    TLEAttsInfo(74001, 2, 2, 0, 64, 0, nullptr, 0), TLEAttsInfo(70050, 2, 6, 0, 64, 0, nullptr, 0),
    TLEAttsInfo(70051, 2, 6, 0, 64, 0, nullptr, 0), TLEAttsInfo(76001, 2, 2, 0, 64, 0, nullptr, 0),
    TLEAttsInfo(70600, 8, 8, 0, 99, 0, nullptr, 0), TLEAttsInfo(70052, 1, 1, 0, 0, 70053, nullptr, 0),
    TLEAttsInfo(70100, 1, 1, 0, 0, 70101, nullptr, 0), TLEAttsInfo(77002, 2, 2, 0, 32, 0, nullptr, 0),
};

// Sets up process-wide state: the current document and the global table of mail rows. Both must be
// in place before a tree is built or the flow is walked, so the benchmarks reach them through
// Shared().
class Fixture {
 public:
  Fixture() {
    std::string text = MakeTemplate();
    // A constructor has no benchmark state to report an error to, so a refused template ends the
    // process.
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_) != 0) std::abort();
    TLESetCurrentDocument(document_);
    MAIL_ATTS_INFO = kMailRows;
    // The count is in rows, not bytes: 10 for the table above.
    SIZEOF_MAIL_ATTS_INFO = static_cast<std::int32_t>(std::size(kMailRows));
  }
  TLCore::TLDirectionsDocument* document_ = nullptr;
};

// Constructed on first use and not at program start, so the document is loaded after main has set
// the environment variables.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Visits a step first and then its nested steps, depth first. The identities are added into sum
// only so that the reads have a result the caller can hand to DoNotOptimize.
void Walk(TLCore::TLServiceItem* item, std::intptr_t& sum) {
  const TLEAttsInfo* rows = nullptr;
  int count = GetItemCapabilityRows(item, &rows);
  for (int r = 0; r < count; ++r) {
    TLCore::TLAttributeMeta* meta =
        item->GetMeta()->GetAttribute(static_cast<TLCore::TLOIDs>(rows[r].attribute));
    // A row may name an attribute that this item's meta does not have; such a row is skipped.
    if (meta) sum += item->GetAttributeID(meta);
  }
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i) Walk(item->GetNextServiceItem(i), sum);
}

void BM_OpenPanelTree(benchmark::State& state) {
  // Called for its side effects, ahead of the timed loop, so that loading the template is not
  // measured. The tree takes no document argument.
  Shared();
  for (auto _ : state) {
    // Lives for one iteration, so the time covers both building the tree and destroying it.
    TLEPanelTree tree;
    benchmark::DoNotOptimize(tree.Root());
  }
}
BENCHMARK(BM_OpenPanelTree)->Unit(benchmark::kMillisecond);

void BM_OneWalkOfTheFlow(benchmark::State& state) {
  TLCore::TLDocumentProcess* process = Shared().document_->GetDocumentProcess();
  for (auto _ : state) {
    std::intptr_t sum = 0;
    // The process is not itself passed to Walk; its top-level steps are, and Walk descends from
    // there.
    for (int i = 0; i < process->GetNextServiceItemCount(); ++i)
      Walk(process->GetNextServiceItem(i), sum);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OneWalkOfTheFlow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Written out in place of BENCHMARK_MAIN so that the variables below are set before any
  // benchmark runs. The folder object lives until main returns, which covers the whole run.
  fd::test::TempDir folder{"tlui-bench"};
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  ::setenv("FLEETDESK_ETC", folder.path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; whatever is left over is reported and ends
  // the program with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
