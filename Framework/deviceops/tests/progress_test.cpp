// The progress dialogs: adding devices to services (order, texts, counts,
// Cancel and the close box), reading attributes (cancelled part-way, target
// names), the read/write progress window (End raced against the close box),
// the background save.
#include "deviceops_support.h"

#include <deviceops/CRVPrgBar4RW.h>
#include <deviceops/CRVProgressBar.h>
#include <deviceops/CRVProgressBarGet.h>
#include <deviceops/CRVPropertyGetHintDlg.h>

#include <shell/CRVServiceMgr.h>

#include <fd/sync.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

using namespace deviceops_test;
using namespace std::chrono_literals;

namespace {

// An owner that answers from a script and records what it was asked, and
// what the dialog showed at that moment.
class ScriptedOwner : public CRVProgressBarOwner {
 public:
  // Notes the call before on_call runs, so a Cancel pressed from inside call 0 shows in the
  // reading flag of call 1 and not of call 0. The lock is held throughout, so on_call must not
  // come back into this method.
  int AddToService(IRVService* service, const CRVProgressJob& job) override {
    std::lock_guard lock(mutex);
    calls.push_back({service, job.targetID.c_str(), reading});
    const int index = static_cast<int>(calls.size()) - 1;
    // The text is read through run_on_gui_thread because widgets may be touched on the GUI thread
    // alone. Tests that do not look at texts leave dialog null.
    if (dialog)
      fd::ui::run_on_gui_thread([&] { shown.push_back(dialog->GetShownText().c_str()); });
    if (on_call) on_call(index);
    // Answers go by call number, and calls beyond the script get 0, so an empty script means that
    // all adds succeed.
    return index < static_cast<int>(answers.size()) ? answers[static_cast<std::size_t>(index)] : 0;
  }
  // Takes no lock: the cancel test presses the button from inside on_call, while AddToService
  // still holds the mutex, so locking here could block for good.
  void StopReadingAttributes() override { reading = false; }

