/*
 * Splits a path text into steps, each with a name, a bracketed predicate and a zero-based index,
 * and offers helpers for comparing, normalizing and quoting paths. Assign gathers the texts of all
 * steps in one character buffer, and the steps point into it, so copying a path must redirect
 * those pointers through Rebase. NormalizeServicePath reduces a path to its sequence, operation
 * and service steps by asking the document schema about names. The two literal functions are
 * counterparts: one writes a text as an XPath string literal, the other reads such a literal back.
 */
#include "TLXPath.h"

#include "TLDirectionsDocumentSchemaImpl.h"

#include <cstdlib>
#include <cstring>

namespace TLCore {

TLXPath::TLXPath(const char* text) { Assign(text); }

void TLXPath::Assign(const char* text) {
  m_steps.clear();
  m_texts.clear();
  if (!text) return;
  // One allocation for the steps (at most one per separator, plus one) and
  // one for their texts (no longer than the path, plus two NULs a step).
  std::size_t separators = 0;
  std::size_t length = 0;
  for (const char* p = text; *p; ++p, ++length) separators += *p == '/';
  m_steps.reserve(separators + 1);
  m_texts.reserve(length + 2 * (separators + 1));
  // Names are copied a run at a time; only predicates, which may hold
  // nested brackets and quoted texts, go character by character.
  // Scratch texts of the step being read, kept by the thread so that their
  // room serves every path (names such as "jt:OperatorInputs" outgrow a
  // string's own room).
  static thread_local std::string scratchName, scratchPredicate;
  std::string& name = scratchName;  // found once, not at every use
  std::string& predicate = scratchPredicate;
  // Normally empty already, as endStep clears both; this matters when an earlier call on the
  // thread was cut short by an exception.
  name.clear();
  predicate.clear();
  bool inStep = false;
  int depth = 0;     // bracket nesting
  char quote = 0;    // the open quote inside a predicate, 0 when none
  auto endStep = [&] {
    // Empty stretches between separators make no step, so "//a" yields just "a".
    if (inStep) {
      TLXPathStep step;
      step.m_nameLength = name.size();
      step.m_predicateLength = predicate.size();
      step.m_hasIndex = !predicate.empty();
      // Predicates count from 1 and m_index from 0: "b[2]" gives 1, and no predicate gives 0. A
      // predicate that does not begin with a number gives -1, since atoi returns 0.
      step.m_index = step.m_hasIndex ? std::atoi(predicate.c_str()) - 1 : 0;
      m_steps.push_back(step);
      m_texts.insert(m_texts.end(), name.begin(), name.end());
      m_texts.push_back('\0');
      m_texts.insert(m_texts.end(), predicate.begin(), predicate.end());
      m_texts.push_back('\0');
    }
    name.clear();
    predicate.clear();
    inStep = false;
  };
  for (const char* p = text; *p; ++p) {
    char c = *p;
    // A slash separates steps only outside brackets; within a predicate it is ordinary text.
    if (depth == 0 && c == '/') {
      endStep();
      continue;
    }
    inStep = true;
    if (depth == 0 && c != '[' && c != ']') {
      std::size_t run = std::strcspn(p, "/[]");
      name.append(p, run);
      // The loop's own ++p supplies the last move. The run is at least 1, because the current
      // character is none of the three stop characters.
      p += run - 1;
    } else if (depth > 0 && quote) {
      // Inside quotes only the matching quote has meaning, so a bracket there does not change the
      // depth.
      if (c == quote) quote = 0;
      predicate += c;
    } else if (c == '[') {
      // The outermost brackets are dropped and nested ones kept: "a[b[1]]" has the predicate
      // "b[1]".
      if (++depth > 1) predicate += c;
    } else if (c == ']' && depth > 0) {
      if (--depth > 0) predicate += c;
    } else if (depth > 0) {
      if (c == '\'' || c == '"') quote = c;
      predicate += c;
    } else {
      name += c;
    }
  }
  // The last step has no slash after it and would otherwise be lost.
  endStep();
  // The texts stand in step order, each name followed by its predicate.
  const char* at = m_texts.data();
  for (TLXPathStep& step : m_steps) {
    // Pointers are set only now that the buffer has stopped growing. For "a/b[2]" it holds a, NUL,
    // NUL, b, NUL, 2, NUL, so "b" starts at offset 3 and its predicate at 5.
    step.m_name = at;
    at += step.m_nameLength + 1;
    step.m_predicate = at;
    at += step.m_predicateLength + 1;
  }
}

TLXPath::TLXPath(const TLXPath& other) : m_texts(other.m_texts), m_steps(other.m_steps) {
  Rebase(other);
}

TLXPath& TLXPath::operator=(const TLXPath& other) {
  if (this == &other) return *this;
  m_texts = other.m_texts;
  m_steps = other.m_steps;
  Rebase(other);
  return *this;
}

// Copied steps still point into SOURCE's buffer. Each pointer keeps its offset and gets the new
// base, which requires m_texts to be an equal copy already and SOURCE's buffer to be still alive.
void TLXPath::Rebase(const TLXPath& source) {
  const char* from = source.m_texts.data();
  const char* to = m_texts.data();
  for (TLXPathStep& step : m_steps) {
    step.m_name = to + (step.m_name - from);
    step.m_predicate = to + (step.m_predicate - from);
  }
}

const TLXPathStep* TLXPath::GetStep(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &m_steps[static_cast<std::size_t>(index)];
}

const TLXPathStep* TLXPath::GetLast() const { return m_steps.empty() ? nullptr : &m_steps.back(); }

const TLXPathStep* TLXPath::Find(const char* name) const {
  for (const TLXPathStep& step : m_steps) {
    if (std::strcmp(step.GetName(), name) == 0) return &step;
  }
  return nullptr;
}

// A path without steps is a prefix of every path, and equal paths are prefixes of each other.
bool TLXPath::IsPrefixOf(const TLXPath& other) const {
  if (m_steps.size() > other.m_steps.size()) return false;
  for (std::size_t i = 0; i < m_steps.size(); ++i) {
    if (!(m_steps[i] == other.m_steps[i])) return false;
  }
  return true;
}

std::string NormalizeServicePath(const char* path) { return NormalizeServicePath(TLXPath(path), path); }

// Steps with unrecognized names are dropped and the rest get an explicit index, so "x/jt:Sequence"
// becomes "//jt:DocumentProcess/jt:Sequence[1]". The first operation found fixes KIND, and the
// first service element belonging to that kind ends the walk.
std::string NormalizeServicePath(const TLXPath& steps, const char* path) {
  std::string result;
  int kind = 0;
  auto append = [&result](const TLXPathStep& step) {
    if (!result.empty()) result += '/';
    result += step.GetName();
    result += '[';
    result += std::to_string(step.GetIndex() + 1);
    result += ']';
  };
  for (int i = 0; i < steps.GetCount(); ++i) {
    const TLXPathStep& step = *steps.GetStep(i);
    const char* name = step.GetName();
    int operation = kind == 0 ? TLDirectionsDocumentSchemaImpl::GetOperationKind(name) : 0;
    if (operation != 0) {
      kind = operation;
      append(step);
    } else if (kind != 0 && TLDirectionsDocumentSchemaImpl::GetServiceTypeOfElement(kind, name) != 0) {
      append(step);
      break;
    } else if (std::strcmp(name, "jt:Sequence") == 0 || std::strcmp(name, "jt:Concurrence") == 0) {
      append(step);
    }
  }
  // With no recognized step the path is returned as given, or as empty text when null.
  if (result.empty()) return path ? path : "";
  return "//jt:DocumentProcess/" + result;
}

bool StartsWithPathSteps(const std::string& path, const std::string& base) {
  if (path.compare(0, base.size(), base) != 0) return false;
  // The match must end at a step boundary: "/a/b" is a base of "/a/b/c" but not of "/a/bc".
  return path.size() == base.size() || path[base.size()] == '/' || base.empty() ||
         base.back() == '/';
}

// XPath 1.0 literals have no escape character, so the quote style depends on the content. The text
// a'b"c holds both kinds and becomes concat('a', "'", 'b"c').
std::string XPathStringLiteral(const char* text) {
  std::string value = text ? text : "";
  if (value.find('\'') == std::string::npos) return "'" + value + "'";
  if (value.find('"') == std::string::npos) return "\"" + value + "\"";
  // Both kinds of quote: the pieces between apostrophes in apostrophes, each
  // apostrophe in quotation marks.
  std::string result = "concat(";
  bool first = true;
  auto add = [&](const std::string& literal) {
    if (!first) result += ", ";
    result += literal;
    first = false;
  };
  std::size_t start = 0;
  for (std::size_t at = value.find('\''); at != std::string::npos; at = value.find('\'', start)) {
    // Skips the empty piece before a leading apostrophe or between two adjacent ones.
    if (at > start) add("'" + value.substr(start, at - start) + "'");
    add("\"'\"");
    start = at + 1;
  }
  if (start < value.size()) add("'" + value.substr(start) + "'");
  return result + ")";
}

// Returns the position just after the literal, or null when TEXT is null or malformed; VALUE
// changes only on success.
const char* ReadXPathStringLiteral(const char* text, std::string& value) {
  if (!text) return nullptr;
  auto quoted = [](const char* p, std::string& out) -> const char* {
    if (*p != '\'' && *p != '"') return nullptr;
    const char* end = std::strchr(p + 1, *p);
    if (!end) return nullptr;
    out.assign(p + 1, end);
    return end + 1;
  };
  if (std::strncmp(text, "concat(", 7) != 0) return quoted(text, value);
  std::string joined;
  const char* p = text + 7;
  for (;;) {
    while (*p == ' ') ++p;
    std::string piece;
    p = quoted(p, piece);
    if (!p) return nullptr;
    joined += piece;
    while (*p == ' ') ++p;
    if (*p == ')') break;
    // Input that ends early also stops here, since its NUL is neither a comma nor a closing
    // parenthesis.
    if (*p != ',') return nullptr;
    ++p;
  }
  value = joined;
  return p + 1;
}

}  // namespace TLCore
