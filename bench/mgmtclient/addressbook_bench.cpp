// Reading a device's address book through the paging client (10,000 mail
// entries from the device simulator, windows of 100) against bare libcurl
// posting the same window requests and libxml2 reading every entry's fields
// from the answers, in one run.
#include "bare_post.h"

#include "NVxmiCommon.h"

#include "fd/devicesim.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 10000;
constexpr unsigned long kWindow = 100;

// Returns the one simulator of the process. The static flag runs the seeding lambda exactly once,
// on the first call, so callers touch device() ahead of their timed loop to keep this cost out of
// it.
fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance;
  static bool ready = [] {
    std::string json = R"({"AddressBook": {"entries": [)";
    for (int i = 0; i < kEntries; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "ab%05d", i);
      // The separator is empty for the first entry only, which keeps the JSON array valid.
      json += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "type": "mail", "name": "Name )" +
              std::to_string(i) + R"(", "key": "k", "details": [["MailAddress", "user)" + std::to_string(i) +
              R"(@example.test", {}], ["CertificateIdentifier", "c1", {"status": "valid"}]]})";
    }
    instance.seed(json + "]}}");
    return true;
  }();
  (void)ready;
  return instance;
}

// Reads every entry with the paging client; the number read.
unsigned long read_with_client() {
  NVxmi::ISoapParameter* p = NVxmi::NCommon::create_soap_parameter(nullptr);
  p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
  p->set_timeout(120000);
  NVxmi::IAddressBookManagement* m = NVxmi::NCommon::create_addressbook_management_split(p, nullptr, kWindow);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IAddressEntry>* read = nullptr;
  // Stays 0 when the read fails, so the caller's comparison with kEntries reports the failure. The
  // list is released only after a successful read.
  unsigned long n = 0;
  if (m->get_address(nullptr, nullptr, nullptr, &read, &fault) == 0) {
    n = read->get_count();
    read->release();
  }
  m->release();
  p->release();
  return n;
}

void BM_ClientReadsAddressBook(benchmark::State& state) {
  device();
  for (auto _ : state) {
    if (read_with_client() != kEntries) state.SkipWithError("not every entry was read");
  }
  device().clear_requests();
}

// Records the window requests of one untimed client read and replays them, so both sides ask the
// device for the same data. The requests are copied before the simulator's record is cleared.
void BM_BareLibraries(benchmark::State& state) {
  device().clear_requests();
  read_with_client();
  const std::vector<fd::test::DeviceRequest> windows = device().requests();
  device().clear_requests();
  const std::string ns = device().service_namespace("/2003/12/vxm/management/addressBook");
  for (auto _ : state) {
    long entries = 0;
    for (const fd::test::DeviceRequest& sent : windows) {
      std::string answer;
      if (!bench_mgmt::post_like_client(device().url(sent.path), sent.header("SOAPAction"), sent.body, answer))
        state.SkipWithError("post failed");
      xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
      xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
      // XPath 1.0 has no default namespace, so the expression can match these elements only
      // through a registered prefix.
      xmlXPathRegisterNs(ctx, BAD_CAST "vxm", BAD_CAST ns.c_str());
      xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//vxm:GetAddressResponse/vxm:Address", ctx);
      int n = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
      // Every field and detail value of an entry read as text.
      for (int i = 0; i < n; ++i) {
        // Whitespace between elements appears as text nodes and is skipped. xmlNodeGetContent
        // returns a fresh copy that must be freed, and DoNotOptimize keeps the otherwise unused
        // reads from being removed.
        for (xmlNodePtr f = found->nodesetval->nodeTab[i]->children; f; f = f->next) {
          if (f->type != XML_ELEMENT_NODE) continue;
          xmlChar* text = xmlNodeGetContent(f);
          benchmark::DoNotOptimize(text);
          xmlFree(text);
          for (xmlNodePtr d = f->children; d; d = d->next) {
            if (d->type != XML_ELEMENT_NODE) continue;
            xmlChar* value = xmlNodeGetContent(d);
            benchmark::DoNotOptimize(value);
            xmlFree(value);
          }
        }
      }
      // Counts shared entries twice. 101 windows of 100 that overlap by one give 10,100 entries,
      // and 10,100 - 101 + 1 = 10,000, which the check below requires.
      entries += n;
      // The result points into the document's nodes, so it is freed before the document.
      xmlXPathFreeObject(found);
      xmlXPathFreeContext(ctx);
      xmlFreeDoc(doc);
    }
    // The windows overlap by one entry each.
    if (entries - static_cast<long>(windows.size()) + 1 < kEntries) state.SkipWithError("entries missing");
  }
  device().clear_requests();
}

// Each side is measured for at least five seconds.
BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ClientReadsAddressBook)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"addressbookbench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  // Set up once before any benchmark runs, so that the curl_easy_init calls in the loops do not
  // trigger global initialisation.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
