// The value, import and list dialogs of CRVCommonDialog.
#include "rvcommonui/CRVCommonDialog.h"

#include "DialogSupport.h"
#include "InputDialogs.h"
#include "common/UiResources.h"

using namespace rvcommonui;
using namespace rvcommonui::detail;

// Returns kBtnOK with the typed text in value, kBtnOverwrite, or kBtnCancel. value is written only
// for kBtnOK and otherwise keeps what the caller passed in.
CRVCommonDialog::EButtonID CRVCommonDialog::Warn4DupValue(const qvstd::CQVString& name,
                                                          const qvstd::CQVString& duplicate,
                                                          qvstd::CQVString& value, long minimum, long maximum,
                                                          EMaskEditType kind, int initial_choice) const {
  qvstd::CQVString title;
  GetTitleString(title, LoadUiString(6007).c_str());
  EButtonID answer = kBtnCancel;
  // The lambda works on locals by reference and sets the answer, so the call has to be finished
  // before the function returns.
  OnGuiThread([&] {
    DupValueDlg dlg(title.c_str(), name.c_str(), duplicate.c_str(), minimum, maximum, kind, initial_choice);
    if (RunModal(108, dlg) != 1) return;
    if (dlg.choice() == 1) {
      value = dlg.value().c_str();
      answer = kBtnOK;
    } else {
      answer = kBtnOverwrite;
    }
  });
  return answer;
}

// Starts from IMPORT_CANCEL and takes the radio index only when the dialog ended with 1; any other
// ending, Esc included, therefore counts as cancel.
CRVListCSVImporter::EImportOption CRVCommonDialog::ShowCSVImportOption(const mfcstd::CString& entry,
                                                                        const mfcstd::CString& title) {
  int answer = CRVListCSVImporter::IMPORT_CANCEL;
  OnGuiThread([&] {
    ImportOptionDlg dlg(entry.str(), title.str());
    if (RunModal(6019, dlg) == 1) answer = dlg.selected();
  });
  return static_cast<CRVListCSVImporter::EImportOption>(answer);
}

// Purely informative: the result of the dialog is dropped. The texts are passed in the order in
// which they stand on the dialog, 1034, 1127, 1035.
void CRVCommonDialog::report_errlist(mfcstd::CString& title, mfcstd::CString& text1034, mfcstd::CString& text1127,
                                     mfcstd::CString& text1035, mfcstd::CString& details) {
  OnGuiThread([&] {
    ErrListDlg dlg(title.str(), text1034.str(), text1127.str(), text1035.str(), details.str());
    RunModal(6020, dlg);
  });
}

// Lists only the columns the reader knows and can name. Anything but OK gives csv_cancel.
csv_error_code CRVCommonDialog::report_import_list(csv_common* reader, mfcstd::CString& name) {
  csv_error_code result = csv_cancel;
  OnGuiThread([&] {
    ImportListDlg dlg(name.str(), BuildImportList(reader, nullptr));
    if (RunModal(111, dlg) == 1) result = csv_ok;
  });
  return result;
}

// Same dialog for a bare grid, whose row 0 supplies the titles without any filtering.
csv_error_code CRVCommonDialog::report_import_list(cell* grid, mfcstd::CString& name) {
  csv_error_code result = csv_cancel;
  OnGuiThread([&] {
    ImportListDlg dlg(name.str(), BuildImportList(nullptr, grid));
    if (RunModal(111, dlg) == 1) result = csv_ok;
  });
  return result;
}
