// Keyword lookups of the identifier table, and URL encoding against libcurl.
//
// The keyword lookups run over every entry of the table through the hashed
// indexes; the linear and ordered-map variants are the baselines they
// replace.  Encode/Decode of a 1 KB URL run beside curl_easy_escape and
// curl_easy_unescape in the same program.
#include "TLAttributeMetaImpl.h"
#include "TLOIDTable.h"

#include <TLCore/TLUriUtil.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using TLCore::TLAttributeMetaImpl;
using TLCore::TLOIDs;
using TLCore::TLOIDTable;

// Each entry's keyword with the occurrence that finds exactly that entry.
struct Query {
  std::string text;
  int n;
  TLOIDs id;
};

std::vector<Query> AllQueries() {
  std::vector<Query> queries;
  std::map<std::string, int> seen;
  for (const auto& entry : TLOIDTable::Instance().Entries()) {
    queries.push_back({entry.keyword, seen[entry.keyword]++, entry.id});
  }
  return queries;
}

void BM_KeywordByText(benchmark::State& state) {
  auto queries = AllQueries();
  for (auto _ : state) {
    for (const Query& q : queries) {
      benchmark::DoNotOptimize(TLAttributeMetaImpl::StringToOID(q.text.c_str(), q.n));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(queries.size()));
}
BENCHMARK(BM_KeywordByText);

// The scan in identifier order that the hashed index replaces.
void BM_KeywordByTextLinearScan(benchmark::State& state) {
  auto queries = AllQueries();
  const auto& entries = TLOIDTable::Instance().Entries();
  for (auto _ : state) {
    for (const Query& q : queries) {
      int matches = 0;
      TLOIDs found = TLCore::eOIDNone;
      for (const auto& entry : entries) {
        if (std::strcmp(entry.keyword, q.text.c_str()) == 0 && matches++ == q.n) {
          found = entry.id;
          break;
        }
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(queries.size()));
}
BENCHMARK(BM_KeywordByTextLinearScan);

void BM_KeywordById(benchmark::State& state) {
  auto queries = AllQueries();
  for (auto _ : state) {
    for (const Query& q : queries) benchmark::DoNotOptimize(TLAttributeMetaImpl::OIDToString(q.id));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(queries.size()));
}
BENCHMARK(BM_KeywordById);

void BM_KeywordByIdOrderedMap(benchmark::State& state) {
  auto queries = AllQueries();
  std::map<int, const char*> ordered;
  for (const auto& entry : TLOIDTable::Instance().Entries()) ordered[entry.id] = entry.keyword;
  for (auto _ : state) {
    for (const Query& q : queries) benchmark::DoNotOptimize(ordered.find(q.id)->second);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(queries.size()));
}
BENCHMARK(BM_KeywordByIdOrderedMap);

// A 1 KB URL with a path of mixed ASCII, blanks and UTF-8 text.
std::string OneKilobyteUrl() {
  std::string url = "ftp://user@files.example.lan:2121/share/";
  const std::string piece = "report 2026 \xE3\x81\x82\xE3\x81\x84/";
  while (url.size() < 1024) url += piece;
  url.resize(1024);
  return url;
}

void BM_Encode1K(benchmark::State& state) {
  std::string url = OneKilobyteUrl();
  for (auto _ : state) benchmark::DoNotOptimize(TLUriUtil::Encode(url, false));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(url.size()));
}
BENCHMARK(BM_Encode1K);

void BM_CurlEscape1K(benchmark::State& state) {
  std::string url = OneKilobyteUrl();
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    char* out = curl_easy_escape(curl, url.data(), static_cast<int>(url.size()));
    benchmark::DoNotOptimize(out);
    curl_free(out);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(url.size()));
}
BENCHMARK(BM_CurlEscape1K);

void BM_Decode1K(benchmark::State& state) {
  std::string encoded = TLUriUtil::Encode(OneKilobyteUrl(), true);
  for (auto _ : state) benchmark::DoNotOptimize(TLUriUtil::Decode(encoded));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(encoded.size()));
}
BENCHMARK(BM_Decode1K);

void BM_CurlUnescape1K(benchmark::State& state) {
  std::string encoded = TLUriUtil::Encode(OneKilobyteUrl(), true);
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    int length = 0;
    char* out = curl_easy_unescape(curl, encoded.data(), static_cast<int>(encoded.size()), &length);
    benchmark::DoNotOptimize(out);
    curl_free(out);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(encoded.size()));
}
BENCHMARK(BM_CurlUnescape1K);

}  // namespace
