/*
 * Lists the devices whose settings were not imported because the operation was cancelled, under a
 * caption naming the service. SetResult only stores the caption and the lines, and OnInitDialog
 * copies them into the window, so SetResult has to be called before DoModal.
 */
#include "deviceops/CRVUntypedDevicesStatus.h"

#include "DeviceSettingsUi.h"

#include <fd/ui.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kStatusCaption = 62012;  // "%s - Status"
}

CRVDeviceSpecifyResult::CRVDeviceSpecifyResult(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(
      "Device settings for the following device(s) cannot be imported because the operation is cancelled.  ", this);
  SetId(text, 1162);
  text->setWordWrap(true);
  auto* label = new QLabel("Device:", this);
  SetId(label, 1164);
  m_list = new QTextEdit(this);
  SetId(m_list, 1163);
  m_list->setMinimumSize(380, 140);
  layout->addWidget(text);
  layout->addWidget(label);
  layout->addWidget(m_list);
  auto* buttons = new QHBoxLayout();
  QPushButton* ok = MakeButton(this, "OK", fd::ui::IDOK);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { done(fd::ui::IDOK); });
}

void CRVDeviceSpecifyResult::SetResult(const qvstd::CQVString& service_name,
                                       const std::vector<qvstd::CQVString>& lines) {
  // The service name replaces the "%s" of the pattern: "Printers" gives "Printers - Status".
  m_caption = Format(kStatusCaption, {service_name.c_str()}).c_str();
  m_lines = lines;
}

void CRVDeviceSpecifyResult::OnInitDialog() {
  setWindowTitle(Q(m_caption));
  qvstd::CQVString text;
  // Each line ends with a newline, the last one too: "A" and "B" become "A\nB\n". Without lines
  // the box is empty.
  for (const qvstd::CQVString& line : m_lines) {
    text += line;
    text += "\n";
  }
  m_list->setPlainText(Q(text));
  QPalette palette = m_list->palette();
  // Painting the text background in the dialog's button colour makes the box look uneditable. The
  // call needs this-> because the local variable hides the palette() method.
  palette.setColor(QPalette::Base, this->palette().color(QPalette::Button));
  m_list->setPalette(palette);
  m_list->setReadOnly(true);
  // The caption names the service: as long as the plug-in's name.
  fd::ui::fit_caption(this);
}

int CRVDeviceSpecifyResult::DoModal() {
  OnInitDialog();
  return exec();
}
