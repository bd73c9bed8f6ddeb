// Protection and signature of a PDF, a Paperlyn and an XPS step saved by the
// models, written to a file by the document library and read back.
#include <tlui/security/TLESecuritySettings.h>
#include <tlui/security/TLESignatureSettings.h>

#include "security/SecurityStores.h"
#include "security/SecurityTestItems.h"

#include <TLCore/TLDocumentProcess.h>

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace TLUI::NLogic;
using tlui_test::SecurityStores;

// The fixture's steps by format: the scan's following items.
std::map<int, TLCore::TLServiceItem*> StepsByFormat(TLCore::TLDirectionsDocument* document) {
  // Keyed by format, so a second step of the same format would replace the first, and the first
  // test's check for three steps would fail. The pointers lead into the document, which has to
  // outlive the map.
  std::map<int, TLCore::TLServiceItem*> steps;
  TLCore::TLDocumentProcess* process = document->GetDocumentProcess();
  // The scan is the first item of the process. The loop takes the items that follow it directly
  // and goes no deeper.
  TLCore::TLServiceItem* scan = process->GetNextServiceItem(0);
  for (int i = 0; i < scan->GetNextServiceItemCount(); ++i) {
    TLCore::TLServiceItem* step = scan->GetNextServiceItem(i);
    steps[TLEGetFormat(step)] = step;
  }
  return steps;
}

// Gathers the values of all five settings, so that what was written and what was read can be
// compared in one call.
struct Settings {
  TLEPdfSecurityValues pdf;
  TLEPaperlynSecurityValues paperlyn;
  TLESignatureValues pdfSignature, paperlynSignature, xpsSignature;
};

// Builds new setting objects on the steps and loads them, so the values come from the steps and
// not from the objects that saved them. A missing format makes at() throw.
Settings Read(const std::map<int, TLCore::TLServiceItem*>& steps) {
  Settings read;
  TLEPdfSecuritySetting pdf(steps.at(70106));
  pdf.Load();
  read.pdf = pdf.GetValues();
  TLEPaperlynSecuritySetting paperlyn(steps.at(70107));
  paperlyn.Load();
  read.paperlyn = paperlyn.GetValues();
  TLEPdfSignatureSetting pdfSignature(steps.at(70106));
  pdfSignature.Load();
  read.pdfSignature = pdfSignature.GetValues();
  TLEPaperlynSignatureSetting paperlynSignature(steps.at(70107));
  paperlynSignature.Load();
  read.paperlynSignature = paperlynSignature.GetValues();
  TLEXpsSignatureSetting xpsSignature(steps.at(70146));
  xpsSignature.Load();
  read.xpsSignature = xpsSignature.GetValues();
  return read;
}

// Certificate texts may come back with other line breaks; compare them as
// certificates and the rest as values.
void ExpectSameRecipients(const TLERecipientList& read, const TLERecipientList& written) {
  // Guards the indexing below. A failed ASSERT leaves just this function, so the caller's other
  // comparisons still run.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].id, written[i].id) << i;
    EXPECT_TRUE(TLECertificateEntry(read[i].text).IsSameCertificate(TLECertificateEntry(written[i].text)))
        << i;
    EXPECT_TRUE(TLECertificateEntry(read[i].text).HasCertificate()) << i;
  }
}

void ExpectSameSettings(const Settings& read, const Settings& written) {
  EXPECT_EQ(read.pdf, written.pdf);
  // Works on copies, because the recipient lists are emptied once they have been compared as
  // certificates. The comparison of the whole record then covers the remaining members without
  // failing over line breaks in the certificate texts.
  TLEPaperlynSecurityValues readPaperlyn = read.paperlyn, writtenPaperlyn = written.paperlyn;
  ExpectSameRecipients(readPaperlyn.recipients, writtenPaperlyn.recipients);
  ExpectSameRecipients(readPaperlyn.restrictedRecipients, writtenPaperlyn.restrictedRecipients);
  readPaperlyn.recipients = writtenPaperlyn.recipients = {};
  readPaperlyn.restrictedRecipients = writtenPaperlyn.restrictedRecipients = {};
  EXPECT_EQ(readPaperlyn, writtenPaperlyn);
  EXPECT_EQ(read.pdfSignature, written.pdfSignature);
  EXPECT_EQ(read.paperlynSignature, written.paperlynSignature);
  EXPECT_EQ(read.xpsSignature, written.xpsSignature);
}

