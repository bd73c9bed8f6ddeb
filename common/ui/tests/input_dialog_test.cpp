/*
 * Opens the modal input and import dialogs through CRVCommonDialog, answers them from code and
 * checks the result along with any value handed back. A call blocks until its dialog ends, so the
 * callback that answers it is installed first and runs while the dialog is open. It finds controls
 * by their numeric id, stored as the object name, then clicks 1 for OK or 2 for Cancel. The import
 * list is fed from a CSV grid filled by hand, once through a reader with named columns and once as
 * a plain grid.
 */
#include "dialog/InputDialogs.h"
#include "rvcommonui/CRVCommonDialog.h"
#include "rvcommonui/CRVDialogTestSeam.h"
#include "ui_app.h"

#include <gtest/gtest.h>
#include <rvcommon/csv_common.h>

#include <QAbstractItemModel>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cctype>
#include <cstring>

namespace {

using D = CRVCommonDialog;
using rvcommonui::testing::DialogAnswerer;

class InputDialogs : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
};

// Gives null when the dialog has no such child. The callbacks use the result directly, so call
// this only for dialogs that have this edit field.
QLineEdit* edit_of(QDialog* d) { return d->findChild<QLineEdit*>("1000"); }

TEST_F(InputDialogs, DuplicateValueDigitsWithRange) {
  D dlg("Svc", "Default");
  bool stayed_open_on_zero = false;
  // Must be in place before Warn4DupValue below, which does not return until the dialog is
  // answered. The lambda holds locals by reference, so both have to live in the same scope.
  DialogAnswerer answer([&](int id, QDialog* d) {
    EXPECT_EQ(id, 108);
    EXPECT_EQ(d->windowTitle(), "Svc - Paste Confirm");
    EXPECT_EQ(d->findChild<QLabel*>("1019")->text(), "(1-99)");
    EXPECT_EQ(d->findChild<QLabel*>("1006")->text(), "Number:12 has already been registered.");
    QLineEdit* edit = edit_of(d);
    EXPECT_TRUE(edit->isEnabled());  // initial choice 1
    // A valid value goes in first so that a refusal can be seen: after 100 is turned down the
    // field must still read 10.
    edit->setText("10");
    edit->setText("100");  // above the maximum: refused
    EXPECT_EQ(edit->text(), "10");
    // The lower bound is checked on OK, not on entry. Had 0 been refused here, the field would
    // have kept 10 and OK would have closed the dialog.
    edit->setText("0");
    ClickControl(d, 1);
    stayed_open_on_zero = d->isVisible();
    edit->setText("5");
    EXPECT_TRUE(SaveScreenshot(d, "dialog_108"));
    ClickControl(d, 1);
    // The click decides the outcome: the call reports kBtnOK although the callback returns 2.
    // Using two different numbers keeps the two apart.
    return 2;
  });
  qvstd::CQVString value = "old";
  EXPECT_EQ(dlg.Warn4DupValue("Number", "12", value, 1, 99, D::kMaskDigits, 1), D::kBtnOK);
  EXPECT_TRUE(stayed_open_on_zero);
  EXPECT_EQ(std::string(value), "5");
}

