// The connection parameter of the management-service client: which device
// (host and port, or a complete endpoint URL), SSL, HTTP credentials,
// time-outs, proxy, security option, payload encryption and how an HTTP 401
// is reported.  Made by NVxmi::NCommon::create_soap_parameter; every
// management object copies it at creation, so the caller may change or
// release it afterwards.  Not reference counted: release() destroys it.
//
// The virtual operations are declared in the order callers rely on; do not
// reorder them.  Results of type long are 0, -2 for a bad argument, -3 when
// out of memory.  A text getter answers null for an empty field; the pointer
// stays valid until that field changes or the object is released.
#pragma once

namespace NVxmi {

class ISoapParameter {
 public:
  // 1: stores the flag; an end point URL that is set gets its scheme
  // rewritten ("http://" <-> "https://") to match it.
  virtual long set_use_ssl(bool use_ssl) = 0;
  virtual long set_auth_user(const char* user) = 0;                // 2: null -2
  virtual long set_auth_password(const char* password) = 0;        // 3: null -2
  virtual long set_connect_timeout(long milliseconds) = 0;         // 4: negative -2
  virtual long set_timeout(long milliseconds) = 0;                 // 5: negative -2
  virtual void set_security_option(long option) = 0;               // 6
  virtual bool get_use_ssl() const = 0;                            // 7
  virtual const char* get_auth_user() const = 0;                   // 8
  virtual const char* get_auth_password() const = 0;               // 9
  virtual long get_connect_timeout() const = 0;                    // 10: -1 = not set
  virtual long get_timeout() const = 0;                            // 11: -1 = not set
  virtual long get_security_option() const = 0;                    // 12
  virtual long set_encryption(bool on) = 0;                        // 13
  virtual bool get_encryption() const = 0;                         // 14
  // 15: only "http://" and "https://" URLs (case-sensitive); sets SSL from
  // the scheme, encryption when the first "/Encryption" ends the URL, and
  // clears the host.
  virtual long set_end_point_url(const char* url) = 0;
  virtual long set_host(const char* host) = 0;                     // 16: clears the URL
  virtual long set_host(const char* host, unsigned short port, bool use_ssl) = 0;  // 17
  virtual long set_port(unsigned short port) = 0;                  // 18
  virtual long set_proxy_server(const char* server) = 0;           // 19
  virtual long set_proxy_port(unsigned short port) = 0;            // 20
  virtual long set_proxy_user(const char* user) = 0;               // 21
  virtual long set_proxy_password(const char* password) = 0;       // 22
  virtual const char* get_end_point_url() const = 0;               // 23
  virtual const char* get_host() const = 0;                        // 24
  virtual unsigned short get_port() const = 0;                     // 25
  virtual const char* get_proxy_server() const = 0;                // 26
  virtual unsigned short get_proxy_port() const = 0;               // 27
  virtual const char* get_proxy_user() const = 0;                  // 28
  virtual const char* get_proxy_password() const = 0;              // 29
  // 30: a copy that the caller releases; null with *RESULT set on failure
  // (RESULT may be null).  The application type is not copied.
  virtual ISoapParameter* clone(long* result) const = 0;
  virtual void release() = 0;                                      // 31
  // 32-35: an HTTP 401 answer gives -604 instead of -622 when set.
  virtual bool get_report_unauthorized() const = 0;
  virtual void set_report_unauthorized(bool on) = 0;
  // Which HTTP implementation the transport uses (default 2).
  virtual void set_application_type(long type) = 0;
  virtual long get_application_type() const = 0;
  virtual ~ISoapParameter() = default;                             // 36
};

// The settings part of a management object, handed out by its
// query_interface for kManagementSettingsId.  Changes apply to the next
// request of that object only.  Setters answer 0 (a refused value leaves
// the setting unchanged).
class IManagementSettings {
 public:
  virtual long set_use_ssl(bool use_ssl) = 0;
  virtual long set_auth_user(const char* user) = 0;
  virtual long set_auth_password(const char* password) = 0;
  virtual long set_connect_timeout(long milliseconds) = 0;
  virtual long set_timeout(long milliseconds) = 0;
  virtual void set_security_option(long option) = 0;
  virtual bool get_use_ssl() const = 0;
  virtual const char* get_auth_user() const = 0;
  virtual const char* get_auth_password() const = 0;
  // A stored 0 (the transport's own default) is reported as 23000.
  virtual long get_connect_timeout() const = 0;
  virtual long get_timeout() const = 0;
  virtual long get_security_option() const = 0;
  virtual long set_encryption(bool on) = 0;
  virtual bool get_encryption() const = 0;

 protected:
  virtual ~IManagementSettings() = default;
};

// The identifier (exact, case-sensitive) under which every management object
// answers its settings part.
inline constexpr const char kManagementSettingsId[] = "724a0292-037a-4781-9d5c-01fde6bd3b47";

}  // namespace NVxmi
