// HTTP client of the printer-management line.
//
// One interface over two HTTP back ends: the "runtime" back end binds its
// transport library when first used (application type 1), the "linked" one is
// always there (application type 2, the default).  Every operation returns 0
// or a negative code of NHttpResult.h and never throws.  Objects handed out
// here, buffers included, are freed through their own destroy().
#pragma once

#include <pmhttp_export.h>

#include <cstdint>

namespace NHttp {

// Identifiers that query_interface answers with the object's settings store.
inline constexpr const char kSettingsId[] = "0F39DE6D-F834-4b24-827B-4424ACEC6597";
inline constexpr const char kSettingsIdAlt[] = "A2AEF4C8-0648-4bd4-B7B4-4EA367815007";

// Bits of the security option: certificate errors the caller chose to accept.
enum ESecurityOption : int32_t {
  SECURITY_IGNORE_UNKNOWN_CA = 1,
  SECURITY_IGNORE_CERT_CN_INVALID = 2,
  SECURITY_IGNORE_CERT_DATE_INVALID = 4,
};

// Bits of the error-dialog switches: which questions may be put to the user.
enum EErrorDialog : int32_t {
  DIALOG_UNKNOWN_CA = 1,
  DIALOG_CERT_CN_INVALID = 2,
  DIALOG_CERT_DATE_INVALID = 4,
  DIALOG_AUTHENTICATION = 8,
};

enum EApplicationType : int32_t {
  APPLICATION_TYPE_RUNTIME = 1,  // runtime-bound back end only
  APPLICATION_TYPE_LINKED = 2,   // linked back end only
};

// The four operations every interface of the printer-management line starts with.
class PMHTTP_EXPORT IHttpObject {
 public:
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long create_interface(const char* id, void** out) = 0;
  virtual void destroy() = 0;

