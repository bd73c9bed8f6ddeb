// What the protection and signature dialogs show, decided without their
// windows: the summary texts of the two protection methods, the encryption
// level's text, the permission defaults, the message a refused check shows,
// the two certificate lists of the certificate dialog and the detail choice
// of the signature dialogs.
#pragma once

#include <tlui_export.h>

#include <tlui/security/TLESecurityDialogs.h>
#include <tlui/security/TLESecurityEditors.h>
#include <tlui/security/TLESignatureSettings.h>

#include <map>
#include <string>

namespace TLUI::NLogic {

// Control number -> string id of a summary.
using TLESummary = std::map<int, unsigned>;

// The string of an encryption level (2 -> 2417, 3 -> 57353 when a signature
// is requested, else 2418; 0 for others).
TLUI_EXPORT unsigned TLEPdfLevelString(int level, bool signature_requested);
// Splits TEXT at its first "(": the part before it and the part inside.
TLUI_EXPORT void TLESplitLevelText(const std::string& text, std::string& before,
                                   std::string& inside);
// Fields 4139, 4181, 4147, 4183, 4149 of the PDF summary (the level fields
// 4178/4185 are texts: see TLEPdfLevelFields).
TLUI_EXPORT TLESummary TLEPdfSummary(const TLEPdfSecurityValues& values);
// Texts of 4185 and 4178.
TLUI_EXPORT void TLEPdfLevelFields(const TLEPdfSecurityValues& values, bool signature_requested,
                                   std::string& field4185, std::string& field4178);
// Fields 4139, 4141, 4143, 4145, 4147, 4149 of the Paperlyn summary.
TLUI_EXPORT TLESummary TLEPaperlynSummary(const TLEPaperlynSecurityValues& values);
// The detail button of a method is offered for a method that has a dialog.
TLUI_EXPORT bool TLEPdfHasDetail(int method);
TLUI_EXPORT bool TLEPaperlynHasDetail(int method);
// Printing, changes and copying shown when the permissions password is
// switched on (the most restrictive) or off (everything allowed).
TLUI_EXPORT void TLEPdfPermissionDefaults(bool on, int& print, int& edit, bool& copy);

// The message of a refused password check: the string id (0: refused
// silently), the label inserted or the range shown.
struct TLESecurityMessage {
  unsigned message = 0;
  unsigned label = 0;  // string inserted as %1 (1020, 1021, 1047)
  bool range = false;  // 1002 with 1 and 32
  bool operator==(const TLESecurityMessage&) const = default;
};
// LABELS: the label string of fields 0/1 and of fields 2/3.
TLUI_EXPORT TLESecurityMessage TLEPasswordMessage(const TLESecurityCheckResult& result,
                                                  unsigned first_label, unsigned second_label);

// The recipient lists of the certificate dialog: list 0 (all recipients) and
// list 1 (restricted recipients, which must also be in list 0).
class TLUI_EXPORT TLECertificateLists {
 public:
  explicit TLECertificateLists(TLEPaperlynSecurityValues& values) : values_(values) {}
  TLERecipientList& List(int list) {
    return list == 0 ? values_.recipients : values_.restrictedRecipients;
  }
  // Deleting from list 0 also deletes the entry with the same id from list 1.
  void Delete(int list, int row);
  // Clearing list 0 clears both.
  void Clear(int list);
  // Appends what the chooser gave: CHOSEN to LIST; for list 1 also NEW_ONES
  // to list 0.
  void Append(int list, const TLERecipientList& chosen, const TLERecipientList& new_ones);
  bool CanConfirm() const { return !values_.recipients.empty(); }

 private:
  TLEPaperlynSecurityValues& values_;
};

// Signature dialogs: the option buttons of FORMAT (dialog kinds) and the
// detail value of OPTION (1: the option has no detail).
TLUI_EXPORT std::vector<int> TLESignatureOptions(TLESignatureFormat format);
TLUI_EXPORT int TLESignatureDetail(TLESignatureFormat format, int option, int current_position);
// Whether the detail choice is enabled for OPTION.
TLUI_EXPORT bool TLESignatureDetailEnabled(TLESignatureFormat format, int option,
                                           int current_position);

}  // namespace TLUI::NLogic
