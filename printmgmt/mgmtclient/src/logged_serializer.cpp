/*
 * Writes one SOAP request into the request's serializer and repeats each accepted write into a log
 * buffer while a log copy is attached. Values that XML cannot carry are stopped before either
 * serializer sees them, and the flag they leave stays set for the life of the object, so the
 * sender has to look at it before ending the message. The two functions at the end tie a toolkit
 * serializer or reader to a connector's buffers and turn exceptions into an empty pointer.
 */
#include "logged_serializer.h"

#include <fd/xml/text.h>

#include <cstring>

namespace NVxmi::detail {

CLoggedSerializer::CLoggedSerializer(SerializerPtr request) : request_(std::move(request)) {}

CLoggedSerializer::~CLoggedSerializer() {
  // The buffer is a raw pointer owned by this object; it stays null until start_log_copy makes
  // one.
  if (log_text_) log_text_->destroy();
}

// Each call goes to the request first; its result is the answer.
#define FORWARD(call)             \
  long r = request_->call;        \
  if (log_) log_->call;           \
  return r

long CLoggedSerializer::StartEnvelope(const char* prefix, const char* encoding_style, const char* encoding) {
  FORWARD(StartEnvelope(prefix, encoding_style, encoding));
}
long CLoggedSerializer::EndEnvelope() { FORWARD(EndEnvelope()); }
long CLoggedSerializer::StartBody(const char* encoding_style) { FORWARD(StartBody(encoding_style)); }
long CLoggedSerializer::EndBody() { FORWARD(EndBody()); }
long CLoggedSerializer::StartHeader(const char* encoding_style) { FORWARD(StartHeader(encoding_style)); }
long CLoggedSerializer::EndHeader() { FORWARD(EndHeader()); }
long CLoggedSerializer::StartHeaderElement(const char* name, const char* uri, int must_understand,
                                           const char* actor, const char* encoding_style, const char* prefix) {
  FORWARD(StartHeaderElement(name, uri, must_understand, actor, encoding_style, prefix));
}
long CLoggedSerializer::EndHeaderElement() { FORWARD(EndHeaderElement()); }
long CLoggedSerializer::EndElement() { FORWARD(EndElement()); }
long CLoggedSerializer::SoapAttribute(const char* name, const char* uri, const char* value, const char* prefix) {
  if (refuse(value)) return -2;
  FORWARD(SoapAttribute(name, uri, value, prefix));
}
long CLoggedSerializer::SoapNamespace(const char* prefix, const char* uri) { FORWARD(SoapNamespace(prefix, uri)); }
long CLoggedSerializer::WriteXml(const char* xml) {
  if (refuse(xml)) return -2;
  FORWARD(WriteXml(xml));
}

#undef FORWARD

long CLoggedSerializer::StartElement(const char* name, const char* uri, const char* encoding_style,
                                     const char* prefix) {
  // The request is written first, so an exception from it leaves the log copy and the password
  // flag as they were.
  long r = request_->StartElement(name, uri, encoding_style, prefix);
  if (log_) {
    // A case-sensitive substring match: "NewPassword" sets the flag, and so does "PasswordMode",
    // whose text is therefore masked in the log too.
    password_element_ = name && std::strstr(name, "Password") != nullptr;
    log_->StartElement(name, uri, encoding_style, prefix);
  }
  return r;
}

bool CLoggedSerializer::refuse(const char* text) {
  // A null text has nothing to check and passes through to the serializer.
  if (!text || fd::xml::is_carriable(text)) return false;
  refused_ = true;
  return true;
}

long CLoggedSerializer::WriteString(const char* text) {
  if (refuse(text)) return -2;
  long r = request_->WriteString(text);
  if (log_) {
    log_->WriteString(password_element_ ? "****" : text);
    password_element_ = false;
  }
  return r;
}

bool CLoggedSerializer::start_log_copy() {
  if (!log_text_) log_text_ = NHttp::create_http_buffer(true);
  if (!log_text_) return false;
  // A second call reuses the buffer. It is emptied and the old serializer dropped first, so after
  // a failure below the writes go to the request alone.
  log_text_->assign(nullptr, 0);
  log_ = SerializerPtr();
  try {
    SerializerPtr copy = NSoapToolKit::create_soap_serializer();
    if (!copy) return false;
    copy->Init(log_text_);
    log_ = std::move(copy);
  } catch (const NSoapToolKit::CSoapError&) {
    return false;
  }
  return true;
}

bool CLoggedSerializer::get_log_text(std::string& text) const {
  if (!log_text_ || log_text_->length() == 0) return false;
  std::string copy(log_text_->data(), log_text_->length());
  std::size_t open = copy.find("<?");
  std::size_t close = copy.find("?>");
  if (open == std::string::npos || close == std::string::npos) return false;
  // For example "<?xml version="1.0"?><a/>" gives "<a/>". The caller's text is left alone whenever
  // the answer is false.
  text = copy.substr(close + 2);
  return true;
}

SerializerPtr create_logged_serializer(NSoapToolKit::ISoapConnector& connector) {
  try {
    SerializerPtr serializer = NSoapToolKit::create_soap_serializer();
    if (!serializer) return {};
    serializer->Init(connector.GetRequestBuffer());
    return serializer;
  } catch (...) {
    return {};
  }
}

ReaderPtr create_loaded_reader(NSoapToolKit::ISoapConnector& connector) {
  try {
    ReaderPtr reader = NSoapToolKit::create_soap_reader();
    if (!reader) return {};
    reader->Load(connector.GetResponseBuffer(), nullptr);
    return reader;
  } catch (...) {
    return {};
  }
}

}  // namespace NVxmi::detail
