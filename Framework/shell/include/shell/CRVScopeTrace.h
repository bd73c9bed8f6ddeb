// CRVScopeTrace: a begin line when a traced method starts and an end line
// when it leaves, at the trace level (16) of a log session.
#pragma once

class BlLogging;

class CRVScopeTrace {
 public:
  // Writes "TEXT: <object address>: begin"; TEXT names the class and method
  // and must outlive the object.
  CRVScopeTrace(BlLogging* session, const void* object, const char* text);
  // Writes "TEXT: <object address>: end".
  ~CRVScopeTrace();
  CRVScopeTrace(const CRVScopeTrace&) = delete;
  CRVScopeTrace& operator=(const CRVScopeTrace&) = delete;

 private:
  BlLogging* m_session;
  const void* m_object;
  const char* m_text;
};
