/*
 * Runs the simulated device as a separate Python process and steers it over a second, private
 * control port. Scripted answers and seeds are built as JSON text and posted there, and the record
 * of received requests is read back from it. The constructor waits for the control port before it
 * starts the optional HTTPS fronts and proxies, which pass their traffic to the same service.
 * Simulators with HTTPS also share the process-wide FLEETDESK_ETC variable, so a locked list of
 * its holders lets them end in any order.
 */
#include "fd/devicesim.h"

#include "fd/paths.h"
#include "fd/product.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fd::test {
namespace {

// The simulators of this process that hold a machine settings folder of
// their own, and the lock over them and over FLEETDESK_ETC's changes.
std::mutex& etc_lock() {
  // Made at the first call, so it is ready even for a simulator created during static
  // initialisation.
  static std::mutex lock;
  return lock;
}
// To be used only while etc_lock() is held, since simulators on other threads may add or remove
// themselves.
std::vector<DeviceSimulator*>& etc_holders() {
  static std::vector<DeviceSimulator*> holders;
  return holders;
}

// The system's interpreter when there is one: a version-manager shim on the
// search path costs seconds per start.
std::string python() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : find_program("python3");
}

// Trying a connection answers two questions at once: whether the machine has an IPv6 loopback and
// whether the service listens on it. The answer means something only once the service is up.
bool connects_ipv6(int port) {
  int s = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  addr.sin6_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

// One HTTP/1.0 exchange with 127.0.0.1:PORT; answers the status and the body.
std::pair<int, std::string> control_exchange(int port, const std::string& request) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("devicesim: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(s);
    throw std::runtime_error("devicesim: the control port does not answer");
  }
  // send() may take only part of a long seed, so the rest is sent in further rounds. MSG_NOSIGNAL
  // turns a closed connection into an error here instead of a signal that would end the test
  // program.
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(s);
      throw std::runtime_error("devicesim: control request not sent");
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buf[65536];
  // In HTTP/1.0 the end of the connection marks the end of the answer, so this reads until nothing
  // more comes.
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  ::close(s);
  auto end = answer.find("\r\n\r\n");
  int status = 0;
  // The version is skipped and the number after it taken: "HTTP/1.0 200 OK" gives 200. An answer
  // without the blank line after its headers counts as none.
  if (end == std::string::npos || std::sscanf(answer.c_str(), "HTTP/%*s %d", &status) != 1)
    throw std::runtime_error("devicesim: no control answer");
  return {status, answer.substr(end + 4)};
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A header sent more than once gives its first value. An empty result may also mean a header with
// an empty value; has_header() tells the two apart.
std::string DeviceRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

bool DeviceRequest::has_header(const std::string& name) const {
  for (const auto& entry : headers)
    if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

// The value must already be JSON text, with strings quoted by json_string(). A name set again is
// replaced in place, so the last call wins and the object has no duplicate keys:
// status(200).with_status(503) sends 503.
void DeviceAnswer::set(const std::string& name, const std::string& json_value) {
  for (auto& field : fields_) {
    if (field.first == name) {
      field.second = json_value;
      return;
    }
  }
  fields_.emplace_back(name, json_value);
}

std::string DeviceAnswer::json() const {
  std::string out = "{";
  // A length above 1 means that something already follows the opening brace, so a comma is due. An
  // answer without fields or headers gives "{}".
  for (const auto& [name, value] : fields_) out += (out.size() > 1 ? "," : "") + json_string(name) + ":" + value;
  // Headers go out as a list of pairs rather than an object, which keeps their order and lets a
  // name appear twice.
  if (!headers_.empty()) {
    out += std::string(out.size() > 1 ? "," : "") + "\"headers\":[";
    for (std::size_t i = 0; i < headers_.size(); ++i)
      out += (i ? ",[" : "[") + json_string(headers_[i].first) + "," + json_string(headers_[i].second) + "]";
    out += "]";
  }
  return out + "}";
}

// Adds without looking for the name, unlike set(), so a repeated header is sent as often as it was
// added.
DeviceAnswer& DeviceAnswer::with_header(const std::string& name, const std::string& value) {
  headers_.emplace_back(name, value);
  return *this;
}

DeviceAnswer DeviceAnswer::status(int status, const std::string& body, const std::string& content_type) {
  DeviceAnswer a;
  a.set("status", std::to_string(status));
  a.set("body", json_string(body));
  a.set("content_type", json_string(content_type));
  return a;
}

DeviceAnswer DeviceAnswer::not_xml(const std::string& body) { return status(200, body, "text/xml; charset=utf-8"); }

// The whole fault is nested in one field, which leaves the status, the delay and the count free to
// be set beside it by the chained calls.
DeviceAnswer DeviceAnswer::fault11(const std::string& code, const std::string& reason, const std::string& detail_xml) {
  DeviceAnswer a;
  a.set("fault", "{\"version\":\"1.1\",\"code\":" + json_string(code) + ",\"reason\":" + json_string(reason) +
                     ",\"detail\":" + json_string(detail_xml) + "}");
  return a;
}

// The flag is needed because an empty detail text would still ask for a detail element, only an
// empty one.
DeviceAnswer DeviceAnswer::fault11_without_detail(const std::string& code, const std::string& reason) {
  DeviceAnswer a;
  a.set("fault", "{\"version\":\"1.1\",\"code\":" + json_string(code) + ",\"reason\":" + json_string(reason) +
                     ",\"no_detail\":true}");
  return a;
}

DeviceAnswer DeviceAnswer::fault12(const std::string& code, const std::string& subcode, const std::string& reason,
                                   const std::string& detail_xml) {
  DeviceAnswer a;
  a.set("fault", "{\"version\":\"1.2\",\"code\":" + json_string(code) + ",\"subcode\":" + json_string(subcode) +
                     ",\"reason\":" + json_string(reason) + ",\"detail\":" + json_string(detail_xml) + "}");
  return a;
}

DeviceAnswer DeviceAnswer::fault12_envelope(const std::string& code, const std::string& subcode,
                                            const std::string& reason, const std::string& detail_xml) {
  DeviceAnswer a;
  // The "envelope" key in place of "version" is what asks for a whole SOAP 1.2 message instead of
  // a 1.2 style detail inside a 1.1 fault.
  a.set("fault", "{\"envelope\":\"1.2\",\"code\":" + json_string(code) + ",\"subcode\":" + json_string(subcode) +
                     ",\"reason\":" + json_string(reason) + ",\"detail\":" + json_string(detail_xml) + "}");
  return a;
}

// With neither a status nor a fault in it, the answer holds the delay alone and the service
// replies as usual afterwards.
DeviceAnswer DeviceAnswer::delay(std::chrono::milliseconds delay) { return DeviceAnswer().after(delay); }

DeviceAnswer DeviceAnswer::drop(bool reset) {
  DeviceAnswer a;
  a.set("drop", reset ? "\"reset\"" : "true");
  return a;
}

DeviceAnswer& DeviceAnswer::after(std::chrono::milliseconds delay) {
  set("delay_ms", std::to_string(delay.count()));
  return *this;
}

DeviceAnswer& DeviceAnswer::times(int count) {
  set("times", std::to_string(count));
  return *this;
}

DeviceAnswer& DeviceAnswer::with_status(int status) {
  set("status", std::to_string(status));
  return *this;
}

// The steps depend on each other: the ports are chosen before the process gets them on its command
// line, and the HTTPS fronts need to know whether IPv6 is there.
DeviceSimulator::DeviceSimulator(const DeviceSimulatorOptions& options) {
  namespace_base_ = fd::product::maker_namespace("");
  host_ = options.host;
  port_ = options.port > 0 ? options.port : free_port();
  control_port_ = free_port();
  if (port_ < 0 || control_port_ < 0) throw std::runtime_error("devicesim: no free port");
  process_ = Process({python(), FD_DEVICESIM_DIR "/devicesim.py", "--host", host_, "--port", std::to_string(port_),
                      "--control", std::to_string(control_port_), "--namespace-base", namespace_base_},
                     dir_.file("devicesim.out"));
  // The start may take up to a minute. On failure the process's own output goes into the
  // exception, because its file lies in the temporary folder.
  if (!wait_for_tcp(control_port_, std::chrono::seconds(60)))
    throw std::runtime_error("devicesim did not start: " + read_text(dir_.file("devicesim.out")));
  // Asked for the default address only, as another loopback address has no IPv6 twin.
  ipv6_ = host_ == "127.0.0.1" && connects_ipv6(port_);
  // A start that fails after the settings folder was taken gives it back:
  // no destructor runs for a simulator that was never made.
  try {
    if (options.tls) start_tls();
    if (options.proxy) start_proxies();
  } catch (...) {
    release_etc();
    throw;
  }
}

// Issues the certificates, starts one nginx with a server for each of them, and then makes this
// process trust their authority through a settings folder of its own.
void DeviceSimulator::start_tls() {
  const std::string d = dir_.path();
  certificates_ = std::make_unique<TestCertificates>(d + "/certs", "devicesim test authority");
  TestCertificates& c = *certificates_;
  // Every front listens on both loopback addresses, so that a name that
  // resolves to either reaches it; the addresses are in the certificates.
  // A device on another loopback address has its fronts there too, and
  // its address in the certificates that name 127.0.0.1.
  const bool own_address = host_ != "127.0.0.1";
  const std::string other = own_address ? ",IP:" + host_ : std::string();
  c.issue("trusted", "127.0.0.1", "IP:127.0.0.1,IP:::1,DNS:localhost" + other);
  c.issue("iponly", "127.0.0.1", "IP:127.0.0.1,IP:::1" + other);
  // The extra address is left out on purpose, since this certificate has to be wrong for every
  // address.
  c.issue("othername", "device.invalid", "DNS:device.invalid");
  c.issue("expired", "127.0.0.1", "IP:127.0.0.1,IP:::1,DNS:localhost" + other, -1);
  c.self_signed("selfsigned", "127.0.0.1", "IP:127.0.0.1,IP:::1,DNS:localhost" + other);
  // The order must be that of the Certificate enumerators, because tls_port() uses the enumerator
  // as an index into the ports collected here.
  const char* names[] = {"trusted", "iponly", "othername", "expired", "selfsigned"};
  std::string servers;
  for (const char* name : names) {
    int port = free_port();
    if (port < 0) throw std::runtime_error("devicesim: no free port");
    tls_ports_.push_back(port);
    std::string listen = Nginx::tls_listen(port, c.cert(name), c.key(name));
    if (ipv6_) listen += "    listen [::1]:" + std::to_string(port) + " ssl;\n";
    // Never added together with the IPv6 line above, as ipv6_ is set only for the host 127.0.0.1.
    if (own_address) listen += "    listen " + host_ + ":" + std::to_string(port) + " ssl;\n";
    // The device's own Host header reaches the simulator, as without the front.
    servers += "  server {\n" + listen + "    location / {\n      proxy_pass http://" + host_ + ":" +
               std::to_string(port_) + ";\n      proxy_set_header Host $http_host;\n    }\n  }\n";
  }
  nginx_ = std::make_unique<Nginx>(d + "/nginx", servers, tls_ports_);
  // The tests of one program run side by side, each in its own process: a
  // machine settings folder of this process's own keeps them from trusting
  // each other's authorities.  What the folder held so far comes along,
  // the authorities trusted so far too: run whole, a program's tests use
  // every simulator it started, whichever started last.
  etc_ = d + "/etc";
  std::error_code ec;
  std::filesystem::create_directories(etc_);
  // The copy has to come before the variable changes, while machine_dir() still names the earlier
  // folder. An error lands in ec and does not stop the start, so an earlier folder that does not
  // exist is no obstacle.
  std::filesystem::copy(fd::paths::machine_dir(), etc_, std::filesystem::copy_options::recursive, ec);
  {
    // Reading the old value, setting the new one and joining the list form one step under the
    // lock. Otherwise two simulators could both remember the same earlier folder and the chain
    // between them would be lost.
    const std::lock_guard<std::mutex> hold(etc_lock());
    // An unset variable leaves previous_etc_ without a value, which is not the same as an empty
    // text: release_etc() then removes the variable again.
    if (const char* previous = std::getenv("FLEETDESK_ETC")) previous_etc_ = previous;
    ::setenv("FLEETDESK_ETC", etc_.c_str(), 1);
    etc_holders().push_back(this);
  }
  // The variable has changed by now, so this is the file in the simulator's own folder. The new
  // authority is added after those copied along.
  const std::string trusted = fd::paths::machine_dir() + "/trusted-ca.pem";
  write_text(trusted, read_text(trusted) + read_text(c.ca_file()));
}

void DeviceSimulator::start_proxies() {
  proxy_port_ = free_port();
  auth_proxy_port_ = free_port();
  if (proxy_port_ < 0 || auth_proxy_port_ < 0) throw std::runtime_error("devicesim: no free port");
  proxy_ = std::make_unique<Tinyproxy>(dir_.path() + "/proxy", proxy_port_);
  auth_proxy_ = std::make_unique<Tinyproxy>(dir_.path() + "/proxy", auth_proxy_port_, kProxyUser, kProxyPassword);
}

int DeviceSimulator::tls_port(Certificate certificate) const {
  auto index = static_cast<std::size_t>(certificate);
  // Without tls the list of ports is empty, so any certificate ends here. With it, Expired has the
  // value 3 and picks the fourth port.
  if (index >= tls_ports_.size()) throw std::logic_error("devicesim: started without tls");
  return tls_ports_[index];
}

std::string DeviceSimulator::tls_url(Certificate certificate, const std::string& path, const std::string& host) const {
  return "https://" + host + ":" + std::to_string(tls_port(certificate)) + path;
}

std::string DeviceSimulator::ca_file() const {
  if (!certificates_) throw std::logic_error("devicesim: started without tls");
  return certificates_->ca_file();
}

// The variable is given back while the folder still exists. The members follow in reverse order of
// declaration, so dir_ goes last, after the processes that keep their files in it.
DeviceSimulator::~DeviceSimulator() { release_etc(); }

void DeviceSimulator::release_etc() {
  // The folder goes with this simulator, whichever order the simulators end
  // in.  Where it is the machine settings folder now, the one before it is
  // again; where a later simulator took its place, that one goes back to
  // the folder before this one when it ends, never to this removed one.
  if (etc_.empty()) return;
  const std::lock_guard<std::mutex> hold(etc_lock());
  std::vector<DeviceSimulator*>& holders = etc_holders();
  holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
  // Say A replaced folder P and B then replaced A's. If A ends first, B's earlier folder becomes P
  // and the variable stays with B; when B ends, the variable returns to P.
  for (DeviceSimulator* later : holders)
    if (later->previous_etc_ == etc_) later->previous_etc_ = previous_etc_;
  const char* now = std::getenv("FLEETDESK_ETC");
  // A variable that names another folder belongs to a later simulator or was changed by the test,
  // and is left alone.
  if (now && now == etc_) {
    if (previous_etc_)
      ::setenv("FLEETDESK_ETC", previous_etc_->c_str(), 1);
    else
      ::unsetenv("FLEETDESK_ETC");
  }
  // Marks the folder as given up, so that a further call returns at once.
  etc_.clear();
}

std::string DeviceSimulator::url(const std::string& path) const {
  return "http://" + host_ + ":" + std::to_string(port_) + path;
}

std::string DeviceSimulator::url6(const std::string& path) const {
  return "http://[::1]:" + std::to_string(port_) + path;
}

// Sends one command to the control port and gives back the answer's body. Any status but 200
// throws with the simulator's own text, so a mistyped seed fails at the call that sent it.
std::string DeviceSimulator::control(const std::string& method, const std::string& target, const std::string& body) {
  auto [status, answer] = control_exchange(control_port_, method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" +
                                                      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                                      body);
  // For a value, 404 means that the store has nothing at that key, which callers get as an empty
  // text.
  if (status == 404 && target.rfind("/value", 0) == 0) return {};
  if (status != 200) throw std::runtime_error("devicesim: " + target + " refused: " + answer);
  return answer;
}

void DeviceSimulator::seed(const std::string& json) { control("POST", "/seed", json); }

// Being merged like any seed, a new user joins those already there, and a known name gets the new
// password.
void DeviceSimulator::add_user(const std::string& user, const std::string& password) {
  seed("{\"users\":{" + json_string(user) + ":" + json_string(password) + "}}");
}

std::string DeviceSimulator::value(const std::string& key) {
  std::string query;
  // Characters other than letters, digits, dot, underscore and hyphen are percent-encoded byte by
  // byte: "a b" becomes "a%20b". Taking them as unsigned keeps isalnum() within its allowed range
  // and the hex code at two digits.
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      query += static_cast<char>(c);
    } else {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", c);
      query += esc;
    }
  }
  return control("GET", "/value?key=" + query);
}

