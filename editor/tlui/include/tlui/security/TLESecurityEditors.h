// The logic behind the protection dialogs: one editor per output format that
// shows the format's protection dialog on a snapshot of the stored setting and
// writes it back on OK; the operations the dialogs call when the user switches
// protection on, off or to another method (they open the password or
// certificate sub-dialog through a runner); the checks those sub-dialogs run
// on OK; and the recipient lists of Paperlyn certificate protection with the
// certificate chooser.
#pragma once

#include <tlui/security/TLESecurityDialogs.h>
#include <tlui/security/TLESecuritySettings.h>

#include <string>
#include <utility>
#include <vector>

namespace TLUI::NLogic {

// The answer of a dialog check.
//   category: 0 no error, 1 an entered value is not acceptable, 2 the values
//             do not agree with each other or exceed a limit;
//   detail:   category 1, password: 0 empty although required, 1 longer than
//             32 bytes, 2 a byte other than an ASCII letter or digit;
//             category 1, certificate list: 0; category 2: 0 a confirmation
//             differs or the limit is exceeded, 1 the two passwords are equal;
//   subject:  password dialogs: 0 keys password, 1 its confirmation, 2 access-
//             control password, 3 its confirmation; certificate dialog: 0 the
//             recipients list, 1 the restricted recipients list (category 1),
//             0 the number of recipients (category 2).
struct TLESecurityCheckResult {
  int category = 0;
  int detail = 0;
  int subject = 0;
  bool operator==(const TLESecurityCheckResult&) const = default;
};

// What the sub-dialogs edit.  RESULT is the record the check fills (the
// runner's own when null).
struct TLEPdfPasswordDialogValues {
  TLEPdfSecurityValues security;
  bool useKeysPassword = false;
  bool useAccessControlPassword = false;
  std::string keysConfirmation;
  std::string accessControlConfirmation;
  TLESecurityCheckResult* result = nullptr;
};

struct TLEPaperlynPasswordDialogValues {
  TLEPaperlynSecurityValues security;
  std::string keysConfirmation;
  std::string accessControlConfirmation;
  TLESecurityCheckResult* result = nullptr;
};

struct TLEPaperlynCertificateDialogValues {
  TLEPaperlynSecurityValues security;
  TLESecurityCheckResult* result = nullptr;
};

// True when the use-keys-password flag is set and the keys password and its
// confirmation are both non-empty, or the same holds for the access-control
// password.
bool IsPasswordEntered(const TLEPdfPasswordDialogValues& values);

// One line of a recipients list or of the chooser.
struct TLECertificateRow {
  std::string issuer;
  std::string subject;
  TLESystemTime validUntil;
  bool expired = false;
  bool operator==(const TLECertificateRow&) const = default;
};

// --- dialog runners ------------------------------------------------------------
// Each shows its sub-dialog modally (Run, true on OK) on a copy of its values;
// the sub-dialog calls the runner's check on OK, which stores the dialog's
// values in the runner when it accepts them (GetValues).

class TLEPdfPasswordDialogRunner {
 public:
  explicit TLEPdfPasswordDialogRunner(const TLEPdfPasswordDialogValues& values);
  virtual ~TLEPdfPasswordDialogRunner() = default;
  virtual bool Run(bool signatureRequested);
  virtual const TLEPdfPasswordDialogValues& GetValues() const { return m_values; }
  // A set use flag makes its password required.
  bool CheckPdfPasswords(TLEPdfPasswordDialogValues& values);

 private:
  TLEPdfPasswordDialogValues m_values;
  TLESecurityCheckResult m_result;
};

class TLEPaperlynPasswordDialogRunner {
 public:
  explicit TLEPaperlynPasswordDialogRunner(const TLEPaperlynPasswordDialogValues& values);
  virtual ~TLEPaperlynPasswordDialogRunner() = default;
  virtual bool Run();
  virtual const TLEPaperlynPasswordDialogValues& GetValues() const { return m_values; }
  // A non-empty confirmation makes its password required.
  bool CheckPaperlynPasswords(TLEPaperlynPasswordDialogValues& values);

 private:
  TLEPaperlynPasswordDialogValues m_values;
  TLESecurityCheckResult m_result;
};

class TLEPaperlynCertificateDialogRunner {
 public:
  explicit TLEPaperlynCertificateDialogRunner(const TLEPaperlynSecurityValues& values);
  virtual ~TLEPaperlynCertificateDialogRunner() = default;
  virtual bool Run();
  virtual const TLEPaperlynSecurityValues& GetValues() const { return m_values; }
  bool CheckPaperlynCertificates(TLEPaperlynCertificateDialogValues& values);

