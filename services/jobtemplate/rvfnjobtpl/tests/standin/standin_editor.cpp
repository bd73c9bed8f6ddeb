// A stand-in for the job-template editor library: the three entry points
// the function module binds, answering as the test sets them
// (standin_script) and remembering how they were called (standin_calls).
#include "standin_calls.h"

#include <QWidget>

#include <cstring>
#include <string>

namespace {

struct Script {
  int init_result = 0;
  std::string document;  // what the editor holds after it closed
  bool hold_nothing = false;
};

Script script;
StandinCalls calls;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void standin_script(int init_result, const char* document, bool hold_nothing) {
  script.init_result = init_result;
  script.document = document ? document : "";
  script.hold_nothing = hold_nothing;
  calls = {};
}

__attribute__((visibility("default"))) const StandinCalls* standin_calls() { return &calls; }

__attribute__((visibility("default"))) int UIC_InitEx(QWidget* owner, const char* sysoid, const char* model_code,
                                                      const char* xml) {
  ++calls.init;
  calls.owner_given = owner != nullptr;
  calls.sysoid = sysoid ? sysoid : "";
  calls.model_code = model_code ? model_code : "";
  calls.xml_null = xml == nullptr;
  calls.xml = xml ? xml : "";
  return script.init_result;
}

__attribute__((visibility("default"))) int UIC_GetXMLBuff(char* buffer, unsigned int* size) {
  ++calls.get_xml;
  if (script.hold_nothing) {
    *size = 0;
    return 1502;
  }
  unsigned int needed = static_cast<unsigned int>(script.document.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return 5000;
  }
  std::memcpy(buffer, script.document.c_str(), needed);
  *size = needed;
  return 0;
}

__attribute__((visibility("default"))) void UIC_TermEx() { ++calls.term; }
}
