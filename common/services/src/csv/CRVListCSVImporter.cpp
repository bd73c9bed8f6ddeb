/*
 * Imports the rows of a checked CSV grid into a property List. validate() runs the shared checks,
 * then csv_to_propertymap() picks the import mode and ImportMBFile() turns each data row into an
 * item that either updates a matching one or is appended to m_pList. A refused row makes the
 * import partial instead of stopping it, and the observer is told to refresh afterwards. The
 * remaining code turns result codes and the collected m_errors into message boxes.
 */
#include "rvcommon/CRVListCSVImporter.h"

#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/IRVEventObserver.h"

#include <fd/ui.h>

#include <QApplication>

#include <memory>
#include <string>

namespace {

// The state of NODE, derived from its children for Lists and Structures.
CRVPropertyMap::EStateType refreshed_state(CRVPropertyMap* node) {
  if (CRVPropertyMapListOrStruct* branch = node->getPropertyMapListOrStruct()) return branch->getAndRefreshState();
  return node->getState();
}

// NODE and everything below it take STATE.
void set_subtree_state(CRVPropertyMap* node, CRVPropertyMap::EStateType state) {
  if (CRVPropertyMapListOrStruct* branch = node->getPropertyMapListOrStruct())
    branch->setAllNodeState(state);
  else
    node->setState(state);
}

QWidget* owner_window() { return qApp ? QApplication::activeWindow() : nullptr; }

}  // namespace

CRVListCSVImporter::CRVListCSVImporter(CRVCommonServiceTarget* target, csv_struct* table, int count,
                                       const char* versions, const char* service)
    : csv_common(table, count, versions, service), m_pServiceTarget(target) {}

CRVListCSVImporter::~CRVListCSVImporter() = default;

csv_error_code CRVListCSVImporter::ValidateFile() { return csv_ok; }
csv_error_code CRVListCSVImporter::ValidateImport() { return csv_ok; }
csv_error_code CRVListCSVImporter::ValidateAppend(CRVPropertyMapListOrStruct*, int) { return csv_ok; }
csv_error_code CRVListCSVImporter::propertymap_to_csv() { return csv_ok; }

// common_validate() has to come first: it builds the column views that get_rows_count() and
// lookups by column name depend on.
csv_error_code CRVListCSVImporter::validate() {
  csv_error_code result = common_validate();
  if (result != csv_ok) return result;
  if (!CanImport()) return csv_unknown_error;
  return ValidateFile();
}

csv_error_code CRVListCSVImporter::csv_to_propertymap() {
  csv_error_code result = BeginImport();
  if (result != csv_ok) return result;
  m_nImportMode = SelectImportMode();
  if (m_nImportMode == IMPORT_CANCEL) return csv_cancel;
  result = ValidateImport();
  if (result != csv_ok) return result;
  result = ImportMBFile();
  if (result != csv_ok && result != csv_import_partial) return result;
  Refresh();
  // csv_ok becomes csv_import_done because import() reports only results other than csv_ok; a
  // complete run would otherwise end without a message.
  return result == csv_ok ? csv_import_done : csv_import_partial;
}

