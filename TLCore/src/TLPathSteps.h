// Splits an XPath text into its steps: name, predicate (the text inside the
// square brackets) and index (the predicate as a number, minus 1).
#pragma once

#include "TLLog.h"

#include <string>
#include <vector>

namespace TLCore {

class TLCORE_INTERNAL TLPathStep {
 public:
  const char* GetName() const { return m_name.c_str(); }
  const char* GetPredicate() const { return m_predicate.c_str(); }
  // The predicate read as a decimal number minus 1 (-1 when it does not
  // begin with a digit); 0 without predicate.
  int GetIndex() const { return m_index; }
  bool HasIndex() const { return m_hasIndex; }

 private:
  friend class TLPathSteps;
  std::string m_name;
  std::string m_predicate;
  int m_index = 0;
  bool m_hasIndex = false;
};

class TLCORE_INTERNAL TLPathSteps {
 public:
  // Steps are separated by "/"; empty steps are skipped.
  explicit TLPathSteps(const char* xpath);

  int GetCount() const { return static_cast<int>(m_steps.size()); }
  // Null outside the list.
  const TLPathStep* GetStep(int index) const;
  const TLPathStep* GetLast() const;
  // The first step named NAME; null when none.
  const TLPathStep* Find(const char* name) const;

 private:
  std::vector<TLPathStep> m_steps;
};

}  // namespace TLCore
