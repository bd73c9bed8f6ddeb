/*
 * Turns the text of a link condition into a list and tests an operator input against it. Parse
 * walks the text once as a cycle of name, operator, value and joiner, skipping blanks between the
 * parts. Test then compares the conditions in order, so Parse has to run first.
 */
#include "TLInputPredicate.h"

#include "TLXPath.h"

#include <TLCore/TLEditItemDetailInfo.h>

#include <cstdlib>
#include <cstring>

namespace TLCore {

// Empty or blank text succeeds with no conditions, and Test then matches every item. After a
// failure, conditions completed earlier remain in the list, so check the result before calling
// Test.
bool TLInputPredicate::Parse(const char* text) {
  m_conditions.clear();
  if (!text) return false;
  enum State { eName, eOperator, eValue, eJoiner } state = eName;
  Condition condition;
  const char* p = text;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    switch (state) {
      case eName:
        condition = Condition();
        while (*p && *p != ' ' && *p != '=') condition.name += *p++;
        state = eOperator;
        break;
      case eOperator:
        if (*p != '=') return false;
        condition.op = "=";
        ++p;
        state = eValue;
        break;
      case eValue:
        if (*p == '\'' || *p == '"' || std::strncmp(p, "concat(", 7) == 0) {
          const char* end = ReadXPathStringLiteral(p, condition.value);
          if (!end) {
            // An apostrophe that is never closed runs to the end.
            if (*p != '\'') return false;
            // Takes everything after the opening apostrophe, replacing anything the failed read
            // may have left: 'abc without its end gives abc.
            condition.value = p + 1;
            end = p + std::strlen(p);
          }
          p = end;
        } else {
          while (*p && *p != ' ') condition.value += *p++;
        }
        state = eJoiner;
        break;
      case eJoiner:
        while (*p && *p != ' ') condition.joiner += *p++;
        if (condition.joiner != "and") return false;
        m_conditions.push_back(condition);
        state = eName;
        break;
    }
  }
  // Each "and" has already stored the condition before it, so only the last one is still pending.
  // In state eName nothing is pending, and storing again would duplicate a condition.
  if (state != eName) m_conditions.push_back(condition);
  return true;
}

TLInputPredicate::Match TLInputPredicate::Test(TLEditItemDetailInfo& item) const {
  auto flag = [](bool on) { return on ? "true" : "false"; };
  auto text = [](const char* t) { return t ? t : ""; };
  for (const Condition& c : m_conditions) {
    bool holds;
    if (c.name == "@jt:name") {
      holds = c.value == text(item.GetName());
    } else if (c.name == "@jt:label") {
      holds = c.value == text(item.GetLabel());
    } else if (c.name == "@jt:required") {
      holds = c.value == flag(item.IsRequired());
    } else if (c.name == "@jt:hidden") {
      holds = c.value == flag(item.IsHidden());
    } else if (c.name == "@jt:priority") {
      // Priority compares as a number, so '05' matches 5, while the other attributes compare as
      // exact text.
      holds = std::atoi(c.value.c_str()) == item.GetPriority();
    } else {
      return eUnknownCondition;
    }
    // Stops at the first mismatch, so an unknown name further on is not reported.
    if (!holds) return eNoMatch;
  }
  return eMatch;
}

}  // namespace TLCore
