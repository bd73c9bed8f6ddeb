// The desktop session's end as the main window follows it, in one place: the
// session manager's save request (SessionRequest), its quit (the
// application's QEvent::Quit, for the session manager's Die), the user's
// answers and the user's work in between.  The main window (CMainFrame) asks
// the questions and acts on the answers; this class holds what it has to
// remember across those events and names the moves between them.
//
// Three parts of the state, each moved only by the events named beside it:
//
//  The save request in hand (Request):
//    kNone            --RequestCame-->  kWaitingForWork (false when one is in
//                                       hand already: the request adds nothing)
//    kWaitingForWork  --WorkEnded-->    kNone  (its question follows at once,
//                                       or after the work's end)
//    kNone            --BeginAsking-->  kAsking  (a question of the session's
//                                       end is open, or the save of its answer
//                                       runs; also at the quit)
//    kAsking          --EndAsking-->    kNone
//
//  The standing answer (Answered, Answer, Held):
//    none      --Stand(answer, held)-->  standing: the exit question's ANSWER
//                                        and the editor's HELD (kHeldFollowsExit:
//                                        it follows ANSWER; 0: not asked)
//    standing  --Forget-->               none (a Cancel; a window that refused
//                                        the quit's close; the user works on)
//    standing  --UserWorksOn-->          none, unless the session's end itself
//                                        asks or the quit waits or closes
//    HeldFollowsExitUnlessAsked          the editor's answer follows the exit
//                                        question's when the editor was not asked
//
//  The quit (QuitPutOff, QuitCloses, SaveAtTheQuit):
//    running   --PutOffQuit(level)-->    put off until control is back in the
//                                        loop at LEVEL with no modal window and
//                                        no work (the first put-off after a
//                                        standing Yes saves at the exit)
//    put off   --QuitDue-->             running: the quit comes again
//    put off   --QuitGoesOn-->           running (a window refused its close)
//    running   --BeginQuitCloses(level)--> closing: the windows close inside
//                                        the quit's handling at LEVEL
//    closing   --ClosesEnded (back at LEVEL)--> running
//
//  The user's own exit question (File > Exit, the main window's close):
//    none  --UserQuestionOpens-->   open (its dialog, or the first dialog
//                                   shown from then on when a test answers)
//    open  --TakeUserAnswer-->      taken: a save request that comes while it
//                                   is open waits for its answer and acts on
//                                   it as the session end's answer
//    open, taken --UserQuestionCloses--> none (true when it was taken: its
//                                   answer has been acted on already)
//
// Besides, the loop level of the command that opened the window holding the
// main window (HeldFrom), and the exit question itself (a dialog, or the
// answer a test gives).
#pragma once

#include <QPointer>

#include <functional>

class QDialog;
class QObject;
class QTimer;

namespace tleframe {

class SessionEnd {
 public:
  // The editor's answer of a session end follows the exit question's: its
  // change is saved after Yes and dropped after No.
  static constexpr int kHeldFollowsExit = -1;

  // OWNER holds the watches.  ON_QUIT is called at each application quit
  // (before the quit closes the windows; true: the quit is to wait), ON_PRESS
  // at each key or mouse press in a window of the program, ON_LOOP_WATCH
  // while a quit waits or its closes run.
  SessionEnd(QObject* owner, std::function<bool()> on_quit, std::function<void()> on_press,
             std::function<void()> on_loop_watch);
  // The watches go with it.
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // ---- the save request in hand
  bool RequestCame();
  void WorkEnded() { m_waitingForWork = false; }
  void BeginAsking() { m_asking = true; }
  void EndAsking() { m_asking = false; }

  // ---- the standing answer
  // Called whenever the answer comes to stand or is forgotten.
  void OnAnswerChange(std::function<void()> changed) { m_answerChanged = std::move(changed); }
  bool Answered() const { return m_answered; }
  int Answer() const { return m_answer; }
  int Held() const { return m_held; }
  // The answer stands; the quit's watch sees the next quit before the
  // application's other filters.
  void Stand(int answer, int held);
  void Forget();
  // The user works on (a press, a frame command).
  void UserWorksOn();
  void HeldFollowsExitUnlessAsked() {
    if (m_held == 0) m_held = kHeldFollowsExit;
  }
  void HeldFrom(int level) { m_heldFromLevel = level; }
  int HeldFromLevel() const { return m_heldFromLevel; }

  // ---- the quit
  bool QuitPutOff() const { return m_quitPutOff; }
  bool QuitCloses() const { return m_quitLevel >= 0; }
  bool SaveAtTheQuit() const { return m_saveAtTheQuit; }
  void SaveAtTheQuit(bool save) { m_saveAtTheQuit = save; }
  void PutOffQuit(int level);
  void QuitGoesOn() { m_quitPutOff = false; }
  void BeginQuitCloses(int level);
  // The loop watch's looks, control being in the loop at LEVEL: the quit's
  // closes are over (true once); the quit that waits is due again, IDLE
  // being no modal window and no work (true once: it is no longer put off);
  // the watch stops when nothing is left to watch.
  bool ClosesEnded(int level);
  bool QuitDue(int level, bool idle);
  void StopLoopWatchWhenIdle();

  // ---- the user's own exit question
  // DIALOG: the question's window; null when a test answers in its place
  // (the first dialog shown from now on is taken as it).
  void UserQuestionOpens(QDialog* dialog);
  // The user's question open and shown; null otherwise.
  QDialog* UserQuestion() const;
  void TakeUserAnswer() { m_userAnswerTaken = true; }
  bool UserQuestionCloses();

  // ---- the exit question
  void SetExitQuestion(std::function<int()> ask) { m_askExit = std::move(ask); }
  // The test's answer in place of the dialog; empty: the dialog is shown.
  const std::function<int()>& ExitQuestion() const { return m_askExit; }

 private:
  // A request waits for a running work's end; a question of the session's
  // end is open or its save runs (at the quit too, while a request waits).
  bool m_waitingForWork = false;
  bool m_asking = false;
  bool m_answered = false;
  int m_answer = 0;
  int m_held = 0;
  int m_heldFromLevel = 0;
  int m_quitLevel = -1;
  bool m_quitPutOff = false;
  int m_quitWaitLevel = 0;
  bool m_saveAtTheQuit = false;
  bool m_userQuestionOpen = false;
  QPointer<QDialog> m_userQuestion;
  bool m_userAnswerTaken = false;
  QObject* m_quitWatch = nullptr;
  QTimer* m_loopWatch = nullptr;
  std::function<int()> m_askExit;
  std::function<void()> m_answerChanged;
};

}  // namespace tleframe
