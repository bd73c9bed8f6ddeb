// XPath texts taken apart into steps, as the reader, the writer, the setup
// node and the document process use them to point into a document.
#pragma once

#include "TLLog.h"

#include <cstring>
#include <string>
#include <vector>

namespace TLCore {

// One step: "jt:Input[@jt:name='x']" has the name "jt:Input" and the
// predicate "@jt:name='x'".  The texts belong to the path that holds the
// step.
class TLCORE_INTERNAL TLXPathStep {
 public:
  const char* GetName() const { return m_name; }
  const char* GetPredicate() const { return m_predicate; }
  // The predicate read as a 1-based position, made 0-based: "3" gives 2, a
  // predicate that is no number gives -1, no predicate gives 0.
  int GetIndex() const { return m_index; }
  bool HasIndex() const { return m_hasIndex; }

  bool operator==(const TLXPathStep& other) const {
    return m_nameLength == other.m_nameLength && m_predicateLength == other.m_predicateLength &&
           std::memcmp(m_name, other.m_name, m_nameLength) == 0 &&
           std::memcmp(m_predicate, other.m_predicate, m_predicateLength) == 0;
  }

 private:
  friend class TLXPath;
  const char* m_name = "";
  const char* m_predicate = "";
  std::size_t m_nameLength = 0;
  std::size_t m_predicateLength = 0;
  int m_index = 0;
  bool m_hasIndex = false;
};

// The steps of an XPath text.  Steps are separated by "/"; empty steps
// (leading, trailing or doubled slashes) are skipped.  Brackets switch
// between name and predicate; several bracket pairs run together.  A "/"
// inside brackets, and brackets inside a quoted literal of a predicate,
// belong to the predicate, so that a quoted name cannot cut the path.
class TLCORE_INTERNAL TLXPath {
 public:
  TLXPath() = default;
  explicit TLXPath(const char* text);
  // Takes TEXT apart in place of the steps held, keeping the room of the
  // lists: a path kept for lookups one after another takes no new blocks.
  void Assign(const char* text);
  TLXPath(const TLXPath& other);
  TLXPath& operator=(const TLXPath& other);
  TLXPath(TLXPath&&) noexcept = default;
  TLXPath& operator=(TLXPath&&) noexcept = default;

  int GetCount() const { return static_cast<int>(m_steps.size()); }
  // Null outside the list.
  const TLXPathStep* GetStep(int index) const;
  // Null for an empty path.
  const TLXPathStep* GetLast() const;
  // The first step named NAME; null when none.
  const TLXPathStep* Find(const char* name) const;

  // True when the steps of this path are the first steps of OTHER, step by
  // step (name and predicate equal): ".../jt:Distribute[1]" is no prefix of
  // ".../jt:Distribute[12]/jt:Smtp".
  bool IsPrefixOf(const TLXPath& other) const;

 private:
  // Points the steps of a copy of SOURCE into this path's own texts.
  void Rebase(const TLXPath& source);

  // The names and predicates of all steps, each ended by a NUL, in one
  // block: a path costs two allocations however many steps it has.  The
  // block moves with the path and is copied with it.
  std::vector<char> m_texts;
  std::vector<TLXPathStep> m_steps;
};

// The normal form of a service-item path: only the operation element, the
// sequence and concurrence steps and the first service element are kept,
// each with its 1-based position ("jt:Smtp" becomes "jt:Smtp[1]"), below
// "//jt:DocumentProcess/".  A path with none of these steps stays as given.
TLCORE_INTERNAL std::string NormalizeServicePath(const char* path);
// The same for a path already taken apart: STEPS are the steps of PATH.
TLCORE_INTERNAL std::string NormalizeServicePath(const TLXPath& steps, const char* path);

// True when PATH begins with BASE and the match ends at a step boundary (the
// end of PATH or a "/"), so that a base never matches a longer step name or
// a larger position.
TLCORE_INTERNAL bool StartsWithPathSteps(const std::string& path, const std::string& base);

// TEXT as an XPath string literal that selects exactly TEXT: in apostrophes,
// in quotation marks when it holds an apostrophe, and as a concat() of both
// kinds when it holds both.
TLCORE_INTERNAL std::string XPathStringLiteral(const char* text);

// Reads the XPath string literal (or concat() of literals) at TEXT.  On
// success VALUE receives the string and the result points after the
// literal; null when TEXT starts no literal or the literal is unterminated.
TLCORE_INTERNAL const char* ReadXPathStringLiteral(const char* text, std::string& value);

}  // namespace TLCore
