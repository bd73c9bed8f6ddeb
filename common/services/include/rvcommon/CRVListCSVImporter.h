// CRVListCSVImporter: imports a CSV table into a List of a service target's
// property map, one item per data line, in one of three modes:
//
//   mode                 line matching an item   new line   item matching no line
//   0 replace all        values replaced         Added      Deleted (Added ones removed)
//   1 overwrite and add  values replaced         Added      kept
//   2 add only           failed line, code 12    Added      kept
//
// A service plug-in derives from it, supplies the column table, the file
// selection, the item hooks and the texts, sets m_pList in BeginImport and
// calls import().  Failed lines are kept as csv_error records and reported
// together (11); a complete import reports 10.  After a run the views are
// told to refresh the List through the service target's event observer.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/csv_common.h>

#include <mfcstd/CString.h>

class CRVCommonServiceTarget;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVListCSVImporter : public csv_common {
 public:
  // The answer of the import-option dialog.
  enum EImportOption : int {
    IMPORT_OVERWRITE_ALL = 0,
    IMPORT_OVERWRITE = 1,
    IMPORT_NOT_OVERWRITE = 2,
    IMPORT_CANCEL = -1,
  };

  CRVListCSVImporter(CRVCommonServiceTarget* target, csv_struct* table, int count, const char* versions,
                     const char* service);
  ~CRVListCSVImporter() override;

  // csv_common's hooks.
  csv_error_code validate() override;
  csv_error_code csv_to_propertymap() override;
  csv_error_code propertymap_to_csv() override;
  void report_error(csv_error_code code) override;

  // A further file check; 0 here.
  virtual csv_error_code ValidateFile();
  virtual EImportOption SelectImportMode() = 0;
  // Prepares the import (sets m_pList at the latest); non-zero stops it.
  virtual csv_error_code BeginImport() = 0;
  // A check once the mode is known; 0 here.
  virtual csv_error_code ValidateImport();
  // Prepares a new item; non-zero stops the import with 9999.
  virtual csv_error_code InitializeItem(CRVPropertyMap* item) = 0;
  // Fills ITEM from data line ROW (1 for the first): 0 done, 9999 stops the
  // import, any other code rejects the line (the hook records its error).
  virtual csv_error_code FillItem(CRVPropertyMap* item, int row) = 0;
  // A check before a new item is appended; non-zero rejects the line.
  virtual csv_error_code ValidateAppend(CRVPropertyMapListOrStruct* item, int row);
  // A new, empty item; null stops the import with 9999.
  virtual CRVPropertyMap* CreateItem() = 0;
  virtual bool CanImport() = 0;
  // The existing item of the List that data line ROW describes.
  virtual bool FindItem(int row, CRVPropertyMap*& item) = 0;
  // The message for CODE; for codes recorded per line a text with one %d,
  // which receives the line's row number.
  virtual void GetErrorMessage(csv_error_code code, mfcstd::CString& text) = 0;
  virtual void GetErrorCaption(csv_error_code code, mfcstd::CString& caption) = 0;
  // Shows the list of failed lines.
  virtual void ShowErrorDetail(mfcstd::CString& details) = 0;

  EImportOption import_mode() const { return m_nImportMode; }

 protected:
  csv_error_code ImportMBFile();
  void Refresh();
  // FORMAT with its first %d replaced by the record's row ("%%" gives "%";
  // other conversions stay as written).
  static void FormatError(const csv_error& error, const mfcstd::CString& format, mfcstd::CString& out);
  // One formatted line per error record, separated by "\n"; OUT is left as
  // it was when there are none.
  void GetErrorDetail(mfcstd::CString& out);

  CRVCommonServiceTarget* m_pServiceTarget;
  EImportOption m_nImportMode = IMPORT_OVERWRITE_ALL;
  CRVPropertyMapListOrStruct* m_pList = nullptr;
};
