// The flow view with 32 and 150 services (a loaded job template may exceed
// the 32 the commands allow): re-layout, then painting the view's drawing
// area with its buttons into an image, against a graphics scene holding as
// many plain items and connector lines drawn into an image of the same size.  The view is measured at a
// window's size (what a repaint covers) and at the flow's whole extent.
// Also the build of a 150-service template from its document and the commit.
#include "TLEFlowView.h"
#include "TLEItemButton.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <benchmark/benchmark.h>
#include <tldevadapter.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <string>

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_tlui_flow";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    TLELoadResourceLibrary();
    TLA_Init("1.3.6.1.4.1.297.1.11.93.1.31.1.1.1");
    TLEUpdateCapabilities();
    return a;
  }();
  return *app;
}

// A scan with SERVICES - 1 file transfers: the first four fork, the rest chain
// behind the first branch.
std::string Template(int services) {
  std::string chain;
  for (int i = 4; i < services; ++i)
    chain += "<jt:Distribute><jt:Destinations><jt:FileTransfer><jt:Repository>ftp://h/" +
             std::to_string(i) + "</jt:Repository></jt:FileTransfer></jt:Destinations></jt:Distribute>";
  const std::string ft =
      "<jt:Distribute><jt:Destinations><jt:FileTransfer><jt:Repository>ftp://h/b</jt:Repository>"
      "</jt:FileTransfer></jt:Destinations></jt:Distribute>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\">"
         "<soapENV:Header><jt:JobTemplate><jt:Name>Bench</jt:Name></jt:JobTemplate></soapENV:Header>"
         "<soapENV:Body><jt:ProcessRequest><jt:Setup><jt:OperatorInputs/></jt:Setup>"
         "<jt:DocumentProcess><jt:Sequence><jt:Acquire><jt:Scanner/></jt:Acquire><jt:Concurrence>"
         "<jt:Sequence>" + ft + chain + "</jt:Sequence>" + ft + ft +
         "</jt:Concurrence></jt:Sequence></jt:DocumentProcess></jt:ProcessRequest></soapENV:Body>"
         "</soapENV:Envelope>";
}

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;

struct LoadedView {
  // WHOLE: the view as large as the flow; else a window's size.
  LoadedView(int services, bool whole) {
    TLCore::TLDirectionsDocument::CreateInstanceEx(Template(services).c_str(), &document);
    TLESetCurrentDocument(document);
    view.BuildFromDocument(document);
    int w = 0, h = 0;
    view.GetController().GetScrollSize(w, h);
    if (whole) {
      view.resize(w + 20, h + 20);
    } else {
      view.resize(kWindowWidth, kWindowHeight);
    }
    view.show();
    QApplication::processEvents();
  }
  ~LoadedView() { TLESetCurrentDocument(nullptr); }
  QApplication& app = App();  // before the view
  TLCore::TLDirectionsDocument* document = nullptr;
  TLEFlowView view;
};

void FlowRelayoutAndPaint(benchmark::State& state, bool whole) {
  LoadedView loaded(static_cast<int>(state.range(0)), whole);
  QWidget* viewport = loaded.view.viewport();
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    loaded.view.GetController().GetRoot()->Relayout();
    loaded.view.PlaceAllButtons();
    viewport->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["services"] = loaded.view.GetController().GetNodeCount() - 1;
}

// The same number of 66-pixel items and 8-pixel lines in a graphics scene,
// drawn into an image of the size of the view's drawing area.
void SceneReference(benchmark::State& state, bool whole) {
  LoadedView loaded(static_cast<int>(state.range(0)), whole);
  QGraphicsScene scene;
  for (TLEFlowNode* node : loaded.view.GetController().GetNodes()) {
    int x = 0, y = 0;
    node->GetPosition(x, y);
    scene.addRect(x, y, 66, 66, QPen(Qt::black), QBrush(QColor(0x15, 0x65, 0xC0)));
    for (const TLEFlowLine& l : node->GetConnectors(0, 0))
      scene.addLine(l.x1, l.y1, l.x2, l.y2, QPen(QColor(0, 0x40, 0x80), 8));
  }
  QImage image(loaded.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), QRectF(image.rect()));
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_FlowRelayoutAndPaint(benchmark::State& state) { FlowRelayoutAndPaint(state, false); }
void BM_SceneReference(benchmark::State& state) { SceneReference(state, false); }
void BM_FlowRelayoutAndPaintWhole(benchmark::State& state) { FlowRelayoutAndPaint(state, true); }
void BM_SceneReferenceWhole(benchmark::State& state) { SceneReference(state, true); }
BENCHMARK(BM_FlowRelayoutAndPaint)->Arg(32)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneReference)->Arg(32)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowRelayoutAndPaintWhole)->Arg(32)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneReferenceWhole)->Arg(32)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_BuildAndCommit150(benchmark::State& state) {
  App();
  const std::string text = Template(150);
  for (auto _ : state) {
    TLCore::TLDirectionsDocument* document = nullptr;
    TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document);
    TLESetCurrentDocument(document);
    TLEFlowController flow;
    flow.BuildFromDocument(document);
    flow.CommitToDocument();
    benchmark::DoNotOptimize(flow.GetNodeCount());
  }
  TLESetCurrentDocument(nullptr);
}
BENCHMARK(BM_BuildAndCommit150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
