// Protection of the document a mail or file-transfer step produces: the
// structured attribute jt:Protection (70123) of the service item, read into a
// model per output format, checked, converted to and from the value records
// the protection dialogs edit, and written back.
//
// PDF documents get password protection with a choice of cipher and graded
// permissions; Paperlyn documents password protection or protection for a
// list of certificate holders with on/off permissions.  Other formats have no
// protection settings.
#pragma once

#include <tlui/security/TLECertificateEntry.h>

#include <TLCore/TLServiceItem.h>

#include <string>
#include <vector>

namespace TLUI::NLogic {

// Identifiers of the document model used here.
enum TLESecurityOID : int {
  eOidFormat = 70100,
  eOidFormatPdf = 70106,
  eOidFormatPaperlyn = 70107,
  eOidFormatXps = 70146,
  eOidProtection = 70123,
  eOidProtectionNone = 70124,
  eOidProtectionDes56 = 70125,
  eOidProtectionPaperlynAes = 70126,
  eOidProtectionCertificateAes = 70127,
  eOidProtectionRc4 = 70128,
  eOidProtectionPdfAes = 70129,
  eOidAccessControlPassword = 70130,
  eOidAccessControlCertificate = 70131,
  eOidKeysPassword = 70132,
  eOidKeysCertificate = 70133,
  eOidEdit = 70134,
  eOidPrint = 70135,
  eOidCopy = 70136,
  eOidPermissionNone = 70137,
  eOidPermissionAll = 70138,
  eOidEditContents = 70139,
  eOidEditAnnotation = 70140,
  eOidEditPage = 70141,
  eOidEditFormContents = 70142,
  eOidEditAnnotationAndFormContents = 70143,
  eOidEditExceptPageExtraction = 70144,
  eOidPrintLowResolution = 70145,
  eOidAccessControlDummy = 77131,
  eOidKeysDummy = 77132,
};

// The model's method.
enum TLESecurityMethod : int {
  eSecurityMethodUnknown = 0,
  eSecurityMethodNone = 1,
  eSecurityMethodDes56 = 2,
  eSecurityMethodPaperlynAes = 3,
  eSecurityMethodPdfAes = 4,
  eSecurityMethodRc4 = 5,
  eSecurityMethodCertificateAes = 6,
};

// Permissions: 0 unknown, then the keywords in the order of their identifiers.
enum TLESecurityEdit : int {
  eSecurityEditUnknown = 0,
  eSecurityEditNone = 1,
  eSecurityEditAll = 2,
  eSecurityEditContents = 3,
  eSecurityEditAnnotation = 4,
  eSecurityEditPage = 5,
  eSecurityEditFormContents = 6,
  eSecurityEditAnnotationAndFormContents = 7,
  eSecurityEditExceptPageExtraction = 8,
};
enum TLESecurityPrint : int {
  eSecurityPrintUnknown = 0,
  eSecurityPrintNone = 1,
  eSecurityPrintAll = 2,
  eSecurityPrintLowResolution = 3,
};
enum TLESecurityCopy : int { eSecurityCopyUnknown = 0, eSecurityCopyNone = 1, eSecurityCopyAll = 2 };

// One password field.  States: 0 not checked, 1 valid, 2 empty although
// required, 3 longer than 32 bytes, 4 holds a byte that is not an ASCII
// letter or digit.  Setting the text resets the state.
class TLESecurityPassword {
 public:
  void SetText(const std::string& text) {
    m_text = text;
    m_state = 0;
  }
  const std::string& GetText() const { return m_text; }
  void SetRequired(bool required) { m_required = required; }
  bool IsRequired() const { return m_required; }
  int GetState() const { return m_state; }
  // Checks unless checked since the text was set; the state afterwards.
  int Check();