 protected:
  virtual ~IHttpObject() = default;
};

// One record of connection settings.  Every accessor is safe from any thread.
// Text getters return a pointer that stays valid until that value is set again.
class PMHTTP_EXPORT IHttpSettings {
 public:
  virtual void set_security_option(int32_t bits) = 0;
  virtual int32_t get_security_option() const = 0;
  virtual void set_user_name(const char* text) = 0;
  virtual const char* get_user_name() const = 0;
  virtual void set_password(const char* text) = 0;
  virtual const char* get_password() const = 0;
  virtual void set_use_ssl(bool on) = 0;
  virtual bool get_use_ssl() const = 0;
  virtual void set_connect_timeout(int32_t ms) = 0;
  virtual int32_t get_connect_timeout() const = 0;
  virtual void set_connect_retries(int32_t count) = 0;
  virtual int32_t get_connect_retries() const = 0;
  virtual void set_receive_timeout(int32_t ms) = 0;
  virtual int32_t get_receive_timeout() const = 0;
  virtual void set_send_timeout(int32_t ms) = 0;
  virtual int32_t get_send_timeout() const = 0;
  virtual void set_user_agent(const char* text) = 0;
  virtual const char* get_user_agent() const = 0;
  virtual void set_reload(bool on) = 0;
  virtual bool get_reload() const = 0;
  virtual void set_proxy_server(const char* text) = 0;
  virtual const char* get_proxy_server() const = 0;
  virtual void set_proxy_port(int32_t port) = 0;
  virtual uint16_t get_proxy_port() const = 0;
  virtual void set_proxy_user_name(const char* text) = 0;
  virtual const char* get_proxy_user_name() const = 0;
  virtual void set_proxy_password(const char* text) = 0;
  virtual const char* get_proxy_password() const = 0;
  virtual void set_error_dialogs(int32_t bits) = 0;
  virtual int32_t get_error_dialogs() const = 0;
  virtual void set_owner_window(uint32_t window) = 0;
  virtual uint32_t get_owner_window() const = 0;
  virtual ~IHttpSettings() = default;
};

// The exported parameter: the first 28 settings, the proxy mode (1: use the
// system's proxy configuration when no proxy server is set; else direct) and
// the application type (which back end create_http_target uses).
class PMHTTP_EXPORT IHttpParameter : public IHttpObject {
 public:
  virtual void set_security_option(int32_t bits) = 0;
  virtual int32_t get_security_option() const = 0;
  virtual void set_user_name(const char* text) = 0;
  virtual const char* get_user_name() const = 0;
  virtual void set_password(const char* text) = 0;
  virtual const char* get_password() const = 0;
  virtual void set_use_ssl(bool on) = 0;
  virtual bool get_use_ssl() const = 0;
  virtual void set_connect_timeout(int32_t ms) = 0;
  virtual int32_t get_connect_timeout() const = 0;
  virtual void set_connect_retries(int32_t count) = 0;
  virtual int32_t get_connect_retries() const = 0;
  virtual void set_receive_timeout(int32_t ms) = 0;
  virtual int32_t get_receive_timeout() const = 0;
  virtual void set_send_timeout(int32_t ms) = 0;
  virtual int32_t get_send_timeout() const = 0;
  virtual void set_user_agent(const char* text) = 0;
  virtual const char* get_user_agent() const = 0;
  virtual void set_reload(bool on) = 0;
  virtual bool get_reload() const = 0;
  virtual void set_proxy_server(const char* text) = 0;
  virtual const char* get_proxy_server() const = 0;
  virtual void set_proxy_port(int32_t port) = 0;
  virtual uint16_t get_proxy_port() const = 0;
  virtual void set_proxy_user_name(const char* text) = 0;
  virtual const char* get_proxy_user_name() const = 0;
  virtual void set_proxy_password(const char* text) = 0;
  virtual const char* get_proxy_password() const = 0;
  virtual void set_proxy_mode(int32_t mode) = 0;
  virtual int32_t get_proxy_mode() const = 0;
  virtual void set_application_type(int32_t type) = 0;
  virtual int32_t get_application_type() const = 0;
  virtual ~IHttpParameter() = default;
};

// A growable byte buffer with one terminating zero byte after the data.
class PMHTTP_EXPORT IHttpBuffer {
 public:
  virtual void destroy() = 0;
  virtual uint32_t length() const = 0;
  virtual const char* data() const = 0;
  virtual long assign(const void* bytes, uint32_t count) = 0;
  virtual long assign(const char* text) = 0;
  virtual long append(const void* bytes, uint32_t count) = 0;
  virtual long append(const char* text) = 0;
  virtual long append(const IHttpBuffer* other) = 0;
  virtual long clone(IHttpBuffer** out) const = 0;
  virtual bool equals(const void* bytes, uint32_t count) const = 0;
  virtual bool equals(const char* text) const = 0;
  virtual bool equals(const IHttpBuffer* other) const = 0;
  virtual ~IHttpBuffer() = default;
};

// Progress of a transfer: total is the body size for uploads and 0 for
// downloads; count is the bytes moved since the previous call; a last call
// with count 0 marks the end.  Returning false stops the transfer (-750).
using HttpProgressCallback = bool (*)(long user, unsigned long total, unsigned long count);

class IHttpRequest;

// One host and port.  query_interface hands out the target's own settings copy.
class PMHTTP_EXPORT IHttpTarget : public IHttpObject {
 public:
  // accept_types: null-terminated list of texts, or null.
  virtual IHttpRequest* create_request(const char* verb, const char* object_name,
                                       const char** accept_types) = 0;
  virtual const char* get_host_name() const = 0;
  virtual uint16_t get_port() const = 0;
  virtual ~IHttpTarget() = default;
};

// One HTTP exchange.  The target must outlive its requests.
class PMHTTP_EXPORT IHttpRequest {
 public:
  virtual long get_all_response_headers(IHttpBuffer** out) = 0;
  virtual long get_response_header(const char* name, IHttpBuffer** out) = 0;
  virtual long send(const void* data, unsigned long size, long* status, unsigned long interval,
                    HttpProgressCallback callback, long user) = 0;
  virtual long send(long* status) = 0;
  virtual long send_file(const char* file_name, long* status, unsigned long interval,
                         HttpProgressCallback callback, long user) = 0;
  virtual long set_request_header(const char* name, const char* value) = 0;
  virtual long get_response_body(IHttpBuffer** out) = 0;
  virtual long get_response_body(void* buffer, unsigned long size, HttpProgressCallback callback,
                                 long user) = 0;
  virtual long get_response_body_file(const char* file_name, unsigned long interval,
                                      HttpProgressCallback callback, long user) = 0;
  virtual void destroy() = 0;
  virtual long get_status_code() = 0;
  virtual long get_status_text(IHttpBuffer** out) = 0;
  virtual bool is_secure() const = 0;
  virtual const char* get_host_name() const = 0;
  virtual uint16_t get_port() const = 0;
  virtual ~IHttpRequest() = default;
};

// A new parameter with the defaults, or null when out of memory.
PMHTTP_EXPORT IHttpParameter* create_http_parameter();

// A target for HOST:PORT (port 0: 443 with SSL, else 80), or null.  The
// target copies the settings; later changes to PARAMETER do not reach it.
PMHTTP_EXPORT IHttpTarget* create_http_target(const char* host, uint16_t port,
                                              const IHttpParameter* parameter);

// A new, empty buffer (a text buffer when TEXT, else a data buffer), or null
// when out of memory; the SOAP toolkit keeps its request and response in these.
PMHTTP_EXPORT IHttpBuffer* create_http_buffer(bool text);

// The question put to the user when a certificate check fails or a server
// asks for a password (error is the stack's error number, status the HTTP
// status).  The answer follows the platform's dialog convention: 0 accepted,
// 1223 cancelled, 12032 retry (credentials entered into SETTINGS).  A desktop
// front end registers one; without it no question is ever asked.
using ErrorDialogHandler = long (*)(uint32_t owner_window, IHttpSettings* settings, long error,
                                    long status);
PMHTTP_EXPORT void set_error_dialog_handler(ErrorDialogHandler handler);

}  // namespace NHttp
