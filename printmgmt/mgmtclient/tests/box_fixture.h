// The fixture of the unit tests of the account, user and box interfaces: a
// management object of class OBJECT whose requests go to a script, answers
// in the object's namespace, and small helpers for lists and Base64.
#pragma once

#include "NVxmiCommon.h"
#include "base64.h"
#include "fake_connector.h"
#include "golden.h"
#include "namespaces.h"
#include "ptr_list.h"
#include "string_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qvvxmi_test {

template <class T>
struct UnitReleaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Held = std::unique_ptr<T, UnitReleaser<T>>;

template <class T>
std::vector<T*> all_of(IPmcPtrList<T>* list) {
  std::vector<T*> out;
  NVxmi::detail::list_items(list, out);
  return out;
}

inline std::string base64_of(const std::string& bytes) {
  Held<IPmcStringBuffer<char>> text(NVxmi::detail::create_string_buffer());
  NVxmi::detail::encode_base64(text.get(), bytes.data(), bytes.size());
  return text->c_str();
}

// The EncryptedData element the tests send and read back.
inline std::string encrypted_data(const std::string& cipher = "AAAA") {
  return "<xenc:EncryptedData xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\"><xenc:CipherData><xenc:CipherValue>" +
         cipher + "</xenc:CipherValue></xenc:CipherData></xenc:EncryptedData>";
}

template <class Object, class Interface>
class ScriptedBox : public ::testing::Test {
 protected:
  explicit ScriptedBox(const char* namespace_path, bool encryption = false)
      : ns_(NVxmi::detail::interface_namespace(namespace_path)),
        parameter_(NVxmi::NCommon::create_soap_parameter(nullptr)) {
    parameter_->set_host("127.0.0.1", 80, false);
    parameter_->set_encryption(encryption);
    object_.reset(new Scripted<Object>(*parameter_, script_));
  }
  void answer_with(const std::string& operation, const std::string& content) {
    const std::string body = soap_response("<r:" + operation + "Response xmlns:r=\"" + ns_ + "\" xmlns:m=\"" +
                                           NVxmi::detail::management_namespace() + "\">" + content + "</r:" +
                                           operation + "Response>");
    script_.answers.push_back(Answer{0, 200, body, false});
  }
  void answer_raw(const std::string& body) { script_.answers.push_back(Answer{0, 200, body, false}); }
  // The canonical form of the request OPERATION with CONTENT, declaring
  // PREFIX (and "mgt" when MGT).
  std::string request(const std::string& prefix, const std::string& operation, const std::string& content,
                      bool mgt) const {
    return golden_request(prefix, ns_, operation, content, mgt, NVxmi::detail::management_namespace());
  }
  std::string sent(std::size_t i = 0) const { return c14n(script_.sent.at(i).body); }

  static const char* fault_parts() {
    return "<m:Identifier>x</m:Identifier><m:Code>Client</m:Code><m:Subcode>m:NotFound</m:Subcode>"
           "<m:Reason>no</m:Reason>";
  }

  std::string ns_;
  Script script_;
  Held<NVxmi::ISoapParameter> parameter_;
  Held<Interface> object_;
};

}  // namespace qvvxmi_test
