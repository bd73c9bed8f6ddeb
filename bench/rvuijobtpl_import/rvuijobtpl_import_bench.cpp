// 100 job-template files of about 200 KB imported into one device's list
// (application only), against a bare loop that does the same per-file work
// directly (read, parse with libxml2, Base64 both ways with OpenSSL, write
// the decoded document to a temporary file).  Two measures: the plug-in's
// per-file turn alone (device parts faked), and the whole import command of
// a service target (the file and import dialogs answered, the support check
// against the service's data, the new entries in the target's list).  Both
// sides run in the same benchmark iteration; the counter "ratio" is ours
// divided by bare.
#include "JTDialogSeam.h"
#include "JTImportTurn.h"

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvcommon/CRVPropertyMap.h>

#include <device_support.h>

#include <fd/devicesim.h>
#include <fd/paths.h>
#include <fd/ui_test_seam.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <fd/testsupport/own_network.h>
#include <libxml/parser.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;

namespace {

constexpr int kFiles = 100;
constexpr std::size_t kFileSize = 200 * 1024;

// A job template of about kFileSize bytes: the header fixture with a long
// process request; its first machine OID is MACHINE_OID when given.
std::string MakeDocument(const std::string& machine_oid = {}) {
  std::string doc;
  fd::paths::read_file(FD_SOURCE_DIR "/Common/SDK/TLUtil/tests/data/full_header.xml", doc);
  if (!machine_oid.empty()) {
    const std::string fixture_oid = "1.3.6.1.4.1.99999.2.1.1";
    const std::size_t at = doc.find(fixture_oid);
    if (at != std::string::npos) doc.replace(at, fixture_oid.size(), machine_oid);
  }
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
  NRVResult::ECode Supported(const JobTemplateAttr&, const std::vector<CQVString>&, bool& supported) override {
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

// KFILES copies of DOCUMENT in FOLDER (made anew).
std::vector<std::string> WriteSources(const std::string& folder, const std::string& document) {
  fd::paths::ensure_dir(folder);
  std::vector<std::string> sources;
  for (int i = 0; i < kFiles; ++i) {
    sources.push_back(folder + "/template" + std::to_string(i) + ".xml");
    fd::paths::write_file_atomic(sources.back(), document, 0600);
  }
  return sources;
}

void RemoveSources(const std::vector<std::string>& sources, const std::string& folder) {
  for (const std::string& source : sources) ::unlink(source.c_str());
  ::rmdir(folder.c_str());
}

// Our part and the bare loop over the same files, each summed over the
// iterations of a benchmark.
struct Timings {
  double ours_ms = 0;
  double bare_ms = 0;

  // Adds our part (FROM to TO), then runs the bare loop over SOURCES right
  // after it and adds its time; false when a file of the bare loop fails.
  bool Add(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to,
           const std::vector<std::string>& sources, const std::string& folder) {
    for (const std::string& source : sources)
      if (!BareTurn(source, folder)) return false;
    ours_ms += std::chrono::duration<double, std::milli>(to - from).count();
    bare_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - to).count();
    return true;
  }

  void Report(benchmark::State& state, std::size_t file_size) const {
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_ms / runs;
    state.counters["bare_ms"] = bare_ms / runs;
    state.counters["ratio"] = bare_ms > 0 ? ours_ms / bare_ms : 0;
    state.counters["file_kb"] = static_cast<double>(file_size) / 1024;
  }
};

// The plug-in's turn of each file, the device parts faked.
void BM_ImportTurn(benchmark::State& state) {
  const std::string folder = fd::paths::private_temp_dir() + "/";
  const std::string source_folder = folder + "bench-sources";
  const std::string document = MakeDocument();
  const std::vector<std::string> sources = WriteSources(source_folder, document);
  BenchSteps steps(folder);
  Timings timings;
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
    if (!timings.Add(t0, std::chrono::steady_clock::now(), sources, folder)) {
      state.SkipWithError("bare loop failed");
      return;
    }
  }
  timings.Report(state, document.size());
  RemoveSources(sources, source_folder);
}
BENCHMARK(BM_ImportTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole import command of a service target over a managed device of the
// test support (target, device-type and settings managers, SNMP agent,
// device simulator with no job template), with the service's data: all files
// chosen in the file dialog, "application only" pressed in the import
// dialog.  The entries added are undone after each iteration.
void BM_ImportCommand(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "rvuijobtpl_import_bench";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);

  auto world = std::make_unique<rvdevice_test::DeviceWorld>("127.0.4.81");
  world->device().seed(R"({"JobTemplate": {"templates": [], "next_id": 1},
      "User": {"users": [{"id": "admin"}]},
      "StatusConfig": {"objects": [{"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
                                    "attributes": [{"name": "TallyonMode", "value": "Off"}]}]}})");
  const std::filesystem::path data = std::filesystem::path(world->folder()) / "Plugin" / "DeviceSettingJobTemplate";
  std::filesystem::create_directories(data);
  for (const auto& file : std::filesystem::directory_iterator(RVUIJOBTPL_TEST_DATA))
    std::filesystem::copy_file(file.path(), data / file.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  auto* service = new CRVDSJTService();
  qvstd::CQVString data_folder = (world->folder() + "/").c_str();
  IRVServiceTarget* added = nullptr;
  CRVDSJTServiceTarget* target = nullptr;
  if (service->Initialize(data_folder, nullptr) == NRVResult::kSuccess &&
      service->AddServiceTarget(world->AddTarget(rvdevice_test::kTypeV3).c_str(), IRVServiceTarget::Other, false,
                                added) == NRVResult::kSuccess)
    target = dynamic_cast<CRVDSJTServiceTarget*>(added);
  if (!target || target->GetAllJobTemplate() != NRVResult::kSuccess) {
    state.SkipWithError("no service target");
    service->destroy();
    return;
  }

  const std::string folder = fd::paths::private_temp_dir() + "/";
  const std::string source_folder = folder + "bench-command-sources";
  const std::string document = MakeDocument(rvdevice_test::kTypeV3);
  const std::vector<std::string> sources = WriteSources(source_folder, document);
  std::string chosen;
  for (const std::string& source : sources) chosen += (chosen.empty() ? "" : "\n") + source;
  Timings timings;
  for (auto _ : state) {
    fd::ui::FileDialogAnswerer files({chosen});
    fd::ui::BoxAnswerer boxes({}, fd::ui::IDYES);
    rvuijobtpl::testing::JTDialogAnswerer dialog([](int, QDialog* d) {
      if (auto* application_only = d->findChild<QPushButton*>("1054")) application_only->click();
      return 0;
    });
    auto t0 = std::chrono::steady_clock::now();
    const NRVResult::ECode rc = target->ImportJobTemplate();
    auto t1 = std::chrono::steady_clock::now();
    if (rc != NRVResult::kSuccess || target->GetJobTemplateList()->count() != static_cast<unsigned>(kFiles)) {
      state.SkipWithError("import command failed");
      break;
    }
    if (!timings.Add(t0, t1, sources, folder)) {
      state.SkipWithError("bare loop failed");
      break;
    }
    target->UndoChanges();
  }
  timings.Report(state, document.size());
  RemoveSources(sources, source_folder);
  service->destroy();
}
BENCHMARK(BM_ImportCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The device's SNMP agent listens on port 161, which only root may open:
// the benchmark runs in a network namespace of its own, where it may.
int main(int argc, char** argv) {
  int status = 0;
  if (fd::test::rerun_main_in_own_network_namespace(argc, argv, "the job-template import benchmark", &status)) return status;
  // A temporary folder of the benchmark's own: the private temporary folder
  // under the shared one also holds other programs' job-template files, whose
  // names a burst of imports would compete for.
  const std::string own_temp = fd::paths::data_dir() + "/tmp";
  fd::paths::ensure_dir(own_temp);
  ::setenv("TMPDIR", own_temp.c_str(), 1);
  ::setenv("FLEETDESK_SHAREDIR", RV_DEVICE_TEST_SHARE, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
