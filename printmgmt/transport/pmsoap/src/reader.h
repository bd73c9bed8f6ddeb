// The reader: parses one SOAP 1.1 response and finds envelope, body and fault.
#pragma once

#include "common.h"

namespace NSoapToolKit::detail {

// "flt", "SOAP" and "env" for the callers' own queries on the returned nodes.
std::string selection_namespaces();

class CSoapReader final : public ISoapReader {
 public:
  static CSoapReader* create_instance();
  void destroy() override;
  long Load(const char* text, const char* soap_action) override;
  fd::xml::Node* GetEnvelope(fd::xml::Node* out) override { return hand_out(envelope_, out); }
  fd::xml::Node* GetBody(fd::xml::Node* out) override { return hand_out(body_, out); }
  fd::xml::Node* GetFault(fd::xml::Node* out) override { return hand_out(fault_, out); }
  fd::xml::Node* GetFaultCode(fd::xml::Node* out) override { return hand_out(faultcode_, out); }
  fd::xml::Node* GetFaultDetail(fd::xml::Node* out) override { return hand_out(detail_, out); }
  fd::xml::Node* GetFaultString(fd::xml::Node* out) override { return hand_out(faultstring_, out); }
  long AddRef() override { return ++count_; }
  long Release() override { return release(this, count_, "failed to Release - Reference minus"); }

 private:
  CSoapReader() = default;
  static fd::xml::Node* hand_out(const fd::xml::Node& node, fd::xml::Node* out) {
    if (out) *out = node;
    return out;
  }
  long parse(const char* text);

  fd::xml::Node envelope_, body_, fault_, faultcode_, detail_, faultstring_;
  long count_ = 0;
};

}  // namespace NSoapToolKit::detail
