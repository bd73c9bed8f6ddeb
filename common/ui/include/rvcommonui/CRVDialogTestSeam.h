// Test seam of the library's own dialogs (the message boxes are answered
// through fd/ui_test_seam.h).  While a DialogAnswerer lives, a dialog is not
// run modally: it is shown, handed to the answerer with its template number
// once it is filled in, and hidden again.  The answerer may set its controls
// and click its buttons (controls are named by their numbers); the dialog's
// end code is then what the buttons gave, or the answerer's answer when no
// button ended it (1 OK, 2 Cancel, or the button's number).  One answerer
// at a time; production code never includes this header.
#pragma once

#include <rvcommonui_export.h>

#include <functional>
#include <vector>

class QDialog;

namespace rvcommonui::testing {

class RVCOMMONUI_EXPORT DialogAnswerer {
 public:
  using Answer = std::function<int(int template_id, QDialog* dialog)>;
  explicit DialogAnswerer(Answer answer);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  int answer(int template_id, QDialog* dialog);
  // The template numbers of the dialogs asked, in order.
  const std::vector<int>& asked() const { return m_asked; }

 private:
  Answer m_answer;
  std::vector<int> m_asked;
};

}  // namespace rvcommonui::testing
