/*
 * Builds the result and confirmation dialogs, each laid out and filled entirely in its
 * constructor. Controls start at template positions; where a text is empty or long, or an option
 * is not wanted, the constructor then hides, grows or shifts controls, and fitting the caption
 * comes last. Closing buttons pass an answer code to done(), which in some dialogs differs from
 * the button's control id, so callers must test the code and not the id. Where reject() is
 * overridden, Esc and the close box get a code of their own choosing too.
 */
#include "ResultDialogs.h"

#include "DialogSupport.h"
#include "DialogText.h"
#include "common/UiResources.h"

#include <rvcommon/CRVCommonUtility.h>

#include <fd/ui.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

namespace rvcommonui::detail {

namespace {

// The device-list background of the reports: the button face, as the
// read-only details of the templates have it.
void button_face_background(QWidget* w) {
  // A text edit fills its background with the Base role, so only that role is changed and the text
  // colours stay as they were.
  QPalette p = w->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  w->setPalette(p);
}

void open_help(const char* book, unsigned long topic) {
  CRVCommonUtility::ShowContextHelp(book, topic, "NoNavi", 1, 1);
}

}  // namespace

// Turns "a\r\nb" into "a\nb". A carriage return without a line feed is dropped as well and leaves
// no line break behind.
QString DisplayText(const std::string& text) {
  QString q = Q(text);
  q.remove(QChar('\r'));
  return q;
}

// The header and the second line start with default texts. An empty header keeps its default,
// while an empty second text removes the line and moves the details and OK up.
ResultReportDlg::ResultReportDlg(const std::string& title, const std::string& header, const std::string& second,
                                 const std::string& details) {
  setObjectName("101");
  setFixedSize(440, 300);
  setWindowTitle(Q(title));
  QLabel* head = AddStatic(this, 1004, "Setup completed.  ", {12, 12, 416, 20});
  QLabel* second_line = AddStatic(this, 1005, "Some devices cannot be set up.", {12, 36, 416, 20});
  QTextEdit* edit = AddRichEdit(this, 1000, {12, 60, 416, 190});
  QPushButton* ok = AddButton(this, 1, "OK", {180, 262, 80, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  if (!header.empty()) head->setText(Q(header));
  if (!second.empty()) second_line->setText(Q(second));
  else HideAndCloseGap(this, second_line, {edit, ok});
  edit->setFont(font());
  button_face_background(edit);
  edit->setPlainText(DisplayText(details));
  fd::ui::fit_caption(this);
}

// The answer codes are not the ids: Yes to All has id 3 but answers 2, No has id 7 but answers 3,
// and Abort has id 2 but answers 5.
MismatchDlg::MismatchDlg(const std::string& title, const std::string& kind, const std::string& target_line,
                         const std::string& details) {
  setObjectName("103");
  setFixedSize(460, 330);
  setWindowTitle(Q(title));
  AddStatic(this, 1007, Q(target_line), {12, 12, 436, 20});
  const std::string text1006 =
      "The current %s settings are different from those previously confirmed by Task Line Editor. \n"
      "The following device settings confirmed by Task Line Editor may have been changed.";
  AddStatic(this, 1006, Q(FormatText(text1006.c_str(), kind.c_str())), {12, 36, 436, 50});
  QTextEdit* edit = AddRichEdit(this, 1000, {12, 90, 436, 150});
  QLabel* question =
      AddStatic(this, 1014, "Do you want to overwrite the previous settings with the current settings?", {12, 246, 436, 34});
  QPushButton* yes = AddButton(this, 1, "&Yes", {24, 290, 90, 26});
  QPushButton* all = AddButton(this, 3, "Yes to &All", {130, 290, 90, 26});
  QPushButton* no = AddButton(this, 7, "&No", {236, 290, 90, 26});
  QPushButton* abort = AddButton(this, 2, "Abort ", {342, 290, 90, 26});
  yes->setDefault(true);
  connect(yes, &QPushButton::clicked, this, [this] { done(1); });
  connect(all, &QPushButton::clicked, this, [this] { done(2); });
  connect(no, &QPushButton::clicked, this, [this] { done(3); });
  connect(abort, &QPushButton::clicked, this, [this] { done(5); });
  edit->setPlainText(DisplayText(details));
  if (!details.empty()) button_face_background(edit);
  else HideAndCloseGap(this, edit, {question, yes, all, no, abort});
  fd::ui::fit_caption(this);
}

// Esc and the close box answer like Abort; the default result 0 would be none of the codes the
// buttons give.
void MismatchDlg::reject() { done(5); }

// OK answers 1, Cancel 5 and the save button 12. Help opens its topic and leaves the dialog open.
DeleteConfirmDlg::DeleteConfirmDlg(const std::string& title, const std::string& kind, const std::string& target_line,
                                   const std::string& message, const std::string& value_label, long lines) {
  setObjectName("106");
  setFixedSize(420, 190);
  setWindowTitle(Q(title));
  QLabel* text = AddStatic(this, 1006, Q(message), {12, 12, 396, 20});
  QLabel* target = AddStatic(this, 1011, Q(target_line), {12, 40, 396, 60});
  QLabel* label = AddStatic(this, 1012, "Register Address No.", {12, 108, 140, 20});
  label->setWordWrap(false);
  QLineEdit* value = AddEdit(this, 1027, {156, 106, 252, 22});
  value->setReadOnly(true);
  QPushButton* ok = AddButton(this, 1, "OK", {12, 150, 90, 26});
  QPushButton* cancel = AddButton(this, 2, "Cancel", {112, 150, 90, 26});
  QPushButton* save = AddButton(this, 3, Q(FormatText(LoadUiString(8).c_str(), kind.c_str())), {212, 150, 120, 26});
  QPushButton* help = AddButton(this, 9, "&Help", {342, 150, 66, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(5); });
  connect(save, &QPushButton::clicked, this, [this] { done(12); });
  connect(help, &QPushButton::clicked, this, [] { open_help("frame.chm", 13); });

  // A message of several lines needs more height than the 20 pixels of the template. The text
  // grows and everything below it moves down by the same amount; a control added to this dialog
  // has to join that list or it will be overlapped.
  const int extra = ExtraHeightForLines(lines);
  if (extra > 0) {
    GrowBy(this, text, extra);
    MoveBy({target, label, ok, cancel, save, help, value}, 0, extra);
  }
  if (!value_label.empty()) {
    // The value goes into the field; the label keeps its name and ": ",
    // narrowed to its text so the field follows it at the template's gap.
    auto [name, shown] = SplitValueLabel(value_label);
    label->setText(Q(name));
    value->setText(Q(shown));
    // The label is 140 wide at first. If its text measures 100, shift is -40: the field moves from
    // x 156 to 116 and widens from 252 to 292, so its right edge stays at 408 and the gap of 4 to
    // the label is kept. The shift must be computed before the label is resized.
    const int width = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const int shift = width - label->width();
    label->resize(width, label->height());
    value->setGeometry(value->x() + shift, value->y(), value->width() - shift, value->height());
  } else {
    label->setText("");
  }
  fd::ui::fit_caption(this);
}

// Gives Esc and the close box the same answer as Cancel.
void DeleteConfirmDlg::reject() { done(5); }

// An empty title is replaced by "Confirm Change". The state of the check box is copied to
// m_checked when the dialog ends, and checked() reports that copy, not the box itself.
ChangeConfirmDlg::ChangeConfirmDlg(const std::string& title, const std::string& subject) {
  setObjectName("107");
  setFixedSize(380, 150);
  setWindowTitle(Q(title.empty() ? "Confirm Change" : title));
  const char* text1006 =
      "Selecting the check box allows you to change the settings.  \t\n\t\nThe changed value will apply to selected %s.";
  AddStatic(this, 1006, DisplayText(FormatText(text1006, subject.c_str())), {12, 12, 356, 64});
  m_check = AddCheck(this, 1013, "Do not show this message again.", {12, 82, 356, 22});
  QPushButton* ok = AddButton(this, 1, "OK", {145, 114, 90, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    m_checked = m_check->isChecked();
    done(1);
  });
  fd::ui::fit_caption(this);
}

// Handled here instead of in QDialog so that a ticked box is discarded and the answer is 2. Other
// keys keep their usual effect, such as Enter pressing the default button.
void ChangeConfirmDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Esc leaves the flag unset.
    m_escaped = true;
    m_checked = false;
    done(2);
    return;
  }
  QDialog::keyPressEvent(e);
}

// Closing by the window's close box still honours the tick, unlike Esc. m_escaped keeps a close
// event that follows Esc from copying the tick after all.
void ChangeConfirmDlg::closeEvent(QCloseEvent* e) {
  if (!m_escaped) m_checked = m_check->isChecked();
  QDialog::closeEvent(e);
}

RestartResultDlg::RestartResultDlg(const std::string& title, const std::string& devices) {
  setObjectName("109");
  setFixedSize(420, 260);
  setWindowTitle(Q(title));
  QLabel* icon_place = AddStatic(this, 1025, "", {12, 12, 32, 32});
  // The label only marks where the icon goes; it stays hidden, and paintEvent looks it up by its
  // object name "1025" to get the position.
  icon_place->hide();
  AddStatic(this, 1026,
            "Settings cannot be reflected because the device is in use. \nTurn the device off and then on to restart "
            "it. \n\nThe following device(s) must be restarted.",
            {56, 12, 352, 80});
  QTextEdit* list = AddRichEdit(this, 1024, {12, 100, 396, 110});
  list->setPlainText(DisplayText(devices));
  QPushButton* ok = AddButton(this, 1, "OK", {165, 222, 90, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  fd::ui::fit_caption(this);
}

// Draws the icon on the dialog's own surface, after the base class has painted. Renaming the
// label's id makes the lookup fail and the icon disappear without an error.
void RestartResultDlg::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  if (QWidget* place = findChild<QWidget*>("1025")) {
    QPainter painter(this);
    style()->standardIcon(QStyle::SP_MessageBoxCritical).paint(&painter, QRect(place->pos(), QSize(32, 32)));
  }
}

// The buttons answer with their own ids, 6 and 7, so OK is not 1 here.
GetConfirmDlg::GetConfirmDlg(const std::string& caption, const std::string& x, bool show_option) {
  setObjectName("110");
  setFixedSize(440, 220);
  setWindowTitle(Q(caption));
  QLabel* message = AddStatic(this, 1006, DisplayText(GetConfirmMessage(x)), {12, 12, 416, 120});
  m_check = AddCheck(this, 1029, Q(FormatText("Get all the attributes from the device except for %s.", x.c_str())),
                     {12, 140, 416, 22});
  QPushButton* ok = AddButton(this, 6, "OK", {120, 178, 90, 26});
  QPushButton* no = AddButton(this, 7, "No", {230, 178, 90, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(6); });
  connect(no, &QPushButton::clicked, this, [this] { done(7); });
  if (!show_option) {
    m_check->hide();
    // Distance from the bottom of the message to the bottom of the check box: (140 + 22) - (12 +
    // 120) = 30. The buttons rise from y 178 to 148, and the height becomes 148 + 26 + 20 = 194
    // instead of 220.
    const int dy = (m_check->y() + m_check->height()) - (message->y() + message->height());
    MoveBy({ok, no}, 0, -dy);
    setFixedHeight(ok->y() + ok->height() + 20);
  }
  fd::ui::fit_caption(this);
}

// Reads the box directly, so it has to be called while the dialog object still exists.
bool GetConfirmDlg::checked() const { return m_check->isChecked(); }

// Esc and the close box answer 2, which keeps them apart from a deliberate No, 7.
void GetConfirmDlg::reject() { done(2); }

// Serves two templates that differ in ids, texts and the Help button. The array references fix the
// count at five, so a shorter array does not compile.
FiveTextDlg::FiveTextDlg(int template_id, const std::string& caption, const int (&ids)[5],
                         const std::string (&texts)[5], bool help) {
  setObjectName(QString::number(template_id));
  setFixedSize(440, 250);
  setWindowTitle(Q(caption));
  int y = 12;
  for (int i = 0; i < 5; ++i) {
    // The fourth text gets double height, which puts the tops at 12, 48, 84, 120 and 186.
    const int height = i == 3 ? 60 : 30;
    AddStatic(this, ids[i], DisplayText(texts[i]), {12, y, 416, height});
    y += height + 6;
  }
  // With Help there are three buttons at 70, 175 and 280; without it the two remaining ones stand
  // closer to the middle, at 120 and 230.
  QPushButton* ok = AddButton(this, 1, "OK", {help ? 70 : 120, 212, 90, 26});
  QPushButton* cancel = AddButton(this, 2, "Cancel", {help ? 175 : 230, 212, 90, 26});
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  if (help) {
    QPushButton* h = AddButton(this, 9, "&Help", {280, 212, 90, 26});
    connect(h, &QPushButton::clicked, this, [] { open_help("basic.chm", 16); });
  }
  fd::ui::fit_caption(this);
}

}  // namespace rvcommonui::detail
