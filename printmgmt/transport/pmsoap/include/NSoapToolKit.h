// SOAP toolkit of the printer-management line: a connector that holds the
// endpoint and posts one message at a time over the HTTP client, a
// serializer that writes a SOAP 1.1 request envelope, and a reader that finds
// envelope, body and fault in a response.  The objects are reference counted;
// the creators hand each out in a CSmartPtr that owns one reference.
// Argument, order and transport errors are thrown as CSoapError.
#pragma once

#include <pmsoap_export.h>

#include "NHttp.h"
#include "NHttpResult.h"

#include <fd/xml/dom.h>

#include <string>
#include <utility>

namespace NSoapToolKit {

// The exception of the toolkit: a result code (NHttpResult.h) and the HTTP
// status of the exchange (200 when the error did not come from one, 0 when
// the exchange brought no status).
class PMSOAP_EXPORT CSoapError {
 public:
  CSoapError(long code, long http_status) : code_(code), status_(http_status) {}
  long GetErrorCode() const { return code_; }
  long GetHttpStatus() const { return status_; }

 private:
  long code_;
  long status_;
};

// The value of a connector property: empty, a 32-bit number, a text or a
// boolean (true is -1, as the callers expect).
struct PMSOAP_EXPORT CSoapVariant {
  enum EType { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_BOOL = 11 };
  EType vt = VT_EMPTY;
  long lVal = 0;
  short boolVal = 0;
  std::string bstrVal;
};

class PMSOAP_EXPORT ISoapConnector {
 public:
  virtual void destroy() = 0;
  virtual long Connect() = 0;
  virtual CSoapVariant GetProperty(const char* name) = 0;
  virtual long PutProperty(const char* name, long value) = 0;
  virtual long PutProperty(const char* name, const char* value) = 0;
  virtual long BeginMessage() = 0;
  virtual long EndMessage(long* status) = 0;
  virtual NHttp::IHttpBuffer* GetRequestBuffer() = 0;
  virtual const char* GetResponseBuffer() = 0;
  virtual long AddRef() = 0;
  virtual long Release() = 0;
  virtual ~ISoapConnector() = default;
};

// Text arguments: null is a missing string; an empty one is a valid value.
class PMSOAP_EXPORT ISoapSerializer {
 public:
  virtual void destroy() = 0;
  virtual long Init(NHttp::IHttpBuffer* output) = 0;
  virtual long StartEnvelope(const char* prefix, const char* encoding_style, const char* encoding) = 0;
  virtual long EndEnvelope() = 0;
  virtual long StartBody(const char* encoding_style) = 0;
  virtual long EndBody() = 0;
  virtual long SoapNamespace(const char* prefix, const char* uri) = 0;
  virtual long StartElement(const char* name, const char* uri, const char* encoding_style, const char* prefix) = 0;
  virtual long EndElement() = 0;
  virtual long SoapAttribute(const char* name, const char* uri, const char* value, const char* prefix) = 0;
  virtual long WriteString(const char* text) = 0;
  virtual long WriteXml(const char* xml) = 0;
  virtual long StartHeader(const char* encoding_style) = 0;
  virtual long EndHeader() = 0;
  virtual long StartHeaderElement(const char* name, const char* uri, int must_understand, const char* actor,
                                  const char* encoding_style, const char* prefix) = 0;
  virtual long EndHeaderElement() = 0;
  virtual long Reset() = 0;
  virtual long AddRef() = 0;
  virtual long Release() = 0;
  virtual ~ISoapSerializer() = default;
};

// The getters write the stored node (none when it was not found) to OUT and
// return OUT.
class PMSOAP_EXPORT ISoapReader {
 public:
  virtual void destroy() = 0;
  virtual long Load(const char* text, const char* soap_action) = 0;
  virtual fd::xml::Node* GetEnvelope(fd::xml::Node* out) = 0;
  virtual fd::xml::Node* GetBody(fd::xml::Node* out) = 0;
  virtual fd::xml::Node* GetFault(fd::xml::Node* out) = 0;
  virtual fd::xml::Node* GetFaultCode(fd::xml::Node* out) = 0;
  virtual fd::xml::Node* GetFaultDetail(fd::xml::Node* out) = 0;
  virtual fd::xml::Node* GetFaultString(fd::xml::Node* out) = 0;
  virtual long AddRef() = 0;
  virtual long Release() = 0;
  virtual ~ISoapReader() = default;
};

template <class I>
struct CInterface {
  using type = I;
};

// Holds one reference to a toolkit object and gives it back when destroyed.
template <class C>
class CSmartPtr {
 public:
  using I = typename C::type;
  CSmartPtr() = default;
  // Takes over one reference the caller already owns.
  explicit CSmartPtr(I* p) : p_(p) {}
  CSmartPtr(const CSmartPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  CSmartPtr(CSmartPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  CSmartPtr& operator=(CSmartPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~CSmartPtr() {
    if (p_) p_->Release();
  }
  I* operator->() const { return p_; }
  I* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

PMSOAP_EXPORT CSmartPtr<CInterface<ISoapConnector>> create_soap_connector();
PMSOAP_EXPORT CSmartPtr<CInterface<ISoapSerializer>> create_soap_serializer();
PMSOAP_EXPORT CSmartPtr<CInterface<ISoapReader>> create_soap_reader();

}  // namespace NSoapToolKit
