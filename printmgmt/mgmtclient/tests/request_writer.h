// What a request writer puts inside one operation element, serialized as
// the road does.
#pragma once

#include "logged_serializer.h"

#include <NHttp.h>
#include <NSoapToolKit.h>

#include <functional>
#include <string>

namespace qvvxmi_test {

// The envelope the road writes around BODY's output, with the operation
// element "Op" in NS with PREFIX.
inline std::string written(const std::string& ns, const std::string& prefix,
                           const std::function<void(NVxmi::detail::CLoggedSerializer&)>& body) {
  NHttp::IHttpBuffer* buffer = NHttp::create_http_buffer(true);
  {
    NVxmi::detail::SerializerPtr serializer = NSoapToolKit::create_soap_serializer();
    serializer->Init(buffer);
    NVxmi::detail::CLoggedSerializer out(serializer);
    out.StartEnvelope("soapEnv", "NONE", "");
    out.StartBody("NONE");
    out.SoapNamespace(prefix.c_str(), ns.c_str());
    out.StartElement("Op", ns.c_str(), "NONE", prefix.c_str());
    body(out);
    out.EndElement();
    out.EndBody();
    out.EndEnvelope();
  }
  std::string text(buffer->data() ? buffer->data() : "", buffer->length());
  buffer->destroy();
  return text;
}

}  // namespace qvvxmi_test
