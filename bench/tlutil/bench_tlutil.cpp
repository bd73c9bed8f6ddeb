// Load + GetBuff of a 200 KB job template through the header library, and a
// bare libxml2 parse of the same text as the yardstick.
#include <TLUtil/TLDirectionsDocument.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// The fixture with its flow repeated until the text is about 200 KB.
const std::string& Document() {
  static const std::string text = [] {
    std::ifstream in(TLUTIL_FIXTURE, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string fixture = all.str();
    const std::string open = "<jt:DocumentProcess>";
    const std::string close = "</jt:DocumentProcess>";
    size_t begin = fixture.find(open) + open.size();
    size_t end = fixture.find(close);
    std::string flow = fixture.substr(begin, end - begin);
    std::string body;
    while (fixture.size() + body.size() < 200 * 1024) body += flow;
    fixture.insert(end, body);
    return fixture;
  }();
  return text;
}

const std::string& DocumentFile() {
  static const std::string path = [] {
    std::string p = "/tmp/bench_tlutil_" + std::to_string(getpid()) + ".xml";
    std::ofstream(p, std::ios::binary) << Document();
    return p;
  }();
  return path;
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Load from a file and take the text back; CHANGE sets the name first, so
// that the header is rewritten into the text.
void LoadFileAndGetBuff(benchmark::State& state) {
  const std::string& path = DocumentFile();
  const bool change = state.range(0) != 0;
  for (auto _ : state) {
    TLU::TLDirectionsDocument* doc = nullptr;
    Check(TLU::TLDirectionsDocument::CreateInstance(path.c_str(), &doc) == TLU::TLR_OK, "load");
    if (change) doc->GetHeaderInfo()->SetName("Renamed");
    const char* text = doc->GetBuff();
    Check(text != nullptr, "GetBuff");
    benchmark::DoNotOptimize(text);
    doc->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(LoadFileAndGetBuff)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void LoadBufferAndGetBuff(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    TLU::TLDirectionsDocument* doc = nullptr;
    Check(TLU::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &doc) == TLU::TLR_OK, "load");
    doc->GetHeaderInfo()->SetName("Renamed");
    const char* out = doc->GetBuff();
    Check(out != nullptr, "GetBuff");
    benchmark::DoNotOptimize(out);
    doc->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(LoadBufferAndGetBuff)->Unit(benchmark::kMicrosecond);

// The yardstick: libxml2 parsing the same text into a tree and freeing it.
void Libxml2ParseOnly(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xml", nullptr,
                                  XML_PARSE_NONET);
    Check(doc != nullptr, "parse");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(Libxml2ParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::fprintf(stderr, "document: %zu bytes\n", Document().size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(DocumentFile().c_str());
  return 0;
}
