/*
 * Exercises the event, the mutex and the single-holder lock with real threads and forked
 * processes. The event tests count how many blocked threads one signal lets through, then follow a
 * named event until its last handle is dropped. The mutex test steers a second thread with an
 * event, while the lock test learns from child processes through exit statuses and a pipe. Its
 * steps depend on their order, since each child competes with whatever lock is held at that
 * moment.
 */
#include "fd/sync.h"

#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using fd::sync::Event;
using fd::sync::InstanceLock;
using fd::sync::Mutex;

// Starts N threads that each wait once on EVENT (up to a generous limit) and
// answers how many were released.
int released_waiters(const std::shared_ptr<Event>& event, int n, void (*signal)(Event&)) {
  std::atomic<int> released{0}, waiting{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&] {
      // Counted before the wait begins, so a full count shows only that the threads are running;
      // the sleep below covers the gap until they block.
      ++waiting;
      if (event->wait(300ms)) ++released;
    });
  while (waiting < n) std::this_thread::yield();
  std::this_thread::sleep_for(30ms);  // let them block
  signal(*event);
  for (auto& t : threads) t.join();
  return released;
}

TEST(Event, AutoResetReleasesOneManualReleasesAll) {
  auto autoev = Event::create("", false, false);
  // One set() lets one of the three through; the other two run out their 300 ms and are not
  // counted, which gives 1.
  EXPECT_EQ(released_waiters(autoev, 3, [](Event& e) { e.set(); }), 1);
  EXPECT_FALSE(autoev->wait(0ms));  // the signal was consumed

  auto manual = Event::create("", true, false);
  EXPECT_EQ(released_waiters(manual, 3, [](Event& e) { e.set(); }), 3);
  EXPECT_TRUE(manual->wait(0ms));  // stays set
  manual->reset();
  EXPECT_FALSE(manual->wait(10ms));

  auto initially = Event::create("", false, true);
  EXPECT_TRUE(initially->wait(0ms));
  EXPECT_FALSE(initially->wait(0ms));
}

TEST(Event, NamesShareOneObjectWhileHeld) {
  bool existed = true;
  auto a = Event::create("QVBLRVPBEXIT", false, false, &existed);
  EXPECT_FALSE(existed);
  auto b = Event::create("QVBLRVPBEXIT", true, true, &existed);  // the creator's settings hold
  EXPECT_TRUE(existed);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(b->manual_reset());
  EXPECT_EQ(Event::open("QVBLRVPBEXIT"), a);
  EXPECT_EQ(Event::open("qvblrvpbexit"), nullptr);  // names are exact
  b->set();
  EXPECT_TRUE(a->wait(0ms));

  auto other = Event::create("", false, false, &existed);
  EXPECT_FALSE(existed);
  EXPECT_NE(other, Event::create("", false, false));  // unnamed: always new

  a.reset();
  b.reset();
  EXPECT_EQ(Event::open("QVBLRVPBEXIT"), nullptr);  // gone with its last handle
  Event::create("QVBLRVPBEXIT", false, false, &existed);
  EXPECT_FALSE(existed);
}

TEST(Mutex, OwnerReentersOthersWait) {
  bool existed = true;
  auto m = Mutex::create("RavelinBootMutex", true, &existed);
  EXPECT_FALSE(existed);
  // Creation took the first hold and this takes a second, so two unlocks are needed before another
  // thread can have the mutex.
  EXPECT_TRUE(m->lock(0ms));  // owner again
  auto refused = Event::create("", true, false);
  std::atomic<bool> got{false};
  std::thread other([&] {
    bool found = false;
    auto same = Mutex::create("RavelinBootMutex", true, &found);  // not owned by this thread
    EXPECT_TRUE(found);
    EXPECT_FALSE(same->unlock());
    EXPECT_FALSE(same->lock(10ms));
    refused->set();
    // Has no time limit: it returns only after the main thread's second unlock.
    EXPECT_TRUE(same->lock());
    got = true;
    EXPECT_TRUE(same->unlock());
  });
  refused->wait();  // the refusal above happened while the mutex was held twice
  EXPECT_TRUE(m->unlock());
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(got);  // still held once
  EXPECT_TRUE(m->unlock());
  other.join();
  EXPECT_TRUE(got);
  EXPECT_FALSE(m->unlock());
}

TEST(InstanceLock, OneHolderAcrossProcesses) {
  fd::test::TempDir dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  InstanceLock first;
  ASSERT_TRUE(first.acquire("1.0.0/odd name"));
  InstanceLock second;
  EXPECT_FALSE(second.acquire("1.0.0/odd name"));
  EXPECT_TRUE(second.acquire("1.0.0/odd_name"));  // another name, another lock

  // Exit status 0 means the child got the lock. _exit skips the destructors of the objects copied
  // from the parent, so the child does not remove the temporary folder.
  auto child_can_acquire = [] {
    pid_t pid = ::fork();
    if (pid == 0) {
      InstanceLock l;
      ::_exit(l.acquire("1.0.0/odd name") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(child_can_acquire());
  first.release();
  EXPECT_TRUE(child_can_acquire());

  // A holder that dies without releasing leaves the lock free.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    InstanceLock l;
    // The byte is written after the attempt, so a parent that has read 'y' knows the lock is
    // already held.
    char c = l.acquire("1.0.0/odd name") ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_FALSE(first.acquire("1.0.0/odd name"));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The holder has been reaped by now, so this attempt cannot race with its death.
  EXPECT_TRUE(first.acquire("1.0.0/odd name"));
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
