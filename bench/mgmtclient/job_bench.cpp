// Reading job records: read_job_info_list over an answer of 1000 JobInfo
// elements (seven fields and one device group of two values each) against
// libxml2 selecting the same elements with XPath and taking the same texts,
// both from documents loaded before timing; and the message log: a record
// appended to a fresh log against the 1000th record of a log near its size
// limit (the writer seeks to the end, it never rewrites the file).
#include "job.h"
#include "message_log.h"
#include "namespaces.h"

#include <fd/testsupport.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kJobs = 1000;

const std::string& answer() {
  static const std::string text = [] {
    const std::string& ns = NVxmi::detail::job_namespace();
    std::string body = "<r:GetJobListResponse xmlns:r=\"" + ns + "\" xmlns:d=\"" +
                       NVxmi::detail::job_device_namespace() + "\">";
    for (int i = 0; i < kJobs; ++i) {
      std::string n = std::to_string(i);
      body += "<r:JobInfo><r:JobID>job" + n + "</r:JobID><r:Status>processing</r:Status>"
              "<r:StartTime>2026-12-17T08:00:00</r:StartTime><r:CompleteTime>2026-12-17T08:01:00</r:CompleteTime>"
              "<r:User>user" + n + "</r:User><r:Name>document " + n + ".pdf</r:Name><r:FaultReason>none</r:FaultReason>"
              "<d:Paper><d:Size>A4</d:Size><d:Sides>2</d:Sides></d:Paper></r:JobInfo>";
    }
    return body + "</r:GetJobListResponse>";
  }();
  return text;
}

void BM_ReadJobInfoList(benchmark::State& state) {
  fd::xml::Document document;
  document.setProperty("SelectionLanguage", "XPath");
  document.setProperty("SelectionNamespaces", "xmlns:vxm='" + NVxmi::detail::job_namespace() + "'");
  if (!document.loadXML(answer())) {
    state.SkipWithError("answer does not load");
    return;
  }
  for (auto _ : state) {
    IPmcPtrList<NVxmi::IJobInfo>* list = nullptr;
    long r = NVxmi::detail::read_job_info_list(document, "//vxm:GetJobListResponse", &list);
    if (r != 0 || list->get_count() != kJobs) state.SkipWithError("reading failed");
    list->release();
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_ReadJobInfoList)->Unit(benchmark::kMillisecond);

// The same records with libxml2 alone: XPath selects the JobInfo elements,
// their children's texts are copied into plain strings.
struct PlainJob {
  std::vector<std::pair<std::string, std::string>> fields;
};

void BM_ReadJobsWithXPath(benchmark::State& state) {
  xmlDocPtr doc = xmlReadMemory(answer().data(), static_cast<int>(answer().size()), nullptr, nullptr, 0);
  const std::string& ns = NVxmi::detail::job_namespace();
  for (auto _ : state) {
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//vxm:GetJobListResponse/vxm:JobInfo", ctx);
    std::vector<PlainJob> jobs;
    int count = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
    jobs.reserve(count);
    for (int i = 0; i < count; ++i) {
      PlainJob job;
      for (xmlNodePtr c = found->nodesetval->nodeTab[i]->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        xmlChar* text = xmlNodeGetContent(c);
        job.fields.emplace_back(reinterpret_cast<const char*>(c->name), reinterpret_cast<const char*>(text));
        xmlFree(text);
      }
      jobs.push_back(std::move(job));
    }
    if (jobs.size() != kJobs) state.SkipWithError("reading failed");
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(ctx);
  }
  xmlFreeDoc(doc);
  state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_ReadJobsWithXPath)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ message log

const std::string kRecord = "<soapEnv:Envelope xmlns:soapEnv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<soapEnv:Body><a:Op xmlns:a=\"urn:a\">" + std::string(5, 'x') +
                            "</a:Op></soapEnv:Body></soapEnv:Envelope>";

bool append(NVxmi::detail::CMessageLogFile& log) { return log.append_record(kRecord.data(), kRecord.size()); }

// RECORDS records already in the log (0: no file) before each timed record.
void log_record_after(benchmark::State& state, int records) {
  fd::test::TempDir dir("logbench");
  const std::string path = dir.file("soap.xml");
  const std::string prepared = dir.file("prepared.xml");
  NVxmi::detail::CMessageLogFile log;
  log.set_file_name(path);
  log.set_max_size(NVxmi::detail::kDefaultLogLimit);
  for (int i = 0; i < records; ++i) append(log);
  if (records > 0) std::filesystem::copy_file(path, prepared);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    if (records > 0) std::filesystem::copy_file(prepared, path);
    state.ResumeTiming();
    if (!append(log)) state.SkipWithError("record not written");
  }
  state.counters["log_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_LogFirstRecord(benchmark::State& state) { log_record_after(state, 0); }
// 999 records of about 250 bytes: the 1000th brings the log near 256 KiB.
void BM_LogThousandthRecord(benchmark::State& state) { log_record_after(state, 999); }
BENCHMARK(BM_LogFirstRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogThousandthRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"jobbench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
