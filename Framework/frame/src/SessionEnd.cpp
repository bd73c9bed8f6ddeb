#include "frame/SessionEnd.h"

#include <fd/ui.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace tleframe {
namespace {

// Tells of the application's quit (QEvent::Quit, before the quit closes the
// windows; ON_QUIT answers true when the quit is to wait), of every key and
// mouse press in a window of the program and of every dialog shown.
class QuitAndInputWatch : public QObject {
 public:
  QuitAndInputWatch(QObject* parent, std::function<bool()> on_quit, std::function<void()> on_press,
                    std::function<void(QDialog*)> on_dialog)
      : QObject(parent),
        m_onQuit(std::move(on_quit)),
        m_onPress(std::move(on_press)),
        m_onDialog(std::move(on_dialog)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Quit:
        if (watched == qApp && m_onQuit()) return true;
        break;
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType() || watched->isWindowType()) m_onPress();
        break;
      case QEvent::Show:
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) m_onDialog(dialog);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  std::function<bool()> m_onQuit;
  std::function<void()> m_onPress;
  std::function<void(QDialog*)> m_onDialog;
};

// How often a quit that waits checks whether control is back in its loop.
constexpr int kLoopWatchInterval = 20;

}  // namespace

SessionEnd::SessionEnd(QObject* owner, std::function<bool()> on_quit, std::function<void()> on_press,
                       std::function<void()> on_loop_watch) {
  m_loopWatch = new QTimer(owner);
  m_loopWatch->setInterval(kLoopWatchInterval);
  QObject::connect(m_loopWatch, &QTimer::timeout, owner, std::move(on_loop_watch));
  m_quitWatch = new QuitAndInputWatch(owner, std::move(on_quit), std::move(on_press), [this](QDialog* dialog) {
    if (m_userQuestionOpen && !m_userQuestion) m_userQuestion = dialog;
  });
}

SessionEnd::~SessionEnd() {
  delete m_quitWatch;
  delete m_loopWatch;
}

bool SessionEnd::RequestCame() {
  // One session-end question at a time: a request that comes while an
  // earlier one waits for a work's end, asks or saves adds nothing.
  if (m_waitingForWork || m_asking) return false;
  m_waitingForWork = true;
  return true;
}

void SessionEnd::Stand(int answer, int held) {
  // The session manager ends the session with the application's quit: that
  // quit closes the frame as the answer left it, unless the user works on
  // first.  The watch is installed again, last, so that it sees the quit
  // before the application's other filters.
  m_answered = true;
  m_answer = answer;
  m_held = held;
  qApp->removeEventFilter(m_quitWatch);
  qApp->installEventFilter(m_quitWatch);
  if (m_answerChanged) m_answerChanged();
}

void SessionEnd::Forget() {
  // Called at every press of the user's: nothing to tell where nothing stands.
  if (!m_answered && m_held == 0 && !m_saveAtTheQuit) return;
  m_answered = false;
  m_answer = 0;
  m_held = 0;
  m_saveAtTheQuit = false;
  if (m_answerChanged) m_answerChanged();
}

void SessionEnd::UserWorksOn() {
  // What the session end itself asks (its questions, and what the quit waits
  // for) is answered under the answer.
  if (m_asking || m_quitPutOff || m_quitLevel >= 0) return;
  Forget();
}

void SessionEnd::PutOffQuit(int level) {
  // The session end's save came before what the quit waits for ended: what
  // that changes (the plug-in's Save dialog and its save) is saved at the
  // exit.
  if (!m_quitPutOff && m_answered && m_answer == fd::ui::IDYES) m_saveAtTheQuit = true;
  m_quitPutOff = true;
  m_quitWaitLevel = level;
  m_loopWatch->start();
}

void SessionEnd::BeginQuitCloses(int level) {
  // The windows close inside the quit's handling, in an order of their own;
  // until control is back in this loop the closes are the quit's.
  if (m_quitLevel >= 0) return;
  m_quitLevel = level;
  m_loopWatch->start();
}

bool SessionEnd::ClosesEnded(int level) {
  if (m_quitLevel < 0 || level > m_quitLevel) return false;
  m_quitLevel = -1;
  return true;
}

bool SessionEnd::QuitDue(int level, bool idle) {
  // Control is back in the loop the quit waits for, and nothing it waited
  // for runs any more: the quit comes again.
  if (!m_quitPutOff || level > m_quitWaitLevel || !idle) return false;
  m_quitPutOff = false;
  return true;
}

void SessionEnd::StopLoopWatchWhenIdle() {
  if (m_quitLevel < 0 && !m_quitPutOff) m_loopWatch->stop();
}

void SessionEnd::UserQuestionOpens(QDialog* dialog) {
  m_userQuestionOpen = true;
  m_userQuestion = dialog;
  m_userAnswerTaken = false;
}

QDialog* SessionEnd::UserQuestion() const {
  return m_userQuestionOpen && m_userQuestion && m_userQuestion->isVisible() ? m_userQuestion.data() : nullptr;
}

bool SessionEnd::UserQuestionCloses() {
  const bool taken = m_userAnswerTaken;
  m_userQuestionOpen = false;
  m_userQuestion = nullptr;
  m_userAnswerTaken = false;
  return taken;
}

}  // namespace tleframe
