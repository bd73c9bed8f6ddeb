// A SOAP connector for tests and the fuzzer: it records the properties the
// client puts on it and the request it posts, and answers from a script;
// and a state object that uses it and a name resolver of the test's own.
#pragma once

#include "jobtemplate.h"
#include "jobtemplate_owner.h"
#include "state_management.h"

#include <NSoapToolKit.h>

#include <map>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace qvvxmi_test {

// What one EndMessage does.
struct Answer {
  long code = 0;       // returned, or thrown when `thrown`
  long status = 200;
  std::string body;
  bool thrown = false;
};

// One posted request as the connector saw it.
struct Sent {
  std::vector<std::pair<std::string, std::string>> properties;  // in order
  std::string body;
  std::string property(const std::string& name) const {
    for (const auto& [n, v] : properties)
      if (n == name) return v;
    return "<absent>";
  }
};

struct Script {
  std::deque<Answer> answers;
  std::vector<Sent> sent;
  int connectors = 0;
};

class FakeConnector final : public NSoapToolKit::ISoapConnector {
 public:
  explicit FakeConnector(Script& script) : script_(script), request_(NHttp::create_http_buffer(true)) {}
  ~FakeConnector() override { request_->destroy(); }
  void destroy() override { delete this; }
  long Connect() override { return 0; }
  NSoapToolKit::CSoapVariant GetProperty(const char*) override { return {}; }
  long PutProperty(const char* name, long value) override {
    sent_.properties.emplace_back(name, std::to_string(value));
    return 0;
  }
  long PutProperty(const char* name, const char* value) override {
    sent_.properties.emplace_back(name, value);
    return 0;
  }
  long BeginMessage() override { return 0; }
  long EndMessage(long* status) override {
    sent_.body.assign(request_->data() ? request_->data() : "", request_->length());
    script_.sent.push_back(sent_);
    Answer a = script_.answers.empty() ? Answer{} : script_.answers.front();
    if (!script_.answers.empty()) script_.answers.pop_front();
    response_ = a.body;
    *status = a.status;
    if (a.thrown) throw NSoapToolKit::CSoapError(a.code, a.status);
    return a.code;
  }
  NHttp::IHttpBuffer* GetRequestBuffer() override { return request_; }
  const char* GetResponseBuffer() override { return response_.c_str(); }
  long AddRef() override { return ++count_; }
  long Release() override {
    long left = --count_;
    if (left == 0) delete this;
    return left;
  }

 private:
  Script& script_;
  NHttp::IHttpBuffer* request_;
  Sent sent_;
  std::string response_;
  long count_ = 1;
};

// The state object with the connector and the name resolver replaced.
class TestState final : public NVxmi::detail::CStateManagement {
 public:
  TestState(const NVxmi::ISoapParameter& parameter, Script& script) : script_(script) {
    initialize(parameter, kServiceName, true);
  }
  ~TestState() override = default;

  std::map<std::string, std::string> reverse;                // address -> name
  std::map<std::string, std::vector<std::string>> forward;   // name -> addresses
  using CManagementBase::endpoint_url;

 protected:
  NVxmi::detail::ConnectorPtr create_connector() override {
    ++script_.connectors;
    return NVxmi::detail::ConnectorPtr(new FakeConnector(script_));
  }
  bool reverse_resolve(const std::string& address, std::string& name) override {
    auto it = reverse.find(address);
    if (it == reverse.end()) return false;
    name = it->second;
    return true;
  }
  bool resolve(const std::string& host, std::vector<std::string>& addresses) override {
    auto it = forward.find(host);
    if (it == forward.end()) return false;
    addresses = it->second;
    return true;
  }

 private:
  Script& script_;
};

// A management object of class OBJECT whose requests go to the script.
template <class Object>
class Scripted final : public Object {
 public:
  Scripted(const NVxmi::ISoapParameter& parameter, Script& script) : script_(script) {
    this->initialize(parameter, Object::kServiceName, true);
  }

 protected:
  NVxmi::detail::ConnectorPtr create_connector() override {
    ++script_.connectors;
    return NVxmi::detail::ConnectorPtr(new FakeConnector(script_));
  }

 private:
  Script& script_;
};

}  // namespace qvvxmi_test
