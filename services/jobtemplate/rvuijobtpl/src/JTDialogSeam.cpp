/*
 * Routes each modal run to the answerer registered in one global pointer, or to Qt's own event
 * loop when none is.
 */
#include "JTDialogSeam.h"

#include <QDialog>

namespace rvuijobtpl {
namespace {
testing::JTDialogAnswerer* g_answerer = nullptr;
}

namespace testing {

JTDialogAnswerer::JTDialogAnswerer(Answer answer) : m_answer(std::move(answer)) { g_answerer = this; }

JTDialogAnswerer::~JTDialogAnswerer() {
  // A newer answerer may have taken over; its registration must survive this one.
  if (g_answerer == this) g_answerer = nullptr;
}

int JTDialogAnswerer::answer(int template_id, QDialog* dialog) {
  m_asked.push_back(template_id);
  return m_answer ? m_answer(template_id, dialog) : QDialog::Rejected;
}

}  // namespace testing

int RunModal(int template_id, QDialog& dialog) {
  if (g_answerer) {
    // Marks that no end code exists yet; accept() and reject() give 1 and 0.
    dialog.setResult(-1);
    dialog.show();
    int answer = g_answerer->answer(template_id, &dialog);
    // A button that ended the dialog decides; otherwise the answerer does.
    if (!dialog.isVisible() && dialog.result() != -1) answer = dialog.result();
    dialog.hide();
    return answer;
  }
  return dialog.exec();
}

}  // namespace rvuijobtpl