 private:
  bool m_required = false;
  std::string m_text;
  int m_state = 0;
};

// One certificate text.  States: 0 not checked, 1 valid, 2 not a readable
// certificate, 3 expired.
struct TLESecurityCertificateItem {
  std::string text;
  int state = 0;
  int Check();
};

// A recipient of a Paperlyn document: an id that names the person in both
// recipient lists (0: none) and the certificate text.
struct TLERecipient {
  int id = 0;
  std::string text;
  bool operator==(const TLERecipient&) const = default;
};
using TLERecipientList = std::vector<TLERecipient>;

// The value record of the PDF protection dialog.
struct TLEPdfSecurityValues {
  int encryption = 0;  // 1 off, 2 on, 0 the stored method is not a PDF method
  int cipher = 0;      // 1 none, 2 AES/128, 3 RC4/128
  std::string keysPassword;
  std::string accessControlPassword;
  bool replaceAccessControlPassword = false;
  bool replaceKeysPassword = false;
  int print = 0;  // 1 "None", 2 "LowResolution", 3 "All"
  int edit = 0;   // 1 "None", 2 "Page", 3 "FormContents", 4 "AnnotationAndFormContents",
                  // 5 "ExceptPageExtraction"
  bool copyAllowed = false;
  bool operator==(const TLEPdfSecurityValues&) const = default;
};

// The value record of the Paperlyn protection dialog.
struct TLEPaperlynSecurityValues {
  int method = 0;  // 1 none, 2 DES/56, 3 AES/128 with password, 4 AES/128 with certificates
  std::string keysPassword;
  std::string accessControlPassword;
  bool replaceAccessControlPassword = false;
  bool replaceKeysPassword = false;
  TLERecipientList recipients;            // the keys certificates, ids 1, 2, ...
  TLERecipientList restrictedRecipients;  // the access-control certificates
  bool contentsEditingAllowed = false;
  bool annotatingAllowed = false;
  bool printingAllowed = false;
  bool copyingAllowed = false;
  bool operator==(const TLEPaperlynSecurityValues&) const = default;
};

// Thrown by value (empty classes); callers catch TLESecurityException.
class TLESecurityException {};
// A value record holds a number outside its range.
class TLESecurityUnknownValueException : public TLESecurityException {};
// An editor or dialog runner could not be created.
class TLESecurityMemoryException : public TLESecurityException {};

// The model both formats derive from.  The service item is not owned and may
// be null (a model that only checks values): then Load reads and Save writes
// nothing.
class TLESecuritySetting {
 public:
  explicit TLESecuritySetting(TLCore::TLServiceItem* item) : m_item(item) {}
  virtual ~TLESecuritySetting() = default;

  virtual void Load();
  virtual void Normalize() = 0;
  // 0 not checked, 1 valid, 2 invalid.
  virtual int GetState() const;
  // Runs every check; true when valid.
  virtual bool Check();
  void Save();

  TLESecurityMethod GetMethod() const { return m_method; }
  TLESecurityPassword& GetAccessControlPassword() { return m_accessControlPassword; }
  TLESecurityPassword& GetKeysPassword() { return m_keysPassword; }
  const std::vector<TLESecurityCertificateItem>& GetAccessControlCertificates() const {
    return m_accessControlCertificates;
  }
  const std::vector<TLESecurityCertificateItem>& GetKeysCertificates() const {
    return m_keysCertificates;
  }
  TLESecurityEdit GetEdit() const { return m_edit; }
  TLESecurityPrint GetPrint() const { return m_print; }
  TLESecurityCopy GetCopy() const { return m_copy; }

 protected:
  // The state of a certificate list: that of its first item in state 0, 2 or
  // 3, else 1.
  static int ListState(const std::vector<TLESecurityCertificateItem>& list);
  bool CheckCommon();
  // 0 when any state is 0, 1 when all are 1, else 2.
  int CommonState(int extraState) const;

