// Security strings (values with the privileges ReadWriteSecurity and
// ReadOnlySecurity: passwords, communities) as the framework's files keep
// them.
//
// Written: the mark "{fdsecret}" followed by the text protected under the
// installation key (fd::secret::Scope::Installation: the files are in the
// data folder that the installation's administrators share).  Texts an
// earlier version protected under the writer's own key still read, for
// their writer.  The mark holds characters that Base64
// never uses, so a stored text is told apart from the plain Base64 of older
// files (and installed defaults), which still read.  An empty text is
// stored empty.  Where the installation key cannot be used (the text then
// goes under the user's own key) or a key is refused, the common log says
// why at level 1, once per run for each.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <string>

class RVCOMMON_EXPORT CRVSecretText {
 public:
  static const char* const kMark;

  // STORED = the marked protected form of PLAIN; false (STORED untouched)
  // when neither the installation key nor the user's can be made or read
  // (fd::secret::protect).
  static bool Protect(const qvstd::CQVString& plain, qvstd::CQVString& stored);
  // PLAIN = the text STORED holds: unprotected when marked, else decoded
  // from Base64.  False, and PLAIN empty, for a marked text that does not
  // unprotect (altered, from another installation, or under the key of
  // another user).
  static bool Reveal(const qvstd::CQVString& stored, qvstd::CQVString& plain);
  static bool IsProtected(const qvstd::CQVString& stored);

  // What the reads (Reveal, any thread) could not open since the last call:
  // ANY when a marked text did not unprotect (shown empty), REFUSED the
  // first refused key's reason (its path, owner, rights and what an
  // administrator does), empty where no key was refused.  For the program
  // to tell its user at a point of its own: Reveal itself shows nothing.
  struct Unopened {
    bool any = false;
    std::string refused;
  };
  static Unopened TakeUnopened();
};
