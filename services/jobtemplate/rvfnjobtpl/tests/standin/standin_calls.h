// What the stand-in editor library remembers of its calls; the tests read
// it through the library's standin_calls().
#pragma once

#include <string>

struct StandinCalls {
  int init = 0, get_xml = 0, term = 0;
  bool owner_given = false;
  std::string sysoid, model_code, xml;
  bool xml_null = false;
};

// standin_script(init result, document the editor holds, holds nothing)
using StandinScriptFn = void (*)(int, const char*, bool);
using StandinCallsFn = const StandinCalls* (*)();