TEST_F(InputDialogs, DuplicateValueOtherKinds) {
  D dlg("Svc", "Default");
  qvstd::CQVString value = "old";
  {
    // Alphanumeric, maximum 8; no range label, so the right side closes up.
    DialogAnswerer answer([](int, QDialog* d) {
      // The range label has width 0, and the dialog is narrower by 76: 500 - 76 = 424.
      EXPECT_EQ(d->findChild<QLabel*>("1019")->width(), 0);
      EXPECT_EQ(d->width(), 500 - 76);
      QLineEdit* edit = edit_of(d);
      // With this mask the maximum of 8 is a length, not a value: eight letters are taken and a
      // ninth does not get in.
      edit->setText("abcdefgh");
      edit->setText("abcdefghi");
      EXPECT_EQ(edit->text(), "abcdefgh");
      // One character outside the mask refuses the whole text. Dropping just the hyphen would have
      // left "ab".
      edit->setText("ab-");
      EXPECT_EQ(edit->text(), "abcdefgh");
      ClickControl(d, 1);
      return 2;
    });
    EXPECT_EQ(dlg.Warn4DupValue("Name", "x", value, -1, 8, D::kMaskAlphanumeric, 1), D::kBtnOK);
    EXPECT_EQ(std::string(value), "abcdefgh");
  }
  {
    // Initial choice 0: OK overwrites without looking at the (disabled) input.
    DialogAnswerer answer([](int, QDialog* d) {
      EXPECT_FALSE(edit_of(d)->isEnabled());
      ClickControl(d, 1);
      return 2;
    });
    // The value still holds the text from the block before, and the next check expects it
    // unchanged, so the order of these blocks matters.
    EXPECT_EQ(dlg.Warn4DupValue("Name", "x", value, 3, 8, D::kMaskAny, 0), D::kBtnOverwrite);
    EXPECT_EQ(std::string(value), "abcdefgh");
  }
  {
    // IP address: blank stays open, an address comes back dotted.
    bool stayed = false;
    DialogAnswerer answer([&](int, QDialog* d) {
      // The cast gives null if control 1027 is missing or of another class; the check below tests
      // the pointer before calling through it.
      auto* ip = dynamic_cast<rvcommonui::detail::IpAddressEdit*>(d->findChild<QWidget*>("1027"));
      EXPECT_TRUE(ip && ip->isVisible() && ip->isEnabled());
      EXPECT_FALSE(edit_of(d)->isVisible());
      ClickControl(d, 1);
      // Taken between the two clicks, since after the second OK the dialog is closed and the
      // answer would be lost.
      stayed = d->isVisible();
      ip->SetFields(10, 1, 2, 3);
      ClickControl(d, 1);
      return 2;
    });
    EXPECT_EQ(dlg.Warn4DupValue("Address", "10.1.2.2", value, -1, -1, D::kMaskIPAddress, 1), D::kBtnOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(std::string(value), "10.1.2.3");
  }
  {
    // The reverse of the cases above: 2 is clicked and 1 returned, and kBtnCancel shows that the
    // click wins.
    DialogAnswerer answer([](int, QDialog* d) {
      ClickControl(d, 2);
      return 1;
    });
    EXPECT_EQ(dlg.Warn4DupValue("Name", "x", value, -1, -1, D::kMaskAny, 1), D::kBtnCancel);
  }
}

TEST_F(InputDialogs, ImportOptionAndErrorList) {
  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Users - Confirm Overwrite");
    // This choice is set from the start, so a plain OK gives IMPORT_OVERWRITE_ALL.
    EXPECT_TRUE(d->findChild<QRadioButton*>("1128")->isChecked());
    EXPECT_EQ(d->findChild<QLabel*>("1036")->text(),
              "(Overwrite the registered Users and add the additional imported information)");
    EXPECT_TRUE(SaveScreenshot(d, "dialog_6019"));
    ClickControl(d, 1);
  });
  EXPECT_EQ(D::ShowCSVImportOption("Users", ""), CRVListCSVImporter::IMPORT_OVERWRITE_ALL);
  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Address Book - Confirm Overwrite");
    d->findChild<QRadioButton*>("1130")->setChecked(true);
    ClickControl(d, 1);
  });
  // A second argument that is not empty replaces the first in the title: "Address Book", not
  // "Users".
  EXPECT_EQ(D::ShowCSVImportOption("Users", "Address Book"), CRVListCSVImporter::IMPORT_NOT_OVERWRITE);
  OnNextModal([](QWidget* d) { ClickControl(d, 2); });
  EXPECT_EQ(D::ShowCSVImportOption("Users", ""), CRVListCSVImporter::IMPORT_CANCEL);

  OnNextModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Import Result");
    EXPECT_EQ(d->findChild<QLabel*>("1127")->text(), "b");
    EXPECT_TRUE(SaveScreenshot(d, "dialog_6020"));
    ClickControl(d, 1);
  });
  // The three texts differ so that the check on label 1127 can tell which argument reached it.
  mfcstd::CString title = "Import Result", a = "a", b = "b", c = "c", details = "line 3: bad value";
  D::report_errlist(title, a, b, c, details);
}

