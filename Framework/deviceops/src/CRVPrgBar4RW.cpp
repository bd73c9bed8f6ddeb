#include "deviceops/CRVPrgBar4RW.h"

#include <new>

CRVPrgBar4RW::CRVPrgBar4RW(int lower, int upper, int step)
    : m_lower(lower), m_upper(upper), m_step(step), m_position(lower) {}

CRVPrgBar4RW::~CRVPrgBar4RW() = default;

CRVPrgBar4RW* CRVPrgBar4RW::Create(int lower, int upper, int step) {
  return new (std::nothrow) CRVPrgBar4RW(lower, upper, step);
}

void CRVPrgBar4RW::Start(const qvstd::CQVString& text) {
  m_text = text;
  m_started = true;
}

void CRVPrgBar4RW::End() {
  m_position = m_upper;
  delete this;
}