  struct Call {
    IRVService* service;
    std::string target;
    // The flag as it was when the call came in, not its later state.
    bool reading;
  };
  std::mutex mutex;
  std::vector<int> answers;
  std::vector<Call> calls;
  std::vector<std::string> shown;
  bool reading = true;
  CRVProgressBar* dialog = nullptr;
  // Runs on the thread that called AddToService, so a hook that touches the dialog must go through
  // run_on_gui_thread itself.
  std::function<void(int)> on_call;
};

// Builds one device's job. The active index counts into services, and -1 marks none of them as
// active.
CRVProgressJob Job(const char* id, const char* label, const char* address, std::vector<IRVService*> services,
                   int active) {
  CRVProgressJob job;
  job.targetID = id;
  job.label = label;
  job.address = address;
  job.services = std::move(services);
  job.activeIndex = active;
  return job;
}

class Progress : public DeviceOps {
 protected:
  void SetUp() override {
    DeviceOps::SetUp();
    MakeManagers();
    jobs = Load("Job Templates");
    // The long name is there for the text check below, where the dialog shows just "Tallyon data"
    // of it.
    tallyon = Load("Box of Tallyon data (shared)");
    other = Load("Address Book");
  }
  IRVService* jobs = nullptr;
  IRVService* tallyon = nullptr;
  IRVService* other = nullptr;
};

TEST_F(Progress, AddsActiveServiceFirstAndNamesEachPair) {
  CRVProgressBar dialog;
  ScriptedOwner owner;
  owner.dialog = &dialog;
  std::vector<int> pauses;
  // Replaces the real wait, so the test takes no time and can still check how long the dialog
  // meant to pause.
  dialog.SetPause([&](int ms) { pauses.push_back(ms); });
  dialog.SetOwner(CRVProgressBar::kOwnerSearchEngine, &owner);
  // Index 2 is the address book, so it must come first, followed by the other two in their given
  // order. With the second job's single service that makes 3 + 1 = 4 pairs.
  dialog.AddJob(Job("D1", "First", "10.0.0.1", {jobs, tallyon, other}, 2));
  dialog.AddJob(Job("D2", "Second", "printer.local", {other}, 0));
  EXPECT_EQ(dialog.GetTotalServiceCount(), 4);
  owner.on_call = [&](int index) {
    if (index == 1) fd::ui::run_on_gui_thread([&] { Screenshot(&dialog, "add_progress"); });
  };
  // Running to the end by itself also gives IDCANCEL; whether the adds went well is told by
  // GetResult.
  EXPECT_EQ(dialog.DoModal(), fd::ui::IDCANCEL);

  ASSERT_EQ(owner.calls.size(), 4u);
  const std::vector<IRVService*> order = {other, jobs, tallyon, other};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(owner.calls[i].service, order[i]) << i;
  EXPECT_EQ(owner.calls[3].target, "D2");
  // One pause of 2000 ms for each of the four pairs, the last included.
  EXPECT_EQ(pauses, std::vector<int>(4, 2000));
  const std::vector<std::string> texts = {
      "From First : 10.0.0.1 : Retrieving Address Book.  ",
      "From First : 10.0.0.1 : Retrieving Job Templates.  ",
      "From First : 10.0.0.1 : Retrieving Tallyon data.  ",
      "From Second : printer.local : Retrieving Address Book.  ",
  };
  EXPECT_EQ(owner.shown, texts);
  EXPECT_EQ(dialog.GetResult(), 0);
  for (const auto& call : owner.calls) EXPECT_TRUE(call.reading);
}

// One script of answers with the counters and the result it must lead to.
struct CountCase {
  std::vector<int> answers;
  int added, without, failed, processed, result;
};

TEST_F(Progress, CountsEachOutcome) {
  // In the first case 0 counts as added, -25 as added without attributes and -1 as failed, while
  // -5 raises only the processed count: 1 + 1 + 1 plus that one makes 4. The result is -1 when
  // there was a failure, else -25, and a lone -5 leaves it 0.
  const CountCase cases[] = {
      {{0, -25, -5, -1}, 1, 1, 1, 4, -1},
      {{0, -25}, 1, 1, 0, 2, -25},
      {{0, -5}, 1, 0, 0, 2, 0},
  };
  for (const CountCase& c : cases) {
    CRVProgressBar dialog;
    ScriptedOwner owner;
    owner.answers = c.answers;
    dialog.SetPause([](int) {});
    dialog.SetOwner(CRVProgressBar::kOwnerAddDeviceDialog, &owner);
    // The same service is repeated once per answer. The scripted owner answers by call number, so
    // neither the service nor the active index affects the counts.
    std::vector<IRVService*> services(c.answers.size(), jobs);
    dialog.AddJob(Job("D1", "Device", "10.0.0.1", services, static_cast<int>(services.size()) - 1));
    dialog.DoModal();
    EXPECT_EQ(dialog.GetAddedCount(), c.added);
    EXPECT_EQ(dialog.GetAddedWithoutAttributesCount(), c.without);
    EXPECT_EQ(dialog.GetFailedCount(), c.failed);
    EXPECT_EQ(dialog.GetProcessedCount(), c.processed);
    EXPECT_EQ(dialog.GetResult(), c.result);
  }
}

TEST_F(Progress, CancelAndCloseBoxGoOnWithoutReadingAndEndAfterTheLastPair) {
  // Both ways of stopping must behave alike, so the whole test runs once for the button and once
  // for the close box.
  for (bool close_box : {false, true}) {
    CRVProgressBar dialog;
    ScriptedOwner owner;
    owner.dialog = &dialog;
    dialog.SetPause([](int) {});
    dialog.SetOwner(CRVProgressBar::kOwnerSearchEngine, &owner);
    dialog.AddJob(Job("D1", "First", "10.0.0.1", {jobs, other, tallyon}, -1));
    // Both start at the opposite of what is expected, so the checks below also fail if the third
    // call never comes.
    bool open_after = false, cancel_enabled = true;
    owner.on_call = [&](int index) {
      fd::ui::run_on_gui_thread([&] {
        if (index == 0) {
          // Enter and Escape do nothing; then the user stops the reading.
          QTest::keyClick(&dialog, Qt::Key_Escape);
          QTest::keyClick(&dialog, Qt::Key_Return);
          if (close_box) dialog.close();
          else dialog.findChild<QPushButton*>("1141")->click();
        }
        // Call 2 is the last of the three pairs, well after the cancel: the dialog must still be
        // open, with its button disabled.
        if (index == 2) {
          open_after = dialog.isVisible();
          cancel_enabled = dialog.findChild<QPushButton*>("1141")->isEnabled();
        }
      });
    };
    dialog.DoModal();
    // Cancel ends the reading of attributes, not the adding, so all three pairs are still
    // processed.
    EXPECT_EQ(dialog.GetProcessedCount(), 3) << close_box;
    EXPECT_TRUE(open_after) << close_box;
    EXPECT_FALSE(cancel_enabled) << close_box;
    EXPECT_EQ(dialog.GetState(), CRVProgressBar::kStateCancelled);
    ASSERT_EQ(owner.calls.size(), 3u);
    EXPECT_TRUE(owner.calls[0].reading);
    EXPECT_FALSE(owner.calls[1].reading);
    // No progress text after the cancel: the first pair's text stays.
    EXPECT_EQ(owner.shown.back(), owner.shown.front()) << close_box;
  }
}

TEST_F(Progress, NoJobsShowsNothing) {
  // No owner is set, so DoModal has to return without asking one for anything.
  CRVProgressBar dialog;
  EXPECT_EQ(dialog.DoModal(), fd::ui::IDCANCEL);
  EXPECT_EQ(dialog.GetResult(), 0);
}

class ReadProgress : public Progress {
 protected:
  // Five devices of the test service; the second gets a type the
  // device-type list does not know.
  void AddTargets() {
    for (int i = 1; i <= 5; ++i) {
      const std::string id = world->AddDevice(("10.0.0." + std::to_string(i)).c_str());
      IRVServiceTarget* target = nullptr;
      ASSERT_EQ(jobs->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false, target), 0);
      list.Append(target);
    }
  }
  CRVServiceTargetList list;
};

