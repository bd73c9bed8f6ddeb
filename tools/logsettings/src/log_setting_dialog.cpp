/*
 * Shows the stored size and level in two fields and hands the edited values back to the logic
 * object on OK. The constructor copies both values out of that object once, so load() has to run
 * before the dialog is built. Checking and writing happen in save(); accept() only turns its
 * result into closing the dialog or an error box.
 */
#include "log_setting_dialog.h"

#include "fd/ui.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace fd::logtool {

LogSettingDialog::LogSettingDialog(LogSettingLogic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setWindowTitle(kCaption);
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

  size_edit_ = new QLineEdit(this);
  // Ten characters hold any 32-bit value. 9999999999 also fits, but parse_size() saturates it to
  // 4294967295 and save() answers TooLarge.
  size_edit_->setMaxLength(10);
  size_edit_->setText(QString::fromStdString(logic_.size_text()));
  auto* size_label = new QLabel(tr("Log File Maximum Size(&S)"), this);
  size_label->setBuddy(size_edit_);

  level_list_ = new QComboBox(this);
  for (const auto& item : LogSettingLogic::levels()) level_list_->addItem(QString::fromStdString(item));
  // An index of -1 clears the selection. Without this call the combo box would preselect its first
  // item, and OK would replace an unrecognised stored level with "Debug".
  level_list_->setCurrentIndex(logic_.selected_level());
  auto* level_label = new QLabel(tr("Log Level(&L)"), this);
  level_label->setBuddy(level_list_);

  auto* grid = new QGridLayout;
  grid->addWidget(size_label, 0, 0);
  grid->addWidget(size_edit_, 0, 1);
  grid->addWidget(new QLabel("K", this), 0, 2);
  grid->addWidget(level_label, 1, 0);
  grid->addWidget(level_list_, 1, 1);
  grid->setColumnStretch(1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_button_ = buttons->button(QDialogButtonBox::Ok);
  ok_button_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &LogSettingDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &LogSettingDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(buttons);
  fd::ui::fit_caption(this);
  // Takes the larger value per dimension: a hint of 400x150 gives 400x180.
  resize(sizeHint().expandedTo(QSize(320, 180)));
}

void LogSettingDialog::accept() {
  auto result = logic_.save(size_edit_->text().toStdString(), level_list_->currentIndex());
  if (result == LogSettingLogic::Result::Written) {
    QDialog::accept();
    return;
  }
  show_error(QString::fromUtf8(LogSettingLogic::message(result)), result == LogSettingLogic::Result::NotANumber);
  // After a failed write the typed size is not at fault, so focus and selection stay as they are.
  if (result != LogSettingLogic::Result::WriteFailed) {
    size_edit_->setFocus();
    size_edit_->selectAll();
  }
}

void LogSettingDialog::show_error(const QString& text, bool input_prompt) {
  // The product's one box maker: among others, it widens the box to show
  // the caption whole.
  std::unique_ptr<QMessageBox> box(fd::ui::make_message_box(
      this, text.toStdString(), kCaption,
      fd::ui::MB_OK | (input_prompt ? fd::ui::MB_ICONWARNING : fd::ui::MB_ICONERROR)));
  box->exec();
}

}  // namespace fd::logtool
