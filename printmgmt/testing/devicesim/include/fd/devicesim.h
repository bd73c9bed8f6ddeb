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

#include "fd/testpeers.h"

#include <chrono>
#include <memory>
#include <optional>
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
  // A header added to a status or fault answer (e.g. Location of a redirection).
  DeviceAnswer& with_header(const std::string& name, const std::string& value);

  std::string json() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;  // name, JSON value
  std::vector<std::pair<std::string, std::string>> headers_;
  void set(const std::string& name, const std::string& json_value);
};

// A JSON string literal of TEXT, for seeds written by hand.
std::string json_string(const std::string& text);

struct DeviceSimulatorOptions {
  // HTTPS fronts (nginx) before the simulator, one per kind of certificate;
  // the client is made to trust their authority (see DeviceSimulator).
  bool tls = false;
  // tinyproxy, open and with Basic authentication.
  bool proxy = false;
  // The loopback address the service listens on (and [::1] only with
  // 127.0.0.1), and its port (0: a free one).  The control port stays on
  // 127.0.0.1.
  std::string host = "127.0.0.1";
  int port = 0;
};

class DeviceSimulator {
 public:
  // The certificates of the HTTPS fronts.
  enum class Certificate {
    Trusted,     // signed by the test authority for 127.0.0.1, ::1 and localhost
    IpOnly,      // signed by the authority for 127.0.0.1 and ::1 only: the wrong name for "localhost"
    OtherName,   // signed by the authority for device.invalid: the wrong name for every address
    Expired,     // signed by the authority for 127.0.0.1, ::1 and localhost, expired
    SelfSigned,  // self-signed for 127.0.0.1, ::1 and localhost
  };

  // Starts the simulator on a free port of 127.0.0.1 (and the same port of
  // [::1] when the machine has it), and what OPTIONS ask for; throws when
  // something cannot be started.  With tls, FLEETDESK_ETC is pointed at a
  // folder of the simulator's own (a copy of the machine settings folder so
  // far) and the test authority is added there to trusted-ca.pem, where the
  // HTTP client takes its extra trusted authorities from; the destructor
  // gives FLEETDESK_ETC back its earlier value while it still names that
  // folder.
  explicit DeviceSimulator(const DeviceSimulatorOptions& options = {});
  ~DeviceSimulator();
  DeviceSimulator(const DeviceSimulator&) = delete;
  DeviceSimulator& operator=(const DeviceSimulator&) = delete;

  int port() const { return port_; }
  const std::string& host() const { return host_; }
  bool has_ipv6() const { return ipv6_; }
  // "http://<host>:<port>" + PATH.
  std::string url(const std::string& path = {}) const;
  // "http://[::1]:<port>" + PATH.
  std::string url6(const std::string& path = {}) const;
  // The namespace base the device expects (the product's setting).
  const std::string& namespace_base() const { return namespace_base_; }
  // namespace base + PATH, e.g. service_namespace("/2003/12/vxm/management/state").
  std::string service_namespace(const std::string& path) const { return namespace_base_ + path; }
  std::string folder() const { return dir_.path(); }

  // HTTPS fronts (options.tls): the port of the front with CERTIFICATE, and
  // "https://HOST:<port>" + PATH.  Each front listens on 127.0.0.1 and, when
  // has_ipv6(), on [::1]; what passes it lands in the same record.
  int tls_port(Certificate certificate) const;
  std::string tls_url(Certificate certificate, const std::string& path = {},
                      const std::string& host = "127.0.0.1") const;
  std::string ca_file() const;

  // Proxies (options.proxy) on 127.0.0.1.
  int proxy_port() const { return proxy_port_; }
  int auth_proxy_port() const { return auth_proxy_port_; }
  static constexpr const char* kProxyUser = "proxy-user";
  static constexpr const char* kProxyPassword = "pr0xy-Pa55";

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
  void start_tls();
  void start_proxies();
  // Gives up the settings folder of the HTTPS fronts (see the constructor);
  // nothing when none was taken.
  void release_etc();

  TempDir dir_{"devicesim"};
  std::string host_;
  int port_ = 0;
  int control_port_ = 0;
  bool ipv6_ = false;
  std::string namespace_base_;
  Process process_;
  std::vector<int> tls_ports_;
  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<Nginx> nginx_;
  int proxy_port_ = 0;
  int auth_proxy_port_ = 0;
  std::unique_ptr<Tinyproxy> proxy_;
  std::unique_ptr<Tinyproxy> auth_proxy_;
  std::string etc_;                           // the machine settings folder of the HTTPS fronts' own
  std::optional<std::string> previous_etc_;  // FLEETDESK_ETC before it
};

}  // namespace fd::test
