// The paging run against an in-memory list that answers windows the way a
// device does: from "from" (inclusive, by key order) at most "count" items.
#include "NVxmiCommon.h"
#include "ptr_list.h"
#include "split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace NVxmi;
using namespace NVxmi::detail;

// release() deletes the item itself, so an item must come from new and must not be touched after
// its release.
struct Item {
  std::string key;
  bool keyed = true;
  void release() { delete this; }
};

// The zero padding makes string order equal to number order, which the binary searches in the fake
// device rely on: "k0009" sorts before "k0010".
std::string key_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "k%04d", i);
  return text;
}

// The keys must stay sorted, since a window's start is found by binary search.
struct FakeDevice {
  std::vector<std::string> keys;
  bool ignores_from = false;
  bool starts_after_from = false;  // the window begins after the given key
  bool deletes_last_answered = false;
  int keyless_at = -1;  // an item without a key at this index
  std::vector<long> asked;  // the count of each window

  explicit FakeDevice(int n) {
    for (int i = 0; i < n; ++i) keys.push_back(key_of(i));
  }

  // A scope without a count means no limit and is recorded as -1; a scope without a start key
  // begins at the first item. The new list passes to the caller.
  long window(IScope* scope, IPmcPtrList<Item>** out) {
    bool present = false;
    long count = scope->get_count(&present);
    asked.push_back(present ? count : -1);
    const char* from = scope->get_from();
    auto at = keys.begin();
    // lower_bound finds the first key not less than the given one, so a start key that has been
    // deleted simply leads to the next one. upper_bound skips the given key.
    if (from && !ignores_from)
      at = starts_after_from ? std::upper_bound(keys.begin(), keys.end(), std::string(from))
                             : std::lower_bound(keys.begin(), keys.end(), std::string(from));
    IPmcPtrList<Item>* list = create_release_list<Item>();
    for (long n = 0; at != keys.end() && (!present || n < count); ++at, ++n) {
      auto index = at - keys.begin();
      list->add_tail(new Item{*at, index != keyless_at});
    }
    // Deletes the key that the next window would start from. The count check keeps at - 1 valid,
    // as an empty window has no last item.
    if (deletes_last_answered && list->get_count() > 1) keys.erase(at - 1);
    *out = list;
    return 0;
  }
};

// A nonzero return stops the run. stop_at_call counts from 0, so 0 stops at the first call and -1
// matches none.
struct Observer final : ISplitProgressObserver {
  std::vector<unsigned long> heard;
  long stop_at_call = -1;
  long on_progress(unsigned long count) override {
    heard.push_back(count);
    return static_cast<long>(heard.size()) - 1 == stop_at_call ? 1 : 0;
  }
};

// Owns the list that the run hands out and releases it at the end of the test, so it is passed by
// reference; a copy would release the same list twice.
struct Outcome {
  long result = 1;
  IPmcPtrList<Item>* out = nullptr;
  std::vector<std::string> keys;
  ~Outcome() {
    if (out) out->release();
  }
};

void run(FakeDevice& device, const IScope* scope, unsigned long chunk, CSplitProgressHolder* holder, Outcome& r) {
  r.result = run_split<Item>(
      scope, chunk, holder, create_release_list<Item>(),
      [&](IScope* window, IPmcPtrList<Item>** list) { return device.window(window, list); },
      [](Item* item) { return item->keyed ? item->key.c_str() : nullptr; }, &r.out);
  // A failed run leaves no list, and the keys then stay empty.
  if (!r.out) return;
  IPmcPosition* at = r.out->create_head_position(nullptr);
  for (Item* item; (item = r.out->get_data(at)) != nullptr; r.out->get_next(at)) r.keys.push_back(item->key);
  r.out->destroy_position(at);
}

// After the first window each one starts at the last key received, so its first item is a repeat
// and is dropped. The windows bring 30, then 30 with 29 new, then 7 with 6 new, then only k0064
// again. A short window doesn't end the run; one with nothing new does.
TEST(Split, WindowsOfThirtyOverSixtyFive) {
  FakeDevice device(65);
  CSplitProgressHolder holder;
  Observer observer;
  EXPECT_EQ(holder.set_observer(&observer), nullptr);
  Outcome r;
  run(device, nullptr, 30, &holder, r);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.keys.size(), 65u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(r.keys[i], key_of(i));
  EXPECT_EQ(observer.heard, (std::vector<unsigned long>{30, 29, 6, 0}));
  EXPECT_EQ(device.asked, (std::vector<long>{30, 30, 30, 30}));
  EXPECT_EQ(holder.set_observer(nullptr), &observer);
}

