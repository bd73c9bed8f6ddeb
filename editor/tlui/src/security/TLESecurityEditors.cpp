/*
 * Connects the security settings models to their dialogs. An editor loads the item's settings into
 * a plain values struct, lets the dialogs change it, and writes it back when the protection dialog
 * reports success. Choosing an encryption opens a second dialog through a runner, which holds its
 * own copy of the values and replaces it after its check passes. Those checks build a model
 * without an item, so stored attributes stay untouched. The recipient functions offer certificates
 * that are not yet taken and turn a selection into entries whose ids link restricted persons to
 * recipients.
 */
#include <tlui/security/TLESecurityEditors.h>
#include <tlui/security/TLESignatureSettings.h>

#include <TLCore/TLVariant.h>

namespace TLUI::NLogic {

namespace {

// The detail of a password state 2, 3 or 4.
int PasswordDetail(int state) { return state == 3 ? 1 : state == 4 ? 2 : 0; }

// Steps shared by both password checks: the field states, then the
// confirmations.  False (RESULT filled) when they refuse.
bool CheckPasswordFields(bool checked, int keysState, int accessState, const std::string& keys,
                         const std::string& keysConfirmation, const std::string& access,
                         const std::string& accessConfirmation, TLESecurityCheckResult& result) {
  // The field states matter only when the model refused. A PDF model also refuses equal passwords;
  // both states are then 1, so control falls through to the confirmations and the caller reports
  // the equality itself.
  if (!checked) {
    if (keysState != 1) {
      // The first number tells a rejected field (1) from a mismatch (2). The last one is the input
      // concerned: 0 and 1 for the keys password and its confirmation, 2 and 3 for the access
      // control pair. An access control password in state 3 thus gives {1, 1, 2}.
      result = {1, PasswordDetail(keysState), 0};
      return false;
    }
    if (accessState != 1) {
      result = {1, PasswordDetail(accessState), 2};
      return false;
    }
  }
  if (keys != keysConfirmation) {
    result = {2, 0, 1};
    return false;
  }
  if (access != accessConfirmation) {
    result = {2, 0, 3};
    return false;
  }
  return true;
}

// Order is kept, because AddRecipients uses a position in these texts as an index into the
// original list.
std::vector<std::string> Texts(const TLERecipientList& list) {
  std::vector<std::string> texts;
  for (const auto& entry : list) texts.push_back(entry.text);
  return texts;
}

}  // namespace

// One password that is switched on, filled and has a filled confirmation is enough. Whether the
// two texts agree is left to CheckPdfPasswords.
bool IsPasswordEntered(const TLEPdfPasswordDialogValues& values) {
  return (values.useKeysPassword && !values.security.keysPassword.empty() &&
          !values.keysConfirmation.empty()) ||
         (values.useAccessControlPassword && !values.security.accessControlPassword.empty() &&
          !values.accessControlConfirmation.empty());
}

// --- runners -----------------------------------------------------------------------

TLEPdfPasswordDialogRunner::TLEPdfPasswordDialogRunner(const TLEPdfPasswordDialogValues& values)
    : m_values(values) {}

bool TLEPdfPasswordDialogRunner::Run(bool signatureRequested) {
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs) return false;
  // The dialog works on a copy. m_values keeps the starting values until CheckPdfPasswords accepts
  // a set, so a cancelled dialog leaves nothing half entered.
  TLEPdfPasswordDialogValues values = m_values;
  // This pointer refers to a member of the runner, so it is valid only as long as the runner
  // lives.
  if (!values.result) values.result = &m_result;
  return dialogs->RunPdfPassword(*this, values, signatureRequested);
}

bool TLEPdfPasswordDialogRunner::CheckPdfPasswords(TLEPdfPasswordDialogValues& values) {
  TLESecurityCheckResult& result = values.result ? *values.result : m_result;
  // The encryption chosen before the dialog opened wins over whatever the dialog passes in. The
  // cipher does come from the dialog, and SetValues throws when it is neither 2 nor 3 for
  // encryption 2.
  values.security.encryption = m_values.security.encryption;
  TLEPdfSecuritySetting model(nullptr);
  model.SetValues(values.security);
  // Has to precede Check, since a password keeps its first verdict while its state is not 0.
  model.GetKeysPassword().SetRequired(values.useKeysPassword);
  model.GetAccessControlPassword().SetRequired(values.useAccessControlPassword);
  bool checked = model.Check();
  TLEPdfCheckStates states = model.GetCheckStates();
  if (!CheckPasswordFields(checked, states.keysPassword, states.accessControlPassword,
                           values.security.keysPassword, values.keysConfirmation,
                           values.security.accessControlPassword, values.accessControlConfirmation,
                           result))
    return false;
  // A value of 2 means both passwords are equal. Two empty passwords count as equal too, so
  // leaving both unused ends here with {2, 1, 0}.
  if (states.passwordsDiffer != 1) {
    result = {2, 1, 0};
    return false;
  }
  result = {};
  // Reached after every test has passed, so m_values holds accepted input or the values the runner
  // started with.
  m_values = values;
  return true;
}

