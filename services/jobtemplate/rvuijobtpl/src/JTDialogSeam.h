// How the plug-in runs its own modal dialogs (owner 30001, import 30004, ...)
// and the test seam over it: while a JTDialogAnswerer lives, a dialog is not
// run modally but shown, handed to the answerer with its template number,
// and hidden again.  The answerer may set controls and click buttons
// (controls are named by their numbers); the end code is what a button gave,
// else the answerer's answer.  Production code never creates an answerer.
#pragma once

#include <functional>
#include <vector>

class QDialog;

namespace rvuijobtpl {

// Runs DIALOG modally (on the GUI thread) and answers its end code.
int RunModal(int template_id, QDialog& dialog);

namespace testing {

class JTDialogAnswerer {
 public:
  using Answer = std::function<int(int template_id, QDialog* dialog)>;
  explicit JTDialogAnswerer(Answer answer);
  ~JTDialogAnswerer();
  JTDialogAnswerer(const JTDialogAnswerer&) = delete;
  JTDialogAnswerer& operator=(const JTDialogAnswerer&) = delete;

  int answer(int template_id, QDialog* dialog);
  const std::vector<int>& asked() const { return m_asked; }

 private:
  Answer m_answer;
  std::vector<int> m_asked;
};

}  // namespace testing
}  // namespace rvuijobtpl
