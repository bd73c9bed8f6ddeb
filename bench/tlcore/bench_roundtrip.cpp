// The full round trip of a job template of the editor's size limit (200000
// bytes): read from text into the one document and written back to its
// buffer through the library's interface, beside libxml2 parsing and
// serialising the same text in the same run.  The library's trace records
// are filtered out unless a benchmark's name says it writes them.
#include <TLCore/TLDirectionsDocument.h>
#include <fd/log.h>
#include <fd/log/settings.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Groups of operator inputs, each linked to the subject of a mail step, and
// a scan followed by a chain of mail steps, grown until the text reaches
// LIMIT bytes.
std::string MakeTemplate(std::size_t limit) {
  // Only groups, links and flow grow below; head, middle, scan and tail are fixed. A limit smaller
  // than the fixed parts still gives a whole document, with an empty Assign element and no mail
  // step.
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "\t<soapENV:Header>\r\n\t\t<jt:JobTemplate jt:version=\"1.0\" jt:profile=\"1\">\r\n"
      "\t\t\t<jt:Name>請求書 &amp; 控え</jt:Name>\r\n\t\t\t<jt:Description>bench</jt:Description>\r\n"
      "\t\t\t<jt:Keywords><jt:Keyword jt:scope=\"u\">k</jt:Keyword></jt:Keywords>\r\n"
      "\t\t</jt:JobTemplate>\r\n\t</soapENV:Header>\r\n\t<soapENV:Body>\r\n"
      "\t\t<jt:ProcessRequest>\r\n\t\t\t<jt:Setup>\r\n\t\t\t\t<jt:OperatorInputs>\r\n";
  std::string middle =
      "\t\t\t\t</jt:OperatorInputs>\r\n\t\t\t</jt:Setup>\r\n\t\t\t<jt:DocumentProcess>\r\n";
  std::string scan =
      "\t\t\t\t<jt:Acquire>\r\n\t\t\t\t\t<jt:Scanner>\r\n"
      "\t\t\t\t\t\t<jt:ColorMode>FullColor</jt:ColorMode>\r\n"
      "\t\t\t\t\t\t<jt:Resolution>300x300/dpi</jt:Resolution>\r\n"
      "\t\t\t\t\t</jt:Scanner>\r\n\t\t\t\t</jt:Acquire>\r\n";
  std::string tail =
      "\t\t\t</jt:DocumentProcess>\r\n\t\t</jt:ProcessRequest>\r\n\t</soapENV:Body>\r\n"
      "</soapENV:Envelope>\r\n";
  // These three grow together, one entry each per turn, because links refers to the other two by
  // position. Adding to one without the others would leave paths that point at nothing or at the
  // wrong step.
  std::string groups, links, flow;
  // Counting starts at 1 because XPath positions do. The size is tested before each turn, so the
  // last turn may carry the text past the limit. The 35 bytes of the Assign start and end lines,
  // added at the return, are not in the sum, so the result is never shorter than limit + 35 bytes.
  for (int i = 1; head.size() + groups.size() + middle.size() + links.size() + scan.size() +
                      flow.size() + tail.size() <
                  limit;
       ++i) {
    std::string n = std::to_string(i);
    groups += "\t\t\t\t\t<jt:Group jt:name=\"g" + n + "\" jt:label=\"グループ" + n + "\">\r\n"
              "\t\t\t\t\t\t<jt:Input xsi:type=\"jt:StringType\" jt:name=\"s" + n +
              "\" jt:label=\"件名\" jt:required=\"true\" jt:hidden=\"false\" jt:priority=\"1\" "
              "jt:maxLength=\"64\">\r\n\t\t\t\t\t\t\t<jt:Value>a &amp; b</jt:Value>\r\n"
              "\t\t\t\t\t\t</jt:Input>\r\n\t\t\t\t\t</jt:Group>\r\n";
    // For i = 3 the source is the value of Input[1] in Group[3] and the destination is the subject
    // of Distribute[3]. The input position stays 1 because each group holds a single input.
    links += "\t\t\t\t\t<jt:Duplicate xsi:type=\"jt:Replace\">\r\n"
             "\t\t\t\t\t\t<jt:Source jt:xpath=\"//jt:Setup/jt:OperatorInputs/jt:Group[" + n +
             "]/jt:Input[1]/jt:Value/node()\"></jt:Source>\r\n"
             "\t\t\t\t\t\t<jt:Destination jt:xpath=\"//jt:DocumentProcess/jt:Distribute[" + n +
             "]/jt:Subject/node()\"></jt:Destination>\r\n\t\t\t\t\t</jt:Duplicate>\r\n";
    // Distribute[n] counts Distribute elements only, so the Assign and Acquire elements placed
    // before them in the same parent do not shift the numbers used in links.
    flow += "\t\t\t\t<jt:Distribute jt:label=\"mail" + n + "\">\r\n"
            "\t\t\t\t\t<jt:Subject jt:encoding=\"UTF-8\" jt:lang=\"en\">Report " + n +
            "</jt:Subject>\r\n"
            "\t\t\t\t\t<jt:Comment jt:encoding=\"UTF-8\" jt:lang=\"en\">月次 &lt;" + n +
            "&gt;</jt:Comment>\r\n"
            "\t\t\t\t\t<jt:Serialization>\r\n\t\t\t\t\t\t<jt:Format>PDF</jt:Format>\r\n"
            "\t\t\t\t\t</jt:Serialization>\r\n\t\t\t\t\t<jt:Destinations>\r\n"
            "\t\t\t\t\t\t<jt:Smtp>\r\n\t\t\t\t\t\t\t<jt:Address>user" + n +
            "@example.com</jt:Address>\r\n\t\t\t\t\t\t</jt:Smtp>\r\n"
            "\t\t\t\t\t</jt:Destinations>\r\n\t\t\t\t</jt:Distribute>\r\n";
  }
  return head + groups + middle + "\t\t\t\t<jt:Assign>\r\n" + links + "\t\t\t\t</jt:Assign>\r\n" +
         scan + flow + tail;
}

