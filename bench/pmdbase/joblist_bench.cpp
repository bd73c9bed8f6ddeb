// A job list's lookup by job client id over 1000 refreshed jobs, the match
// last, against a loop comparing the same 1000 texts kept in a vector.
// Each job answers the lookup with a fresh result list (a copy of its
// cached entry), which is what the lookup costs beyond the comparison.
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kJobs = 1000;

std::string client_id(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "client-%04d", i);
  return text;
}

// A job whose client id is known without reading the device.
class BenchJob final : public CPmdPrinterJob {
 public:
  explicit BenchJob(int i) : CPmdPrinterJob(nullptr, CLASS_PRINT_JOB), m_client(client_id(i)) {}
  long clone(IPmdJob**) const override { return -5; }
  long is_same_job(const IPmdJob*, NPmdJob::EIsSame*) const override { return -5; }
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>*, IPmaDataAccess*,
                                       IPmaDataAccess*) const override {
    return 0;
  }
  // What a refresh that needs no device variable ends with.
  long set_property_for_refresh(IPmcPtrList<unsigned long>*, const IPmaDataAccess*) override {
    auto* fresh = pmd_create_get_property_result_list();
    CGetPropertyResult r;
    r.id = NPmdJob::JOB_CLIENT_ID;
    r.data = CPropertyCommon::CData::text(m_client.data(), static_cast<unsigned long>(m_client.size()));
    fresh->add_tail(&r);
    replace_cache(fresh);
    return 0;
  }
  const char* get_instanceId() const override { return m_client.c_str(); }
  long add_supported_property_entries(IPmcPtrList<CSupportedProperty>*) const override { return 0; }

 private:
  std::string m_client;
};

void BM_JobListFindByJobClientId(benchmark::State& state) {
  auto* list = new CPmdPrinterJobList(nullptr);
  auto* ids = pmd_create_property_id_list();
  unsigned long id = NPmdJob::JOB_CLIENT_ID;
  ids->add_tail(&id);
  for (int i = 0; i < kJobs; ++i) {
    auto* job = new BenchJob(i);
    job->set_property_for_refresh(ids, nullptr);
    list->add_tail(job);
  }
  const std::string wanted = client_id(kJobs - 1);
  for (auto _ : state) {
    IPmdJob* found = nullptr;
    if (list->find_by_job_client_id(wanted.c_str(), &found) != 0 || found == nullptr) state.SkipWithError("no match");
    benchmark::DoNotOptimize(found);
  }
  ids->release();
  list->release();
}
BENCHMARK(BM_JobListFindByJobClientId);

void BM_VectorOfTextsCompare(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < kJobs; ++i) texts.push_back(client_id(i));
  const std::string wanted = client_id(kJobs - 1);
  for (auto _ : state) {
    const std::string* found = nullptr;
    const std::size_t length = std::strlen(wanted.c_str());
    for (const std::string& t : texts) {
      if (t.size() == length && std::memcmp(t.data(), wanted.c_str(), length) == 0) {
        found = &t;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_VectorOfTextsCompare);

}  // namespace

BENCHMARK_MAIN();