  TLCore::TLServiceItem* m_item;
  TLESecurityMethod m_method = eSecurityMethodNone;
  TLESecurityPassword m_accessControlPassword;
  TLESecurityPassword m_keysPassword;
  bool m_replaceAccessControlPassword = false;
  bool m_replaceKeysPassword = false;
  std::vector<TLESecurityCertificateItem> m_accessControlCertificates;
  std::vector<TLESecurityCertificateItem> m_keysCertificates;
  TLESecurityEdit m_edit = eSecurityEditUnknown;
  TLESecurityPrint m_print = eSecurityPrintUnknown;
  TLESecurityCopy m_copy = eSecurityCopyUnknown;
};

struct TLEPdfCheckStates {
  int keysPassword = 0;
  int accessControlPassword = 0;
  int passwordsDiffer = 0;  // 0 not checked, 1 the passwords differ, 2 they are equal
};

class TLEPdfSecuritySetting : public TLESecuritySetting {
 public:
  explicit TLEPdfSecuritySetting(TLCore::TLServiceItem* item);
  void Load() override;
  void Normalize() override {}
  int GetState() const override;
  bool Check() override;
  TLEPdfSecurityValues GetValues() const;
  // Throws TLESecurityUnknownValueException for a number out of range,
  // keeping the fields set before it.
  void SetValues(const TLEPdfSecurityValues& values);
  TLEPdfCheckStates GetCheckStates() const;

 private:
  void SetDefaults();
  int m_passwordsDiffer = 0;
};

struct TLEPaperlynCheckStates {
  int keysPassword = 0;
  int accessControlPassword = 0;
  int keysCertificates = 0;
  int accessControlCertificates = 0;
  int count = 0;  // 0 not checked, 1 at most 50 keys certificates, 2 more
};

class TLEPaperlynSecuritySetting : public TLESecuritySetting {
 public:
  static constexpr int kMaxRecipients = 50;

  explicit TLEPaperlynSecuritySetting(TLCore::TLServiceItem* item);
  void Load() override;
  // Takes every recipient that a restricted recipient names out of the keys
  // certificates (a person is stored either under jt:Keys or under
  // jt:AccessControl) and saves when any was taken out.
  void Normalize() override;
  int GetState() const override;
  bool Check() override;
  TLEPaperlynSecurityValues GetValues() const;
  void SetValues(const TLEPaperlynSecurityValues& values);
  TLEPaperlynCheckStates GetCheckStates() const;
  // For each access-control certificate the 1-based position of the same
  // recipient among the keys certificates, 0 when none.
  const std::vector<int>& GetPositions() const { return m_positions; }

 private:
  void SetDefaults();
  void StoreLinks(const TLERecipientList& recipients, const TLERecipientList& restricted);
  void RebuildLinks(bool adding);
  bool TakeOutRestricted();
  TLERecipientList Recipients() const;
  TLERecipientList Restricted() const;

  std::vector<int> m_positions;
  int m_countState = 0;
};

// The entry the rest of the editor and the attribute validation use, bound to
// one service item.
class TLESecurityHandler {
 public:
  explicit TLESecurityHandler(TLCore::TLServiceItem* item);
  // jt:Format is PDF or Paperlyn.
  bool IsSupported() const;
  // Runs the protection editor of the format; true when the user confirmed
  // (the remembered method is then read again).  Throws
  // TLESecurityMemoryException when the format has no editor.
  bool Edit();
  // Normalises the stored setting of the format's model (before a save).
  void Normalize();
  // The jt:Protection value when constructed or last edited (70124 when none).
  int GetMethod() const { return m_method; }

 private:
  int ReadMethod() const;
  TLCore::TLServiceItem* m_item;
  int m_method;
};

// The item's jt:Format identifier, 0 when it has none.
int TLEGetFormat(TLCore::TLServiceItem* item);

// Helpers of the protection dialogs (IsPasswordEntered: see TLESecurityEditors.h).
// False only when both passwords are empty and all four permissions allowed.
bool IsRestricting(const TLEPaperlynSecurityValues& values);
// Restricted: print 1, edit 1, copy not allowed; else print 3, edit 5, copy allowed.
void GetPdfPermissionDefaults(bool restricted, int& print, int& edit, bool& copyAllowed);
bool IsEncryptionOn(int encryption);
bool IsPaperlynMethodWithDialog(int method);

}  // namespace TLUI::NLogic