const std::string& Template() {
  // Built on the first call, which the benchmarks make before their timed loop, and kept until the
  // program ends, so callers may hold the reference.
  static const std::string text = MakeTemplate(200000);
  return text;
}

// The same kind of template at SIZE bytes, made once per size.
const std::string& SizedTemplate(std::size_t size) {
  // A std::map leaves its elements in place when others are added, so a reference handed out for
  // one size stays valid after a later size is made. A container that moves its elements would
  // break callers that hold one.
  static std::map<std::size_t, std::string> texts;
  auto it = texts.find(size);
  if (it == texts.end()) it = texts.emplace(size, MakeTemplate(size)).first;
  return it->second;
}

// COUNT print steps in one sequence and nothing else.
const std::string& ManyOperations(int count) {
  // Keyed by the number of steps, not by bytes as in SizedTemplate.
  static std::map<int, std::string> texts;
  auto it = texts.find(count);
  if (it != texts.end()) return it->second;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "\t<soapENV:Header>\r\n\t\t<jt:JobTemplate jt:version=\"1.0\">\r\n"
      "\t\t\t<jt:Name>ops</jt:Name>\r\n\t\t</jt:JobTemplate>\r\n\t</soapENV:Header>\r\n"
      "\t<soapENV:Body>\r\n\t\t<jt:ProcessRequest>\r\n\t\t\t<jt:Setup/>\r\n"
      "\t\t\t<jt:DocumentProcess>\r\n\t\t\t\t<jt:Sequence>\r\n";
  // Each step takes 39 bytes with its line end and has no indentation, so 20000 steps come to
  // 780000 bytes plus the fixed text around them.
  for (int i = 1; i <= count; ++i) text += "<jt:Print><jt:LocalPrint/></jt:Print>\r\n";
  text +=
      "\t\t\t\t</jt:Sequence>\r\n\t\t\t</jt:DocumentProcess>\r\n\t\t</jt:ProcessRequest>\r\n\t</soapENV:Body>\r\n"
      "</soapENV:Envelope>\r\n";
  // The reference must come from the element in the map, since the local string is gone after the
  // return.
  return texts.emplace(count, std::move(text)).first->second;
}

// Trace records of the library written (the level a fresh installation
// logs at) or filtered out (errors and warnings only).
void SetTraceRecords(bool written) {
  // Both cases bind settings, so a benchmark states the level it needs instead of relying on
  // whichever ran before it. Each benchmark that uses the library calls this ahead of its first
  // read.
  fd::log::Settings settings;
  if (!written) settings.levels = fd::log::kError | fd::log::kWarning;
  fd::log::bind_settings("TLCore.log", fd::log::fixed_settings(settings));
}