TLEPaperlynPasswordDialogRunner::TLEPaperlynPasswordDialogRunner(
    const TLEPaperlynPasswordDialogValues& values)
    : m_values(values) {}

bool TLEPaperlynPasswordDialogRunner::Run() {
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs) return false;
  TLEPaperlynPasswordDialogValues values = m_values;
  if (!values.result) values.result = &m_result;
  return dialogs->RunPaperlynPassword(*this, values);
}

bool TLEPaperlynPasswordDialogRunner::CheckPaperlynPasswords(TLEPaperlynPasswordDialogValues& values) {
  TLESecurityCheckResult& result = values.result ? *values.result : m_result;
  values.security.method = m_values.security.method;
  TLEPaperlynSecuritySetting model(nullptr);
  model.SetValues(values.security);
  // There is no switch for using a password here, so a filled confirmation makes its password
  // required. With only the confirmation filled the field state refuses; with only the password
  // filled the comparison does; with both empty the pair passes.
  model.GetKeysPassword().SetRequired(!values.keysConfirmation.empty());
  model.GetAccessControlPassword().SetRequired(!values.accessControlConfirmation.empty());
  bool checked = model.Check();
  TLEPaperlynCheckStates states = model.GetCheckStates();
  if (!CheckPasswordFields(checked, states.keysPassword, states.accessControlPassword,
                           values.security.keysPassword, values.keysConfirmation,
                           values.security.accessControlPassword, values.accessControlConfirmation,
                           result))
    return false;
  result = {};
  m_values = values;
  return true;
}

TLEPaperlynCertificateDialogRunner::TLEPaperlynCertificateDialogRunner(
    const TLEPaperlynSecurityValues& values)
    : m_values(values) {}

bool TLEPaperlynCertificateDialogRunner::Run() {
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs) return false;
  TLEPaperlynCertificateDialogValues values{m_values, &m_result};
  return dialogs->RunPaperlynCertificate(*this, values);
}

bool TLEPaperlynCertificateDialogRunner::CheckPaperlynCertificates(
    TLEPaperlynCertificateDialogValues& values) {
  TLESecurityCheckResult& result = values.result ? *values.result : m_result;
  values.security.method = m_values.method;
  TLEPaperlynSecuritySetting model(nullptr);
  model.SetValues(values.security);
  if (!model.Check()) {
    TLEPaperlynCheckStates states = model.GetCheckStates();
    // The first failing test decides the report: recipients, then restricted persons, then the
    // number of recipients. The certificate lists differ in the last number, and the count is told
    // apart by the leading 2.
    if (states.keysCertificates != 1) {
      result = {1, 0, 0};
      return false;
    }
    if (states.accessControlCertificates != 1) {
      result = {1, 0, 1};
      return false;
    }
    if (states.count != 1) {
      result = {2, 0, 0};
      return false;
    }
  }
  result = {};
  m_values = values.security;
  return true;
}

// --- editors -------------------------------------------------------------------------

TLEPdfSecurityEditor::TLEPdfSecurityEditor(TLCore::TLServiceItem* item) : m_item(item) {
  TLEPdfSecuritySetting model(item);
  model.Load();
  m_values = model.GetValues();
  // With both flags false, Save leaves the stored dummy values alone. SetPdfEncryption raises them
  // once a password dialog has been accepted.
  m_values.replaceAccessControlPassword = false;
  m_values.replaceKeysPassword = false;
  // A 0 lies outside the ranges SetValues accepts, 1 to 3 for print and 1 to 5 for edit, and would
  // make Run throw. The replacement 1 stands for no permission. Unprotected settings need no such
  // step because Load gives them the defaults.
  if (m_values.encryption != 1) {
    if (m_values.print == 0) m_values.print = 1;
    if (m_values.edit == 0) m_values.edit = 1;
  }
}

bool TLEPdfSecurityEditor::Run() {
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs || !dialogs->RunPdfProtection(*this)) return false;
  // The model is not loaded first, so what gets saved is m_values on top of the defaults. No Check
  // runs at this point.
  TLEPdfSecuritySetting model(m_item);
  model.SetValues(m_values);
  model.Save();
  return true;
}

