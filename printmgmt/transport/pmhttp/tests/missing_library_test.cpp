// A machine without the runtime-bound transport library: application type 1
// gives no target, any type but 1 and 2 falls back to the linked back end.
#include "NHttp.h"
#include "curl_api.h"

#include <gtest/gtest.h>

namespace {

TEST(MissingLibrary, RuntimeBackEndIsAbsentAndOthersFallBack) {
  NHttp::detail::set_runtime_library_names({"libpmhttp-absent.so.4", "libpmhttp-absent.so"});
  NHttp::IHttpParameter* p = NHttp::create_http_parameter();
  p->set_application_type(1);
  EXPECT_EQ(NHttp::create_http_target("127.0.0.1", 80, p), nullptr);
  p->set_application_type(0);
  NHttp::IHttpTarget* t = NHttp::create_http_target("127.0.0.1", 80, p);
  ASSERT_NE(t, nullptr);
  NHttp::IHttpRequest* r = t->create_request("GET", "/", nullptr);
  ASSERT_NE(r, nullptr);
  r->destroy();
  t->destroy();
  p->destroy();
}

TEST(MissingLibrary, LoaderTellsAMissingFileFromABrokenLibrary) {
  NHttp::detail::CurlApi api;
  void* handle = nullptr;
  EXPECT_EQ(NHttp::detail::load_curl_library({"libpmhttp-absent.so.4"}, api, &handle), -5);
  EXPECT_EQ(handle, nullptr);
  // A library that loads but lacks the entry points.
  EXPECT_EQ(NHttp::detail::load_curl_library({"libpmhttp-absent.so.4", "libz.so.1"}, api, &handle), -10);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(api.easy_init, nullptr);
  EXPECT_EQ(NHttp::detail::load_curl_library({"libcurl.so.4"}, api, &handle), 0);
  EXPECT_NE(api.easy_perform, nullptr);
}

}  // namespace