TEST(SecurityRoundTrip, EverySettingSurvivesWriteAndRead) {
  auto& stores = SecurityStores::Get();
  std::string alice = stores.Text("alice"), bob = stores.Text("bob"), carol = stores.Text("carol");
  TLCore::TLDirectionsDocument* document = tlui_test::ReadProtectedSteps();
  ASSERT_TRUE(document);
  auto steps = StepsByFormat(document);
  ASSERT_EQ(steps.size(), 3u);

  Settings written;
  written.pdf = {2, 3, "Open1", "Owner2", false, false, 2, 3, false};
  TLEPdfSecuritySetting pdf(steps[70106]);
  pdf.SetValues(written.pdf);
  pdf.Save();

  // Carol is a restricted recipient; the editor also lists her among all recipients.
  written.paperlyn.method = 4;
  written.paperlyn.recipients = {{1, alice}, {2, bob}, {3, carol}};
  written.paperlyn.restrictedRecipients = {{3, carol}};
  written.paperlyn.contentsEditingAllowed = true;
  written.paperlyn.copyingAllowed = true;
  TLEPaperlynSecuritySetting paperlyn(steps[70107]);
  paperlyn.SetValues(written.paperlyn);
  paperlyn.Save();

  written.pdfSignature = {3, 5};
  written.paperlynSignature = {3, 4};
  // An invisible signature has no stamp; the library keeps its default
  // location (upper right) in the structure all the same.
  written.xpsSignature = {3, 2};
  for (auto& [format, values] : std::map<TLESignatureFormat, TLESignatureValues>{
           {TLESignatureFormat::ePdf, written.pdfSignature},
           {TLESignatureFormat::ePaperlyn, written.paperlynSignature},
           {TLESignatureFormat::eXps, written.xpsSignature}}) {
    // The PDF and Paperlyn steps now get a signature beside the protection saved above; Read
    // checks both, so saving one must leave the other alone. The id has to be a key of the map,
    // since operator[] would add a null step for any other.
    int id = format == TLESignatureFormat::ePdf ? 70106 : format == TLESignatureFormat::ePaperlyn ? 70107 : 70146;
    auto model = TLEMakeSignatureSetting(format, steps[id]);
    model->SetValues(values);
    model->Save();
  }
  // Before a save the editor normalises each step: Carol leaves jt:Keys.
  for (auto& [format, step] : steps) TLESecurityHandler(step).Normalize();
  // Alice and Bob are left under 70133: 3 - 1 = 2. Loading must still list all three recipients
  // with their ids, which the next comparison checks.
  EXPECT_EQ(tlui_test::TestItem::MemberOf(steps[70107], 70123, 70133).size(), 2u);
  ExpectSameSettings(Read(steps), written);

  fd::test::TempDir dir("tluiroundtrip");
  // The write follows Save and Normalize, so the file holds the normalised form.
  ASSERT_EQ(document->Write(dir.file("written.xml").c_str()), TLCore::eSuccess);
  std::string xml = fd::test::read_text(dir.file("written.xml"));
  // Looks at the text of the file, because a round trip alone would also pass if writing and
  // reading shared the same mistake. LowerLeft is not the library's default location, so it must
  // come from a saved signature.
  EXPECT_NE(xml.find("<jt:Method>RC4/128</jt:Method>"), std::string::npos);
  EXPECT_NE(xml.find("jt:stampLocation=\"LowerLeft\""), std::string::npos);

  TLCore::TLDirectionsDocument* reread = nullptr;
  // Opens the file as a second document, so the values compared below come from the file and not
  // from the steps still in memory.
  ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstance(dir.file("written.xml").c_str(), &reread),
            TLCore::eSuccess);
  auto readSteps = StepsByFormat(reread);
  ASSERT_EQ(readSteps.size(), 3u);
  ExpectSameSettings(Read(readSteps), written);

  // Normalize on the first read changes nothing.
  auto keys = tlui_test::TestItem::MemberOf(readSteps[70107], 70123, 70133);
  // Both member lists are taken before Normalize and compared after it. The file was written
  // normalised, so a second pass has nothing left to move.
  auto access = tlui_test::TestItem::MemberOf(readSteps[70107], 70123, 70131);
  for (auto& [format, step] : readSteps) TLESecurityHandler(step).Normalize();
  EXPECT_EQ(tlui_test::TestItem::MemberOf(readSteps[70107], 70123, 70133), keys);
  EXPECT_EQ(tlui_test::TestItem::MemberOf(readSteps[70107], 70123, 70131), access);
  ExpectSameSettings(Read(readSteps), written);
}

// Covers method 2, which the first test leaves out. It allows annotating and printing where that
// test sets editing and copying, so the two together set all four permissions.
TEST(SecurityRoundTrip, PaperlynPasswordProtectionSurvives) {
  TLCore::TLDirectionsDocument* document = tlui_test::ReadProtectedSteps();
  ASSERT_TRUE(document);
  auto steps = StepsByFormat(document);
  TLEPaperlynSecurityValues written;
  written.method = 2;
  written.keysPassword = "Open1";
  written.accessControlPassword = "Owner2";
  written.annotatingAllowed = true;
  written.printingAllowed = true;
  TLEPaperlynSecuritySetting paperlyn(steps[70107]);
  paperlyn.SetValues(written);
  paperlyn.Save();
  TLESecurityHandler(steps[70107]).Normalize();
  fd::test::TempDir dir("tluiroundtrip");
  ASSERT_EQ(document->Write(dir.file("written.xml").c_str()), TLCore::eSuccess);
  TLCore::TLDirectionsDocument* reread = nullptr;
  ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstance(dir.file("written.xml").c_str(), &reread),
            TLCore::eSuccess);
  // The temporary map is gone after this statement, but the step it pointed to lives on in the
  // reread document, so Load can still use it.
  TLEPaperlynSecuritySetting read(StepsByFormat(reread)[70107]);
  read.Load();
  // No certificate texts are involved here, so the record can be compared as a whole, passwords
  // included.
  EXPECT_EQ(read.GetValues(), written);
}

}  // namespace
