// The serializer: writes one SOAP 1.1 request envelope through DOM calls and
// appends it as UTF-8 text to the caller's buffer.
#pragma once

#include "common.h"
#include "namespaces.h"

namespace NSoapToolKit::detail {

// One instance holds one tree and one cursor into it, so calls must come in document order. The
// count is a plain long: threads that share an instance need their own locking.
class CSoapSerializer final : public ISoapSerializer {
 public:
  static CSoapSerializer* create_instance();
  // Deletes the object itself, which suits the private constructor: instances come from new in
  // create_instance.
  void destroy() override { delete this; }
  long Init(NHttp::IHttpBuffer* output) override;
  long StartEnvelope(const char* prefix, const char* encoding_style, const char* encoding) override;
  long EndEnvelope() override;
  long StartBody(const char* encoding_style) override;
  long EndBody() override;
  long SoapNamespace(const char* prefix, const char* uri) override;
  long StartElement(const char* name, const char* uri, const char* encoding_style, const char* prefix) override;
  long EndElement() override;
  long SoapAttribute(const char* name, const char* uri, const char* value, const char* prefix) override;
  long WriteString(const char* text) override;
  long WriteXml(const char* xml) override;
  long StartHeader(const char* encoding_style) override;
  long EndHeader() override;
  long StartHeaderElement(const char* name, const char* uri, int must_understand, const char* actor,
                          const char* encoding_style, const char* prefix) override;
  long EndHeaderElement() override;
  long Reset() override;
  long AddRef() override { return ++count_; }
  long Release() override { return release(this, count_, "failed to CSoapSerializer::Release - Reference minus"); }

 private:
  CSoapSerializer();
  bool has_open_parent() const;
  void set_encoding_style(const fd::xml::Node& element, const std::string& style);
  // Qualified name and namespace declaration of a new element.
  fd::xml::Node make_element(const std::string& name, const std::string& uri, const std::string& prefix,
                             bool search_with_used_prefix);
  // Moves the cursor to the parent and drops the closed element's namespaces; throws with
  // failure_text when nothing is open.
  void close_current(const char* failure_text);
  // Counts up before use, so with the counter at 3 the result is "SOAPSDK4". Closing an element
  // does not give a number back.
  std::string invent_prefix() { return "SOAPSDK" + std::to_string(++prefix_counter_); }

  fd::xml::Document document_;
  // The open element; null before StartEnvelope and after the envelope has closed.
  fd::xml::Node current_;
  // Holds the declarations of elements still open, keyed by element name.
  CNameSpaceList namespaces_;
  std::string envelope_prefix_;
  int prefix_counter_ = 0;
  // Borrowed from the caller of Init and not freed here.
  NHttp::IHttpBuffer* output_ = nullptr;
  long count_ = 0;
};

}  // namespace NSoapToolKit::detail
