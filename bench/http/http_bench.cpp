// Cost of the HTTP client over the bare transport library: each iteration
// posts 1000 bodies of 4 KB, one after the other, to nginx on loopback.
#include "NHttp.h"

#include "fd/log/settings.h"
#include "fd/testsupport.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Posts the same body to a local nginx through libcurl directly and through the two back ends of
// NHttp, so that the differences in time are the client's own cost. The server starts on first
// use, before a timed loop begins, and is shared by all the benchmarks. Each loop keeps one handle
// or target for its whole run but sets up every request anew. The back-end runs also choose the
// journal's levels before they create their target.
constexpr int kPosts = 1000;
const std::string kBody(4096, 'x');

// Members are destroyed in reverse order, so the process goes before the folder that holds its
// configuration and logs. The port is chosen before the constructor's body writes it into the
// configuration.
struct Nginx {
  fd::test::TempDir dir{"httpbench"};
  fd::test::Process process;
  int port = fd::test::free_port();
  Nginx() {
    const std::string d = dir.path();
    // Without daemon and master process, the started process is the server itself. The high
    // keepalive_requests lets one connection carry all 5,000 posts of a run, and the temporary
    // paths keep nginx inside its own folder.
    fd::test::write_text(d + "/nginx.conf",
                         "daemon off;\nmaster_process off;\npid " + d + "/nginx.pid;\nerror_log " + d + "/error.log;\n"
                         "events { worker_connections 64; }\n"
                         "http {\n  access_log off;\n  keepalive_requests 1000000;\n"
                         "  client_body_temp_path " + d + "/body;\n  proxy_temp_path " + d + "/proxy;\n"
                         "  fastcgi_temp_path " + d + "/fastcgi;\n  uwsgi_temp_path " + d + "/uwsgi;\n"
                         "  scgi_temp_path " + d + "/scgi;\n"
                         "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n"
                         "    location = /post { return 200 \"posted\"; }\n  }\n}\n");
    process = fd::test::Process({fd::test::find_program("nginx"), "-p", d, "-e", d + "/error.log", "-c",
                                 d + "/nginx.conf"}, d + "/nginx.out");
    // Waits until the port accepts connections, so the first post cannot arrive too early.
    if (!fd::test::wait_for_tcp(port)) throw std::runtime_error("nginx did not start");
  }
};

Nginx& nginx() {
  static Nginx instance;
  return instance;
}

// Returning the full size tells libcurl that the data was taken; a smaller number would abort the
// transfer. Without a callback the replies would go to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_BareLibcurl(benchmark::State& state) {
  std::string url = "http://127.0.0.1:" + std::to_string(nginx().port) + "/post";
  CURL* h = curl_easy_init();
  // A header with no value removes the Expect header that libcurl may add to larger posts, and
  // with it the wait for an interim reply.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  for (auto _ : state) {
    for (int i = 0; i < kPosts; ++i) {
      // Reset clears the options but keeps the open connection, so each post pays for setting its
      // options and not for a new connection.
      curl_easy_reset(h);
      curl_easy_setopt(h, CURLOPT_URL, url.c_str());
      // libcurl does not copy this body, so it must outlive the transfer; the constant does.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, kBody.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(kBody.size()));
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
      long status = 0;
      if (curl_easy_perform(h) != CURLE_OK || curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
          status != 200)
        state.SkipWithError("post failed");
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
}

void post_through(benchmark::State& state, int application_type) {
  NHttp::IHttpParameter* param = NHttp::create_http_parameter();
  param->set_application_type(application_type);
  NHttp::IHttpTarget* target = NHttp::create_http_target("127.0.0.1", static_cast<uint16_t>(nginx().port), param);
  param->destroy();
  if (!target) {
    state.SkipWithError("no target");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kPosts; ++i) {
      NHttp::IHttpRequest* request = target->create_request("POST", "/post", nullptr);
      request->set_request_header("Content-Type", "text/xml; charset=utf-8");
      long status = 0;
      // Stays null when send fails or the status is not 200, because the condition stops before
      // the body is fetched; hence the test before destroy.
      NHttp::IHttpBuffer* body = nullptr;
      if (request->send(kBody.data(), kBody.size(), &status, 0, nullptr, 0) != 0 || status != 200 ||
          request->get_response_body(&body) != 0)
        state.SkipWithError("post failed");
      if (body) body->destroy();
      request->destroy();
    }
  }
  target->destroy();
}

// The client's journal at the level given by the argument: 16 writes every
// record (the default), 4 the informational ones and above.
void set_journal(benchmark::State& state) {
  fd::log::Settings settings;
  // For a power of two this sets the level's bit and all bits below it: 16 gives 31 and 4 gives 7.
  settings.levels = static_cast<unsigned>(state.range(0)) * 2 - 1;
  fd::log::bind_settings("pm_http.log", fd::log::fixed_settings(settings));
}

void BM_RuntimeBackEnd(benchmark::State& state) {
  set_journal(state);
  post_through(state, NHttp::APPLICATION_TYPE_RUNTIME);
}
void BM_LinkedBackEnd(benchmark::State& state) {
  set_journal(state);
  post_through(state, NHttp::APPLICATION_TYPE_LINKED);
}

BENCHMARK(BM_BareLibcurl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RuntimeBackEnd)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(16)->Arg(4);
BENCHMARK(BM_LinkedBackEnd)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(16)->Arg(4);
// The baseline once more after the back ends: a gap between its two results shows how far the
// machine's speed drifted meanwhile.
BENCHMARK(BM_BareLibcurl)->Unit(benchmark::kMillisecond)->Iterations(5)->Name("BM_BareLibcurl/again");

}  // namespace

int main(int argc, char** argv) {
  // Logs of the run stay in a private folder.
  fd::test::TempDir logs{"httpbench-data"};
  ::setenv("XDG_DATA_HOME", logs.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", logs.path().c_str(), 1);
  // Done once before any handle exists; otherwise the first curl_easy_init would do it.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