bool TLEPdfSecurityEditor::IsSignatureRequested() const {
  TLCore::TLVariant value;
  if (!m_item ||
      m_item->GetAttributeValue(value, static_cast<TLCore::TLOIDs>(eOidSignature), 0) !=
          TLCore::eSuccess)
    return false;
  int signature = static_cast<TLCore::TLOIDs>(value);
  return signature == eOidSignatureDefault || signature == eOidSignaturePdfVisible ||
         signature == eOidSignaturePdfInvisible;
}

bool TLEPdfSecurityEditor::SetPdfEncryption(int choice) {
  if (choice == 1) {
    // A model without an item holds the defaults: no encryption, empty passwords, full permissions
    // and both replace flags false.
    m_values = TLEPdfSecuritySetting(nullptr).GetValues();
    return true;
  }
  if (choice != 2) throw TLESecurityMemoryException();
  TLEPdfPasswordDialogValues start;
  if (m_values.encryption == 2) {
    start.security = m_values;
    // Filling the confirmations from the stored passwords lets the user change a permission and
    // confirm without typing the passwords again.
    start.useKeysPassword = !m_values.keysPassword.empty();
    start.useAccessControlPassword = !m_values.accessControlPassword.empty();
    start.keysConfirmation = m_values.keysPassword;
    start.accessControlConfirmation = m_values.accessControlPassword;
  } else {
    start.security.encryption = 2;
    // In the model's numbering this start means PDF AES, full printing and every edit except page
    // extraction.
    start.security.cipher = 2;
    start.security.print = 3;
    start.security.edit = 5;
    start.security.copyAllowed = true;
  }
  TLEPdfPasswordDialogRunner runner(start);
  if (!runner.Run(IsSignatureRequested())) return false;
  m_values = runner.GetValues().security;
  m_values.replaceAccessControlPassword = true;
  m_values.replaceKeysPassword = true;
  return true;
}

TLEPaperlynSecurityEditor::TLEPaperlynSecurityEditor(TLCore::TLServiceItem* item) : m_item(item) {
  TLEPaperlynSecuritySetting model(item);
  model.Load();
  m_values = model.GetValues();
  // Unlike the PDF editor, no permission has to be repaired: they are booleans here, and one that
  // could not be read has become false.
  m_values.replaceAccessControlPassword = false;
  m_values.replaceKeysPassword = false;
}

bool TLEPaperlynSecurityEditor::Run() {
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs || !dialogs->RunPaperlynProtection(*this)) return false;
  TLEPaperlynSecuritySetting model(m_item);
  model.SetValues(m_values);
  model.Save();
  return true;
}

bool TLEPaperlynSecurityEditor::SetPaperlynMethod(int choice) {
  if (choice == 1) {
    m_values = TLEPaperlynSecuritySetting(nullptr).GetValues();
    return true;
  }
  if (choice < 2 || choice > 4) throw TLESecurityMemoryException();
  TLEPaperlynSecurityValues start;
  // Settings carry over only while the method stays the same. Going from method 2 to 3 starts with
  // all permissions granted and without the old passwords.
  if (m_values.method == choice) {
    start = m_values;
  } else {
    start.method = choice;
    start.contentsEditingAllowed = true;
    start.annotatingAllowed = true;
    start.printingAllowed = true;
    start.copyingAllowed = true;
  }
  TLEPaperlynSecurityValues taken;
  if (choice == 4) {
    TLEPaperlynCertificateDialogRunner runner(start);
    if (!runner.Run()) return false;
    taken = runner.GetValues();
  } else {
    TLEPaperlynPasswordDialogValues values;
    values.security = start;
    if (m_values.method == choice) {
      values.keysConfirmation = start.keysPassword;
      values.accessControlConfirmation = start.accessControlPassword;
    }
    TLEPaperlynPasswordDialogRunner runner(values);
    if (!runner.Run()) return false;
    taken = runner.GetValues().security;
  }
  // Cancelling either dialog returns earlier, so m_values changes only with accepted values. The
  // flags make the later Save remove the stored dummy values.
  m_values = taken;
  m_values.replaceAccessControlPassword = true;
  m_values.replaceKeysPassword = true;
  return true;
}

// --- recipients ------------------------------------------------------------------------

TLECertificateRow MakeCertificateRow(const std::string& text) {
  TLECertificateEntry entry(text);
  return {entry.GetIssuer(), entry.GetSubject(), entry.GetValidUntil(), entry.IsExpired()};
}

int FindRecipientIndex(const TLERecipientList& list, int id) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return static_cast<int>(i);
  return -1;
}

bool HasRecipients(const TLERecipientList& list) { return !list.empty(); }

// Relies on the last entry having the highest id, as in lists numbered from 1 upwards: ids 1, 2, 3
// give 4.
int NextRecipientId(const TLERecipientList& list) { return list.empty() ? 1 : list.back().id + 1; }