TEST_F(ReadProgress, CancelDuringTheSecondTargetSkipsTheRest) {
  AddTargets();
  CRVProgressBarGet dialog;
  int calls = 0;
  // Called for each target that is read. The first answers 0; the second presses Cancel in the
  // middle of its own reading and then answers -1.
  ProbeOf(jobs).get_property_hook = [&](IRVServiceTarget*) {
    if (++calls == 2)
      fd::ui::run_on_gui_thread([&] {
        Screenshot(&dialog, "read_progress");
        dialog.findChild<QPushButton*>("1141")->click();
      });
    return calls == 1 ? 0 : -1;
  };
  dialog.SetMode(1);
  dialog.SetTargetList(&list);
  EXPECT_EQ(dialog.DoModal(), fd::ui::IDOK);
  // The hook refers to the dialog and the counter on this stack, so it must be gone before they
  // are.
  ProbeOf(jobs).get_property_hook = nullptr;
  EXPECT_EQ(dialog.GetSucceededList().GetItemCount(), 1u);
  EXPECT_EQ(dialog.GetFailedList().GetItemCount(), 1u);
  // One succeeded, one failed, and the remaining 5 - 2 = 3 were never started. No target is lost
  // or counted twice.
  ASSERT_EQ(dialog.GetSkippedList().GetItemCount(), 3u);
  EXPECT_EQ(dialog.GetSucceededList().GetItem(0), list.GetItem(0));
  EXPECT_EQ(dialog.GetFailedList().GetItem(0), list.GetItem(1));
  EXPECT_EQ(dialog.GetSkippedList().GetItem(0), list.GetItem(2));
  // The cancel is told by the worker's result alone; DoModal gave IDOK all the same.
  EXPECT_EQ(dialog.GetWorkerResult(), -19);
  EXPECT_EQ(dialog.windowTitle(), " Get Device Attributes");
  // The text stays at the second target, the one being read when Cancel was pressed.
  EXPECT_EQ(std::string(dialog.GetShownText().c_str()), "Retrieving Test Product: 10.0.0.2 from Job Templates");
}