// After 30 items 10 are left, and the second window asks for 11 because its first item repeats the
// last one received.
TEST(Split, CountOfTheCallerEndsTheRun) {
  FakeDevice device(100);
  IScope* scope = NCommon::create_scope(nullptr);
  scope->set_count(40);
  Outcome r;
  run(device, scope, 30, nullptr, r);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.keys.size(), 40u);
  EXPECT_EQ(device.asked, (std::vector<long>{30, 11}));
  scope->release();
}

// The caller's count is never passed, whether the device starts the next
// window at the key it was given or after it.
TEST(Split, NeverMoreThanTheCallerAsked) {
  // A device that starts after the key repeats nothing, so the extra item asked for is a real one:
  // for a count of 40 the second window brings 11 new items and one must be dropped. With 90 asked
  // of 65 the list simply ends first.
  const struct {
    bool starts_after_from;
    long count;
    int items;
    size_t expected;
  } cases[] = {
      {false, 40, 100, 40}, {true, 40, 100, 40}, {true, 31, 100, 31},
      {true, 61, 100, 61},  {true, 90, 65, 65},  {false, 90, 65, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.starts_after_from ? " after" : " at"));
    FakeDevice device(c.items);
    device.starts_after_from = c.starts_after_from;
    IScope* scope = NCommon::create_scope(nullptr);
    scope->set_count(c.count);
    Outcome r;
    run(device, scope, 30, nullptr, r);
    // Released before the ASSERTs, which leave the test at once when they fail.
    scope->release();
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.keys.size(), c.expected);
    for (size_t i = 0; i < r.keys.size(); ++i) EXPECT_EQ(r.keys[i], key_of(static_cast<int>(i)));
  }
}

// A request for a single id is never paged, and neither is a count that fits into one window: 30
// doesn't split, 31 does. Without a count the total is unknown, so the run pages. The window scope
// keeps the start key and takes the smaller of count and window size.
TEST(Split, WhenToPage) {
  IScope* scope = NCommon::create_scope(nullptr);
  bool present = true;
  long count = 5;
  EXPECT_TRUE(needs_split(nullptr, nullptr, 30, &present, &count));
  EXPECT_FALSE(present);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(needs_split("id", nullptr, 30, nullptr, nullptr));
  EXPECT_TRUE(needs_split(nullptr, scope, 30, nullptr, nullptr));
  scope->set_count(30);
  EXPECT_FALSE(needs_split(nullptr, scope, 30, &present, &count));
  EXPECT_TRUE(present);
  EXPECT_EQ(count, 30);
  scope->set_count(31);
  EXPECT_TRUE(needs_split(nullptr, scope, 30, nullptr, nullptr));
  scope->set_from("k0010");
  IScope* first = create_window_scope(scope, 30);
  EXPECT_STREQ(first->get_from(), "k0010");
  EXPECT_EQ(first->get_count(nullptr), 30);
  first->release();
  scope->set_count(12);
  first = create_window_scope(scope, 30);
  EXPECT_EQ(first->get_count(nullptr), 12);
  first->release();
  scope->release();
}

// The keyless item at index 40 falls in the second window, so 30 items have already been gathered
// when the run fails. A device that ignores the start key must be noticed at the second window, or
// the same items would come back forever.
TEST(Split, FailuresReleaseWhatWasGathered) {
  struct Case {
    const char* what;
    bool ignores_from;
    int keyless_at;
    long stop_at_call;
    long want;
  } cases[] = {
      {"observer stops", false, -1, 0, -670},
      {"item without key", false, 40, -1, -671},
      {"device ignores from", true, -1, -1, -600},
  };
  for (const Case& c : cases) {
    FakeDevice device(65);
    device.ignores_from = c.ignores_from;
    device.keyless_at = c.keyless_at;
    CSplitProgressHolder holder;
    Observer observer;
    observer.stop_at_call = c.stop_at_call;
    holder.set_observer(&observer);
    Outcome r;
    run(device, nullptr, 30, &holder, r);
    EXPECT_EQ(r.result, c.want) << c.what;
    EXPECT_EQ(r.out, nullptr) << c.what;
    if (c.ignores_from) {
      EXPECT_EQ(device.asked.size(), 2u) << c.what;
    }
  }
}

// The first window ends with k0029, which is then deleted. The next one starts at k0030, so its
// first item is new and must not be dropped as a repeat.
TEST(Split, LastKeyDeletedBetweenWindowsLosesNothing) {
  FakeDevice device(65);
  device.deletes_last_answered = true;
  Outcome r;
  run(device, nullptr, 30, nullptr, r);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.keys.size(), 65u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(r.keys[i], key_of(i));
}

}  // namespace
