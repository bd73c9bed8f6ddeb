/*
 * Shows message boxes and file dialogs and turns Windows-style type bits and answer IDs into Qt
 * buttons and back. Each question is first carried to the GUI thread by call_on_gui_thread, and
 * only there is the registered answerer looked up: when one is set it replies and no dialog is
 * made. Otherwise a Qt dialog runs modally and its result is translated for the waiting caller.
 * The answerers register themselves on construction and withdraw on destruction.
 */
#include "fd/ui.h"
#include "fd/ui_test_seam.h"

#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace fd::ui {

namespace {

// Neither pointer owns its object or has a lock, so create and destroy answerers only while no
// other thread can be asking.
BoxAnswerer* g_box_answerer = nullptr;
FileDialogAnswerer* g_file_answerer = nullptr;

// The flag set loses the sequence of the buttons, so order keeps it for the MB_DEFBUTTON bits;
// NoButton fills unused places.
struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton order[3];
};

// Only the low four bits choose the set: 0x24 (question icon, yes/no) masks to 4 and gives Yes and
// No. An unlisted value gets a lone OK.
ButtonSet buttons_of(unsigned type) {
  using B = QMessageBox;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {B::Ok | B::Cancel, {B::Ok, B::Cancel, B::NoButton}};
    case MB_ABORTRETRYIGNORE:
      return {B::Abort | B::Retry | B::Ignore, {B::Abort, B::Retry, B::Ignore}};
    case MB_YESNOCANCEL: return {B::Yes | B::No | B::Cancel, {B::Yes, B::No, B::Cancel}};
    case MB_YESNO: return {B::Yes | B::No, {B::Yes, B::No, B::NoButton}};
    case MB_RETRYCANCEL: return {B::Retry | B::Cancel, {B::Retry, B::Cancel, B::NoButton}};
    default: return {B::Ok, {B::Ok, B::NoButton, B::NoButton}};
  }
}

int id_of(int button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

}  // namespace

QMessageBox* make_message_box(QWidget* owner, const std::string& text, const std::string& caption,
                              unsigned type) {
  auto* box = new QMessageBox(owner);
  box->setWindowTitle(QString::fromStdString(caption));
  box->setText(QString::fromStdString(text));
  // The icon field is compared whole because its values share bits: a warning, 0x30, contains both
  // the error and the question bit.
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
  }
  ButtonSet set = buttons_of(type);
  box->setStandardButtons(set.buttons);
  // MB_YESNO | MB_DEFBUTTON2 gives index 1, so No becomes the default. An index past the set's
  // last button finds NoButton, and the choice is left to Qt.
  int def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  if (set.order[def] != QMessageBox::NoButton) box->setDefaultButton(set.order[def]);
  fit_caption(box);  // last: setting the icon rebuilds the box's layout
  return box;
}

int message_box(QWidget* owner, const std::string& text, const std::string& caption,
                unsigned type) {
  return call_on_gui_thread([&]() -> int {
    if (g_box_answerer) return g_box_answerer->answer({owner, text, caption, type});
    std::unique_ptr<QMessageBox> box(make_message_box(owner, text, caption, type));
    int button = box->exec();
    // The window's close button counts as the escape button, as it does for
    // a system box: Cancel when there is one, else the only button.
    if (button == QMessageBox::NoButton || button == 0) {
      return (buttons_of(type).buttons & QMessageBox::Cancel) ? IDCANCEL : IDOK;
    }
    return id_of(button);
  });
}

std::string file_dialog(const FileDialogRequest& request) {
  return call_on_gui_thread([&]() -> std::string {
    if (g_file_answerer) return g_file_answerer->answer(request);
    QString caption = QString::fromStdString(request.caption);
    QString start = QString::fromStdString(request.start);
    QString filter = QString::fromStdString(request.filter);
    QString chosen;
    // One name comes back even for kOpenMany; several need open_files_dialog. A cancelled dialog
    // yields a null string, hence an empty result.
    switch (request.kind) {
      case FileDialog::kOpen:
      case FileDialog::kOpenMany:
        chosen = QFileDialog::getOpenFileName(request.owner, caption, start, filter);
        break;
      case FileDialog::kSave:
        chosen = QFileDialog::getSaveFileName(request.owner, caption, start, filter);
        break;
      case FileDialog::kFolder:
        chosen = QFileDialog::getExistingDirectory(request.owner, caption, start);
        break;
    }
    return chosen.toStdString();
  });
}

std::vector<std::string> open_files_dialog(FileDialogRequest request) {
  request.kind = FileDialog::kOpenMany;
  return call_on_gui_thread([&]() -> std::vector<std::string> {
    std::vector<std::string> paths;
    if (g_file_answerer) {
      const std::string answer = g_file_answerer->answer(request);
      std::size_t begin = 0;
      // Empty pieces are skipped: "a\n\nb" gives a from 0 to 1, nothing at 2, then b from 3 to 4.
      // An empty answer never enters the loop and reads as cancelled.
      while (begin < answer.size()) {
        std::size_t end = answer.find('\n', begin);
        if (end == std::string::npos) end = answer.size();
        if (end > begin) paths.push_back(answer.substr(begin, end - begin));
        begin = end + 1;
      }
      return paths;
    }
    const QStringList chosen =
        QFileDialog::getOpenFileNames(request.owner, QString::fromStdString(request.caption),
                                      QString::fromStdString(request.start), QString::fromStdString(request.filter));
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    return paths;
  });
}

BoxAnswerer::BoxAnswerer(std::deque<int> answers, int default_answer)
    : answers_(std::move(answers)), default_answer_(default_answer) {
  g_box_answerer = this;
}

BoxAnswerer::~BoxAnswerer() {
  // A newer answerer may have taken the place meanwhile, and must stay registered when an older
  // one goes.
  if (g_box_answerer == this) g_box_answerer = nullptr;
}

int BoxAnswerer::answer(const BoxRequest& request) {
  requests_.push_back(request);
  // Runs before an answer is taken, so a question asked from within the callback uses up the next
  // queued answer first.
  if (while_asked_) while_asked_(request);
  if (answers_.empty()) return default_answer_;
  int a = answers_.front();
  answers_.pop_front();
  return a;
}

FileDialogAnswerer::FileDialogAnswerer(std::deque<std::string> answers)
    : answers_(std::move(answers)) {
  g_file_answerer = this;
}

FileDialogAnswerer::~FileDialogAnswerer() {
  if (g_file_answerer == this) g_file_answerer = nullptr;
}

std::string FileDialogAnswerer::answer(const FileDialogRequest& request) {
  requests_.push_back(request);
  if (answers_.empty()) return {};
  std::string a = answers_.front();
  answers_.pop_front();
  return a;
}

}  // namespace fd::ui
