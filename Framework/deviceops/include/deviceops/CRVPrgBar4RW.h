// CRVPrgBar4RW: the small progress window shown while the data files are
// read or saved and while device settings are imported.  Made by Create,
// shown by Start, ended (and gone) by End.  The window itself is not built
// yet: the object keeps its range and text.
#pragma once

#include <qvstd/CQVString.h>

class CRVPrgBar4RW {
 public:
  // A new progress window over LOWER..UPPER advancing by STEP, not shown
  // yet; null when it cannot be made.
  static CRVPrgBar4RW* Create(int lower, int upper, int step);
  CRVPrgBar4RW(const CRVPrgBar4RW&) = delete;
  CRVPrgBar4RW& operator=(const CRVPrgBar4RW&) = delete;

  // Sets TEXT and shows the window.
  void Start(const qvstd::CQVString& text);
  // Fills the bar and closes the window; the object no longer exists
  // afterwards.
  void End();

  const qvstd::CQVString& GetText() const { return m_text; }
  bool IsStarted() const { return m_started; }

 private:
  CRVPrgBar4RW(int lower, int upper, int step);
  ~CRVPrgBar4RW();

  int m_lower;
  int m_upper;
  int m_step;
  int m_position;
  qvstd::CQVString m_text;
  bool m_started = false;
};
