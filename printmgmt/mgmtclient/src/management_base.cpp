/*
 * Carries one SOAP call from the stored connection settings to the Body of the answer. run_call
 * uses send_request, which makes a connector from the settings, writes and logs the envelope and
 * loads the answer into a reader; parse_response then drops the envelope and gives the Body to the
 * operation's callback. A result of -650 leads to one more try at an address of the configured
 * host. Exceptions on this path become result codes in guarded. One lock, taken again by nested
 * calls, covers settings, connector and exchange.
 */
#include "management_base.h"

#include "fault.h"
#include "frame_types.h"
#include "message_log.h"
#include "result_map.h"

#include <pmcNetKit.h>
#include <pmxml.h>

#include <algorithm>
#include <cstring>

namespace NVxmi::detail {
namespace {

// What the transport uses when no connect time-out is given.
constexpr long kDefaultConnectTimeout = 23000;

// An IPv6 address contains colons, which a URL would take for the start of a port unless the
// address stands in brackets. Expects a bare address: a host with a port would be bracketed as a
// whole.
std::string bracketed(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// The reverse of bracketed, for name lookups, which work on the bare address. The size test keeps
// a lone "[" from being cut.
std::string unbracketed(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

// Trailing line breaks are cut so that the log entry stays on one line. The fixed answer lets
// guarded return the result directly.
long log_com_error(const fd::xml::ComError& error) {
  std::string message = error.Description();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "[COM Error] HRESULT = (0x%x), ErrorMessage = (%s)",
                static_cast<unsigned>(error.Error()), message.c_str());
  return -9999;
}

// Runs BODY and turns what it throws into a code. Only toolkit errors go through MAP, because
// their code depends on the HTTP status and on a setting of the object; everything else ends as
// -9999.
long guarded(const std::function<long()>& body, const std::function<long(long, long)>& map) {
  try {
    return body();
  } catch (const NSoapToolKit::CSoapError& e) {
    return map(e.GetErrorCode(), e.GetHttpStatus());
  } catch (const fd::xml::ComError& e) {
    return log_com_error(e);
  } catch (...) {
    return -9999;
  }
}

CManagementBase::~CManagementBase() = default;

// Takes over the values one by one and does not keep P. It takes no lock, so it has to run before
// another thread can reach the object.
long CManagementBase::initialize(const ISoapParameter& p, const char* service_name, bool allow_anonymous) {
  // Refused values (null texts, unset time-outs) simply leave the copy's default.
  parameter_.set_use_ssl(p.get_use_ssl());
  parameter_.set_auth_user(p.get_auth_user());
  parameter_.set_auth_password(p.get_auth_password());
  parameter_.set_connect_timeout(p.get_connect_timeout());
  parameter_.set_timeout(p.get_timeout());
  parameter_.set_security_option(p.get_security_option());
  parameter_.set_end_point_url(p.get_end_point_url());
  parameter_.set_host(p.get_host());
  parameter_.set_port(p.get_port());
  parameter_.set_proxy_server(p.get_proxy_server());
  parameter_.set_proxy_port(p.get_proxy_port());
  parameter_.set_proxy_user(p.get_proxy_user());
  parameter_.set_proxy_password(p.get_proxy_password());
  parameter_.set_encryption(p.get_encryption());
  parameter_.set_report_unauthorized(p.get_report_unauthorized());
  parameter_.set_application_type(p.get_application_type());
  // The service name and the anonymous flag come from the management class and not from the
  // caller's parameter.
  parameter_.set_service_name(service_name);
  parameter_.set_allow_anonymous(allow_anonymous);
  // Kept apart as well, because map_soap_error reads it for each failed call.
  report_unauthorized_ = p.get_report_unauthorized();
  return 0;
}

// ---------------------------------------------------------------- settings

#define UNDER_LOCK(expr)            \
  CCriticalSectionLock held(lock_); \
  return expr

// The comma drops what the parameter's own setter answers, so these setters return 0 even for a
// value that was refused.
long CManagementBase::set_use_ssl(bool v) { UNDER_LOCK((parameter_.set_use_ssl(v), 0)); }
long CManagementBase::set_auth_user(const char* v) { UNDER_LOCK((parameter_.set_auth_user(v), 0)); }
long CManagementBase::set_auth_password(const char* v) { UNDER_LOCK((parameter_.set_auth_password(v), 0)); }
long CManagementBase::set_connect_timeout(long v) { UNDER_LOCK((parameter_.set_connect_timeout(v), 0)); }
long CManagementBase::set_timeout(long v) { UNDER_LOCK((parameter_.set_timeout(v), 0)); }
void CManagementBase::set_security_option(long v) { UNDER_LOCK(parameter_.set_security_option(v)); }
bool CManagementBase::get_use_ssl() const { UNDER_LOCK(parameter_.get_use_ssl()); }
const char* CManagementBase::get_auth_user() const { UNDER_LOCK(parameter_.get_auth_user()); }
const char* CManagementBase::get_auth_password() const { UNDER_LOCK(parameter_.get_auth_password()); }
long CManagementBase::get_connect_timeout() const {
  CCriticalSectionLock held(lock_);
  // A stored 0 is reported as 23000, the number set_up_connector really uses; -1 is reported as it
  // is.
  long v = parameter_.get_connect_timeout();
  return v == 0 ? kDefaultConnectTimeout : v;
}
long CManagementBase::get_timeout() const { UNDER_LOCK(parameter_.get_timeout()); }
long CManagementBase::get_security_option() const { UNDER_LOCK(parameter_.get_security_option()); }
long CManagementBase::set_encryption(bool v) { UNDER_LOCK((parameter_.set_encryption(v), 0)); }
bool CManagementBase::get_encryption() const { UNDER_LOCK(parameter_.get_encryption()); }

#undef UNDER_LOCK

// The id is checked before the output, so an unknown id gives -4 even with a null output. The
// pointer handed out is part of this object and lives only as long as it does. The cast picks the
// settings base first, since a void pointer no longer adjusts between bases.
long CManagementBase::query_settings(const char* id, void** out) {
  if (!id || std::strcmp(id, kManagementSettingsId) != 0) return -4;
  if (!out) return -2;
  *out = static_cast<IManagementSettings*>(this);
  return 0;
}

// Follows the same steps as get_connector, so the text is the URL the next request would go to; it
// is empty when the settings give none.
std::string CManagementBase::endpoint_url() const {
  CCriticalSectionLock held(lock_);
  CEndpointUrl url;
  if (parameter_.build_endpoint_url(&url) != 0) return {};
  if (url.rebuild) url.rebuild_full();
  return url.full;
}

// --------------------------------------------------------------- connector

ConnectorPtr CManagementBase::create_connector() { return NSoapToolKit::create_soap_connector(); }

// Called with the lock held. Optional values are put only when they are set, which leaves the
// connector's own default in force otherwise. One failing property makes the whole set-up fail,
// and get_connector then drops the connector.
bool CManagementBase::set_up_connector(NSoapToolKit::ISoapConnector& c, const std::string& url) {
  try {
    c.PutProperty("WinHTTPAuthScheme", "17");
    c.PutProperty("EndPointURL", url.c_str());
    if (const char* v = parameter_.get_proxy_server()) c.PutProperty("ProxyServer", v);
    if (unsigned short port = parameter_.get_proxy_port()) c.PutProperty("ProxyPort", static_cast<long>(port));
    if (const char* v = parameter_.get_proxy_user()) c.PutProperty("ProxyUser", v);
    if (const char* v = parameter_.get_proxy_password()) c.PutProperty("ProxyPassword", v);
    c.PutProperty("UseSSL", parameter_.get_use_ssl() ? 1L : 0L);
    // A stored 0 is the transport's default, and that is what is put (the
    // settings part reports the same number).
    long connect_timeout = parameter_.get_connect_timeout();
    if (connect_timeout == 0) connect_timeout = kDefaultConnectTimeout;
    // Three cases: 0 has become 23000 above, -1 puts nothing, and another number such as 5000 is
    // put unchanged.
    if (connect_timeout != -1) c.PutProperty("ConnectTimeout", connect_timeout);
    if (long timeout = parameter_.get_timeout(); timeout != -1) c.PutProperty("Timeout", timeout);
    if (const char* v = parameter_.get_auth_user()) c.PutProperty("AuthUser", v);
    const char* password = parameter_.get_auth_password();
    c.PutProperty("AuthPassword", password ? password : "");
    if (long option = parameter_.get_security_option()) c.PutProperty("SecurityOption", option);
    c.PutProperty("ApplicationType", parameter_.get_application_type());
    return true;
  } catch (...) {
    return false;
  }
}

// Makes a new connector for each request, so changed settings take effect with the next one. The
// member is replaced only after the set-up has succeeded.
long CManagementBase::get_connector() {
  CCriticalSectionLock held(lock_);
  CEndpointUrl url;
  if (long r = parameter_.build_endpoint_url(&url); r != 0) return r;
  if (url.rebuild) url.rebuild_full();
  ConnectorPtr made;
  try {
    made = create_connector();
  } catch (...) {
    // An exception counts the same as an empty result: both end in -600 below.
    made = ConnectorPtr();
  }
  if (!made || !set_up_connector(*made.get(), url.full)) return -600;
  connector_ = std::move(made);
  return 0;
}

long CManagementBase::map_soap_error(long code, long http_status) {
  CCriticalSectionLock held(lock_);
  return map_toolkit_error(code, http_status, report_unauthorized_);
}

// ------------------------------------------------------------- resolution

bool CManagementBase::reverse_resolve(const std::string& address, std::string& name) {
  return NPmcSocketUtil::reverse_resolution(address.c_str(), &name) == 0 && !name.empty();
}

bool CManagementBase::resolve(const std::string& host, std::vector<std::string>& addresses) {
  // Both the list and its position belong to this function. The position is destroyed before the
  // list it came from is released.
  IPmcPtrList<IPmcNetworkAddress>* list = nullptr;
  if (NPmcSocketUtil::name_resolution(host.c_str(), &list) != 0 || !list) return false;
  IPmcPosition* at = list->create_head_position(nullptr);
  for (IPmcNetworkAddress* a; at && (a = list->get_data(at)) != nullptr; list->get_next(at)) {
    if (const char* text = a->get_address_text(); text && *text) addresses.emplace_back(text);
  }
  list->destroy_position(at);
  list->release();
  // True says only that the lookup worked; the list may have held no usable text, so callers must
  // allow for an empty result.
  return true;
}

// Points the settings at a numeric address of the configured host for the resend. Answers 0 once
// the URL is changed and -10 when no suitable address was found; until the last step the settings
// stay untouched.
long CManagementBase::resolve_host_again() {
  CCriticalSectionLock held(lock_);
  CEndpointUrl url;
  if (long r = parameter_.build_endpoint_url(&url); r != 0) return r;
  if (url.host.empty()) return -9999;
  if (url.rebuild) url.rebuild_full();
  const std::string host = unbracketed(url.host);
  std::string name;
  std::vector<std::string> found;
  // If reverse lookup gives a name, the candidates are that name's addresses, otherwise the host's
  // own. A name that does not resolve is not followed by a try with the host.
  bool resolved = reverse_resolve(host, name) ? resolve(name, found) : resolve(host, found);
  if (!resolved || found.empty()) return -10;
  // The request goes only to an address the configured host itself has: a
  // name that reverse lookup alone gave may belong to anyone, and the
  // request carries the credentials.
  std::vector<std::string> own;
  if (!resolve(host, own)) return -10;
  // Takes the first candidate that is also one of the host's own addresses, compared as text:
  // candidates A, B and own addresses B, C give B.
  auto address = std::find_first_of(found.begin(), found.end(), own.begin(), own.end());
  if (address == found.end()) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "[resolve_host_again] no address of %s itself", host.c_str());
    return -10;
  }
  // Keep the copy as it was, so that a failed resend can put it back.
  const char* explicit_url = parameter_.get_end_point_url();
  // At most one of the two is filled, and both are overwritten each time, so restore_host never
  // sees a value from an earlier try.
  saved_url_ = explicit_url ? explicit_url : std::string();
  saved_host_ = explicit_url ? std::string() : host_of_parameter();
  url.host = bracketed(*address);
  url.rebuild_full();
  return parameter_.set_end_point_url(url.full.c_str()) == 0 ? 0 : -9999;
}

// Undoes resolve_host_again after a failed resend. With both saved texts empty there is nothing to
// put back.
void CManagementBase::restore_host() {
  CCriticalSectionLock held(lock_);
  if (!saved_url_.empty()) {
    parameter_.set_end_point_url(saved_url_.c_str());
  } else if (!saved_host_.empty()) {
    parameter_.set_host(saved_host_.c_str());
  }
}

std::string CManagementBase::host_of_parameter() const {
  const char* host = parameter_.get_host();
  return host ? host : std::string();
}

// -------------------------------------------------------------------- road

long CManagementBase::send_request(const CSoapCall& call, ReaderPtr& reader, IFault** fault) {
  // Refused before anything is sent, because a fault in the answer would have no place to go.
  if (!fault) return -2;
  // Drops an earlier reader, so that a failed resend does not leave an old answer behind.
  reader = ReaderPtr();
  if (long r = get_connector(); r != 0) return r;
  if (!connector_) return -7;
  // A pointer of its own keeps the connector alive for the whole exchange, whatever becomes of the
  // member.
  ConnectorPtr connector = connector_;
  auto map = [this](long code, long status) { return map_soap_error(code, status); };
  return guarded(
      [&]() -> long {
        connector->Connect();
        connector->PutProperty("SoapAction", (call.ns + "#" + call.operation).c_str());
        connector->BeginMessage();
        SerializerPtr serializer = create_logged_serializer(*connector.get());
        if (!serializer) return -600;
        CLoggedSerializer out(serializer);
        // Has to come before the first write: a log copy receives only the calls made after it was
        // attached.
        begin_request_log(out);
        out.StartEnvelope("soapEnv", "NONE", "");
        if (call.write_header) {
          out.StartHeader("NONE");
          call.write_header(out);
          out.EndHeader();
        }
        out.StartBody("NONE");
        // All declarations are written between StartBody and StartElement, ahead of the operation
        // element whose name uses call.prefix. The operation's own namespace stands between the
        // two lists.
        for (const auto& [prefix, uri] : call.leading_declarations) out.SoapNamespace(prefix.c_str(), uri.c_str());
        out.SoapNamespace(call.prefix.c_str(), call.ns.c_str());
        for (const auto& [prefix, uri] : call.declarations) out.SoapNamespace(prefix.c_str(), uri.c_str());
        out.StartElement(call.operation.c_str(), call.ns.c_str(), "NONE", call.prefix.c_str());
        if (call.write_body) call.write_body(out);
        if (call.write_checked) {
          // Returning here leaves the message unended: EndMessage is not reached, and the next
          // request gets a new connector.
          if (long r = call.write_checked(out); r != 0) return r;
        }
        // A text the request cannot carry as given: nothing is sent.
        if (out.refused()) return -2;
        out.EndElement();
        out.EndBody();
        out.EndEnvelope();
        log_request(out, connector);
        long status = 0;
        long code = connector->EndMessage(&status);
        // EndMessage reports failure by its return value, so it is mapped here in the same way as
        // a thrown toolkit error.
        if (is_toolkit_failure(code)) return map_soap_error(code, status);
        reader = create_loaded_reader(*connector.get());
        if (!reader) return -1;
        fd::xml::Node node;
        reader->GetFault(&node);
        // An empty node means that the answer holds no fault. Otherwise the fault is handed to the
        // caller and -601 tells run_call not to parse the answer.
        if (!node) return 0;
        IFault* made = create_fault(reader, nullptr);
        if (!made) return -3;
        *fault = made;
        return -601;
      },
      map);
}

long CManagementBase::parse_response(ReaderPtr reader, const std::string& namespaces, const ResponseReader& read) {
  auto map = [this](long code, long status) { return map_soap_error(code, status); };
  return guarded(
      [&]() -> long {
        // Logged first, while the answer still has its envelope; the steps below take it out of
        // the document.
        log_response(reader);
        fd::xml::Node body;
        reader->GetBody(&body);
        if (!body) return -600;
        // The Body becomes the document element of the answer's own document
        // (the envelope around it is dropped): the readers see the Body alone,
        // and a large answer is not written out and parsed a second time.
        fd::xml::Document document(body.ownerDocument());
        // A document can have only one document element, so the envelope is removed before the
        // Body is put in its place. Nothing is moved when the Body already is that element.
        if (fd::xml::Node envelope = document.documentElement(); envelope != body) {
          document.removeChild(envelope);
          document.appendChild(body);
        }
        reader = ReaderPtr();
        document.setValidateOnParse(true);
        document.setAsync(false);
        document.setProperty("SelectionLanguage", "XPath");
        // The XPath queries of the callback use prefixes that are resolved through this text, so
        // it is set before read runs.
        document.setProperty("SelectionNamespaces", namespaces);
        return read(document);
      },
      map);
}

// The road every operation takes: send, perhaps send once more, then parse. The code of the last
// step reached is the answer.
long CManagementBase::run_call(const CSoapCall& call, IFault** fault, const std::string& namespaces,
                               const ResponseReader& read) {
  // Held until the answer has been read, so a second thread waits for the whole exchange.
  // get_connector and others take the same lock again, so it must allow re-entry by its own
  // thread.
  CCriticalSectionLock held(lock_);
  ReaderPtr reader;
  long result = send_request(call, reader, fault);
  // A certificate issued for the device's address rather than the name it
  // was reached by: one more try at an address of that host.
  if (result == -650 && resolve_host_again() == 0) {
    // Runs the write callbacks a second time on a new connector. When this try succeeds, the
    // address stays in the settings and later calls go straight to it.
    result = send_request(call, reader, fault);
    if (result != 0) {
      restore_host();
      return result;
    }
  }
  if (result != 0) return result;
  return parse_response(std::move(reader), namespaces, read);
}

}  // namespace NVxmi::detail
