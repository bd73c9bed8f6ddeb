/*
 * Holds an item's protection settings and translates them between three forms: the library's
 * attribute identifiers (Load and Save), the model's own enums, and the small numbers and flags
 * the editors use (GetValues and SetValues). Checks store their verdicts, with 0 for not checked,
 * 1 for valid and higher numbers for a refusal, so whatever changes a value has to set its verdict
 * back to 0. For certificates, m_positions runs parallel to the restricted list and holds the
 * one-based place of the matching recipient, or 0 for none. The handler at the end picks the
 * editor or model by the item's format.
 */
#include <tlui/security/TLESecurityEditors.h>
#include <tlui/security/TLESecuritySettings.h>

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLVariant.h>

#include <fd/text.h>

#include <memory>

namespace TLUI::NLogic {

using TLCore::TLComplexAttribute;
using TLCore::TLOIDs;
using TLCore::TLVariant;

namespace {

constexpr TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

// The structured attribute, or null when the item has none (the library hands
// out a placeholder whose meta has no type).
TLComplexAttribute* PresentStructure(TLCore::TLServiceItem* item, int id) {
  TLComplexAttribute* structure = item->GetComplexAttribute(O(id));
  if (!structure || !structure->GetMeta()) return nullptr;
  TLCore::TLAttributeMeta* meta = structure->GetMeta()->GetAttributeMeta();
  if (!meta || meta->GetType() == 0) return nullptr;
  return structure;
}

// Member ID value INDEX as an identifier; 0 when it cannot be read.
int MemberOid(TLComplexAttribute* structure, int id) {
  TLVariant value;
  if (structure->GetValue(value, O(id), 0) != TLCore::eSuccess) return 0;
  return static_cast<TLOIDs>(value);
}

// A value that cannot be read becomes an empty text, so a missing password looks the same as an
// empty one.
std::string MemberText(TLComplexAttribute* structure, int id, int index) {
  TLVariant value;
  if (structure->GetValue(value, O(id), index) != TLCore::eSuccess) return {};
  return static_cast<const char*>(value);
}

std::vector<TLESecurityCertificateItem> MemberCertificates(TLComplexAttribute* structure, int id) {
  std::vector<TLESecurityCertificateItem> list;
  int count = structure->GetCount(O(id));
  // An unreadable value still gets an entry, with empty text, so indices match the stored ones.
  // State 0 marks each entry as unchecked.
  for (int i = 0; i < count; ++i) list.push_back({MemberText(structure, id, i), 0});
  return list;
}

// Spelled out as ASCII ranges, which keeps the result independent of the locale and rejects every
// byte of a multibyte character.
bool IsAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int TLEGetFormat(TLCore::TLServiceItem* item) {
  if (!item) return 0;
  TLVariant value;
  if (item->GetAttributeValue(value, O(eOidFormat), 0) != TLCore::eSuccess) return 0;
  return static_cast<TLOIDs>(value);
}

// --- checks ------------------------------------------------------------------

int TLESecurityPassword::Check() {
  // The verdict is kept, so calling SetRequired after a check has no effect on the result until
  // the state is 0 again.
  if (m_state != 0) return m_state;
  // Lengths count in the ANSI code page the limit was set for.
  std::size_t length = fd::text::cp932_length(m_text);
  // An empty password fails only when it is required; an optional one ends up as 1.
  if (m_required && m_text.empty()) {
    m_state = 2;
  } else if (length > 32) {
    // Length goes before content: 32 passes, 33 gives state 3, and an overlong password containing
    // a hyphen is also reported as 3 rather than 4.
    m_state = 3;
  } else {
    m_state = 1;
    for (unsigned char c : m_text)
      if (!IsAlphanumeric(c)) m_state = 4;
  }
  return m_state;
}

int TLESecurityCertificateItem::Check() {
  // Evaluated afresh on each call, unlike a password: 2 for a text without a certificate, 3 for an
  // expired one.
  TLECertificateEntry entry(text);
  if (!entry.HasCertificate())
    state = 2;
  else if (entry.IsExpired())
    state = 3;
  else
    state = 1;
  return state;
}

int TLESecuritySetting::ListState(const std::vector<TLESecurityCertificateItem>& list) {
  // The first entry that is not valid speaks for the list, so states 1, 3, 2 give 3. An empty list
  // counts as valid.
  for (const auto& item : list)
    if (item.state != 1) return item.state;
  return 1;
}

bool TLESecuritySetting::CheckCommon() {
  // All parts are checked even after one has failed, so that GetCheckStates can report a verdict
  // for each field.
  m_keysPassword.Check();
  m_accessControlPassword.Check();
  for (auto& item : m_accessControlCertificates) item.Check();
  for (auto& item : m_keysCertificates) item.Check();
  return CommonState(1) == 1;
}

int TLESecuritySetting::CommonState(int extraState) const {
  const int states[] = {m_keysPassword.GetState(), m_accessControlPassword.GetState(),
                        ListState(m_accessControlCertificates), ListState(m_keysCertificates),
                        extraState};
  bool allValid = true;
  for (int state : states) {
    // One unchecked part makes the whole unchecked, even when an earlier part was refused: 1, 3,
    // 1, 1, 1 gives 2, but 1, 3, 0, 1, 1 gives 0. Callers without a test of their own pass 1,
    // which changes nothing.
    if (state == 0) return 0;
    if (state != 1) allValid = false;
  }
  return allValid ? 1 : 2;
}

int TLESecuritySetting::GetState() const { return CommonState(1); }

bool TLESecuritySetting::Check() { return CheckCommon(); }

// --- reading and writing -------------------------------------------------------

void TLESecuritySetting::Load() {
  if (!m_item) return;
  TLVariant value;
  // An attribute that cannot be read means no protection, while a readable but unfamiliar value
  // becomes the unknown method. The derived Load functions replace either with their defaults.
  if (m_item->GetAttributeValue(value, O(eOidProtection), 0) != TLCore::eSuccess) {
    m_method = eSecurityMethodNone;
  } else {
    switch (static_cast<int>(static_cast<TLOIDs>(value))) {
      case eOidProtectionNone: m_method = eSecurityMethodNone; break;
      case eOidProtectionDes56: m_method = eSecurityMethodDes56; break;
      case eOidProtectionPaperlynAes: m_method = eSecurityMethodPaperlynAes; break;
      case eOidProtectionCertificateAes: m_method = eSecurityMethodCertificateAes; break;
      case eOidProtectionRc4: m_method = eSecurityMethodRc4; break;
      case eOidProtectionPdfAes: m_method = eSecurityMethodPdfAes; break;
      default: m_method = eSecurityMethodUnknown; break;
    }
  }
  TLComplexAttribute* structure = PresentStructure(m_item, eOidProtection);
  if (!structure) {
    // Clears what an earlier Load or SetValues left behind. The method read above stays, so a
    // protected item without a structure has a method but unknown permissions.
    m_accessControlPassword.SetText({});
    m_keysPassword.SetText({});
    m_accessControlCertificates.clear();
    m_keysCertificates.clear();
    m_edit = eSecurityEditUnknown;
    m_print = eSecurityPrintUnknown;
    m_copy = eSecurityCopyUnknown;
    return;
  }
  m_accessControlPassword.SetText(MemberText(structure, eOidAccessControlPassword, 0));
  m_keysPassword.SetText(MemberText(structure, eOidKeysPassword, 0));
  m_accessControlCertificates = MemberCertificates(structure, eOidAccessControlCertificate);
  m_keysCertificates = MemberCertificates(structure, eOidKeysCertificate);
  int edit = MemberOid(structure, eOidEdit);
  // Depends on the edit identifiers being consecutive and in the order of TLESecurityEdit:
  // eOidPermissionNone becomes 1, the identifier after it 2. A failed read returns 0 and is meant
  // to fall outside this range.
  m_edit = (edit >= eOidPermissionNone && edit <= eOidEditExceptPageExtraction)
               ? static_cast<TLESecurityEdit>(edit - eOidPermissionNone + 1)
               : eSecurityEditUnknown;
  switch (MemberOid(structure, eOidPrint)) {
    case eOidPermissionNone: m_print = eSecurityPrintNone; break;
    case eOidPermissionAll: m_print = eSecurityPrintAll; break;
    case eOidPrintLowResolution: m_print = eSecurityPrintLowResolution; break;
    default: m_print = eSecurityPrintUnknown; break;
  }
  switch (MemberOid(structure, eOidCopy)) {
    case eOidPermissionNone: m_copy = eSecurityCopyNone; break;
    case eOidPermissionAll: m_copy = eSecurityCopyAll; break;
    default: m_copy = eSecurityCopyUnknown; break;
  }
}

void TLESecuritySetting::Save() {
  if (!m_item) return;
  // Covers the unknown method as well: it has no case below, so saving it stores no protection.
  int method = eOidProtectionNone;
  switch (m_method) {
    case eSecurityMethodDes56: method = eOidProtectionDes56; break;
    case eSecurityMethodPaperlynAes: method = eOidProtectionPaperlynAes; break;
    case eSecurityMethodPdfAes: method = eOidProtectionPdfAes; break;
    case eSecurityMethodRc4: method = eOidProtectionRc4; break;
    case eSecurityMethodCertificateAes: method = eOidProtectionCertificateAes; break;
    default: break;
  }
  m_item->SetAttributeValue(O(eOidProtection), TLVariant(O(method)), 0);
  TLComplexAttribute* structure = PresentStructure(m_item, eOidProtection);
  if (method == eOidProtectionNone) {
    // Removing the structure takes the passwords, certificates and permissions with it, so none of
    // them outlast the protection.
    if (structure) m_item->RemoveComplexAttribute(O(eOidProtection));
    return;
  }
  if (!structure) {
    m_item->AddComplexAttribute(O(eOidProtection));
    // Looked up again after adding, because the earlier pointer was null. If the structure still
    // cannot be had, only the method has been written.
    structure = PresentStructure(m_item, eOidProtection);
    if (!structure) return;
  }
  structure->SetValue(O(eOidAccessControlPassword), TLVariant(m_accessControlPassword.GetText().c_str()), 0);
  structure->SetValue(O(eOidKeysPassword), TLVariant(m_keysPassword.GetText().c_str()), 0);
  // Certificates are appended one by one, so the old values must go first; otherwise removed
  // persons would remain and the others would be stored twice.
  structure->RemoveAllValues(O(eOidAccessControlCertificate));
  for (const auto& item : m_accessControlCertificates)
    structure->AddValue(O(eOidAccessControlCertificate), TLVariant(item.text.c_str()));
  structure->RemoveAllValues(O(eOidKeysCertificate));
  for (const auto& item : m_keysCertificates)
    structure->AddValue(O(eOidKeysCertificate), TLVariant(item.text.c_str()));
  // Reverses the offset used in Load: an enum value of 2 is stored as the identifier right after
  // eOidPermissionNone. Values outside the range, the unknown one among them, are stored as no
  // permission.
  int edit = (m_edit >= eSecurityEditAll && m_edit <= eSecurityEditExceptPageExtraction)
                 ? static_cast<int>(eOidPermissionNone) + static_cast<int>(m_edit) - 1
                 : eOidPermissionNone;
  structure->SetValue(O(eOidEdit), TLVariant(O(edit)), 0);
  // An unknown print permission is written as none, so an unreadable setting turns into the
  // strictest one.
  int print = m_print == eSecurityPrintAll             ? eOidPermissionAll
              : m_print == eSecurityPrintLowResolution ? eOidPrintLowResolution
                                                       : eOidPermissionNone;
  structure->SetValue(O(eOidPrint), TLVariant(O(print)), 0);
  structure->SetValue(O(eOidCopy),
                      TLVariant(O(m_copy == eSecurityCopyAll ? eOidPermissionAll : eOidPermissionNone)), 0);
  // Dummy values go only when the matching flag is set, which the editors do after an accepted
  // password dialog.
  if (m_replaceAccessControlPassword) structure->RemoveAllValues(O(eOidAccessControlDummy));
  if (m_replaceKeysPassword) structure->RemoveAllValues(O(eOidKeysDummy));
}

// --- PDF -----------------------------------------------------------------------

TLEPdfSecuritySetting::TLEPdfSecuritySetting(TLCore::TLServiceItem* item)
    : TLESecuritySetting(item) {
  // Makes a model without an item complete from the start; the editors take their unprotected
  // values from such a model.
  SetDefaults();
}

void TLEPdfSecuritySetting::SetDefaults() {
  m_method = eSecurityMethodNone;
  m_keysPassword.SetText({});
  m_accessControlPassword.SetText({});
  m_accessControlCertificates.clear();
  m_keysCertificates.clear();
  m_print = eSecurityPrintAll;
  m_edit = eSecurityEditExceptPageExtraction;
  m_copy = eSecurityCopyAll;
  m_replaceAccessControlPassword = false;
  m_replaceKeysPassword = false;
  m_passwordsDiffer = 0;
}

void TLEPdfSecuritySetting::Load() {
  if (!m_item) return;
  TLESecuritySetting::Load();
  m_passwordsDiffer = 0;
  // A method belonging to the other format resets everything, including passwords and permissions
  // just read, so the PDF values come out as unprotected.
  if (m_method != eSecurityMethodPdfAes && m_method != eSecurityMethodRc4) SetDefaults();
}

bool TLEPdfSecuritySetting::Check() {
  bool common = CheckCommon();
  // Becomes 1 when the passwords differ and 2 when they are equal. Two empty passwords are equal,
  // so Check returns false for a model with default values.
  if (m_passwordsDiffer == 0)
    m_passwordsDiffer = m_keysPassword.GetText() != m_accessControlPassword.GetText() ? 1 : 2;
  return common && m_passwordsDiffer == 1;
}

int TLEPdfSecuritySetting::GetState() const { return CommonState(m_passwordsDiffer); }

TLEPdfCheckStates TLEPdfSecuritySetting::GetCheckStates() const {
  return {m_keysPassword.GetState(), m_accessControlPassword.GetState(), m_passwordsDiffer};
}

TLEPdfSecurityValues TLEPdfSecuritySetting::GetValues() const {
  TLEPdfSecurityValues values;
  // Encryption and cipher together name the method: 2 with 2 is PDF AES, 2 with 3 is RC4.
  // SetValues must accept the same pairs.
  switch (m_method) {
    case eSecurityMethodNone: values.encryption = 1; values.cipher = 1; break;
    case eSecurityMethodPdfAes: values.encryption = 2; values.cipher = 2; break;
    case eSecurityMethodRc4: values.encryption = 2; values.cipher = 3; break;
    default: break;
  }
  values.keysPassword = m_keysPassword.GetText();
  values.accessControlPassword = m_accessControlPassword.GetText();
  values.replaceAccessControlPassword = m_replaceAccessControlPassword;
  values.replaceKeysPassword = m_replaceKeysPassword;
  switch (m_print) {
    case eSecurityPrintNone: values.print = 1; break;
    case eSecurityPrintLowResolution: values.print = 2; break;
    case eSecurityPrintAll: values.print = 3; break;
    default: break;
  }
  switch (m_edit) {
    case eSecurityEditNone: values.edit = 1; break;
    case eSecurityEditPage: values.edit = 2; break;
    case eSecurityEditFormContents: values.edit = 3; break;
    case eSecurityEditAnnotationAndFormContents: values.edit = 4; break;
    case eSecurityEditExceptPageExtraction: values.edit = 5; break;
    default: break;
  }
  // Anything but full copying, the unknown state included, comes out as not allowed.
  values.copyAllowed = m_copy == eSecurityCopyAll;
  return values;
}

void TLEPdfSecuritySetting::SetValues(const TLEPdfSecurityValues& values) {
  // The cipher is not looked at when encryption is 1.
  if (values.encryption == 1)
    m_method = eSecurityMethodNone;
  else if (values.encryption == 2 && values.cipher == 2)
    m_method = eSecurityMethodPdfAes;
  else if (values.encryption == 2 && values.cipher == 3)
    m_method = eSecurityMethodRc4;
  else
    throw TLESecurityUnknownValueException();
  m_keysPassword.SetText(values.keysPassword);
  m_accessControlPassword.SetText(values.accessControlPassword);
  m_passwordsDiffer = 0;
  static const TLESecurityPrint prints[] = {eSecurityPrintNone, eSecurityPrintLowResolution,
                                            eSecurityPrintAll};
  // By now the method and passwords have been replaced, so a model whose SetValues threw holds a
  // mix of old and new values and should be discarded.
  if (values.print < 1 || values.print > 3) throw TLESecurityUnknownValueException();
  // Values count from 1 and the table from 0: print 2 picks prints[1], low resolution. The table
  // order has to agree with the numbers in GetValues.
  m_print = prints[values.print - 1];
  static const TLESecurityEdit edits[] = {eSecurityEditNone, eSecurityEditPage,
                                          eSecurityEditFormContents,
                                          eSecurityEditAnnotationAndFormContents,
                                          eSecurityEditExceptPageExtraction};
  if (values.edit < 1 || values.edit > 5) throw TLESecurityUnknownValueException();
  m_edit = edits[values.edit - 1];
  m_copy = values.copyAllowed ? eSecurityCopyAll : eSecurityCopyNone;
  m_replaceAccessControlPassword = values.replaceAccessControlPassword;
  m_replaceKeysPassword = values.replaceKeysPassword;
}

// --- Paperlyn ------------------------------------------------------------------

TLEPaperlynSecuritySetting::TLEPaperlynSecuritySetting(TLCore::TLServiceItem* item)
    : TLESecuritySetting(item) {
  SetDefaults();
}

void TLEPaperlynSecuritySetting::SetDefaults() {
  m_method = eSecurityMethodNone;
  m_keysPassword.SetText({});
  m_accessControlPassword.SetText({});
  m_accessControlCertificates.clear();
  m_keysCertificates.clear();
  m_positions.clear();
  // Full editing is the widest value here, whereas the PDF defaults use the one without page
  // extraction. GetValues below reads it as both contents editing and annotating.
  m_edit = eSecurityEditAll;
  m_print = eSecurityPrintAll;
  m_copy = eSecurityCopyAll;
  m_replaceAccessControlPassword = false;
  m_replaceKeysPassword = false;
  m_countState = 0;
}

void TLEPaperlynSecuritySetting::Load() {
  if (!m_item) return;
  TLESecuritySetting::Load();
  m_countState = 0;
  // Keeps m_positions as long as the restricted list, with no links yet. Only the certificate
  // method gets them filled in.
  m_positions.assign(m_accessControlCertificates.size(), 0);
  if (m_method != eSecurityMethodDes56 && m_method != eSecurityMethodPaperlynAes &&
      m_method != eSecurityMethodCertificateAes)
    SetDefaults();
  else if (m_method == eSecurityMethodCertificateAes)
    RebuildLinks(true);
}

void TLEPaperlynSecuritySetting::Normalize() {
  if (!m_item) return;
  TLESecuritySetting::Load();
  m_countState = 0;
  m_positions.assign(m_accessControlCertificates.size(), 0);
  if (m_method != eSecurityMethodCertificateAes) return;
  // Without adding, so that the recipients stay as stored. Those who are also restricted are then
  // taken out, which leaves each person in one list; Load joins the lists again.
  RebuildLinks(false);
  // Saves only when a recipient was taken out. Unreadable recipients dropped by RebuildLinks do
  // not cause a save by themselves.
  if (TakeOutRestricted()) Save();
}

TLERecipientList TLEPaperlynSecuritySetting::Recipients() const {
  TLERecipientList list;
  int id = 0;
  // Ids are one-based positions, the same numbering as m_positions, so the entries from Restricted
  // link to these without conversion.
  for (const auto& item : m_keysCertificates) list.push_back({++id, item.text});
  return list;
}

TLERecipientList TLEPaperlynSecuritySetting::Restricted() const {
  TLERecipientList list;
  for (std::size_t j = 0; j < m_accessControlCertificates.size(); ++j)
    list.push_back({j < m_positions.size() ? m_positions[j] : 0, m_accessControlCertificates[j].text});
  return list;
}

void TLEPaperlynSecuritySetting::StoreLinks(const TLERecipientList& recipients,
                                            const TLERecipientList& restricted) {
  m_keysCertificates.clear();
  for (const auto& recipient : recipients) m_keysCertificates.push_back({recipient.text, 0});
  m_accessControlCertificates.clear();
  m_positions.clear();
  for (const auto& person : restricted) {
    m_accessControlCertificates.push_back({person.text, 0});
    int position = 0;
    // Turns ids, which may have gaps, into positions: with recipient ids 1, 4, 5 a restricted id
    // of 5 is stored as 3. An id of 0, or one that no recipient has, gives position 0.
    for (std::size_t i = 0; i < recipients.size() && person.id != 0; ++i) {
      if (recipients[i].id == person.id) {
        position = static_cast<int>(i) + 1;
        break;
      }
    }
    m_positions.push_back(position);
  }
  // The number of recipients may have changed, so the earlier verdict on it no longer holds.
  m_countState = 0;
}

void TLEPaperlynSecuritySetting::RebuildLinks(bool adding) {
  TLERecipientList recipients;
  std::vector<TLECertificateEntry> entries;
  for (const auto& item : m_keysCertificates) {
    TLECertificateEntry entry(item.text);
    if (!entry.HasCertificate()) continue;  // unreadable recipients are dropped
    recipients.push_back({static_cast<int>(recipients.size()) + 1, item.text});
    // entries[i] always belongs to recipients[i]; the search below uses the index of one to read
    // the id of the other.
    entries.push_back(std::move(entry));
  }
  int nextId = static_cast<int>(recipients.size()) + 1;
  TLERecipientList restricted;
  for (const auto& item : m_accessControlCertificates) {
    TLECertificateEntry entry(item.text);
    if (!entry.HasCertificate()) {
      // Kept without a link, so that the check reports it.
      restricted.push_back({0, item.text});
      continue;
    }
    int id = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Compares certificates rather than texts, and the first matching recipient supplies the id.
      if (entries[i].IsSameCertificate(entry)) {
        id = recipients[i].id;
        break;
      }
    }
    if (id == 0) {
      // With two recipients, an unmatched person gets id 3. When adding, a recipient with that id
      // is created and a repeated certificate finds it again; otherwise no recipient has id 3 and
      // StoreLinks stores position 0.
      id = nextId++;
      if (adding) {
        recipients.push_back({id, item.text});
        entries.push_back(entry);
      }
    }
    restricted.push_back({id, item.text});
  }
  StoreLinks(recipients, restricted);
}

bool TLEPaperlynSecuritySetting::TakeOutRestricted() {
  TLERecipientList recipients = Recipients();
  TLERecipientList restricted = Restricted();
  TLERecipientList remaining;
  for (const auto& recipient : recipients) {
    bool named = false;
    // Unlinked persons have id 0 and recipients start at 1, so they take nobody out.
    for (const auto& person : restricted) named = named || person.id == recipient.id;
    if (!named) remaining.push_back(recipient);
  }
  if (remaining.size() == recipients.size()) return false;
  // The ids of the removed recipients are no longer found, so every restricted position becomes 0.
  StoreLinks(remaining, restricted);
  return true;
}

bool TLEPaperlynSecuritySetting::Check() {
  bool common = CheckCommon();
  if (m_countState == 0)
    m_countState = m_keysCertificates.size() <= static_cast<std::size_t>(kMaxRecipients) ? 1 : 2;
  return common && m_countState == 1;
}

int TLEPaperlynSecuritySetting::GetState() const { return CommonState(m_countState); }

TLEPaperlynCheckStates TLEPaperlynSecuritySetting::GetCheckStates() const {
  return {m_keysPassword.GetState(), m_accessControlPassword.GetState(),
          ListState(m_keysCertificates), ListState(m_accessControlCertificates), m_countState};
}

TLEPaperlynSecurityValues TLEPaperlynSecuritySetting::GetValues() const {
  TLEPaperlynSecurityValues values;
  switch (m_method) {
    case eSecurityMethodNone: values.method = 1; break;
    case eSecurityMethodDes56: values.method = 2; break;
    case eSecurityMethodPaperlynAes: values.method = 3; break;
    case eSecurityMethodCertificateAes: values.method = 4; break;
    default: break;
  }
  values.keysPassword = m_keysPassword.GetText();
  values.accessControlPassword = m_accessControlPassword.GetText();
  values.replaceAccessControlPassword = m_replaceAccessControlPassword;
  values.replaceKeysPassword = m_replaceKeysPassword;
  values.recipients = Recipients();
  values.restrictedRecipients = Restricted();
  // One edit value is split into two flags: full editing sets both, contents or annotation sets
  // one. Any other value clears both.
  values.contentsEditingAllowed = m_edit == eSecurityEditAll || m_edit == eSecurityEditContents;
  values.annotatingAllowed = m_edit == eSecurityEditAll || m_edit == eSecurityEditAnnotation;
  // Low-resolution printing counts as not allowed, since this format has a single flag.
  values.printingAllowed = m_print == eSecurityPrintAll;
  values.copyingAllowed = m_copy == eSecurityCopyAll;
  return values;
}

void TLEPaperlynSecuritySetting::SetValues(const TLEPaperlynSecurityValues& values) {
  static const TLESecurityMethod methods[] = {eSecurityMethodNone, eSecurityMethodDes56,
                                              eSecurityMethodPaperlynAes,
                                              eSecurityMethodCertificateAes};
  // The only test that throws itself comes before any member changes, so a refused method leaves
  // the model as it was.
  if (values.method < 1 || values.method > 4) throw TLESecurityUnknownValueException();
  m_method = methods[values.method - 1];
  m_keysPassword.SetText(values.keysPassword);
  m_accessControlPassword.SetText(values.accessControlPassword);
  // The incoming ids only need to agree between the two lists; they become positions here, and the
  // certificates start out unchecked.
  StoreLinks(values.recipients, values.restrictedRecipients);
  if (values.contentsEditingAllowed && values.annotatingAllowed)
    m_edit = eSecurityEditAll;
  else if (values.contentsEditingAllowed)
    m_edit = eSecurityEditContents;
  else if (values.annotatingAllowed)
    m_edit = eSecurityEditAnnotation;
  else
    m_edit = eSecurityEditNone;
  m_print = values.printingAllowed ? eSecurityPrintAll : eSecurityPrintNone;
  m_copy = values.copyingAllowed ? eSecurityCopyAll : eSecurityCopyNone;
  m_replaceAccessControlPassword = values.replaceAccessControlPassword;
  m_replaceKeysPassword = values.replaceKeysPassword;
}

// --- handler and dialog helpers -----------------------------------------------

TLESecurityHandler::TLESecurityHandler(TLCore::TLServiceItem* item)
    : m_item(item), m_method(ReadMethod()) {}

// Gives the library's identifier, not the model's enum. A missing item or a failed read counts as
// no protection.
int TLESecurityHandler::ReadMethod() const {
  TLVariant value;
  if (!m_item || m_item->GetAttributeValue(value, O(eOidProtection), 0) != TLCore::eSuccess)
    return eOidProtectionNone;
  return static_cast<TLOIDs>(value);
}

bool TLESecurityHandler::IsSupported() const {
  int format = TLEGetFormat(m_item);
  return format == eOidFormatPdf || format == eOidFormatPaperlyn;
}

bool TLESecurityHandler::Edit() {
  std::unique_ptr<TLESecurityEditor> editor;
  switch (TLEGetFormat(m_item)) {
    case eOidFormatPdf: editor = std::make_unique<TLEPdfSecurityEditor>(m_item); break;
    case eOidFormatPaperlyn: editor = std::make_unique<TLEPaperlynSecurityEditor>(m_item); break;
    // Other formats have no editor, so callers should ask IsSupported first.
    default: throw TLESecurityMemoryException();
  }
  if (!editor->Run()) return false;
  // The editor wrote to the item directly, so the method held here has to be read again. After a
  // cancelled dialog it stays as it was.
  m_method = ReadMethod();
  return true;
}

void TLESecurityHandler::Normalize() {
  switch (TLEGetFormat(m_item)) {
    case eOidFormatPdf: TLEPdfSecuritySetting(m_item).Normalize(); break;
    case eOidFormatPaperlyn: TLEPaperlynSecuritySetting(m_item).Normalize(); break;
    default: break;
  }
}

bool IsRestricting(const TLEPaperlynSecurityValues& values) {
  // True as soon as one password is set or one permission is withheld. The method and the
  // recipients play no part.
  return !(values.keysPassword.empty() && values.accessControlPassword.empty() &&
           values.contentsEditingAllowed && values.annotatingAllowed && values.printingAllowed &&
           values.copyingAllowed);
}

void GetPdfPermissionDefaults(bool restricted, int& print, int& edit, bool& copyAllowed) {
  // Uses the numbering of the PDF values: 1 is no permission, while 3 for print and 5 for edit are
  // the widest choices.
  print = restricted ? 1 : 3;
  edit = restricted ? 1 : 5;
  copyAllowed = !restricted;
}

bool IsEncryptionOn(int encryption) { return encryption == 2; }

// The same range that SetPaperlynMethod opens a dialog for; method 1 takes the defaults without
// asking.
bool IsPaperlynMethodWithDialog(int method) { return method >= 2 && method <= 4; }

}  // namespace TLUI::NLogic
