/*
 * Holds the decisions behind the security dialogs without touching a widget: which text number
 * goes into which summary field, which message a refused password gets, how the two recipient
 * lists follow each other, and when a signature has a position. The summaries pair a control
 * number with a string number, and the dialogs look both up. In the recipient lists, list 0 holds
 * the recipients and list 1 the restricted ones among them.
 */
#include <tlui/security/TLESecurityDialogLogic.h>

#include "TLESession.h"

#include <algorithm>

namespace TLUI::NLogic {

// Returns 0 for a level without a text; TLEPdfLevelFields then leaves both fields empty.
unsigned TLEPdfLevelString(int level, bool signature_requested) {
  if (level == 2) return 2417;
  if (level == 3) return signature_requested ? 57353 : 2418;
  return 0;
}

// Splits at the first parenthesis: "High (128 bit)" gives "High" and "128 bit". Without a closing
// one, the rest of the text counts as inside.
void TLESplitLevelText(const std::string& text, std::string& before, std::string& inside) {
  std::size_t open = text.find('(');
  if (open == std::string::npos) {
    before = text;
    inside.clear();
    return;
  }
  before = text.substr(0, open);
  while (!before.empty() && before.back() == ' ') before.pop_back();
  std::size_t close = text.find(')', open);
  inside = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

TLESummary TLEPdfSummary(const TLEPdfSecurityValues& values) {
  return {
      {4139, values.keysPassword.empty() ? 2407u : 2406u},
      {4181, values.accessControlPassword.empty() ? 2407u : 2406u},
      {4147, values.print == 1 ? 2410u : 2408u},
      {4183, values.edit != 1 ? 2408u : 2410u},
      {4149, values.copyAllowed ? 2408u : 2410u},
  };
}

void TLEPdfLevelFields(const TLEPdfSecurityValues& values, bool signature_requested,
                       std::string& field4185, std::string& field4178) {
  if (values.encryption == 1) {
    field4178 = TLELoadString(2411);
    field4185 = TLELoadString(2407);
    return;
  }
  unsigned level = TLEPdfLevelString(values.cipher, signature_requested);
  TLESplitLevelText(level ? TLELoadString(level) : std::string(), field4185, field4178);
}

TLESummary TLEPaperlynSummary(const TLEPaperlynSecurityValues& values) {
  auto set = [](bool on) { return on ? 2408u : 2409u; };
  return {
      {4139, values.keysPassword.empty() && values.recipients.empty() ? 2407u : 2406u},
      {4141, values.accessControlPassword.empty() && values.restrictedRecipients.empty() ? 2407u
                                                                                          : 2406u},
      {4143, set(values.contentsEditingAllowed)},
      {4145, set(values.annotatingAllowed)},
      {4147, set(values.printingAllowed)},
      {4149, set(values.copyingAllowed)},
  };
}

bool TLEPdfHasDetail(int method) { return method == 2; }
bool TLEPaperlynHasDetail(int method) { return method >= 2 && method <= 4; }

void TLEPdfPermissionDefaults(bool on, int& print, int& edit, bool& copy) {
  print = on ? 1 : 3;
  edit = on ? 1 : 5;
  copy = !on;
}

TLESecurityMessage TLEPasswordMessage(const TLESecurityCheckResult& result, unsigned first_label,
                                      unsigned second_label) {
  // Subjects 0 and 1 are the first password and its confirmation, 2 and 3 the second pair, in the
  // order of the dialogs' edit fields.
  unsigned label = result.subject <= 1 ? first_label : second_label;
  if (result.category == 1 && result.detail == 0) return {1020, label, false};
  if (result.category == 1 && result.detail == 1) return {1002, 0, true};
  if (result.category == 1 && result.detail == 2) return {1021, label, false};
  if (result.category == 2 && result.detail == 0) return {1047, label, false};
  if (result.category == 2 && result.detail == 1) return {1048, 0, false};
  return {};
}

void TLECertificateLists::Delete(int list, int row) {
  TLERecipientList& entries = List(list);
  if (row < 0 || row >= static_cast<int>(entries.size())) return;
  // The id is read before the erase, which invalidates the element; it is needed below to find the
  // same recipient in list 1.
  int id = entries[static_cast<std::size_t>(row)].id;
  entries.erase(entries.begin() + row);
  if (list != 0) return;
  TLERecipientList& restricted = List(1);
  restricted.erase(std::remove_if(restricted.begin(), restricted.end(),
                                  [id](const TLERecipient& r) { return r.id == id; }),
                   restricted.end());
}

void TLECertificateLists::Clear(int list) {
  // Emptying the recipients must empty the restricted list too, or it would name recipients that
  // are gone.
  List(1).clear();
  if (list == 0) List(0).clear();
}

void TLECertificateLists::Append(int list, const TLERecipientList& chosen,
                                 const TLERecipientList& new_ones) {
  TLERecipientList& entries = List(list);
  entries.insert(entries.end(), chosen.begin(), chosen.end());
  // Restricted recipients that are new also join list 0, so that list 1 stays a part of it.
  if (list == 1) List(0).insert(List(0).end(), new_ones.begin(), new_ones.end());
}

std::vector<int> TLESignatureOptions(TLESignatureFormat format) {
  if (format == TLESignatureFormat::ePdf) return {0, 2, 3, 4};
  return {0, 2, 3};
}

int TLESignatureDetail(TLESignatureFormat format, int option, int current_position) {
  if (format == TLESignatureFormat::eXps || option != 3) return 1;
  // Positions 2 to 5 are kept and others become 2, while 1 stands for no position: with option 3,
  // a stored 4 stays 4 and a stored 1 becomes 2.
  return current_position >= 2 && current_position <= 5 ? current_position : 2;
}

bool TLESignatureDetailEnabled(TLESignatureFormat format, int option, int current_position) {
  return TLESignatureDetail(format, option, current_position) != 1 && option != 4;
}

}  // namespace TLUI::NLogic