void DeviceSimulator::answer_next(const DeviceAnswer& answer) { control("POST", "/answer", answer.json()); }

int DeviceSimulator::pending_answers() { return std::stoi(control("GET", "/answers")); }

// Reads records that each start with a line of the status and four lengths, followed by method,
// path, headers and body without separators. For example "200 4 2 7 2" is followed by "POST/aHost:
// xhi". The lengths, not the line breaks, mark the ends, so a body may contain anything.
std::vector<DeviceRequest> DeviceSimulator::requests() {
  std::string data = control("GET", "/requests");
  std::vector<DeviceRequest> out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    auto eol = data.find('\n', pos);
    if (eol == std::string::npos) throw std::runtime_error("devicesim: broken record");
    std::istringstream line(data.substr(pos, eol - pos));
    std::size_t lengths[4] = {};
    DeviceRequest r;
    if (!(line >> r.status >> lengths[0] >> lengths[1] >> lengths[2] >> lengths[3]))
      throw std::runtime_error("devicesim: broken record");
    pos = eol + 1;
    std::string parts[4];
    for (int i = 0; i < 4; ++i) {
      // A length that reaches past the data means a damaged record, and throwing is better than
      // returning a shortened part.
      if (pos + lengths[i] > data.size()) throw std::runtime_error("devicesim: broken record");
      parts[i] = data.substr(pos, lengths[i]);
      pos += lengths[i];
    }
    r.method = parts[0];
    r.path = parts[1];
    r.body = parts[3];
    std::istringstream headers(parts[2]);
    for (std::string h; std::getline(headers, h);) {
      // getline() cuts at the line feed only, so the carriage return of an HTTP line end is still
      // there.
      if (!h.empty() && h.back() == '\r') h.pop_back();
      auto colon = h.find(':');
      if (colon == std::string::npos) continue;
      std::string value = h.substr(colon + 1);
      // Drops the blanks after the colon. For a value of blanks alone the search finds nothing,
      // and the erase then empties it.
      value.erase(0, value.find_first_not_of(' '));
      r.headers.emplace_back(h.substr(0, colon), value);
    }
    out.push_back(std::move(r));
  }
  return out;
}

void DeviceSimulator::clear_requests() { control("POST", "/requests/clear"); }

void DeviceSimulator::reset() { control("POST", "/reset"); }

}  // namespace fd::test
