/*
 * Explains to the user, in one warning box, why stored credentials appear empty.
 * TellWhyCredentialsShowEmpty takes the record of secrets that could not be opened,
 * CredentialNoticeText puts it into words, and an empty text means that no box is shown.
 */
#include "frame/CredentialNotice.h"

#include <shell/FrameMessage.h>

#include <rvcommon/CRVSecretText.h>

#include <fd/ui.h>

#include <QVariant>
#include <QWidget>

namespace tleframe {

std::string CredentialNoticeText(const CRVSecretText::Unopened& unopened) {
  if (!unopened.any) return {};
  // A refusal takes precedence: its reason is quoted, and the text about another user's key is
  // then left out.
  if (!unopened.refused.empty())
    return "Device passwords and communities are shown empty: the key that protects them was refused.\n\n" +
           unopened.refused +
           ".\n\nThey stay as stored, and show again once an administrator has done that and the program is "
           "started again.";
  return "Some device passwords or communities are shown empty: they were stored under a key this user "
         "cannot open (another user's own key, used where the installation's key could not be).\n\nThey stay as "
         "stored. Whoever saved them saves them again once the installation's key is usable to them; they then "
         "open for every administrator.";
}

void TellWhyCredentialsShowEmpty(QWidget* owner) {
  // Marked on the window: one run, one main window, one box at most.
  static const char* const kTold = "fdCredentialNoticeTaken";
  if (!owner || owner->property(kTold).toBool()) return;
  // Set before the record is taken, so the window counts as told even when there was nothing to
  // report.
  owner->setProperty(kTold, true);
  const std::string text = CredentialNoticeText(CRVSecretText::TakeUnopened());
  if (text.empty()) return;
  FrameMessage(text, fd::ui::MB_OK | fd::ui::MB_ICONWARNING, owner);
}

}  // namespace tleframe
