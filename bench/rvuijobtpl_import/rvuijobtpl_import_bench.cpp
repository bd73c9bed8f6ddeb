// 100 job-template files of about 200 KB imported into one device's list
// (application only): the plug-in's per-file turn against a bare loop that
// does the same per-file work directly (read, parse with libxml2, Base64 both
// ways with OpenSSL, write the decoded document to a temporary file).  Both
// sides run in the same benchmark iteration; the counter "ratio" is ours
// divided by bare.
#include "JTImportTurn.h"

#include <fd/paths.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <string>
#include <vector>

using qvstd::CQVString;

namespace {

constexpr int kFiles = 100;
constexpr std::size_t kFileSize = 200 * 1024;

// A job template of about kFileSize bytes: the header fixture with a long
// process request.
std::string MakeDocument() {
  std::string doc;
  fd::paths::read_file(FD_SOURCE_DIR "/Common/SDK/TLUtil/tests/data/full_header.xml", doc);
  std::string pad;
  int n = 0;
  while (pad.size() + doc.size() < kFileSize)
    pad += "<jt:Note jt:n=\"" + std::to_string(n++) + "\">destination folder and mail text of the step</jt:Note>\n";
  const std::size_t at = doc.rfind("</soapENV:Body>");
  doc.insert(at, "<jt:Notes>" + pad + "</jt:Notes>\n");
  return doc;
}

class BenchSteps : public rvuijobtpl::JTImportSteps {
 public:
  explicit BenchSteps(std::string folder) : m_folder(std::move(folder)) {}
  CQVString TempFile() override { return fd::paths::make_temp_file(m_folder, "JT", ".xml").c_str(); }
  NRVResult::ECode Supported(const JobTemplateAttr&, bool& supported) override {
    supported = true;
    return NRVResult::kSuccess;
  }
  NRVResult::ECode AdjustMachineOID(const CQVString& path) override {
    return rvuijobtpl::SetFileMachineOID(path, "1.3.6.1.4.1.99999.2.1.1");
  }

 private:
  std::string m_folder;
};

bool BareTurn(const std::string& source, const std::string& folder) {
  std::string text;
  if (!fd::paths::read_file(source, text)) return false;
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (!doc) return false;
  xmlFreeDoc(doc);
  std::vector<unsigned char> encoded(4 * ((text.size() + 2) / 3) + 1);
  const int length = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  std::vector<unsigned char> decoded(encoded.size());
  if (EVP_DecodeBlock(decoded.data(), encoded.data(), length) < 0) return false;
  const std::string temp = fd::paths::make_temp_file(folder, "bare", ".xml");
  const bool ok = fd::paths::write_file_atomic(temp, std::string(text.size(), ' '), 0600);
  ::unlink(temp.c_str());
  return ok;
}

void BM_ImportFiles(benchmark::State& state) {
  // A temporary folder of the benchmark's own: the private temporary folder
  // under the shared one also holds other programs' job-template files, whose
  // names a burst of imports would compete for.
  const std::string own_temp = fd::paths::data_dir() + "/tmp";
  fd::paths::ensure_dir(own_temp);
  ::setenv("TMPDIR", own_temp.c_str(), 1);
  const std::string folder = fd::paths::private_temp_dir() + "/";
  const std::string source_folder = folder + "bench-sources";
  fd::paths::ensure_dir(source_folder);
  const std::string document = MakeDocument();
  std::vector<std::string> sources;
  for (int i = 0; i < kFiles; ++i) {
    sources.push_back(source_folder + "/template" + std::to_string(i) + ".xml");
    fd::paths::write_file_atomic(sources.back(), document, 0600);
  }
  BenchSteps steps(folder);
  double ours_ms = 0, bare_ms = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (const std::string& source : sources) {
      JobTemplateAttr attr;
      if (rvuijobtpl::ImportOneFile(source.c_str(), attr, steps) != NRVResult::kSuccess) {
        state.SkipWithError("import failed");
        return;
      }
      benchmark::DoNotOptimize(attr.strInstructionFile.length());
    }
    auto t1 = std::chrono::steady_clock::now();
    for (const std::string& source : sources)
      if (!BareTurn(source, folder)) {
        state.SkipWithError("bare loop failed");
        return;
      }
    auto t2 = std::chrono::steady_clock::now();
    ours_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bare_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours_ms / runs;
  state.counters["bare_ms"] = bare_ms / runs;
  state.counters["ratio"] = bare_ms > 0 ? ours_ms / bare_ms : 0;
  state.counters["file_kb"] = static_cast<double>(document.size()) / 1024;
  for (const std::string& source : sources) ::unlink(source.c_str());
  ::rmdir(source_folder.c_str());
}
BENCHMARK(BM_ImportFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
