/*
 * Checks a service item before it is accepted and brings it into its final form.
 * ValidateServiceItem picks the function for the editor type; most of these first run
 * common_start, which passes each attribute of the type's table to CheckInputAttribute, and then
 * apply rules that span several attributes. Validation also writes: it copies values into operator
 * inputs, sets fixed keywords and removes empty attributes, and changes made before a failed rule
 * stay. On false, ATTRIBUTE usually names the attribute at fault, and MESSAGE may get a string id.
 * Both pointers may be null.
 */
#include "TLEAttributeValidation.h"

#include "TLECertificateValue.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>
#include <strings.h>
#include <tlui/security/TLESecuritySettings.h>

#include <cstdlib>
#include <cstring>

namespace {

using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Reads value 0 of ID into OUT; false (logged) when the read fails.
bool read(TLCore::TLServiceItem* item, int id, TLVariant& out) {
  int rc = item->GetAttributeValue(out, oid(id), 0);
  if (rc != 0) {
    TLE_LOG_RESULT(TLEConvertCoreResult(rc));
    return false;
  }
  return true;
}

// Undefined, null and "" all count as empty. A value that passes this test can therefore be used
// as a C string without a null check.
bool is_empty(const TLVariant& value) {
  if (value.IsUndefined()) return true;
  const char* text = static_cast<const char*>(value);
  return text == nullptr || *text == '\0';
}

// A failed read counts as an empty value.
bool empty_value(TLCore::TLServiceItem* item, int id) {
  TLVariant value;
  return !read(item, id, value) || is_empty(value);
}

std::string text_of(TLCore::TLServiceItem* item, int id) {
  TLVariant value;
  if (!read(item, id, value) || value.IsUndefined()) return {};
  const char* text = static_cast<const char*>(value);
  return text ? text : "";
}

// A failed write is only logged, so it does not make the validation fail.
void set(TLCore::TLServiceItem* item, int id, const TLVariant& value) {
  int rc = item->SetAttributeValue(oid(id), value, 0);
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

void set_keyword(TLCore::TLServiceItem* item, int id, int keyword) {
  set(item, id, TLVariant(oid(keyword)));
}

void remove(TLCore::TLServiceItem* item, int id) {
  int rc = item->RemoveAttributeValue(oid(id));
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

// Every row of the type's capability table must pass CheckInputAttribute.
bool common_start(int editor_type, TLCore::TLServiceItem* item, int* attribute) {
  if (!item) return false;
  const TLEAttsInfo* rows = TLEGetAttsTable(editor_type);
  int count = TLEGetAttsTableSize(editor_type);
  // Stops at the first row that fails, so ATTRIBUTE names the earliest one in table order. A type
  // without a table passes.
  for (int i = 0; rows && i < count; ++i) {
    if (!CheckInputAttribute(item, rows[i].attribute)) {
      if (attribute) *attribute = rows[i].attribute;
      return false;
    }
  }
  return true;
}

void fail(int* attribute, int id) {
  if (attribute) *attribute = id;
}

// jt:Method from the password and operator name: "PasswordOnly" when only a
// password is given, else "OperatornamePassword".
int method_of(bool password_given, bool name_given) {
  // A password alone gives 70501; a name alone or both give 70500. Neither also gives 70500, so
  // callers test first that one of them is present.
  return password_given && !name_given ? 70501 : 70500;
}

// Stores the destination type in every operator input that has the same name as the one for
// ADDRESS_ID, in all edit groups, so inputs sharing a name stay in step. Does nothing when the
// attribute has no operator input or there is no current document.
void set_destination_types(TLCore::TLServiceItem* item, int address_id, int type) {
  TLCore::TLAttributeMeta* meta = item->GetMeta() ? item->GetMeta()->GetAttribute(oid(address_id)) : nullptr;
  if (!meta) return;
  TLCore::TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(meta);
  if (input.GetType() == TLCore::TLEditItemDetailInfo::eUnknownItem) return;
  std::string name = input.GetName() ? input.GetName() : "";
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  if (!setup) return;
  for (int g = 0; g < setup->GetEditGroupCount(); ++g) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(g);
    for (int i = 0; group && i < group->GetEditItemDetailInfoCount(); ++i) {
      TLCore::TLEditItemDetailInfo* other = group->GetEditItemDetailInfo(i);
      const char* other_name = other ? other->GetName() : nullptr;
      if (other_name && name == other_name) {
        int rc = other->SetDestinationType(type);
        if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
      }
    }
  }
}

void normalize_protection(TLCore::TLServiceItem* item) {
  // The handler may throw from its constructor or from Normalize. The exception ends here and is
  // logged, so callers go on and can still succeed.
  try {
    TLUI::NLogic::TLESecurityHandler handler(item);
    handler.Normalize();
  } catch (...) {
    TLE_LOG_RESULT(TLE_SYSTEM);
  }
}

// Shared by mail and Internet fax. The address must be known to be non-empty before the
// certificate is compared with it, and the item is changed only after both checks have passed.
bool validate_mail_like(int editor_type, TLCore::TLServiceItem* item, int* attribute, int* message,
                        bool internet_fax) {
  if (!common_start(editor_type, item, attribute)) return false;
  TLVariant address;
  if (!read(item, 70150, address)) return false;
  if (is_empty(address)) {
    fail(attribute, 70150);
    return false;
  }
  // The emptiness test above also excludes a null pointer, which std::string must not be given.
  std::string address_text = static_cast<const char*>(address);
  if (!CheckSecureMailCertificate(item, address_text.c_str(), message)) {
    fail(attribute, 74002);
    return false;
  }
  if (internet_fax) {
    set_keyword(item, 70052, 70054);
    set_keyword(item, 70100, 70102);
    set(item, 76001, TLVariant(""));
  } else {
    set_keyword(item, 70052, 70053);
    set(item, 76001, TLVariant(""));
    // Only mail normalizes its protection settings; Internet fax skips this step.
    normalize_protection(item);
  }
  bool secure = IsSecureMail(item);
  // Read after the normalization, so the type follows the final settings. Secure mail gets 9 and
  // plain mail 8; for Internet fax these are 11 and 10.
  set_destination_types(item, 70150, internet_fax ? (secure ? 11 : 10) : (secure ? 9 : 8));
  return true;
}

}  // namespace

// Returns true for an attribute the item does not know or that has no operator input, since there
// is nothing to fill in. Otherwise the value must be readable and not empty, and it is then copied
// into the input as its default. ITEM must not be null.
bool CheckInputAttribute(TLCore::TLServiceItem* item, int attribute) {
  TLCore::TLServiceItemMeta* meta = item->GetMeta();
  TLCore::TLAttributeMeta* attribute_meta = meta ? meta->GetAttribute(oid(attribute)) : nullptr;
  if (!attribute_meta) return true;
  TLCore::TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(attribute_meta);
  int type = input.GetType();
  if (type == TLCore::TLEditItemDetailInfo::eUnknownItem) return true;
  TLVariant value;
  if (!read(item, attribute, value)) return false;
  if (is_empty(value)) return false;
  if (type == TLCore::TLEditItemDetailInfo::eChoice) {
    int count = 0;
    if (input.GetCandidateCount(count) != 0) count = 0;
    for (int k = 0; k < count; ++k) {
      bool match = false;
      // Identifiers are compared as numbers, all other values by their exact text.
      if (value.GetType() == TLCore::eVtOID) {
        int candidate = 0;
        if (input.GetCandidateValue(k, candidate) != 0) continue;
        match = value == oid(candidate);
      } else {
        TLVariant candidate;
        if (input.GetCandidateValue(k, candidate) != 0) continue;
        const char* a = static_cast<const char*>(candidate);
        const char* b = static_cast<const char*>(value);
        match = a && b && std::strcmp(a, b) == 0;
      }
      // Sets the flag on a match and clears it on the other candidates, so a former default does
      // not remain beside the new one. A value that matches no candidate still passes the check.
      input.IsDefaultCandidate(match, k);
      if (match) input.SetValue(value);
    }
  } else if (type == TLCore::TLEditItemDetailInfo::eString ||
             type == TLCore::TLEditItemDetailInfo::eNumeric) {
    // These two hold zero-padded text, while the input takes a number: "0012" becomes 12.
    if (attribute == 71800 || attribute == 73150) {
      input.SetValue(TLVariant(std::atoi(static_cast<const char*>(value))));
    } else {
      input.SetValue(value);
    }
  }
  return true;
}

bool ValidateScan(TLCore::TLServiceItem* item, int* attribute) {
  if (!common_start(1, item, attribute)) return false;
  // The removals come before the rule below, so they take effect even when the scan is then
  // refused.
  for (int i = 0; NON_STANDARD_OUTPUT_MEDIUM_SIZE_ATTS && i < SIZEOF_NON_STANDARD_OUTPUT_MEDIUM_SIZE_ATTS; ++i)
    remove(item, NON_STANDARD_OUTPUT_MEDIUM_SIZE_ATTS[i]);
  remove(item, 70943);
  TLVariant isotropic, size;
  // Value 71330 in 71420 cannot be combined with 71351 in 70942. Either one alone is accepted, and
  // a failed read counts as no conflict.
  if (read(item, 71420, isotropic) && isotropic == oid(71330) && read(item, 70942, size) &&
      size == oid(71351)) {
    fail(attribute, 70942);
    return false;
  }
  return true;
}

// Empties 71800, the attribute ValidateBoxOut insists on, and skips the table check, so ATTRIBUTE
// is never set.
bool ValidateBoxIn(TLCore::TLServiceItem* item, int*) {
  if (!item) return false;
  set(item, 71800, TLVariant(""));
  return true;
}

bool ValidateBoxOut(TLCore::TLServiceItem* item, int* attribute) {
  if (!common_start(2, item, attribute)) return false;
  if (empty_value(item, 71800)) {
    fail(attribute, 71800);
    return false;
  }
  bool password = !empty_value(item, 70003);
  bool name = !empty_value(item, 70002);
  // The method in 70001 follows from which credentials are present. With neither, all three
  // attributes go, so no method is left without the values it refers to.
  if (password || name) {
    set_keyword(item, 70001, method_of(password, name));
  } else {
    remove(item, 70001);
    remove(item, 70002);
    remove(item, 70003);
  }
  set(item, 76001, TLVariant(""));
  set_keyword(item, 70052, 70053);
  set_keyword(item, 70100, 70101);
  set_keyword(item, 70010, 70014);
  return true;
}

// Two groups of attributes depend on each other here: the box 73150 with its password 73153, and
// 73105 and 73106 with 73104. A dependent value without its main one is refused, and the missing
// main attribute is reported.
bool ValidateFax(TLCore::TLServiceItem* item, int* attribute) {
  if (!common_start(5, item, attribute)) return false;
  if (empty_value(item, 70200)) {
    fail(attribute, 70200);
    return false;
  }
  bool box_empty = empty_value(item, 73150);
  bool box_password_empty = empty_value(item, 73153);
  if (box_empty && !box_password_empty) {
    fail(attribute, 73150);
    return false;
  }
  if (box_empty) {
    remove(item, 73150);
  } else {
    // A given box sets the method to 70500 whether or not it has a password; an empty password is
    // then removed.
    set_keyword(item, 70001, 70500);
    if (box_password_empty) remove(item, 73153);
  }
  bool relay_empty = empty_value(item, 73104);
  // For example, 73105 holding "true" while 73104 is empty fails with ATTRIBUTE set to 73104. Any
  // other text in 73105 passes here and is removed below.
  if (text_of(item, 73105) == "true" && relay_empty) {
    fail(attribute, 73104);
    return false;
  }
  if (!empty_value(item, 73106) && relay_empty) {
    fail(attribute, 73104);
    return false;
  }
  if (relay_empty) {
    remove(item, 73104);
    remove(item, 73105);
    remove(item, 73106);
  }
  // These two are optional: an empty one is taken out of the item instead of failing the check.
  if (empty_value(item, 73100)) remove(item, 73100);
  if (empty_value(item, 73101)) remove(item, 73101);
  set_keyword(item, 70052, 70053);
  set_keyword(item, 70100, 70101);
  set(item, 76001, TLVariant(""));
  return true;
}

bool ValidateIFax(TLCore::TLServiceItem* item, int* attribute, int* message) {
  return validate_mail_like(6, item, attribute, message, true);
}

bool ValidateMail(TLCore::TLServiceItem* item, int* attribute, int* message) {
  return validate_mail_like(7, item, attribute, message, false);
}

bool ValidatePrint(TLCore::TLServiceItem* item, int* attribute) {
  return common_start(8, item, attribute);
}

bool ValidateFileTransfer(TLCore::TLServiceItem* item, int* attribute) {
  if (!common_start(9, item, attribute)) return false;
  std::string repository = text_of(item, 72001);
  if (repository.empty() || repository == "ftp://" || repository == "smb:") {
    fail(attribute, 72001);
    return false;
  }
  bool password = !empty_value(item, 70003);
  // The user name is in 72008 here, not in 70002 as for boxes. With neither name nor password,
  // 70001 is left as it is.
  bool name = !empty_value(item, 72008);
  if (password || name) set_keyword(item, 70001, method_of(password, name));
  set_keyword(item, 70052, 70053);
  set(item, 76001, TLVariant(""));
  normalize_protection(item);
  return true;
}

bool ValidateExternalService(TLCore::TLServiceItem* item, int* attribute, int*) {
  if (!item) return false;
  TLVariant message;
  // Only a failed read is an error; an empty value passes. The read bypasses the helper, so the
  // failure is not logged.
  if (item->GetAttributeValue(message, oid(70410), 0) != 0) {
    fail(attribute, 70410);
    return false;
  }
  return true;
}

bool ValidateServiceItem(int editor_type, TLCore::TLServiceItem* item, int* attribute,
                         int* message) {
  switch (editor_type) {
    case 1: return ValidateScan(item, attribute);
    case 3: return ValidateBoxIn(item, attribute);
    case 5: return ValidateFax(item, attribute);
    case 6: return ValidateIFax(item, attribute, message);
    case 7: return ValidateMail(item, attribute, message);
    case 8: return ValidatePrint(item, attribute);
    case 9: return ValidateFileTransfer(item, attribute);
    case 10: return ValidateExternalService(item, attribute, message);
    // Types 2 and 4 and any number not listed end up here and are checked against the table of
    // type 2.
    default: return ValidateBoxOut(item, attribute);
  }
}

// Needs both the method 70419 and a non-empty certificate; one without the other is not secure.
// Failed reads simply mean false and are not logged.
bool IsSecureMail(TLCore::TLServiceItem* item) {
  if (!item) return false;
  TLVariant method, certificate;
  if (item->GetAttributeValue(method, oid(74003), 0) != 0) return false;
  if (method != oid(70419)) return false;
  if (item->GetAttributeValue(certificate, oid(74002), 0) != 0) return false;
  return !is_empty(certificate);
}

// An item that is not secure passes at once, whatever its address. MESSAGE is set only when the
// certificate belongs to another address; one that cannot be read or used returns false and leaves
// it alone.
bool CheckSecureMailCertificate(TLCore::TLServiceItem* item, const char* address, int* message) {
  if (!IsSecureMail(item)) return true;
  TLVariant certificate;
  if (!read(item, 74002, certificate)) return false;
  TLECertificateTextValue value(static_cast<const char*>(certificate));
  if (value.status != TLECertificateTextValue::eUsable) {
    TLE_LOG_RESULT(TLE_INVALID_FILE_FORMAT);
    return false;
  }
  // Case is ignored, so "User@Example" matches "user@example". A null address is compared as an
  // empty text.
  if (::strcasecmp(value.mailAddress.c_str(), address ? address : "") != 0) {
    if (message) *message = 1032;
    return false;
  }
  return true;
}
