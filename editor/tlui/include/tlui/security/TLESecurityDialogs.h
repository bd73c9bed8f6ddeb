// The dialogs of the protection and signature settings, as the settings logic
// reaches them.  The editor's dialog layer implements this interface and
// installs it with SetSecurityDialogs; the logic only calls it.  Without an
// implementation every dialog answers "cancelled".
//
// Each Run... shows one modal dialog on the record it is given, lets the user
// edit that record in place and answers true for OK.  The password and
// certificate dialogs run their runner's check on OK (CheckPdfPasswords and
// the like) and stay open while it refuses, showing the message that the
// check result names.
#pragma once

namespace TLUI::NLogic {

class TLEPdfSecurityEditor;
class TLEPaperlynSecurityEditor;
class TLEPdfPasswordDialogRunner;
class TLEPaperlynPasswordDialogRunner;
class TLEPaperlynCertificateDialogRunner;
class TLECertificateChooser;
struct TLEPdfPasswordDialogValues;
struct TLEPaperlynPasswordDialogValues;
struct TLEPaperlynCertificateDialogValues;
struct TLESignatureValues;

// The output formats that have a signature dialog.
enum class TLESignatureFormat { ePdf, ePaperlyn, eXps };

class TLESecurityDialogs {
 public:
  virtual ~TLESecurityDialogs() = default;
  // The protection dialogs on an editor's value record (GetValues()).
  virtual bool RunPdfProtection(TLEPdfSecurityEditor& editor) = 0;
  virtual bool RunPaperlynProtection(TLEPaperlynSecurityEditor& editor) = 0;
  // The password and certificate sub-dialogs, on VALUES; on OK they call the
  // runner's check with VALUES.
  virtual bool RunPdfPassword(TLEPdfPasswordDialogRunner& runner, TLEPdfPasswordDialogValues& values,
                              bool signatureRequested) = 0;
  virtual bool RunPaperlynPassword(TLEPaperlynPasswordDialogRunner& runner,
                                   TLEPaperlynPasswordDialogValues& values) = 0;
  virtual bool RunPaperlynCertificate(TLEPaperlynCertificateDialogRunner& runner,
                                      TLEPaperlynCertificateDialogValues& values) = 0;
  // The certificate chooser: shows the candidate rows and reports the
  // selected indices through the chooser's CheckSelection.
  virtual bool RunCertificateChooser(TLECertificateChooser& chooser) = 0;
  // The signature dialog of FORMAT on a dialog kind and position.
  virtual bool RunSignature(TLESignatureFormat format, TLESignatureValues& values) = 0;
};

// Installs the dialogs (not owned; null removes them) and answers them.
void SetSecurityDialogs(TLESecurityDialogs* dialogs);
TLESecurityDialogs* GetSecurityDialogs();

}  // namespace TLUI::NLogic
