// Context help of the editor: the help book "tledit" (fd/help.h), a topic per
// context number, its contents for context 0.  A missing topic falls back to
// the contents; a missing book only leaves a trace record.
#pragma once

#include <tlui_export.h>

class QWidget;

class TLUI_EXPORT TLEHelp {
 public:
  TLEHelp& SetContext(int context) {
    context_ = context;
    return *this;
  }
  int Context() const { return context_; }
  void Show(QWidget* owner = nullptr) const;

 private:
  int context_ = 0;
};
