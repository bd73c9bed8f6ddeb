/*
 * Cuts an XPath text at each slash and sorts the characters of every piece into a name and a
 * bracketed predicate. The constructor does all the parsing; the getters only read the finished
 * list.
 */
#include "TLPathSteps.h"

#include <cstdlib>
#include <cstring>

namespace TLCore {

TLPathSteps::TLPathSteps(const char* xpath) {
  std::string text = xpath ? xpath : "";
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      TLPathStep step;
      bool inPredicate = false;
      for (std::size_t i = start; i < end; ++i) {
        char c = text[i];
        if (c == '[') {
          inPredicate = true;
        } else if (c == ']') {
          inPredicate = false;
        } else {
          (inPredicate ? step.m_predicate : step.m_name) += c;
        }
      }
      if (!step.m_predicate.empty()) {
        // XPath positions count from 1, the index from 0: "a[2]" gives 1. A predicate without
        // leading digits makes atoi return 0 and so gives -1.
        step.m_index = std::atoi(step.m_predicate.c_str()) - 1;
        step.m_hasIndex = true;
      }
      m_steps.push_back(std::move(step));
    }
    // After the last piece this is text.size() + 1, which ends the loop.
    start = end + 1;
  }
}

const TLPathStep* TLPathSteps::GetStep(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &m_steps[static_cast<std::size_t>(index)];
}

const TLPathStep* TLPathSteps::GetLast() const {
  return m_steps.empty() ? nullptr : &m_steps.back();
}

const TLPathStep* TLPathSteps::Find(const char* name) const {
  for (const TLPathStep& step : m_steps) {
    if (name && step.m_name == name) return &step;
  }
  return nullptr;
}

}  // namespace TLCore
