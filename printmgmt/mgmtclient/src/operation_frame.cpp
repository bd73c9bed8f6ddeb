/*
 * Sets up the request of one interface operation and walks its answer. interface_call fills in the
 * call's names, CBodyWriter then writes the body elements in that interface's namespace, handing
 * scopes and contexts to the shared writers, and walk_response passes the child elements of the
 * reply to the reader for their name. A non-zero code from a decoder or reader goes straight back
 * to the caller.
 */
#include "operation_frame.h"

#include "encrypted_value.h"
#include "namespaces.h"
#include "request_values.h"
#include "response_reading.h"

namespace NVxmi::detail {

CSoapCall interface_call(const char* operation, const std::string& ns, const char* prefix, bool declare_management) {
  CSoapCall call;
  call.operation = operation;
  call.ns = ns;
  call.prefix = prefix;
  if (declare_management) call.declarations.emplace_back("mgt", management_namespace());
  return call;
}

std::string selection_with_management(const std::string& ns) {
  return response_selection(ns) + " xmlns:mgt='" + management_namespace() + "'";
}

void CBodyWriter::text(const char* name, const char* text) {
  start(name);
  if (text) out_.WriteString(text);
  end();
}

void CBodyWriter::scope(const IScope* scope) { write_scope(out_, scope, "Scope", ns_, prefix_); }

void CBodyWriter::context(const IPmcStringBuffer<char>* context) { write_context(out_, context, ns_, prefix_); }

long CBodyWriter::encrypted(const char* name, const char* base64, bool encryption) {
  if (!encryption) return -7;
  if (!base64 || !*base64) return -2;
  std::string xml;
  // Decoding comes before start(), so a refused value leaves no half-written element in the
  // request.
  if (long r = decode_encrypted_value(base64, xml); r != 0) return r;
  if (xml.empty()) return -2;
  start(name);
  out_.WriteXml(xml.c_str());
  end();
  return 0;
}

long walk_response(fd::xml::Document& document, const char* name, IPmcStringBuffer<char>* context,
                   IPmcPtrList<IFaultDetail>* faults, const ChildReader& on_child) {
  // Nothing to set up per parse on this platform: the scope only marks it.
  [[maybe_unused]] CComInitScope com;
  // The prefix vxm resolves only when the caller's selection has bound it, as
  // selection_with_management does.
  fd::xml::Node response = required_element(document, std::string("//vxm:") + name);
  for (fd::xml::Node child = response.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
    std::string local = child.localName();
    long r = 0;
    if (local == "Context") {
      r = read_context(context, child);
    } else if (local == "Fault") {
      if (faults) r = append_fault_detail(faults, child);
    } else {
      r = on_child(child, local);
    }
    // Children before the failing one have already been stored, so callers hand their lists out
    // only on 0.
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace NVxmi::detail
