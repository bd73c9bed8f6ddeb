// Service items and fake dialogs for the tests of the protection and
// signature settings.
#pragma once

#include <tlui/security/TLESecurityDialogs.h>
#include <tlui/security/TLESecurityEditors.h>
#include <tlui/security/TLESignatureSettings.h>

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLVariant.h>

#include <functional>
#include <string>
#include <vector>

namespace tlui_test {

constexpr TLCore::TLOIDs O(int id) { return static_cast<TLCore::TLOIDs>(id); }

// The fixture document with a PDF mail, a Paperlyn mail and an XPS file
// transfer step (in that order below the scan).
inline std::string ProtectedStepsPath() {
  return std::string(FD_TEST_SOURCE_DIR) + "/security/data/protected_steps.xml";
}

// Reads the fixture document, which also builds the library's schema that
// service items are made from.
inline TLCore::TLDirectionsDocument* ReadProtectedSteps() {
  TLCore::TLDirectionsDocument* document = nullptr;
  if (TLCore::TLDirectionsDocument::CreateInstance(ProtectedStepsPath().c_str(), &document) !=
      TLCore::eSuccess)
    return nullptr;
  return document;
}

// A mail service item of its own (no document), deleted with the object.
class TestItem {
 public:
  explicit TestItem(int format = 0,
                    TLCore::TLServiceItemMeta::TLServiceType type = TLCore::TLServiceItemMeta::eMail) {
    static bool schema = ReadProtectedSteps() != nullptr;
    (void)schema;
    TLCore::TLServiceItemMeta::CreateInstance(type, m_item);
    if (format) m_item->SetAttributeValue(O(70100), TLCore::TLVariant(O(format)), 0);
  }
  ~TestItem() { TLCore::TLServiceItemMeta::DeleteInstance(m_item); }
  TestItem(const TestItem&) = delete;
  TestItem& operator=(const TestItem&) = delete;
  TLCore::TLServiceItem* get() const { return m_item; }
  TLCore::TLServiceItem* operator->() const { return m_item; }

  void Set(int id, int value) { m_item->SetAttributeValue(O(id), TLCore::TLVariant(O(value)), 0); }
  // The first value of ID as an identifier; 0 when there is none.
  int Get(int id) const {
    TLCore::TLVariant value;
    if (m_item->GetAttributeValue(value, O(id), 0) != TLCore::eSuccess) return 0;
    return static_cast<TLCore::TLOIDs>(value);
  }
  // The structure ID, created when CREATE is set; null when absent.
  TLCore::TLComplexAttribute* Structure(int id, bool create = false) const {
    if (create) m_item->AddComplexAttribute(O(id));
    TLCore::TLComplexAttribute* structure = m_item->GetComplexAttribute(O(id));
    if (!structure || !structure->GetMeta() || !structure->GetMeta()->GetAttributeMeta() ||
        structure->GetMeta()->GetAttributeMeta()->GetType() == 0)
      return nullptr;
    return structure;
  }
  void SetMember(int structure, int member, int value) {
    Structure(structure, true)->SetValue(O(member), TLCore::TLVariant(O(value)), 0);
  }
  void SetMemberText(int structure, int member, const std::string& text) {
    Structure(structure, true)->SetValue(O(member), TLCore::TLVariant(text.c_str()), 0);
  }
  void AddMemberText(int structure, int member, const std::string& text) {
    Structure(structure, true)->AddValue(O(member), TLCore::TLVariant(text.c_str()));
  }
  // Every value of a member as text (identifiers as their number).
  std::vector<std::string> Member(int structure, int member) const {
    return MemberOf(m_item, structure, member);
  }
  static std::vector<std::string> MemberOf(TLCore::TLServiceItem* item, int structure, int member) {
    std::vector<std::string> values;
    TLCore::TLComplexAttribute* s = item->GetComplexAttribute(O(structure));
    if (!s || !s->GetMeta() || !s->GetMeta()->GetAttributeMeta() ||
        s->GetMeta()->GetAttributeMeta()->GetType() == 0)
      return values;
    for (int i = 0; i < s->GetCount(O(member)); ++i) {
      TLCore::TLVariant value;
      s->GetValue(value, O(member), i);
      values.push_back(value.GetType() == TLCore::eVtOID
                           ? std::to_string(static_cast<int>(static_cast<TLCore::TLOIDs>(value)))
                           : std::string(static_cast<const char*>(value)));
    }
    return values;
  }

 private:
  TLCore::TLServiceItem* m_item = nullptr;
};

// Dialogs that act as a user would: each hook edits the record and answers
// OK (true) or Cancel (false).  Unset hooks cancel.  Installed for the
// lifetime of the object.
class FakeSecurityDialogs : public TLUI::NLogic::TLESecurityDialogs {
 public:
  FakeSecurityDialogs() { TLUI::NLogic::SetSecurityDialogs(this); }
  ~FakeSecurityDialogs() override { TLUI::NLogic::SetSecurityDialogs(nullptr); }

  std::function<bool(TLUI::NLogic::TLEPdfSecurityEditor&)> pdfProtection;
  std::function<bool(TLUI::NLogic::TLEPaperlynSecurityEditor&)> paperlynProtection;
  std::function<bool(TLUI::NLogic::TLEPdfPasswordDialogRunner&,
                     TLUI::NLogic::TLEPdfPasswordDialogValues&, bool)>
      pdfPassword;
  std::function<bool(TLUI::NLogic::TLEPaperlynPasswordDialogRunner&,
                     TLUI::NLogic::TLEPaperlynPasswordDialogValues&)>
      paperlynPassword;
  std::function<bool(TLUI::NLogic::TLEPaperlynCertificateDialogRunner&,
                     TLUI::NLogic::TLEPaperlynCertificateDialogValues&)>
      paperlynCertificate;
  std::function<bool(TLUI::NLogic::TLECertificateChooser&)> chooser;
  std::function<bool(TLUI::NLogic::TLESignatureFormat, TLUI::NLogic::TLESignatureValues&)> signature;

  bool RunPdfProtection(TLUI::NLogic::TLEPdfSecurityEditor& editor) override {
    return pdfProtection && pdfProtection(editor);
  }
  bool RunPaperlynProtection(TLUI::NLogic::TLEPaperlynSecurityEditor& editor) override {
    return paperlynProtection && paperlynProtection(editor);
  }
  bool RunPdfPassword(TLUI::NLogic::TLEPdfPasswordDialogRunner& runner,
                      TLUI::NLogic::TLEPdfPasswordDialogValues& values, bool requested) override {
    return pdfPassword && pdfPassword(runner, values, requested);
  }
  bool RunPaperlynPassword(TLUI::NLogic::TLEPaperlynPasswordDialogRunner& runner,
                           TLUI::NLogic::TLEPaperlynPasswordDialogValues& values) override {
    return paperlynPassword && paperlynPassword(runner, values);
  }
  bool RunPaperlynCertificate(TLUI::NLogic::TLEPaperlynCertificateDialogRunner& runner,
                              TLUI::NLogic::TLEPaperlynCertificateDialogValues& values) override {
    return paperlynCertificate && paperlynCertificate(runner, values);
  }
  bool RunCertificateChooser(TLUI::NLogic::TLECertificateChooser& c) override {
    return chooser && chooser(c);
  }
  bool RunSignature(TLUI::NLogic::TLESignatureFormat format,
                    TLUI::NLogic::TLESignatureValues& values) override {
    return signature && signature(format, values);
  }
};

}  // namespace tlui_test
