/*
 * Two fixed-size report dialogs, placed by pixel positions instead of a layout. The first shows up
 * to two headings and a body and closes the gaps left by empty parts; the second lists added
 * devices line by line. Setters store the texts and OnInitDialog moves them into the widgets,
 * which DoModal does just before exec(), so the setters must be called first.
 */
#include "deviceops/CRVReportResultDlg.h"

#include "DeviceSettingsUi.h"

#include <fd/ui.h>

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>

using namespace tleframe::deviceops;

namespace {

// Template geometry (pixels of the dialog's client area).
constexpr int kWidth = 420;
constexpr int kMargin = 12;
constexpr int kHeadingHeight = 20;
constexpr int kBodyHeight = 160;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

// The body boxes show their text on the dialog's face colour.
void FaceBackground(QTextEdit* box, const QWidget* dialog) {
  // Works on a copy of the box's palette and replaces a single role, so the text colours stay as
  // they were.
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, dialog->palette().color(QPalette::Button));
  box->setPalette(palette);
}

}  // namespace

CRVReportResultDlg::CRVReportResultDlg(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // Placed by template positions; the opening moves them when parts are
  // left out.
  m_first = new QLabel(this);
  SetId(m_first, 1167);
  m_first->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kHeadingHeight);
  m_second = new QLabel(this);
  SetId(m_second, 1005);
  m_second->setGeometry(kMargin, kMargin + kHeadingHeight, kWidth - 2 * kMargin, kHeadingHeight);
  m_bodyBox = new QTextEdit(this);
  SetId(m_bodyBox, 1000);
  m_bodyBox->setReadOnly(true);
  // The top is 12 + 2 * 20 + 4 = 56, so the box covers 56 up to 216.
  m_bodyBox->setGeometry(kMargin, kMargin + 2 * kHeadingHeight + 4, kWidth - 2 * kMargin, kBodyHeight);
  m_ok = MakeButton(this, "OK", fd::ui::IDOK);
  m_ok->setDefault(true);
  // QRect::bottom() is top + height - 1, hence the + 1: 215 + 1 + 12 puts the button at 228.
  // Horizontally it is centred at (420 - 80) / 2 = 170.
  m_ok->setGeometry((kWidth - kButtonWidth) / 2, m_bodyBox->geometry().bottom() + 1 + kMargin, kButtonWidth,
                    kButtonHeight);
  // The button ends at 254, which makes the full height 266.
  setFixedSize(kWidth, m_ok->geometry().bottom() + 1 + kMargin);
  connect(m_ok, &QPushButton::clicked, this, [this] { done(fd::ui::IDOK); });
}

void CRVReportResultDlg::ShowReport(const qvstd::CQVString& caption, const qvstd::CQVString& heading1,
                                    const qvstd::CQVString& heading2, const qvstd::CQVString& body) {
  // Blocks until the user closes the report; the dialog lives on the stack and has no parent.
  CRVReportResultDlg dialog(nullptr);
  dialog.SetTexts(caption, heading1, heading2, body);
  dialog.DoModal();
}

void CRVReportResultDlg::SetTexts(const qvstd::CQVString& caption, const qvstd::CQVString& heading1,
                                  const qvstd::CQVString& heading2, const qvstd::CQVString& body) {
  m_caption = caption;
  m_heading1 = heading1;
  m_heading2 = heading2;
  m_body = body;
}

void CRVReportResultDlg::OnInitDialog() {
  // The moves below are relative, so a second run would shift the widgets again.
  if (m_initialised) return;
  m_initialised = true;
  auto moveUp = [](QWidget* w, int dy) { w->move(w->x(), w->y() - dy); };
  // An empty first heading leaves its row blank; nothing moves up for it.
  if (!m_heading1.empty()) m_first->setText(Q(m_heading1));
  if (!m_heading2.empty()) {
    m_second->setText(Q(m_heading2));
  } else {
    // Without the second heading all below rises by 20: the body from 56 to 36, OK from 228 to
    // 208, the height from 266 to 246.
    const int dy = m_second->height();
    m_second->hide();
    moveUp(m_bodyBox, dy);
    moveUp(m_ok, dy);
    setFixedSize(width(), height() - dy);
  }
  if (m_body.empty()) {
    // Adds to the shift above, as it starts from current positions: with both parts missing, OK
    // ends at 48 and the height at 86.
    const int dy = m_bodyBox->height();
    m_bodyBox->hide();
    moveUp(m_ok, dy);
    setFixedSize(width(), height() - dy);
  } else {
    FaceBackground(m_bodyBox, this);
  }
  setWindowTitle(Q(m_caption));
  m_bodyBox->setPlainText(Q(m_body));
}

int CRVReportResultDlg::DoModal() {
  OnInitDialog();
  return exec();
}

CRVAddTargetReportDlg::CRVAddTargetReportDlg(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowTitle("Add Device");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* text = new QLabel("The following device(s) is added.", this);
  text->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kHeadingHeight);
  m_box = new QTextEdit(this);
  SetId(m_box, 1154);
  // With one heading the box starts at 12 + 20 + 4 = 36, which puts OK at 208 and the height at
  // 246.
  m_box->setGeometry(kMargin, kMargin + kHeadingHeight + 4, kWidth - 2 * kMargin, kBodyHeight);
  QPushButton* ok = MakeButton(this, "OK", fd::ui::IDOK);
  ok->setDefault(true);
  ok->setGeometry((kWidth - kButtonWidth) / 2, m_box->geometry().bottom() + 1 + kMargin, kButtonWidth,
                  kButtonHeight);
  setFixedSize(kWidth, ok->geometry().bottom() + 1 + kMargin);
  connect(ok, &QPushButton::clicked, this, [this] { done(fd::ui::IDOK); });
}

void CRVAddTargetReportDlg::SetLines(std::vector<qvstd::CQVString> lines) { m_lines = std::move(lines); }

void CRVAddTargetReportDlg::OnInitDialog() {
  qvstd::CQVString text;
  // Each line gets its own line break, the last one too; an empty list gives an empty box.
  for (const qvstd::CQVString& line : m_lines) {
    text += line;
    text += "\n";
  }
  m_box->setPlainText(Q(text));
  FaceBackground(m_box, this);
  m_box->setReadOnly(true);
}

int CRVAddTargetReportDlg::DoModal() {
  OnInitDialog();
  return exec();
}
