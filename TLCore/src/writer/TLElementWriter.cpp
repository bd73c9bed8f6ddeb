/*
 * Builds an XML element piece by piece on a caller's string while a shared record tracks the depth
 * and the name at each level. Open stores the step, raises the depth and writes the tag's start;
 * attributes must come before CloseStartTag, since they are rejected once the start tag is closed.
 * End writes the closing tag and lowers the depth again, so elements have to end in reverse order
 * of opening. GetXPath reads the same record, which makes its answer depend on the elements open
 * at that moment.
 */
#include "TLElementWriter.h"

#include <fd/xml/text.h>

#include <cstring>
#include <vector>

namespace TLCore {
namespace {

struct WriterState {
  int depth = 0;
  // One step per level.  It grows with the nesting, so a deep flow never
  // writes outside it.
  std::vector<std::string> path = std::vector<std::string>(32);
  // The text GetXPath answers, kept for its room.
  std::string xpath;
  bool suppressed = false;
};

// A plain global rather than a function-local static: every element call
// reaches it, and it needs no guard.
WriterState g_state;

inline WriterState& State() { return g_state; }

// Grows the record on demand. The resize may move the strings, so a reference returned earlier
// must not be used after asking for a deeper level.
std::string& PathEntry(int level) {
  WriterState& state = State();
  if (static_cast<std::size_t>(level) >= state.path.size()) state.path.resize(level + 1);
  return state.path[level];
}

}  // namespace

TLElementWriter::TLElementWriter(std::string& stream, const char* name, bool closeStartTag,
                                 bool lineBreak, int position)
    : m_stream(stream) {
  Open(name, position);
  if (closeStartTag) CloseStartTag(lineBreak);
}

TLElementWriter::TLElementWriter(std::string& stream, const char* name, const char* text,
                                 bool escape)
    : m_inline(true), m_stream(stream) {
  Open(name, -1);
  m_startTagClosed = true;
  if (State().suppressed) return;
  m_stream += '>';
  if (!text) return;
  if (escape)
    AppendEscaped(m_stream, text);
  else
    m_stream += text;
}

TLElementWriter::~TLElementWriter() {
  if (!m_ended) End();
}

void TLElementWriter::Open(const char* name, int position) {
  WriterState& state = State();
  if (!name) name = "";
  m_level = state.depth;
  std::string& step = PathEntry(m_level);
  step = name;
  // XPath counts siblings from 1, so position 2 of "a" is recorded as "a[3]"; -1 leaves the bare
  // name.
  if (position >= 0) {
    step += '[';
    step += std::to_string(position + 1);
    step += ']';
  }
  // With output off the name is recorded but the depth stays, and End likewise returns before
  // lowering it. An element must therefore open and end under the same setting, or the depth
  // drifts.
  if (state.suppressed) return;
  m_name = name;
  ++state.depth;
  Indent();
  m_stream += '<';
  m_stream += m_name;
}

// Open raises the depth before this call and End lowers it only afterwards, so both tags of an
// element get the same tabs, none for the outermost. At depth 0 the subtraction would wrap around.
void TLElementWriter::Indent() { m_stream.append(State().depth - 1, '\t'); }

void TLElementWriter::AddAttribute(const char* name, const char* text) {
  if (m_startTagClosed) {
    TL_ASSERT_FAILED();
    return;
  }
  if (!text || !*text || State().suppressed) return;
  m_stream += ' ';
  m_stream += name;
  m_stream += "=\"";
  AppendEscaped(m_stream, text);
  m_stream += '"';
}

void TLElementWriter::AddAttribute(const char* name, int value) {
  if (m_startTagClosed) {
    TL_ASSERT_FAILED();
    return;
  }
  if (State().suppressed) return;
  m_stream += ' ';
  m_stream += name;
  m_stream += "=\"";
  m_stream += std::to_string(value);
  m_stream += '"';
}

void TLElementWriter::CloseStartTag(bool lineBreak) {
  if (m_startTagClosed) return;
  m_startTagClosed = true;
  if (State().suppressed) return;
  m_stream += '>';
  if (lineBreak) m_stream += "\r\n";
}

void TLElementWriter::WriteText(const char* text, bool escape) {
  // Set even for empty text, so that End puts no tabs in front of the end tag.
  m_inline = true;
  if (!text || !*text) return;
  CloseStartTag(false);
  if (State().suppressed) return;
  if (escape)
    AppendEscaped(m_stream, text);
  else
    m_stream += text;
}

void TLElementWriter::End() {
  if (m_ended) {
    TL_ASSERT_FAILED();
    return;
  }
  m_ended = true;
  WriterState& state = State();
  PathEntry(m_level).clear();
  if (state.suppressed) return;
  // An element that got neither text nor children ends on its own line as <a></a>, without
  // indentation between the tags.
  if (!m_startTagClosed) {
    m_startTagClosed = true;
    m_stream += '>';
    m_inline = true;
  }
  if (!m_inline) Indent();
  m_stream += "</";
  m_stream += m_name;
  m_stream += ">\r\n";
  --state.depth;
}

const std::string& TLElementWriter::GetXPath(int firstLevel) {
  WriterState& state = State();
  int last = state.depth - 1;
  std::string& xpath = state.xpath;
  xpath.assign("//");
  if (firstLevel < 0) {
    TL_ASSERT_FAILED();
    return xpath;
  }
  // With three elements open, a first level of 1 gives "//", step 1, "/" and step 2. A first level
  // beyond the innermost element gives just "//".
  for (int level = firstLevel; level <= last; ++level) {
    if (level > firstLevel) xpath += '/';
    xpath += PathEntry(level);
  }
  return xpath;
}

int TLElementWriter::GetCurrentDepth() { return State().depth; }

void TLElementWriter::SetOutputSuppressed(bool suppressed) { State().suppressed = suppressed; }

bool TLElementWriter::IsOutputSuppressed() { return State().suppressed; }

void TLElementWriter::ResetState() {
  WriterState& state = State();
  state.depth = 0;
  for (std::string& step : state.path) step.clear();
  state.suppressed = false;
}

void TLElementWriter::AppendEscaped(std::string& out, const char* text) {
  if (!text) return;
  // Bytes XML cannot carry (control characters, broken UTF-8 from a device)
  // become U+FFFD: written raw they would make the document unreadable.
  std::string replaced;
  if (!fd::xml::is_carriable(text)) {
    replaced = fd::xml::carriable(text);
    text = replaced.c_str();
  }
  // Plain stretches are copied in one go: for "a<b" the "a" is appended at "<", then the entity,
  // and "b" when the terminator is reached.
  const char* run = text;
  for (const char* p = text;; ++p) {
    const char* entity;
    switch (*p) {
      case '\0': out.append(run, p - run); return;
      case '&': entity = "&amp;"; break;
      case '"': entity = "&quot;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: continue;
    }
    out.append(run, p - run);
    out += entity;
    run = p + 1;
  }
}

}  // namespace TLCore
