// ListValidCertificates over an address book of 1000 certificate files
// against a bare OpenSSL loop that reads each file and checks its end of
// validity.  The certificates are made once by openssl: 10 distinct ones,
// each stored in 100 files.
#include <tlui/security/TLECertificateEntry.h>

#include "cert_fixture.h"

#include <fd/testsupport.h>

#include <benchmark/benchmark.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 1000;

// The folder member is initialised before the constructor body runs, although it is declared below
// it, so the body can already use it.
struct Store {
  Store() {
    std::filesystem::create_directories(dir.file("ca"));
    std::filesystem::create_directories(dir.file("stores/AddressBook"));
    fd::test::CertFactory factory(dir.file("ca"));
    std::vector<std::string> pems;
    for (int i = 0; i < 10; ++i)
      pems.push_back(factory.issue(fd::test::cert_for("/CN=Person " + std::to_string(i),
                                                      "p" + std::to_string(i) + "@example.com"),
                                   dir.file("ca/p" + std::to_string(i) + ".pem")));
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      // The zero-padded number makes the order by name equal the order by number for all 1000
      // files.
      std::snprintf(name, sizeof name, "stores/AddressBook/c%04d.pem", i);
      // File i holds certificate i % 10, so c0013.pem has the text of certificate 3.
      fd::test::write_text(dir.file(name), pems[i % pems.size()]);
    }
    // Names the parent folder; AddressBook is a store inside it.
    setenv("FLEETDESK_CERTSTORE", dir.file("stores").c_str(), 1);
  }
  fd::test::TempDir dir{"certbench"};
};

// The store is built on the first call and shared afterwards. Each benchmark calls this before its
// timed loop, which keeps the making of certificates out of the measurements.
Store& TheStore() {
  static Store store;
  return store;
}

void BM_ListValidCertificates(benchmark::State& state) {
  TheStore();
  for (auto _ : state) {
    std::vector<TLUI::NLogic::TLECertificateEntry> entries;
    int count = TLUI::NLogic::TLECertificateEntry::ListValidCertificates(0x0100, entries);
    // Counts files, not distinct certificates: the 100 copies of each of the 10 must all be
    // listed.
    if (count != kFiles) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_OpensslReadAndCheckDates(benchmark::State& state) {
  std::string folder = TheStore().dir.file("stores/AddressBook");
  for (auto _ : state) {
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    // Skips "." and "..", which readdir also returns.
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') files.emplace_back(entry->d_name);
    closedir(dir);
    // readdir promises no order; sorting makes the reading order the same in each run.
    std::sort(files.begin(), files.end());
    int valid = 0;
    for (const auto& file : files) {
      FILE* in = std::fopen((folder + "/" + file).c_str(), "rb");
      // A file that cannot be opened or parsed is passed over here and shows up as a wrong count
      // after the loop.
      if (!in) continue;
      X509* x509 = PEM_read_X509(in, nullptr, nullptr, nullptr);
      std::fclose(in);
      if (!x509) continue;
      // The result is positive when the end of validity lies in the future and 0 when the time
      // cannot be read, so such a certificate does not count as valid. The time belongs to the
      // certificate and must be compared before it is freed.
      if (X509_cmp_current_time(X509_get0_notAfter(x509)) > 0) ++valid;
      X509_free(x509);
    }
    if (valid != kFiles) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// The platform store alone: reading and decoding the folder.
void BM_StoreOpen(benchmark::State& state) {
  TheStore();
  // Acquired outside the loop, so the time covers opening the store but not getting the context.
  auto context = fd::certstore::Context::acquire();
  for (auto _ : state) {
    auto store = fd::certstore::Store::open(*context, "AddressBook");
    if (!store || store->certificates().size() != kFiles) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// Builds 1000 entries from the same text in each iteration, so its items per second compare with
// the benchmarks that go through 1000 files. Reading the store and encoding the text happen before
// the timing.
void BM_EntryFromText(benchmark::State& state) {
  TheStore();
  auto context = fd::certstore::Context::acquire();
  auto store = fd::certstore::Store::open(*context, "AddressBook");
  std::string text = pki::Certificate(store->certificates()[0]).getBase64();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      TLUI::NLogic::TLECertificateEntry entry(text);
      benchmark::DoNotOptimize(entry.IsExpired());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListValidCertificates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslReadAndCheckDates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
