// Tells the main program's user why device passwords and communities show
// empty.  The reads that could not open them (CRVSecretText, which may run
// on a worker) only log; the frame calls TellWhyCredentialsShowEmpty on the
// GUI thread once the device list is loaded and shown, and the user sees one
// box per run, with one of two texts:
//   - a key was refused (a key in a folder every user may write, another
//     user's key with wider rights): the reason as logged, with what an
//     administrator does about it;
//   - a credential did not open with any key this user may use (stored
//     under another user's own key): whoever saved it saves it again once
//     the installation's key is usable.
// Nothing else changes: the credentials stay as stored.
#pragma once

#include <rvcommon/CRVSecretText.h>

#include <string>

class QWidget;

namespace tleframe {

// The text of the box for what the reads could not open (UNOPENED); empty
// where every credential opened.
std::string CredentialNoticeText(const CRVSecretText::Unopened& unopened);

// The first call for OWNER (the main window of a run) takes what the reads
// since the last such call could not open and, where anything, shows its
// text in a box over OWNER; later calls for the same window show nothing.
// GUI thread only.
void TellWhyCredentialsShowEmpty(QWidget* owner);

}  // namespace tleframe
