/*
 * Sends a device a change of state or asks whether it is operating, with one SOAP call for either.
 * Both methods build the call with state_call, hold the object's lock through the exchange and
 * give run_call a reader that turns the answer into a result code. is_operating also blanks the
 * object's credentials while its call runs.
 */
#include "state_management.h"

#include "frame_types.h"
#include "namespaces.h"

#include <new>
#include <string>

namespace NVxmi::detail {
namespace {

// Indexed by the operation number, so the order matters: 2 sends "reboot". A new entry also needs
// the range check in operate_service widened.
constexpr const char* kStates[] = {"sleep", "wakeup", "reboot", "pause", "resume", "shutdown", "powerOff", "powerOn"};

// Built on first use and kept until the program ends, so pointers from c_str() stay good.
const std::string& state_namespace() {
  static const std::string ns = interface_namespace("state");
  return ns;
}

CSoapCall state_call(const char* operation) {
  CSoapCall call;
  call.operation = operation;
  call.ns = state_namespace();
  call.prefix = "sts";
  return call;
}

void write_element(CLoggedSerializer& out, const char* name, const std::string& text) {
  out.StartElement(name, state_namespace().c_str(), "NONE", "sts");
  out.WriteString(text.c_str());
  out.EndElement();
}

// Puts the object's credentials back when the scope ends.
class CCredentialsAside {
 public:
  explicit CCredentialsAside(CManagementBase& object) : object_(object) {
    // Copied as text before the setters below blank the fields; a null leaves the copy empty.
    if (const char* user = object.get_auth_user()) user_ = user;
    if (const char* password = object.get_auth_password()) password_ = password;
    object.set_auth_user("");
    object.set_auth_password("");
  }
  ~CCredentialsAside() {
    // An empty copy means there is nothing to put back.
    if (!user_.empty()) object_.set_auth_user(user_.c_str());
    if (!password_.empty()) object_.set_auth_password(password_.c_str());
  }

 private:
  CManagementBase& object_;
  std::string user_;
  std::string password_;
};

}  // namespace

IStateManagement* CStateManagement::create(const ISoapParameter* parameter, long* result) {
  // The lambda stands inside a member, so it may use the protected constructor.
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CStateManagement(); });
}

long CStateManagement::operate_service(long wait_seconds, long operation, IFault** fault) {
  CLogScope scope("operate_service");
  CCriticalSectionLock held(lock());
  if (!fault || operation < 0 || operation > 7) return -2;
  CSoapCall call = state_call("OperateService");
  const char* state = kStates[operation];
  // Captured by value; STATE points into the static table and so outlives this call.
  call.write_body = [wait_seconds, state](CLoggedSerializer& out) {
    write_element(out, "WaitSeconds", std::to_string(wait_seconds));
    write_element(out, "State", state);
  };
  return run_call(call, fault, response_selection(state_namespace()), [](fd::xml::Document& document) -> long {
    return document.selectSingleNode("//vxm:OperateServiceResponse") ? 0 : -1;
  });
}

long CStateManagement::is_operating(bool* operating, IFault** fault) {
  CLogScope scope("is_operating");
  if (!operating || !fault) return -2;
  // Taken before the credentials are set aside. Destruction runs in reverse, so they are put back
  // before the lock is let go.
  CCriticalSectionLock held(lock());
  // Asked without credentials, at the anonymous endpoint.
  CCredentialsAside aside(*this);
  bool answer = false;
  long result = run_call(state_call("IsOperating"), fault, response_selection(state_namespace()),
                         [&answer](fd::xml::Document& document) -> long {
                           fd::xml::Node response = document.selectSingleNode("//vxm:IsOperatingResponse");
                           if (!response || !response.hasChildNodes()) return -600;
                           fd::xml::Node first = response.firstChild();
                           // Result must be the very first child; a text node ahead of it answers
                           // -600.
                           if (first.nodeType() != fd::xml::NODE_ELEMENT || first.localName() != "Result") return -600;
                           std::string text = first.text();
                           // Just these two spellings count; "1" or "True" answers -600.
                           if (text != "true" && text != "false") return -600;
                           answer = text == "true";
                           return 0;
                         });
  if (result == 0) *operating = answer;
  return result;
}

}  // namespace NVxmi::detail
