// Writes one element of a job-template document as text: tags, attributes,
// escaping, CR LF line ends and TAB indentation are decided here and nowhere
// else.  Used as a scoped object: the constructor opens the element, the
// destructor ends it unless End was called.
//
// The writer also keeps a process-wide record of the element path that is
// open, from which the document writer takes the XPath of what it is writing,
// and a process-wide switch that lets a stretch of element calls run without
// producing text while the path record still follows them.  Both make the
// element writer single-threaded: one document is written at a time.
#pragma once

#include "TLLog.h"

#include <string>

namespace TLCore {

class TLCORE_INTERNAL TLElementWriter {
 public:
  // Container form: opens NAME at POSITION among its same-named siblings
  // (from 0; -1 for none).  With CLOSE_START_TAG the ">" follows at once and,
  // with LINE_BREAK, a CR LF; otherwise the start tag stays open for
  // attributes.
  TLElementWriter(std::string& stream, const char* name, bool closeStartTag, bool lineBreak,
                  int position = -1);
  // Text form: an element whose one content is TEXT, escaped when ESCAPE;
  // the end tag follows the text on the same line.
  TLElementWriter(std::string& stream, const char* name, const char* text, bool escape);
  virtual ~TLElementWriter();
  TLElementWriter(const TLElementWriter&) = delete;
  TLElementWriter& operator=(const TLElementWriter&) = delete;

  // ` name="escaped text"`; nothing for a null or empty text.
  void AddAttribute(const char* name, const char* text);
  void AddAttribute(const char* name, const std::string& text) { AddAttribute(name, text.c_str()); }
  // ` name="decimal"`, also for 0 and -1.
  void AddAttribute(const char* name, int value);
  void CloseStartTag(bool lineBreak);
  void WriteText(const char* text, bool escape);
  void WriteText(const std::string& text, bool escape) { WriteText(text.c_str(), escape); }
  void End();

  // "//" and the recorded steps from FIRST_LEVEL to the innermost open
  // element, joined by "/".  The text is the writer's own and stays valid
  // until the next call: every element of a flow asks for its path, and a
  // new text each time would cost a heap block per element.
  static const std::string& GetXPath(int firstLevel);
  static int GetCurrentDepth();
  static void SetOutputSuppressed(bool suppressed);
  static bool IsOutputSuppressed();
  // Back to the state of a freshly loaded library (depth 0, empty record,
  // output on); for the start of a write that follows an aborted one.
  static void ResetState();

  // Appends TEXT to OUT with &, ", < and > replaced by their entities.
  static void AppendEscaped(std::string& out, const char* text);

 private:
  void Open(const char* name, int position);
  void Indent();

  bool m_startTagClosed = false;
  bool m_ended = false;
  bool m_inline = false;
  std::string& m_stream;
  // Element names are literals or outlive the element.
  const char* m_name = "";
  int m_level = 0;
};

}  // namespace TLCore
