// The serializer every request is written through.  It forwards each call to
// the request's serializer and, while a log copy is attached, to a second
// serializer that writes a copy of the request for the message log, in which
// the text of every element whose name contains "Password" is "****".
// Results are the request serializer's.  Toolkit errors are thrown as the
// toolkit throws them.
//
// A text, attribute value or XML fragment that XML cannot carry (bytes that
// are not UTF-8, control characters) is not written: the call answers -2
// and the request is marked refused, so that the road sends nothing rather
// than a request with a value left out or replaced.
#pragma once

#include <NSoapToolKit.h>

#include <string>

namespace NVxmi::detail {

using SerializerPtr = NSoapToolKit::CSmartPtr<NSoapToolKit::CInterface<NSoapToolKit::ISoapSerializer>>;
using ConnectorPtr = NSoapToolKit::CSmartPtr<NSoapToolKit::CInterface<NSoapToolKit::ISoapConnector>>;
using ReaderPtr = NSoapToolKit::CSmartPtr<NSoapToolKit::CInterface<NSoapToolKit::ISoapReader>>;

class CLoggedSerializer {
 public:
  explicit CLoggedSerializer(SerializerPtr request);
  ~CLoggedSerializer();
  CLoggedSerializer(const CLoggedSerializer&) = delete;
  CLoggedSerializer& operator=(const CLoggedSerializer&) = delete;

  long StartEnvelope(const char* prefix, const char* encoding_style, const char* encoding);
  long EndEnvelope();
  long StartBody(const char* encoding_style);
  long EndBody();
  long StartHeader(const char* encoding_style);
  long EndHeader();
  long StartHeaderElement(const char* name, const char* uri, int must_understand, const char* actor,
                          const char* encoding_style, const char* prefix);
  long EndHeaderElement();
  long StartElement(const char* name, const char* uri, const char* encoding_style, const char* prefix);
  long EndElement();
  long SoapAttribute(const char* name, const char* uri, const char* value, const char* prefix);
  long SoapNamespace(const char* prefix, const char* uri);
  long WriteString(const char* text);
  long WriteXml(const char* xml);

  // Starts an empty log copy; false when it cannot be made.
  bool start_log_copy();
  // The log copy after its XML declaration; false when there is no copy or
  // it holds no declaration.
  bool get_log_text(std::string& text) const;
  // The request serializer (one more reference).
  SerializerPtr get_serializer() const { return request_; }
  // True once a text was refused: the request must not be sent.
  bool refused() const { return refused_; }

 private:
  // Marks the request refused when TEXT (not null) is one XML cannot carry.
  bool refuse(const char* text);

  bool refused_ = false;
  bool password_element_ = false;
  SerializerPtr request_;
  SerializerPtr log_;
  NHttp::IHttpBuffer* log_text_ = nullptr;
};

// A toolkit serializer initialised on the connector's request buffer; empty
// when none can be made.
SerializerPtr create_logged_serializer(NSoapToolKit::ISoapConnector& connector);
// A toolkit reader loaded from the connector's response; empty when none can
// be made or the response does not load.
ReaderPtr create_loaded_reader(NSoapToolKit::ISoapConnector& connector);

}  // namespace NVxmi::detail