TEST_F(ReadProgress, CountsTargetsInModeZero) {
  AddTargets();
  CRVProgressBarGet dialog;
  dialog.SetTargetList(&list);
  dialog.DoModal();
  EXPECT_EQ(dialog.GetSucceededList().GetItemCount(), 5u);
  EXPECT_EQ(dialog.GetWorkerResult(), 0);
  // The bar moves by whole targets, five of five at the end.
  EXPECT_EQ(dialog.findChild<QProgressBar*>("1138")->value(), 5);
  EXPECT_EQ(dialog.findChild<QProgressBar*>("1138")->maximum(), 5);
}

TEST_F(ReadProgress, FormatTargetName) {
  AddTargets();
  CRVCommonTarget changed;
  ASSERT_EQ(world->targets->GetTargetByID(list.GetItem(1)->GetTargetID(), changed), 0);
  // The new type is on no list, so there is no product name to put in front and the address stands
  // alone. SetTarget below stores the change in the manager, where the name is looked up.
  changed.SetDeviceType("unknown-type");
  ASSERT_EQ(world->targets->SetTarget(changed, 0), 0);
  qvstd::CQVString name;
  ASSERT_TRUE(CRVProgressBarGet::FormatTargetName(list.GetItem(0), name));
  EXPECT_STREQ(name.c_str(), "Test Product: 10.0.0.1");
  ASSERT_TRUE(CRVProgressBarGet::FormatTargetName(list.GetItem(1), name));
  EXPECT_STREQ(name.c_str(), "10.0.0.2");
  EXPECT_FALSE(CRVProgressBarGet::FormatTargetName(nullptr, name));
  // The list still has its service target, but the manager no longer knows the device, so there is
  // nothing to build a name from.
  ASSERT_EQ(world->targets->DeleteTarget(list.GetItem(2)->GetTargetID()), 0);
  EXPECT_FALSE(CRVProgressBarGet::FormatTargetName(list.GetItem(2), name));
}

TEST_F(Progress, AttributeQuestionAnswers) {
  struct Case {
    int button;
    int answer;
  } const cases[] = {{fd::ui::IDOK, fd::ui::IDOK}, {fd::ui::IDNO, fd::ui::IDNO}, {fd::ui::IDCANCEL, fd::ui::IDCANCEL}};
  for (const Case& c : cases) {
    CRVPropertyGetHintDlg dialog;
    // DoModal blocks, so the click is queued beforehand and runs once the dialog's own loop is
    // going. The buttons are found by their command number as object name.
    QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>(QString::number(c.button))->click(); });
    EXPECT_EQ(dialog.DoModal(), c.answer);
  }
  CRVPropertyGetHintDlg dialog;
  dialog.show();
  Screenshot(&dialog, "attribute_question");
}

// ---- the read/write progress window ---------------------------------------------

TEST_F(Progress, WindowRefusesCloseUntilEnded) {
  CRVPrgBar4RW* progress = CRVPrgBar4RW::Create(0, 100, 1);
  progress->Start("Saving Task Line Editor settings...");
  // Becomes null when the widget is destroyed, so the check after End tells a destroyed window
  // from one that is merely hidden.
  QPointer<QWidget> window = progress->GetWindow();
  ASSERT_TRUE(window);
  window->close();
  QTest::keyClick(window, Qt::Key_Escape);
  // Lets a close that was put off take effect before the window is checked.
  QApplication::processEvents();
  EXPECT_TRUE(window && window->isVisible());
  progress->End();
  EXPECT_FALSE(window);
  // The exit event is shared by the progress windows. Were it still set here, the next window
  // would end as soon as it was shown.
  EXPECT_FALSE(fd::sync::progress_exit_event()->wait(0ms));
}