// A CSV reader that knows two columns and names them in capitals.
class TwoColumnReader : public csv_common {
 public:
  // The count passed to the base constructor must match the number of entries here.
  static constexpr csv_struct kTable[] = {{"id", true, true}, {"name", false, false}};
  TwoColumnReader() : csv_common(kTable, 2, "1.0", "Users") {}
  // Says which grid row holds the column names. The grid is filled by hand and validate does no
  // work here, so the test has to set this itself.
  void set_column_row(int row) { m_column_row = row; }
  csv_error_code get_displayname(const char* column, char*& display) override {
    std::string upper(column);
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char first.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // upper ends with this function, so the name goes out through the copy helper and not as a
    // pointer into it.
    copy_displayname(upper.c_str(), display);
    return csv_ok;
  }
  csv_error_code select_import_file() override { return csv_cancel; }
  csv_error_code validate() override { return csv_ok; }
  csv_error_code csv_to_propertymap() override { return csv_ok; }
  csv_error_code select_export_file() override { return csv_cancel; }
  csv_error_code propertymap_to_csv() override { return csv_ok; }
  void report_error(csv_error_code) override {}
};

// Closes the line after the last cell, so the next call starts a new row. Rows may differ in
// length.
void add_row(cell& grid, std::initializer_list<const char*> texts) {
  for (const char* t : texts) grid.insert(t);
  grid.move_to_next_line();
}

// A cell without data also reads as an empty string, because an invalid QVariant converts to one.
QString cell_text(QTableView* list, int row, int column) {
  return list->model()->index(row, column).data().toString();
}

// With the column row at 2, rows 0 to 2 stay out of the list and rows 3 and 4 become its two rows.
// The reader does not know "other", so that column drops out and "name" moves from grid column 2
// to list column 1.
TEST_F(InputDialogs, ImportListWithAReaderAndWithABareGrid) {
  TwoColumnReader reader;
  cell& grid = reader.get_cell();
  add_row(grid, {"Version:", "1.0"});
  add_row(grid, {"Service:", "Users"});
  add_row(grid, {"id", "other", "name"});
  add_row(grid, {"1", "x", "Ann"});
  add_row(grid, {"2"});  // shorter than the header
  reader.set_column_row(2);
  mfcstd::CString name = "User";
  OnNextModal([](QWidget* d) {
    auto* list = d->findChild<QTableView*>("1037");
    EXPECT_EQ(d->windowTitle(), "User information contents confirmation");
    EXPECT_EQ(d->findChild<QLabel*>("1038")->text(), "Is the selected User information correct?");
    // A failed ASSERT leaves only this callback, which keeps the reads below from using columns
    // that are not there.
    ASSERT_EQ(list->model()->columnCount(), 2);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "ID");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "NAME");
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(cell_text(list, 0, 1), "Ann");
    EXPECT_EQ(cell_text(list, 1, 0), "2");
    EXPECT_EQ(cell_text(list, 1, 1), "");
    EXPECT_EQ(list->horizontalHeader()->sectionSize(0), 150);
    // Growing the window stretches the list and keeps OK at the corner.
    auto* ok = d->findChild<QPushButton*>("1");
    // right() is one less than left plus width, so the gap is one pixel too large, but equally so
    // before and after the resize.
    const int right_gap = d->width() - ok->geometry().right();
    d->resize(d->width() + 100, d->height() + 50);
    EXPECT_EQ(list->height(), 262 + 50);
    EXPECT_EQ(d->width() - ok->geometry().right(), right_gap);
    EXPECT_TRUE(SaveScreenshot(d, "dialog_111"));
    ClickControl(d, 1);
  });
  EXPECT_EQ(D::report_import_list(&reader, name), csv_ok);

  // Without a reader there are no known columns: the first row serves as the header, both columns
  // are shown and one data row remains. An empty name also drops the prefix from the title.
  cell bare;
  add_row(bare, {"a", "b"});
  add_row(bare, {"1", "2"});
  mfcstd::CString empty;
  OnNextModal([](QWidget* d) {
    auto* list = d->findChild<QTableView*>("1037");
    EXPECT_EQ(d->windowTitle(), "Information contents confirmation");
    EXPECT_EQ(list->model()->columnCount(), 2);
    EXPECT_EQ(list->model()->rowCount(), 1);
    ClickControl(d, 2);
  });
  EXPECT_EQ(D::report_import_list(&bare, empty), csv_cancel);
}

}  // namespace