void ParseAndSerialise(benchmark::State& state, const std::string& text) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // XML_PARSE_NOBLANKS drops the whitespace between elements and the dump adds none back, so the
    // "written" counter comes out below "bytes" for these indented templates.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    bytes = static_cast<std::size_t>(size);
    benchmark::DoNotOptimize(out);
    // The dump allocates the buffer and leaves it to the caller to free. Both frees sit inside the
    // loop, so their cost is part of the measured time and memory does not pile up over the
    // iterations.
    xmlFree(out);
    xmlFreeDoc(doc);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["written"] = static_cast<double>(bytes);
  // The rate is based on the input bytes, as in ReadAndWrite, so the two stay comparable even
  // where their outputs differ in length.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadAndWrite(benchmark::State& state, const std::string& text, bool traced = false) {
  SetTraceRecords(traced);
  std::size_t bytes = 0;
  for (auto _ : state) {
    TLCore::TLDirectionsDocument* document = nullptr;
    // The order of the two tests matters: WriteToBuff is called through the pointer that a
    // successful read has just set.
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != TLCore::eSuccess ||
        document->WriteToBuff() != TLCore::eSuccess) {
      // SkipWithError only marks the run as failed; the return is what leaves the loop.
      state.SkipWithError("the template did not read or write");
      return;
    }
    // The buffer is read as a NUL-terminated string, so its length has to be counted. This pass
    // over the whole output falls within the timed loop.
    bytes = std::strlen(document->GetBuff());
    benchmark::DoNotOptimize(document->GetBuff());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["written"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The text is passed as an argument, so it is complete before the timed loop starts.
void BM_Libxml2ParseAndSerialise(benchmark::State& state) { ParseAndSerialise(state, Template()); }
BENCHMARK(BM_Libxml2ParseAndSerialise)->Unit(benchmark::kMicrosecond);

void BM_ReadAndWriteToBuff(benchmark::State& state) { ReadAndWrite(state, Template()); }
BENCHMARK(BM_ReadAndWriteToBuff)->Unit(benchmark::kMicrosecond);

// Differs from the benchmark above only in the trace flag, so the gap between the two rows is the
// cost of the trace records.
void BM_ReadAndWriteToBuffTraced(benchmark::State& state) { ReadAndWrite(state, Template(), true); }
BENCHMARK(BM_ReadAndWriteToBuffTraced)->Unit(benchmark::kMicrosecond);

// Growth with the size: 100 KB, 400 KB, 1.6 MB and 5 MB of the same kind
// of template; each step of 4x the size should cost about 4x the time.
void BM_Libxml2ParseAndSerialiseSized(benchmark::State& state) {
  ParseAndSerialise(state, SizedTemplate(static_cast<std::size_t>(state.range(0))));
}
// The argument is the size in bytes handed to MakeTemplate.
BENCHMARK(BM_Libxml2ParseAndSerialiseSized)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100000)->Arg(400000)->Arg(1600000)->Arg(5000000);

void BM_ReadAndWriteToBuffSized(benchmark::State& state) {
  ReadAndWrite(state, SizedTemplate(static_cast<std::size_t>(state.range(0))));
}
// Uses the same sizes as the libxml2 rows so that they pair up, and shares their texts through the
// map in SizedTemplate.
BENCHMARK(BM_ReadAndWriteToBuffSized)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100000)->Arg(400000)->Arg(1600000)->Arg(5000000);

// 20 000 operations in one sequence: the bare parse against the read.
void BM_Libxml2ParseManyOperations(benchmark::State& state) {
  const std::string& text = ManyOperations(20000);
  // Nothing is serialised here, but freeing the tree is part of each turn.
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Libxml2ParseManyOperations)->Unit(benchmark::kMillisecond);

void BM_ReadManyOperations(benchmark::State& state) {
  const std::string& text = ManyOperations(static_cast<int>(state.range(0)));
  SetTraceRecords(false);
  for (auto _ : state) {
    TLCore::TLDirectionsDocument* document = nullptr;
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != TLCore::eSuccess) {
      state.SkipWithError("the template did not read");
      return;
    }
    benchmark::DoNotOptimize(document);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
// The 20000 row is the one to set against the libxml2 parse, which has that count fixed. The other
// two show the growth: from 5000 to 20000 is four times the steps.
BENCHMARK(BM_ReadManyOperations)->Unit(benchmark::kMillisecond)->Arg(20000)->Arg(5000)->Arg(10000);

void BM_Libxml2ParseAndSerialiseManyOperations(benchmark::State& state) {
  ParseAndSerialise(state, ManyOperations(20000));
}
BENCHMARK(BM_Libxml2ParseAndSerialiseManyOperations)->Unit(benchmark::kMillisecond);

void BM_ReadAndWriteToBuffManyOperations(benchmark::State& state) {
  ReadAndWrite(state, ManyOperations(20000));
}
BENCHMARK(BM_ReadAndWriteToBuffManyOperations)->Unit(benchmark::kMillisecond);

// The two halves on their own, to see where the round trip spends its time.
void BM_ReadOnly(benchmark::State& state) {
  const std::string& text = Template();
  SetTraceRecords(false);
  for (auto _ : state) {
    TLCore::TLDirectionsDocument* document = nullptr;
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != TLCore::eSuccess) {
      state.SkipWithError("the template did not read");
      return;
    }
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMicrosecond);

void BM_WriteToBuffOnly(benchmark::State& state) {
  SetTraceRecords(false);
  TLCore::TLDirectionsDocument* document = nullptr;
  // The document is read once, outside the timed loop, and each turn then writes that same
  // document again.
  if (TLCore::TLDirectionsDocument::CreateInstanceEx(Template().c_str(), &document) !=
      TLCore::eSuccess) {
    state.SkipWithError("the template did not read");
    return;
  }
  for (auto _ : state) {
    if (document->WriteToBuff() != TLCore::eSuccess) {
      state.SkipWithError("the template did not write");
      return;
    }
    benchmark::DoNotOptimize(document->GetBuff());
  }
  // The rate here counts the bytes written, while BM_ReadOnly counts the bytes read, so compare
  // the times of the two halves and not their rates.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::strlen(document->GetBuff())));
}
BENCHMARK(BM_WriteToBuffOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
