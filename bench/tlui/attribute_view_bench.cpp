// The attribute pane's rebuild when the flow selection changes (the settings
// of a scan step, the largest capability table) and the overview of every
// operator input of a 150-step template with 30 inputs, each against a
// QListWidget filled with as many plain text rows in the same run.
#include "TLEAttributeView.h"
#include "TLEModelInfo.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>
#include <fd/testsupport.h>
#include <tldevadapter.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include <cstdlib>
#include <string>

namespace {

// Includes the scan, so the template has 149 mail steps.
constexpr int kSteps = 150;
// Must not exceed kSteps - 1: the spacing computed in MakeTemplate would become 0 and the paths
// would name Distribute[0], which XPath, counting from 1, never matches.
constexpr int kInputs = 30;
constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";

std::string MakeTemplate() {
  std::string groups, links, flow;
  // The scan has to stay first, because Fixture takes the service item at index 0 as the scan.
  flow = "<jt:Acquire jt:label=\"Scan\"><jt:Scanner><jt:ColorMode>Color</jt:ColorMode></jt:Scanner>"
         "</jt:Acquire>";
  for (int i = 1; i <= kSteps - 1; ++i) {
    flow += "<jt:Distribute jt:label=\"Mail " + std::to_string(i) +
            "\"><jt:Subject>s</jt:Subject><jt:Comment>c</jt:Comment>"
            "<jt:Destinations><jt:Smtp><jt:Address>a@example.com</jt:Address></jt:Smtp>"
            "</jt:Destinations></jt:Distribute>";
  }
  for (int n = 1; n <= kInputs; ++n) {
    // Integer division spreads the inputs evenly: 149 / 30 gives 4, so input 1 goes to mail step
    // 4, input 2 to step 8 and input 30 to step 120.
    int step = n * ((kSteps - 1) / kInputs);
    groups += "<jt:Input xsi:type=\"jt:StringType\" jt:name=\"in" + std::to_string(n) +
              "\" jt:label=\"Input " + std::to_string(n) + "\"><jt:Value>s</jt:Value></jt:Input>";
    // The group position is fixed at 1 because all inputs share one group; only the input position
    // varies.
    links += "<jt:Duplicate xsi:type=\"jt:Replace\"><jt:Source jt:xpath=\"//jt:Setup/"
             "jt:OperatorInputs/jt:Group[1]/jt:Input[" + std::to_string(n) +
             "]/jt:Value/text()\"/><jt:Destination jt:xpath=\"//jt:DocumentProcess/jt:Distribute[" +
             std::to_string(step) + "]/jt:Subject\"/></jt:Duplicate>";
  }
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

struct Fixture {
  Fixture() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so neither may
    // be a plain local of the constructor.
    static int argc = 1;
    static char name[] = "tlui_attribute_bench";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    // The calls run in this order and stop at the first failure. Setup has no benchmark state to
    // report an error through, so it aborts.
    if (!TLELoadResourceLibrary() || TLA_Init(kZ2210) != 0 || !TLEUpdateCapabilities()) std::abort();
    std::string text = MakeTemplate();
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != 0) std::abort();
    // The view is given no document of its own, so the current one is set before the view is made.
    TLESetCurrentDocument(document);
    scan = document->GetDocumentProcess()->GetNextServiceItem(0);
    view = new TLEAttributeView;
    // Both widgets get the same size, and neither is shown.
    view->resize(400, 600);
    plain = new QListWidget;
    plain->resize(400, 600);
  }
  QApplication* app = nullptr;
  TLCore::TLDirectionsDocument* document = nullptr;
  TLCore::TLServiceItem* scan = nullptr;
  TLEAttributeView* view = nullptr;
  QListWidget* plain = nullptr;
};

Fixture& Shared() {
  // Made on first use, so that main can set the environment before QApplication exists. It is
  // never deleted, which leaves no widget to be destroyed during program exit.
  static Fixture* fixture = new Fixture;
  return *fixture;
}

void FillPlain(QListWidget* list, int rows) {
  // Removing the rows of the previous turn is part of the measured cost.
  list->clear();
  for (int i = 0; i < rows; ++i) list->addItem(QString("Row %1").arg(i));
}

void BM_SelectionRebuild(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.view->ShowItem(f.scan, 1));
  state.counters["rows"] = f.view->List()->Count();
}
BENCHMARK(BM_SelectionRebuild)->Unit(benchmark::kMicrosecond);

void BM_SelectionPlainList(benchmark::State& state) {
  Fixture& f = Shared();
  // Fills the view before counting, since the shared view may still hold the overview, or nothing
  // if this benchmark runs alone.
  f.view->ShowItem(f.scan, 1);
  int rows = f.view->List()->Count();
  for (auto _ : state) FillPlain(f.plain, rows);
}
BENCHMARK(BM_SelectionPlainList)->Unit(benchmark::kMicrosecond);

void BM_Overview(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.view->ShowItem(nullptr, 0));
  state.counters["categories"] = f.view->List()->Count();
}
BENCHMARK(BM_Overview)->Unit(benchmark::kMicrosecond);

void BM_OverviewPlainList(benchmark::State& state) {
  Fixture& f = Shared();
  // The same precaution as in BM_SelectionPlainList, here for the overview's row count.
  f.view->ShowItem(nullptr, 0);
  int rows = f.view->List()->Count();
  for (auto _ : state) FillPlain(f.plain, rows);
}
BENCHMARK(BM_OverviewPlainList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Written out instead of BENCHMARK_MAIN because the variables below must be set before a
  // benchmark first calls Shared. The folder lives until main returns, so it outlasts the runs.
  // The platform setting does not overwrite, so a value from the caller wins.
  fd::test::TempDir folder{"tlui-attribute-bench"};
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  ::setenv("FLEETDESK_ETC", folder.path().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the options it knows; whatever is left is reported and ends
  // the program with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