csv_error_code CRVListCSVImporter::ImportMBFile() {
  if (!m_pList) return csv_unknown_error;
  if (m_nImportMode == IMPORT_OVERWRITE_ALL) {
    // Walks backwards because remove(i) shifts later items down. With [A Added, B Origin], B is
    // marked Deleted but stays, then A is removed and freed, leaving [B] for a matching row to
    // bring back.
    for (unsigned i = m_pList->count(); i-- > 0;) {
      CRVPropertyMap* item = (*m_pList)[i];
      if (!item) continue;
      if (item->getState() == CRVPropertyMap::Added) {
        delete m_pList->remove(i);
      } else {
        set_subtree_state(item, CRVPropertyMap::Deleted);
      }
    }
  }
  const int lines = get_rows_count();
  if (lines < 1) return csv_ok;
  bool failed = false;
  // Cell 0 of a column view is the column name, so data rows run from 1 to the count inclusive.
  for (int row = 1; row <= lines; ++row) {
    CRVPropertyMap* existing = nullptr;
    bool exists = FindItem(row, existing) && existing;
    if (m_nImportMode == IMPORT_NOT_OVERWRITE && exists) {
      add_error(row, csv_item_exists);
      failed = true;
      continue;
    }
    // Owned here until append() succeeds, so each skip or early return below frees the item.
    std::unique_ptr<CRVPropertyMap> item(CreateItem());
    if (!item) return csv_unknown_error;
    if (InitializeItem(item.get()) != csv_ok) return csv_unknown_error;
    csv_error_code filled = FillItem(item.get(), row);
    // csv_unknown_error ends the import with earlier rows left in place; other failures cost only
    // this row.
    if (filled == csv_unknown_error) return csv_unknown_error;
    if (filled != csv_ok) {
      failed = true;
      continue;
    }
    if (exists) {
      // Goes back to Origin before the values are copied in; afterwards it would overwrite the
      // states the copy sets.
      if (refreshed_state(existing) == CRVPropertyMap::Deleted) set_subtree_state(existing, CRVPropertyMap::Origin);
      set_state_by_source(item.get(), existing);
      continue;  // the new item is deleted
    }
    set_subtree_state(item.get(), CRVPropertyMap::Added);
    if (ValidateAppend(item->getPropertyMapListOrStruct(), row) != csv_ok) {
      failed = true;
      continue;
    }
    if (!m_pList->append(item.get())) return csv_unknown_error;
    item.release();  // the List owns it now
  }
  return failed ? csv_import_partial : csv_ok;
}

void CRVListCSVImporter::Refresh() {
  // No refresh when there are more errors than data rows, such as 4 errors for 3 rows. The empty
  // test matters because the count can be -1, which even 0 errors would exceed.
  if (!m_errors.empty() && static_cast<int>(m_errors.size()) > get_rows_count()) return;
  if (!m_pServiceTarget || !m_pList) return;
  if (IRVEventObserver* observer = m_pServiceTarget->GetEventObserver())
    observer->UpdateNotify(IRVEventObserver::kModeRefresh, m_pServiceTarget, m_pList->getFullPath());
}

void CRVListCSVImporter::report_error(csv_error_code code) {
  mfcstd::CString caption;
  GetErrorCaption(code, caption);
  QWidget* owner = owner_window();
  if (code == csv_ok || code == csv_cancel) return;
  if (code == csv_import_partial) {
    mfcstd::CString details;
    GetErrorDetail(details);
    ShowErrorDetail(details);
    return;
  }
  mfcstd::CString message;
  GetErrorMessage(code, message);
  unsigned icon = code == csv_import_done ? fd::ui::MB_ICONINFORMATION : fd::ui::MB_ICONERROR;
  fd::ui::message_box(owner, message.str(), caption.str(), fd::ui::MB_OK | icon);
}

// Replaces the first %d with the row and %% with a single %; a later %d or other % sequence stays
// as text. Row 7 with "Row %d: 100%%" gives "Row 7: 100%".
void CRVListCSVImporter::FormatError(const csv_error& error, const mfcstd::CString& format, mfcstd::CString& out) {
  const std::string& f = format.str();
  std::string text;
  bool row_written = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      if (f[i + 1] == '%') {
        text += '%';
        ++i;
        continue;
      }
      if (f[i + 1] == 'd' && !row_written) {
        text += std::to_string(error.row);
        row_written = true;
        ++i;
        continue;
      }
    }
    text += f[i];
  }
  out = text;
}

void CRVListCSVImporter::GetErrorDetail(mfcstd::CString& out) {
  // With no errors, OUT keeps the text it came with.
  if (m_errors.empty()) return;
  out.Empty();
  bool first = true;
  for (const csv_error* error : m_errors) {
    mfcstd::CString format, line;
    GetErrorMessage(error->code, format);
    FormatError(*error, format, line);
    if (!first) out += "\n";
    out += line;
    first = false;
  }
}
