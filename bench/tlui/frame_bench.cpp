// Opening and saving a template of about 200 KB through the editor (an
// embedded session: the frame's window, the flow built from the document,
// the save's checks, commit and header stamp, the text rendered into the
// caller's buffer) against the document library alone reading the same text
// and rendering it, in one run.  The editor's counter "longest_stall_ms" is
// the longest time the event loop of the session did not turn.
#include "TLESession.h"
#include "tlui.h"

#include <TLCore/TLDirectionsDocument.h>
#include <fd/ui_test_seam.h>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The size comes almost wholly from one long description of 160000 characters. The 30 mail steps
// add under 5000 characters together, at 160 to 162 each, so raising kMails changes the flow's
// shape far more than the text's length.
constexpr int kMails = 30;
constexpr std::size_t kDescription = 160000;

std::string MakeTemplate() {
  std::string flow =
      "<jt:Acquire><jt:Scanner><jt:ColorMode>FullColor</jt:ColorMode>"
      "<jt:Resolution>300x300/dpi</jt:Resolution></jt:Scanner></jt:Acquire>";
  std::string mails;
  for (int i = 1; i <= kMails; ++i)
    mails += "<jt:Distribute><jt:Subject>Report " + std::to_string(i) +
             "</jt:Subject><jt:Destinations><jt:Smtp><jt:Address>user" + std::to_string(i) +
             "@example.com</jt:Address></jt:Smtp></jt:Destinations></jt:Distribute>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\">"
         "<soapENV:Header><jt:JobTemplate jt:version=\"3.0\" jt:profile=\"2\"><jt:Name>Bench</jt:Name>"
         "<jt:Description>" + std::string(kDescription, 'd') + "</jt:Description>"
         "<jt:TargetInterpreters><jt:MachineOID>1.3.6.1.4.1.297.1.11.93.1.31.1.1.1</jt:MachineOID>"
         "</jt:TargetInterpreters></jt:JobTemplate></soapENV:Header><soapENV:Body>"
         "<jt:ProcessRequest><jt:Setup><jt:OperatorInputs/></jt:Setup><jt:DocumentProcess>"
         "<jt:Sequence>" + flow + "<jt:Concurrence>" + mails + "</jt:Concurrence></jt:Sequence>"
         "</jt:DocumentProcess></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>";
}

// Built on the first call and kept until the program ends, so a pointer from c_str() stays valid
// across iterations and both benchmarks work on the same bytes.
const std::string& Template() {
  static const std::string text = MakeTemplate();
  return text;
}

// QApplication keeps references to argc and argv, so they are statics and not locals. The object
// is made once, because a process may hold only one, and is not deleted, which keeps it out of
// static destruction.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_tlui_frame";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void BM_EditorOpenAndSave(benchmark::State& state) {
  // Must come before the widget below: a QWidget cannot be constructed without a QApplication.
  App();
  fd::ui::BoxAnswerer boxes;
  QWidget owner;
  qint64 longest = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    QElapsedTimer since;
    since.start();
    QTimer ticks;
    ticks.setInterval(0);
    // The timer has interval 0, so it fires on each turn of the loop, and restart() returns the
    // milliseconds since the previous turn. Ticks at 3, 5 and 45 ms give 3, 2 and 40, so longest
    // becomes 40. The first gap runs from since.start() and so includes the opening work done
    // before the loop turns. The maximum is kept over all iterations.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      longest = std::max(longest, since.restart());
    });
    ticks.start();
    // Queued before the blocking call, because this function turns no event loop itself: the
    // callback runs from the loop inside UIC_InitEx. No pointer to the frame is at hand here, so
    // the window and its save action are both looked up by object name.
    QTimer::singleShot(0, [] {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "TLEFrame" && window->isVisible())
          if (QAction* save = window->findChild<QAction*>("32790")) save->trigger();
    });
    if (UIC_InitEx(&owner, nullptr, "15", Template().c_str()) != 0) {
      state.SkipWithError("the editor did not save");
      break;
    }
    unsigned size = 0;
    UIC_GetXMLBuff(nullptr, &size);
    bytes = size;
    UIC_TermEx();
  }
  // Any message box asked for during the run turns the result into an error, with the first box's
  // text as the reason.
  if (!boxes.requests().empty()) state.SkipWithError(boxes.requests()[0].text.c_str());
  state.counters["longest_stall_ms"] = static_cast<double>(longest);
  state.counters["saved_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EditorOpenAndSave)->Unit(benchmark::kMillisecond);

void BM_LibraryReadAndWrite(benchmark::State& state) {
  for (auto _ : state) {
    TLCore::TLDirectionsDocument* document = nullptr;
    // The order of the two tests matters: document is still null if creation fails, and the short
    // circuit then keeps WriteToBuff from being called on it.
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(Template().c_str(), &document) != 0 ||
        document->WriteToBuff() != 0) {
      state.SkipWithError("the library refused the template");
      break;
    }
    benchmark::DoNotOptimize(document->GetBuff());
  }
}
BENCHMARK(BM_LibraryReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
