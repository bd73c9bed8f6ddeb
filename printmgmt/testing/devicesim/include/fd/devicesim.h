// The simulated device of the tests: its SOAP management service on
// loopback, started and stopped with the test (README.md beside this
// library tells how the simulator works and how a service is added).
//
//   fd::test::DeviceSimulator device;
//   device.add_user("admin", "secret");
//   device.seed(R"({"ServiceState": {"operating": false}})");
//   device.answer_next(fd::test::DeviceAnswer::status(503));
//   ... the code under test posts to device.url("/vxm/Management/ServiceState") ...
//   auto requests = device.requests();
#pragma once

#include "fd/testsupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fd::test {

// One request the device received.
struct DeviceRequest {
  int status = 0;  // what the device answered; 0 when it dropped the connection
  std::string method;
  std::string path;  // as in the request line, e.g. "/vxm/Management/Anonymous/ServiceState"
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::string body;

  // The value of the header NAME (any letter case); empty when absent.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

// An answer the device gives to the next request its service would serve
// (requests refused for their credentials or their path do not take it).
class DeviceAnswer {
 public:
  // HTTP STATUS with BODY as it stands (any text, XML or not).
  static DeviceAnswer status(int status, const std::string& body = {},
                             const std::string& content_type = "text/xml; charset=utf-8");
  // A body that is not XML, with status 200.
  static DeviceAnswer not_xml(const std::string& body = "this is not <xml");
  // A SOAP 1.1 fault: faultcode "soapEnv:" + CODE, faultstring REASON and a
  // detail element holding DETAIL_XML as it stands.
  static DeviceAnswer fault11(const std::string& code, const std::string& reason, const std::string& detail_xml);
  // A SOAP 1.1 fault without a detail element.
  static DeviceAnswer fault11_without_detail(const std::string& code, const std::string& reason);
  // A fault as the devices send it: a SOAP 1.1 fault whose detail holds the
  // SOAP 1.2 Code (Value "env:" + CODE, Subcode/Value SUBCODE) and Reason
  // elements, followed by DETAIL_XML.
  static DeviceAnswer fault12(const std::string& code, const std::string& subcode, const std::string& reason,
                              const std::string& detail_xml = {});
  // A whole SOAP 1.2 envelope with a 1.2 fault (application/soap+xml).
  static DeviceAnswer fault12_envelope(const std::string& code, const std::string& subcode, const std::string& reason,
                                       const std::string& detail_xml = {});
  // The service's own answer, after a delay.
  static DeviceAnswer delay(std::chrono::milliseconds delay);
  // The connection closed without an answer (RESET: with a TCP reset).
  static DeviceAnswer drop(bool reset = false);

  // Waits DELAY before answering (any kind of answer).
  DeviceAnswer& after(std::chrono::milliseconds delay);
  // The same answer for the next COUNT requests.
  DeviceAnswer& times(int count);
  // With status: the HTTP status of a fault answer (500 unless set).
  DeviceAnswer& with_status(int status);

  std::string json() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;  // name, JSON value
  void set(const std::string& name, const std::string& json_value);
};

// A JSON string literal of TEXT, for seeds written by hand.
std::string json_string(const std::string& text);

class DeviceSimulator {
 public:
  // Starts the simulator on a free port of 127.0.0.1 (and the same port of
  // [::1] when the machine has it); throws when it cannot be started.
  DeviceSimulator();
  ~DeviceSimulator();
  DeviceSimulator(const DeviceSimulator&) = delete;
  DeviceSimulator& operator=(const DeviceSimulator&) = delete;

  int port() const { return port_; }
  bool has_ipv6() const { return ipv6_; }
  // "http://127.0.0.1:<port>" + PATH.
  std::string url(const std::string& path = {}) const;
  // "http://[::1]:<port>" + PATH.
  std::string url6(const std::string& path = {}) const;
  // The namespace base the device expects (the product's setting).
  const std::string& namespace_base() const { return namespace_base_; }
  // namespace base + PATH, e.g. service_namespace("/2003/12/vxm/management/state").
  std::string service_namespace(const std::string& path) const { return namespace_base_ + path; }
  std::string folder() const { return dir_.path(); }

  // Merges the JSON object SEED into the device's store (objects merged
  // key by key, anything else replaced).
  void seed(const std::string& json);
  // A user the device accepts with Basic authentication.
  void add_user(const std::string& user, const std::string& password);
  // The JSON text of the store's value at KEY ("ServiceState.operating",
  // list items by number: "ServiceState.operations.0.state"); empty when absent.
  std::string value(const std::string& key);

  void answer_next(const DeviceAnswer& answer);
  // Scripted answers not yet given.
  int pending_answers();

  // Every request received since the start or the last clear, oldest first.
  std::vector<DeviceRequest> requests();
  void clear_requests();
  // Back to the store of a fresh device: no users, no scripted answers, no requests.
  void reset();

 private:
  std::string control(const std::string& method, const std::string& target, const std::string& body = {});

  TempDir dir_{"devicesim"};
  int port_ = 0;
  int control_port_ = 0;
  bool ipv6_ = false;
  std::string namespace_base_;
  Process process_;
};

}  // namespace fd::test
