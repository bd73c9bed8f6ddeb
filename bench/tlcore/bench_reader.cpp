// Reading a job template of the editor's size limit (200000 bytes) from
// text through the document factory, beside libxml2 parsing the same text
// alone in the same run.  The reader's cost over the bare parse is its walk,
// the namespace collection, the metadata tree and binding every operator
// input to the setting it fills.  The library's trace records are filtered
// out, as the round-trip benchmark does.
#include <TLCore/TLDirectionsDocument.h>
#include <fd/log.h>
#include <fd/log/settings.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

namespace {

// Groups of two operator inputs grown until the text reaches LIMIT bytes.
// The first STEPS groups (all of them when STEPS is 0) hold a text and a
// choice input bound to the subject and the format of a mail step of their
// own; the others hold two free text inputs.
std::string MakeTemplate(std::size_t limit, int steps) {
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "\t<soapENV:Header>\r\n\t\t<jt:JobTemplate jt:version=\"1.0\" jt:profile=\"1\">\r\n"
      "\t\t\t<jt:Name>請求書 &amp; 控え</jt:Name>\r\n\t\t\t<jt:Description>bench</jt:Description>\r\n"
      "\t\t\t<jt:ExecutionHints><jt:Resources><jt:Resource>Acquire/Scanner/Color</jt:Resource>"
      "</jt:Resources></jt:ExecutionHints>\r\n"
      "\t\t\t<jt:Keywords><jt:Keyword jt:scope=\"u\">k</jt:Keyword></jt:Keywords>\r\n"
      "\t\t</jt:JobTemplate>\r\n\t</soapENV:Header>\r\n\t<soapENV:Body>\r\n"
      "\t\t<jt:ProcessRequest>\r\n\t\t\t<jt:Setup>\r\n\t\t\t\t<jt:OperatorInputs>\r\n";
  std::string middle = "\t\t\t\t</jt:OperatorInputs>\r\n\t\t\t</jt:Setup>\r\n\t\t\t<jt:DocumentProcess>\r\n";
  std::string tail =
      "\t\t\t</jt:DocumentProcess>\r\n\t\t</jt:ProcessRequest>\r\n\t</soapENV:Body>\r\n"
      "</soapENV:Envelope>\r\n";
  std::string groups, links, flow;
  const std::string assignEnd = "\t\t\t\t</jt:Assign>\r\n";
  for (int i = 1; head.size() + groups.size() + middle.size() + links.size() + flow.size() +
                      assignEnd.size() + tail.size() <
                  limit;
       ++i) {
    std::string n = std::to_string(i);
    if (steps != 0 && i > steps) {
      groups += "\t\t\t\t\t<jt:Group jt:name=\"g" + n + "\" jt:label=\"グループ" + n + "\">\r\n";
      for (const char* name : {"a", "b"})
        groups += std::string("\t\t\t\t\t\t<jt:Input xsi:type=\"jt:StringType\" jt:name=\"") + name +
                  n + "\" jt:label=\"備考\" jt:required=\"false\" jt:hidden=\"false\" "
                  "jt:priority=\"1\" jt:maxLength=\"64\">\r\n"
                  "\t\t\t\t\t\t\t<jt:Value>a &amp; b</jt:Value>\r\n\t\t\t\t\t\t</jt:Input>\r\n";
      groups += "\t\t\t\t\t</jt:Group>\r\n";
      continue;
    }
    groups += "\t\t\t\t\t<jt:Group jt:name=\"g" + n + "\" jt:label=\"グループ" + n + "\">\r\n"
              "\t\t\t\t\t\t<jt:Input xsi:type=\"jt:StringType\" jt:name=\"s" + n +
              "\" jt:label=\"件名\" jt:required=\"true\" jt:hidden=\"false\" jt:priority=\"1\" "
              "jt:maxLength=\"64\">\r\n\t\t\t\t\t\t\t<jt:Value>a &amp; b</jt:Value>\r\n"
              "\t\t\t\t\t\t</jt:Input>\r\n"
              "\t\t\t\t\t\t<jt:Input xsi:type=\"jt:ChoiceType\" jt:name=\"c" + n +
              "\" jt:label=\"形式\" jt:required=\"false\" jt:hidden=\"false\" jt:priority=\"2\">\r\n"
              "\t\t\t\t\t\t\t<jt:Choice jt:label=\"PDF\" jt:defaultValue=\"true\">PDF</jt:Choice>\r\n"
              "\t\t\t\t\t\t\t<jt:Choice jt:label=\"TIFF\">TIFF</jt:Choice>\r\n"
              "\t\t\t\t\t\t\t<jt:Value>PDF</jt:Value>\r\n\t\t\t\t\t\t</jt:Input>\r\n"
              "\t\t\t\t\t</jt:Group>\r\n";
    std::string input = "//jt:Setup/jt:OperatorInputs/jt:Group[" + n + "]/jt:Input";
    std::string step = "//jt:DocumentProcess/jt:Distribute[" + n + "]";
    links += "\t\t\t\t\t<jt:Duplicate xsi:type=\"jt:Replace\"><jt:Source jt:xpath=\"" + input +
             "[1]/jt:Value/node()\"/><jt:Destination jt:xpath=\"" + step +
             "/jt:Subject/node()\"/></jt:Duplicate>\r\n"
             "\t\t\t\t\t<jt:Duplicate xsi:type=\"jt:Replace\"><jt:Source jt:xpath=\"" + input +
             "[2]/jt:Value/node()\"/><jt:Destination jt:xpath=\"" + step +
             "/jt:Serialization/jt:Format/node()\"/></jt:Duplicate>\r\n";
    flow += "\t\t\t\t<jt:Distribute jt:label=\"mail" + n + "\">\r\n"
            "\t\t\t\t\t<jt:Subject>Report " + n + "</jt:Subject>\r\n"
            "\t\t\t\t\t<jt:Serialization><jt:Format>PDF</jt:Format></jt:Serialization>\r\n"
            "\t\t\t\t\t<jt:Destinations><jt:Smtp><jt:Address>user" + n +
            "@example.com</jt:Address></jt:Smtp></jt:Destinations>\r\n"
            "\t\t\t\t</jt:Distribute>\r\n";
  }
  return head + groups + middle + "\t\t\t\t<jt:Assign>\r\n" + links + assignEnd + flow + tail;
}

// A template as the editor makes them: a dozen linked steps, the rest of
// the size in operator inputs.
const std::string& Template() {
  static const std::string text = MakeTemplate(200000, 12);
  return text;
}

// Every group bound to a step of its own: hundreds of steps and links.
const std::string& ManyStepsTemplate() {
  static const std::string text = MakeTemplate(200000, 0);
  return text;
}

void BM_BareLibxml2Parse(benchmark::State& state) {
  const std::string& text = Template();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareLibxml2Parse)->Unit(benchmark::kMicrosecond);

void ReadFromText(benchmark::State& state, const std::string& text) {
  fd::log::Settings settings;
  settings.levels = fd::log::kError | fd::log::kWarning;
  fd::log::bind_settings("TLCore.log", fd::log::fixed_settings(settings));
  for (auto _ : state) {
    TLCore::TLDirectionsDocument* document = nullptr;
    if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != TLCore::eSuccess) {
      state.SkipWithError("the template was not read");
      break;
    }
    benchmark::DoNotOptimize(document->GetSetupNode()->GetEditGroupCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ReaderFromText(benchmark::State& state) { ReadFromText(state, Template()); }
BENCHMARK(BM_ReaderFromText)->Unit(benchmark::kMicrosecond);

void BM_ReaderFromTextManySteps(benchmark::State& state) { ReadFromText(state, ManyStepsTemplate()); }
BENCHMARK(BM_ReaderFromTextManySteps)->Unit(benchmark::kMicrosecond);

}  // namespace