 private:
  TLEPaperlynSecurityValues m_values;
  TLESecurityCheckResult m_result;
};

// --- editors -------------------------------------------------------------------

class TLESecurityEditor {
 public:
  virtual ~TLESecurityEditor() = default;
  // Shows the format's protection dialog; on OK writes the edited record
  // through a new model and answers true.
  virtual bool Run() = 0;
};

class TLEPdfSecurityEditor : public TLESecurityEditor {
 public:
  explicit TLEPdfSecurityEditor(TLCore::TLServiceItem* item);
  bool Run() override;
  // jt:Signature asks for a PDF signature ("Default", visible or invisible).
  bool IsSignatureRequested() const;
  // The dialog switched encryption: 1 off (defaults), 2 on (the password
  // dialog).  False when the user cancelled; other choices throw
  // TLESecurityMemoryException.
  bool SetPdfEncryption(int choice);
  TLEPdfSecurityValues& GetValues() { return m_values; }

 private:
  TLCore::TLServiceItem* m_item;
  TLEPdfSecurityValues m_values;
};

class TLEPaperlynSecurityEditor : public TLESecurityEditor {
 public:
  explicit TLEPaperlynSecurityEditor(TLCore::TLServiceItem* item);
  bool Run() override;
  // The dialog switched the method: 1 none (defaults), 2 and 3 the password
  // dialog, 4 the certificate dialog.  False when the user cancelled; other
  // choices throw TLESecurityMemoryException.
  bool SetPaperlynMethod(int choice);
  TLEPaperlynSecurityValues& GetValues() { return m_values; }

 private:
  TLCore::TLServiceItem* m_item;
  TLEPaperlynSecurityValues m_values;
};

// --- recipients ----------------------------------------------------------------

// The data of the certificate chooser dialog.
class TLECertificateChooser {
 public:
  static constexpr int kMaxRecipients = 50;

  TLECertificateChooser(int issuerColumn = 2429, int subjectColumn = 2430,
                        int validityColumn = 2431);
  virtual ~TLECertificateChooser() = default;

  // FLAG set: the user adds to the restricted recipients (the candidates
  // leave those out), clear: to all recipients (they leave the recipients
  // out).  Candidates are the valid certificates of MY that have a private
  // key and of the address book, in store order.
  void Prepare(bool restricted, const std::vector<std::string>& recipientTexts,
               const std::vector<std::string>& restrictedTexts);
  void SetSelection(const std::vector<int>& indices);
  // Stores the selection; false with ERROR (1, 0) when it needs more room
  // than is left (with FLAG set, certificates already among the recipients
  // need none).
  virtual bool CheckSelection(const std::vector<int>& indices, std::pair<int, int>& error);
  // The selected texts in selection order and, for each, the index of an
  // equal current recipient or -1.
  void GetSelection(std::vector<std::string>& texts, std::vector<int>& matches) const;

  const int* GetColumnIds() const { return m_columns; }
  const std::vector<TLECertificateRow>& GetRows() const { return m_rows; }
  const std::vector<std::string>& GetTexts() const { return m_texts; }
  int GetRoom() const { return m_room; }

 private:
  std::vector<int> Matches() const;

  int m_columns[3];
  std::vector<TLECertificateRow> m_rows;
  std::vector<std::string> m_texts;
  std::vector<int> m_selection;
  int m_room = kMaxRecipients;
  bool m_restricted = false;
  std::vector<std::string> m_recipientTexts;
  std::vector<int> m_matches;
};

TLECertificateRow MakeCertificateRow(const std::string& text);
int FindRecipientIndex(const TLERecipientList& list, int id);
bool HasRecipients(const TLERecipientList& list);
// The id of the last entry plus 1; 1 for an empty list.
int NextRecipientId(const TLERecipientList& list);
// Runs the chooser.  CHOSEN gets one entry per chosen certificate: with FLAG
// set, one already among RECIPIENTS keeps that recipient's id; every other
// gets the next free id and goes to NEWLIST too.  False when cancelled.
bool AddRecipients(bool restricted, const TLERecipientList& recipients,
                   const TLERecipientList& restrictedRecipients, TLERecipientList& chosen,
                   TLERecipientList& newList);

}  // namespace TLUI::NLogic