TLECertificateChooser::TLECertificateChooser(int issuerColumn, int subjectColumn,
                                             int validityColumn)
    : m_columns{issuerColumn, subjectColumn, validityColumn} {}

void TLECertificateChooser::Prepare(bool restricted, const std::vector<std::string>& recipientTexts,
                                    const std::vector<std::string>& restrictedTexts) {
  m_restricted = restricted;
  m_recipientTexts = recipientTexts;
  // Recipients count against the limit in restricted mode as well, because a restricted person who
  // is not yet a recipient needs a new recipient entry.
  m_room = kMaxRecipients - static_cast<int>(recipientTexts.size());
  std::vector<TLECertificateEntry> excluded;
  // In restricted mode existing recipients stay on offer, and only persons already restricted are
  // left out.
  for (const auto& text : restricted ? restrictedTexts : recipientTexts) excluded.emplace_back(text);
  std::vector<TLECertificateEntry> candidates;
  // The user's own certificates with a key, then the address book.
  TLECertificateEntry::ListValidCertificates(0x0101, candidates);
  m_rows.clear();
  m_texts.clear();
  for (const auto& candidate : candidates) {
    bool same = false;
    for (const auto& entry : excluded) same = same || entry.IsSameCertificate(candidate);
    if (same) continue;
    // Rows and texts grow together, so a row index from the dialog is also an index into m_texts.
    m_rows.push_back({candidate.GetIssuer(), candidate.GetSubject(), candidate.GetValidUntil(), false});
    m_texts.push_back(candidate.GetText());
  }
  m_selection.clear();
  m_matches.clear();
}

void TLECertificateChooser::SetSelection(const std::vector<int>& indices) { m_selection = indices; }

std::vector<int> TLECertificateChooser::Matches() const {
  std::vector<TLECertificateEntry> recipients;
  for (const auto& text : m_recipientTexts) recipients.emplace_back(text);
  std::vector<int> matches;
  for (int index : m_selection) {
    int match = -1;
    // An index out of range yields -1, the same as a certificate without a recipient, so the
    // result keeps one entry for each selected index.
    if (index >= 0 && index < static_cast<int>(m_texts.size())) {
      TLECertificateEntry candidate(m_texts[index]);
      for (std::size_t i = 0; i < recipients.size() && match < 0; ++i)
        if (recipients[i].HasCertificate() && recipients[i].IsSameCertificate(candidate))
          match = static_cast<int>(i);
    }
    matches.push_back(match);
  }
  return matches;
}

bool TLECertificateChooser::CheckSelection(const std::vector<int>& indices,
                                           std::pair<int, int>& error) {
  m_selection = indices;
  m_matches = Matches();
  int count = static_cast<int>(m_selection.size());
  // Selected persons who are recipients already take no new place. With room for 1 and three
  // selected, two of them recipients, the count is 1 and passes; outside restricted mode it is 3
  // and is refused.
  if (m_restricted) {
    count = 0;
    for (int match : m_matches)
      if (match < 0) ++count;
  }
  if (m_room >= count) return true;
  error = {1, 0};
  return false;
}

void TLECertificateChooser::GetSelection(std::vector<std::string>& texts,
                                         std::vector<int>& matches) const {
  texts.clear();
  for (int index : m_selection)
    if (index >= 0 && index < static_cast<int>(m_texts.size())) texts.push_back(m_texts[index]);
  matches = m_matches.size() == m_selection.size() ? m_matches : Matches();
}

bool AddRecipients(bool restricted, const TLERecipientList& recipients,
                   const TLERecipientList& restrictedRecipients, TLERecipientList& chosen,
                   TLERecipientList& newList) {
  TLECertificateChooser chooser;
  chooser.Prepare(restricted, Texts(recipients), Texts(restrictedRecipients));
  TLESecurityDialogs* dialogs = GetSecurityDialogs();
  if (!dialogs || !dialogs->RunCertificateChooser(chooser)) return false;
  std::vector<std::string> texts;
  std::vector<int> matches;
  chooser.GetSelection(texts, matches);
  int nextId = NextRecipientId(recipients);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (restricted && i < matches.size() && matches[i] >= 0) {
      // Reusing the recipient's id is what ties the restricted entry to it. With recipients 1 and
      // 2, picking the second and a newcomer appends ids 2 and 3 to chosen, and only 3 to newList.
      chosen.push_back({recipients[static_cast<std::size_t>(matches[i])].id, texts[i]});
    } else {
      TLERecipient entry{nextId++, texts[i]};
      chosen.push_back(entry);
      newList.push_back(entry);
    }
  }
  return true;
}

}  // namespace TLUI::NLogic