TEST_F(Progress, EndNeverHangsWhenTheCloseBoxTakesTheSignal) {
  // Which side gets the signal first depends on timing, so the race is run many times.
  for (int round = 0; round < 30; ++round) {
    CRVPrgBar4RW* progress = CRVPrgBar4RW::Create(0, 100, 1);
    progress->Start("Reading Task Line Editor Settings...");
    QPointer<QWidget> window = progress->GetWindow();
    ASSERT_TRUE(window);
    // End waits on a worker while the GUI thread keeps pressing the close
    // box; some presses land between the signal and the runner's look at it.
    auto ended = std::async(std::launch::async, [progress] { progress->End(); });
    // With a time limit, a hanging End leads to the failed check below instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ended.wait_for(0ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline) {
      // The window can vanish during the event processing of an earlier pass, so the pointer is
      // tested before each press.
      if (window) window->close();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(ended.wait_for(0ms), std::future_status::ready) << "End hung in round " << round;
    QApplication::processEvents();
    EXPECT_FALSE(window) << round;
    // The signal was consumed: the next display does not end at once.
    EXPECT_FALSE(fd::sync::progress_exit_event()->wait(0ms)) << round;
  }
}

// A window never started ends through End or Close without reading a freed
// object; of two windows alive, each End returns whichever of them took an
// end signal set meanwhile.
TEST_F(Progress, EndWithoutStartAndTwoWindowsEachEndOnTheirOwn) {
  // Neither of these was started, so there is no window for the end signal to reach, and both
  // calls must still return.
  CRVPrgBar4RW::Create(0, 100, 1)->End();
  CRVPrgBar4RW::Create(0, 100, 1)->Close();
  CRVPrgBar4RW* first = CRVPrgBar4RW::Create(0, 100, 1);
  CRVPrgBar4RW* second = CRVPrgBar4RW::Create(0, 100, 1);
  first->Start("Reading Task Line Editor Settings...");
  second->Start("Saving Task Line Editor settings...");
  QPointer<QWidget> first_window = first->GetWindow(), second_window = second->GetWindow();
  ASSERT_TRUE(first_window && second_window);
  // Set by the test and not by End, so either window may take it. The loop then waits until one of
  // them has gone.
  fd::sync::progress_exit_event()->set();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (first_window && second_window && std::chrono::steady_clock::now() < deadline)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  // The two must differ: a single signal ends exactly one window and leaves the other open.
  EXPECT_NE(static_cast<bool>(first_window), static_cast<bool>(second_window));
  // One of these windows is already gone. Its End must still return, and without leaving a signal
  // behind.
  first->End();
  second->End();
  EXPECT_FALSE(first_window);
  EXPECT_FALSE(second_window);
  EXPECT_FALSE(fd::sync::progress_exit_event()->wait(0ms));
}

TEST_F(Progress, BackgroundSaveHoldsTheFrameAndLogs) {
  // The finalization's answer and the log line it must lead to: 0 logs a success, -1 the failed
  // finalization.
  struct Case {
    int finalize_answer;
    const char* line;
  } const cases[] = {{0, "successfully save data files"}, {-1, "Finalization: kFinalizeModeTemp"}};
  for (const Case& c : cases) {
    ProbeOf(jobs).finalize_answer = c.finalize_answer;
    fd::ui::BoxAnswerer boxes;
    QWidget frame;
    frame.show();
    CRVPrgBar4RW::SaveInBackground("Saving Task Line Editor settings...", &frame);
    // The frame is blocked as soon as the call returns, before the saving has ended, so the user
    // cannot change data while it is being written.
    EXPECT_FALSE(frame.isEnabled());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The GUI thread has to keep processing events here, or the frame could not be released.
    while (!frame.isEnabled() && std::chrono::steady_clock::now() < deadline)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(frame.isEnabled());
    // The window ends after the frame is released.
    auto window_shown = [] {
      // The test gets no pointer to this window, so it looks among the top-level widgets for its
      // object name.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "296") return true;
      return false;
    };
    // A fresh limit, because closing the window is a separate step after the frame's release.
    const auto settle = std::chrono::steady_clock::now() + 10s;
    while (window_shown() && std::chrono::steady_clock::now() < settle)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(window_shown());
    EXPECT_NE(shell_test::LogText().find(c.line), std::string::npos) << c.line;
  }
  // The second case left -1 in the probe; 0 is put back before the fixture is torn down.
  ProbeOf(jobs).finalize_answer = 0;
}

}  // namespace
