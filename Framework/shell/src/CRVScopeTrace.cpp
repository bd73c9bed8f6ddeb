#include "shell/CRVScopeTrace.h"

#include <BlLogging.h>

#include <cstdint>

namespace {

// The object's address as the eight hex digits of the line.
unsigned Address(const void* object) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace

CRVScopeTrace::CRVScopeTrace(BlLogging* session, const void* object, const char* text)
    : m_session(session), m_object(object), m_text(text ? text : "") {
  if (m_session) m_session->LogWrite(16, "%s: %08x: begin", m_text, Address(m_object));
}

CRVScopeTrace::~CRVScopeTrace() {
  if (m_session) m_session->LogWrite(16, "%s: %08x: end", m_text, Address(m_object));
}
