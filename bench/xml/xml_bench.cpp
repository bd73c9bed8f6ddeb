// The XML layer against libxml2 alone, on the same generated 5 MB document:
// load, select every element with //*, serialise.  After the runs the ratio
// layer / libxml2 of each operation is printed.
#include <fd/xml.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// An indented job-template-like document of about 5 MB.
const std::string& document_text() {
  // Built once, on the first call. main() makes that call before the runs start, so generating the
  // text is not counted in a measurement.
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<env:Envelope xmlns:env=\"urn:bench:env\" xmlns:jt=\"urn:bench:jt\">\n <env:Body>\n";
    // The size is tested only between groups, so the text passes 5,242,880 bytes by at most one
    // group, plus the closing tags.
    for (int i = 0; s.size() < 5 * 1024 * 1024; ++i) {
      std::string n = std::to_string(i);
      // One group is 13 elements: itself and four inputs of three each. The escaped ampersand and
      // angle brackets make both sides decode entities on load and escape them again on save.
      s += "  <jt:Group jt:name=\"group" + n + "\" jt:label=\"Label &amp; " + n + "\">\n";
      for (int j = 0; j < 4; ++j) {
        std::string m = std::to_string(j);
        s += "   <jt:Input jt:name=\"in" + n + "_" + m + "\" jt:required=\"true\">\n"
             "    <jt:Value>value " + n + " " + m + " &lt;text&gt;</jt:Value>\n"
             "    <jt:Choice jt:label=\"c\">x</jt:Choice>\n"
             "   </jt:Input>\n";
      }
      s += "  </jt:Group>\n";
    }
    s += " </env:Body>\n</env:Envelope>\n";
    return s;
  }();
  return text;
}

// The caller owns the returned document and must release it with xmlFreeDoc.
xmlDocPtr bare_load() {
  const std::string& t = document_text();
  // The options the layer parses with.
  return xmlReadMemory(t.data(), static_cast<int>(t.size()), nullptr, nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
}

void Layer_Load(benchmark::State& state) {
  for (auto _ : state) {
    // Declared inside the loop, so tearing the tree down is timed, as xmlFreeDoc is in
    // Libxml2_Load.
    fd::xml::Document doc;
    if (!doc.loadXML(document_text())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(doc);
  }
}

void Libxml2_Load(benchmark::State& state) {
  for (auto _ : state) {
    xmlDocPtr doc = bare_load();
    // SkipWithError does not leave the loop body, so the next line still runs with a null
    // document, which xmlFreeDoc accepts.
    if (!doc) state.SkipWithError("load failed");
    xmlFreeDoc(doc);
  }
}

void Layer_SelectAll(benchmark::State& state) {
  // Loading stays outside the loop; only the query and the release of its list are timed.
  fd::xml::Document doc;
  doc.loadXML(document_text());
  for (auto _ : state) {
    fd::xml::NodeList all = doc.selectNodes("//*");
    benchmark::DoNotOptimize(all.length());
  }
}

void Libxml2_SelectAll(benchmark::State& state) {
  xmlDocPtr doc = bare_load();
  for (auto _ : state) {
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST "//*", ctx);
    benchmark::DoNotOptimize(res->nodesetval->nodeNr);
    // Frees the result set but not the nodes it points to; those belong to the document, which
    // must outlive the loop.
    xmlXPathFreeObject(res);
    xmlXPathFreeContext(ctx);
  }
  xmlFreeDoc(doc);
}

void Layer_Save(benchmark::State& state) {
  fd::xml::Document doc;
  doc.loadXML(document_text());
  for (auto _ : state) {
    std::string text = doc.xml();
    benchmark::DoNotOptimize(text.data());
  }
}

void Libxml2_Save(benchmark::State& state) {
  xmlDocPtr doc = bare_load();
  for (auto _ : state) {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    benchmark::DoNotOptimize(mem);
    // The dump allocates a new buffer in each iteration, and it has to go back through libxml2's
    // own xmlFree.
    xmlFree(mem);
  }
  xmlFreeDoc(doc);
}

void Layer_All(benchmark::State& state) {
  for (auto _ : state) {
    fd::xml::Document doc;
    doc.loadXML(document_text());
    benchmark::DoNotOptimize(doc.selectNodes("//*").length());
    std::string text = doc.xml();
    benchmark::DoNotOptimize(text.data());
  }
}

void Libxml2_All(benchmark::State& state) {
  for (auto _ : state) {
    xmlDocPtr doc = bare_load();
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST "//*", ctx);
    benchmark::DoNotOptimize(res->nodesetval->nodeNr);
    xmlXPathFreeObject(res);
    xmlXPathFreeContext(ctx);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    xmlFree(mem);
    xmlFreeDoc(doc);
  }
}

// The part of each name after the underscore must match an entry in print_ratios(), or the pair
// gets no ratio.
BENCHMARK(Layer_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_SelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2_SelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_All)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2_All)->Unit(benchmark::kMillisecond);

// Collects the time per iteration of every run to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the median when repetitions were asked for.
    for (const Run& r : runs) {
      // A run that failed can have no iterations; skipping it avoids dividing by zero.
      if (r.iterations <= 0) continue;
      // Wall-clock seconds per iteration: 0.6 s over 50 iterations gives 0.012.
      double t = r.real_accumulated_time / static_cast<double>(r.iterations);
      // The key is the bare function name without suffixes for options such as repetitions, so
      // print_ratios() can find it. Once a median is stored, single runs no longer replace it.
      if (r.run_type == Run::RT_Iteration && !medians_.count(r.run_name.function_name))
        times_[r.run_name.function_name] = t;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times_[r.run_name.function_name] = t;
        medians_.insert(r.run_name.function_name);
      }
    }
    // The base class still prints the usual table.
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratios() const {
    for (const char* op : {"Load", "SelectAll", "Save", "All"}) {
      auto layer = times_.find(std::string("Layer_") + op);
      auto bare = times_.find(std::string("Libxml2_") + op);
      // A benchmark filter may leave out one half of a pair; that operation is then passed over.
      // With 12 ms against 10 ms the line printed ends in 1.20.
      if (layer == times_.end() || bare == times_.end() || bare->second <= 0) continue;
      std::printf("ratio %-9s layer/libxml2 = %.2f\n", op, layer->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("document: %zu bytes\n", document_text().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Has to follow the runs, since ReportRuns() fills the times during them.
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
