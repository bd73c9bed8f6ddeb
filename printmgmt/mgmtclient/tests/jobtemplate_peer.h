// The fixture of the job-template and owner tests against the device
// simulator: one simulator with its HTTPS fronts per test program, release
// holders, and the requests the device served.
#pragma once

#include "NVxmiCommon.h"
#include "body_xpath.h"

#include "fd/devicesim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qvvxmi_test {

template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

inline fd::test::DeviceSimulator& device() {
  static fd::test::DeviceSimulator instance({.tls = true});
  return instance;
}

// "jt0001" ...: identifiers in the device's order.
inline std::string template_id(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "jt%04d", i);
  return text;
}

// The elements of a list, in order.
template <class T>
std::vector<T*> items(IPmcPtrList<T>* list) {
  std::vector<T*> out;
  if (!list) return out;
  IPmcPosition* at = list->create_head_position(nullptr);
  for (T* item; (item = list->get_data(at)) != nullptr; list->get_next(at)) out.push_back(item);
  list->destroy_position(at);
  return out;
}

class DevicePeer : public ::testing::Test {
 protected:
  static constexpr const char* kUser = "admin";
  static constexpr const char* kPassword = "s3cret-Pa55";

  void SetUp() override {
    device().reset();
    device().add_user(kUser, kPassword);
  }

  // The simulator over HTTP without a user (the anonymous path), or over
  // HTTPS with the device's user.
  static Owned<NVxmi::ISoapParameter> parameter(bool tls = false) {
    Owned<NVxmi::ISoapParameter> p(NVxmi::NCommon::create_soap_parameter(nullptr));
    if (tls) {
      using C = fd::test::DeviceSimulator::Certificate;
      p->set_host("127.0.0.1", static_cast<unsigned short>(device().tls_port(C::Trusted)), true);
      p->set_auth_user(kUser);
      p->set_auth_password(kPassword);
    } else {
      p->set_host("127.0.0.1", static_cast<unsigned short>(device().port()), false);
    }
    p->set_timeout(120000);
    return p;
  }

  // The requests the device served (the probes the transport makes without
  // credentials before it sends them are left out).
  static std::vector<fd::test::DeviceRequest> served() {
    std::vector<fd::test::DeviceRequest> out;
    for (auto& r : device().requests())
      if (r.status != 401) out.push_back(std::move(r));
    return out;
  }
};

}  // namespace qvvxmi_test
