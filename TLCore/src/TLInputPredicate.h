// The conditions by which an XPath link selects an operator input inside an
// edit group: "@jt:hidden='false' and @jt:name='subject'".
#pragma once

#include "TLLog.h"

#include <string>
#include <vector>

namespace TLCore {

class TLEditItemDetailInfo;

class TLCORE_INTERNAL TLInputPredicate {
 public:
  struct Condition {
    std::string name;      // "@jt:name", "@jt:label", "@jt:required", ...
    std::string op;        // always "="
    std::string value;
    std::string joiner;    // "and" or empty for the last condition
  };
  enum Match { eMatch, eNoMatch, eUnknownCondition };

  // Reads conditions joined by "and".  A value is an XPath string literal
  // ('...', "..." or concat(...)) or a word up to the next blank.  False for
  // anything else (another operator or joiner, a broken literal).
  bool Parse(const char* text);
  const std::vector<Condition>& GetConditions() const { return m_conditions; }

  // Whether every condition holds for ITEM; eUnknownCondition as soon as a
  // condition names no attribute of an operator input.
  Match Test(TLEditItemDetailInfo& item) const;

 private:
  std::vector<Condition> m_conditions;
};

}  // namespace TLCore
