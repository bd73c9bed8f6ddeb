// The shared part of every management object: its own copy of the caller's
// connection parameter, the endpoint built from it, a new SOAP connector for
// every request, the road of one request (write, post, read the answer or
// the fault), the one resend after a certificate-name failure, and the lock
// that serialises the object's operations.
//
// A service implementation derives from its interface first and from
// CManagementBase second, describes each request as a CSoapCall and runs it
// with run_call() under the object lock (CCriticalSectionLock on lock()).
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "endpoint.h"
#include "logged_serializer.h"

#include <fd/xml/dom.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace NVxmi::detail {

// One request of an operation.
struct CSoapCall {
  // SOAP operation ("OperateService"): the action after "#" and the element.
  std::string operation;
  // The interface namespace and the prefix its request elements carry.
  std::string ns;
  std::string prefix;
  // Further declarations (prefix, URI) made on the operation element.
  std::vector<std::pair<std::string, std::string>> declarations;
  // Declarations made before the interface's own prefix.
  std::vector<std::pair<std::string, std::string>> leading_declarations;
  // Writes the header elements of a SOAP Header; no Header when empty.
  std::function<void(CLoggedSerializer&)> write_header;
  // Writes the content of the operation element; may be empty.
  std::function<void(CLoggedSerializer&)> write_body;
  // The same for contents that can fail: a non-zero answer ends the
  // operation with that code before the request is posted.
  std::function<long(CLoggedSerializer&)> write_checked;
};

// Reads a response document: answers the operation's result.
using ResponseReader = std::function<long(fd::xml::Document&)>;

class CManagementBase : public IManagementSettings {
 public:
  CManagementBase() = default;
  ~CManagementBase() override;
  CManagementBase(const CManagementBase&) = delete;
  CManagementBase& operator=(const CManagementBase&) = delete;

  // Copies PARAMETER (read during the call only) and keeps the service name
  // and the anonymous rule of the endpoint path.  Always 0.
  long initialize(const ISoapParameter& parameter, const char* service_name, bool allow_anonymous);

  // IManagementSettings: the parameter copy, under the object lock.
  long set_use_ssl(bool use_ssl) override;
  long set_auth_user(const char* user) override;
  long set_auth_password(const char* password) override;
  long set_connect_timeout(long milliseconds) override;
  long set_timeout(long milliseconds) override;
  void set_security_option(long option) override;
  bool get_use_ssl() const override;
  const char* get_auth_user() const override;
  const char* get_auth_password() const override;
  long get_connect_timeout() const override;
  long get_timeout() const override;
  long get_security_option() const override;
  long set_encryption(bool on) override;
  bool get_encryption() const override;

  // The common first operations of every management interface.
  long query_settings(const char* id, void** out);

  // A new connector for the next request from the parameter copy: 0, the
  // endpoint's error, or -600 when none can be set up.
  long get_connector();
  // Replaces the host by an address it resolves to (the URL before is kept
  // for restore_host): 0, -9999 without a host, -10 when no address of the
  // configured host itself is found.
  long resolve_host_again();
  void restore_host();
  long map_soap_error(long code, long http_status);

  // The endpoint the next request goes to (for tests and logs).
  std::string endpoint_url() const;

 protected:
  CPmcCriticalSection& lock() const { return lock_; }
  const CEndpointParameter& parameter() const { return parameter_; }

  // The whole road of one request under the held lock: send (and resend
  // once after -650), then on success parse the Body with READ.  On -601
  // *FAULT receives the fault object.  NAMESPACES is the selection of the
  // response document ("xmlns:vxm='...'").
  long run_call(const CSoapCall& call, IFault** fault, const std::string& namespaces, const ResponseReader& read);

  // One send: answers 0 with READER holding the response, -601 with the
  // fault stored, or a failure code.
  long send_request(const CSoapCall& call, ReaderPtr& reader, IFault** fault);
  // The response Body loaded into a document and read by READ.
  long parse_response(ReaderPtr reader, const std::string& namespaces, const ResponseReader& read);

  // Seams for tests: the connector maker and the name resolver.
  virtual ConnectorPtr create_connector();
  virtual bool reverse_resolve(const std::string& address, std::string& name);
  virtual bool resolve(const std::string& host, std::vector<std::string>& addresses);

 private:
  bool set_up_connector(NSoapToolKit::ISoapConnector& connector, const std::string& url);
  std::string host_of_parameter() const;

  // What the parameter copy named before a re-resolution: its explicit URL,
  // or else its host.
  std::string saved_url_;
  std::string saved_host_;
  CEndpointParameter parameter_;
  mutable CPmcCriticalSection lock_;
  ConnectorPtr connector_;
  bool report_unauthorized_ = false;
};

// Logs a failure of the XML layer ("[COM Error] ...") and answers -9999.
long log_com_error(const fd::xml::ComError& error);

// Runs BODY and turns what it throws into a code: a toolkit error through
// MAP, an XML error through log_com_error, anything else -9999.
long guarded(const std::function<long()>& body, const std::function<long(long, long)>& map);

// Makes a management object for PARAMETER with MAKE (a lambda inside the
// class, which may call its protected constructor), as every plain factory
// does: -2 without a parameter, -3 out of memory, otherwise initialize()'s
// answer; the object is released again when that fails.
template <class Make>
auto create_management(const ISoapParameter* parameter, const char* service_name, bool allow_anonymous,
                       long* result, Make make) -> decltype(make()) {
  long local = 0;
  long& r = result ? *result : local;
  if (!parameter) {
    r = -2;
    return nullptr;
  }
  auto* object = make();
  if (!object) {
    r = -3;
    return nullptr;
  }
  r = object->initialize(*parameter, service_name, allow_anonymous);
  if (r != 0) {
    object->release();
    return nullptr;
  }
  return object;
}

// Makes the paging form of a management interface: WRAP puts a window-running
// object around the plain object MAKE_PLAIN makes.  Only failures are written
// to RESULT, as callers of the paging factories expect: -2 without a
// parameter or with windows of size 0, -3 when either object cannot be made
// (the plain object is released again).
template <class Interface, class Wrap>
Interface* create_paging_management(Interface* (*make_plain)(const ISoapParameter*, long*),
                                    const ISoapParameter* parameter, unsigned long chunk, long* result,
                                    Wrap wrap) {
  if (!parameter || chunk == 0) {
    if (result) *result = -2;
    return nullptr;
  }
  Interface* plain = make_plain(parameter, nullptr);
  Interface* object = plain ? wrap(plain) : nullptr;
  if (!object) {
    if (plain) plain->release();
    if (result) *result = -3;
    return nullptr;
  }
  return object;
}

}  // namespace NVxmi::detail
