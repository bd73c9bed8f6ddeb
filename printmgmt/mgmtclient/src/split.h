// Paging: a list operation read in windows of a fixed number of items, each
// window starting at the key where the previous one ended, joined into one
// result list; with a progress holder, an observer hears each window and
// may stop the run.
#pragma once

#include "NVxmiValues.h"

#include <CPmcReadWriteLock.h>
#include <IPmcPtrList.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_set>

namespace NVxmi::detail {

// The observer of the paging objects that report progress, behind their
// ISplitProgress.
class CSplitProgressHolder final : public ISplitProgress {
 public:
  CSplitProgressHolder() = default;
  // Waits for a run in progress.
  ~CSplitProgressHolder() override {
    lock_.write_lock();
    lock_.write_unlock();
  }
  CSplitProgressHolder(const CSplitProgressHolder&) = delete;
  CSplitProgressHolder& operator=(const CSplitProgressHolder&) = delete;

  ISplitProgressObserver* set_observer(ISplitProgressObserver* observer) override {
    lock_.write_lock();
    ISplitProgressObserver* old = observer_;
    observer_ = observer;
    lock_.write_unlock();
    return old;
  }

  void read_lock() { lock_.read_lock(); }
  void read_unlock() { lock_.read_unlock(); }
  // Read while the read lock is held.
  ISplitProgressObserver* get_observer() const { return observer_; }

  // query_interface of a paging object: the holder for kSplitProgressId.
  // True when ID named it (*OUT then written when OUT is not null).
  bool answer(const char* id, void** out, long& result) {
    if (!id || std::strcmp(id, kSplitProgressId) != 0) return false;
    if (!out) {
      result = -2;
      return true;
    }
    *out = static_cast<ISplitProgress*>(this);
    result = 0;
    return true;
  }

 private:
  CPmcReadWriteLock lock_;
  ISplitProgressObserver* observer_ = nullptr;
};

// Whether a call is paged: not when IDENTIFIER (a key naming one item) is
// given; always without a scope; otherwise unless the scope's count is
// present and not greater than CHUNK.  *PRESENT and *COUNT (may be null)
// receive the scope's count (false and 0 without a scope).
bool needs_split(const char* identifier, const IScope* scope, unsigned long chunk, bool* present, long* count);

// The scope of the first window: the caller's from and to, and the count
// CHUNK or the caller's count when that is present and smaller.  Null when
// out of memory.
IScope* create_window_scope(const IScope* scope, unsigned long chunk);

// Items that lists copy (texts) rather than take over (objects).
template <class Item>
inline constexpr bool kCopiedItem = std::is_same_v<Item, const char> || std::is_same_v<Item, const wchar_t>;

// One paging run.  WINDOW(IScope* window, IPmcPtrList<Item>** list) reads one
// window with the plain operation; KEY(Item*) gives an item's key.  Items
// are objects, moved from the window's list into RESULT, or texts, which
// RESULT copies.
//
// The run ends when a window brings nothing new.  The first item of a later
// window is skipped only when its key is the last key taken (the window
// started there); an item whose key the run already took means that the
// device ignored "from", and the run ends with -600 rather than loop.  With
// a count in the caller's scope the run ends once the result holds that many
// items, and never holds more, whether the device starts a window at the
// given key or after it.  -671 for an item without a key, -670 when the observer
// stops the run; on any failure everything gathered is released and *OUT is
// not written.
template <class Item, class Window, class Key>
long run_split(const IScope* caller_scope, unsigned long chunk, CSplitProgressHolder* holder,
               IPmcPtrList<Item>* result, Window&& window, Key&& key, IPmcPtrList<Item>** out) {
  IScope* scope = result ? create_window_scope(caller_scope, chunk) : nullptr;
  if (!scope) {
    if (result) result->release();
    return -3;
  }
  bool count_present = false;
  long wanted = caller_scope ? caller_scope->get_count(&count_present) : 0;

  struct Held {
    CSplitProgressHolder* holder;
    IScope* scope;
    IPmcPtrList<Item>* result;
    ~Held() {
      if (result) result->release();
      scope->release();
      if (holder) holder->read_unlock();
    }
  } held{holder, scope, result};
  if (holder) holder->read_lock();
  ISplitProgressObserver* observer = holder ? holder->get_observer() : nullptr;

  std::unordered_set<std::string> taken;
  std::string last_key;
  bool first_window = true;
  for (;;) {
    IPmcPtrList<Item>* list = nullptr;
    if (long r = window(scope, &list); r != 0) return r;
    if (!list) return -3;
    struct ListHolder {
      IPmcPtrList<Item>* list;
      IPmcPosition* at = nullptr;
      ~ListHolder() {
        if (at) list->destroy_position(at);
        list->release();
      }
    } window_list{list};
    long r = 0;
    window_list.at = list->create_head_position(&r);
    if (!window_list.at) return -3;
    if (!first_window) {
      Item* head = list->get_data(window_list.at);
      const char* head_key = head ? key(head) : nullptr;
      if (head_key && last_key == head_key) list->get_next(window_list.at);
    }
    unsigned long moved = 0;
    while (Item* item = list->get_data(window_list.at)) {
      // Never more than the caller asked for: a device that starts the next
      // window after the given key, not at it, answers one item more than
      // the window's count leaves room for.
      if (count_present && static_cast<long>(result->get_count()) >= wanted) break;
      const char* item_key = key(item);
      if (!item_key) return -671;
      if (!taken.insert(item_key).second) return -600;
      last_key = item_key;
      list->remove_at(window_list.at);
      long added = result->add_tail(item);
      // A text list stores its own copy: the window's copy is freed; an
      // object moves, unless the result could not take it.
      if (added != 0 || kCopiedItem<Item>) list->get_duplicator()->dispose(item);
      if (added != 0) return added;
      ++moved;
    }
    first_window = false;
    if (moved == 0) break;
    if (observer && observer->on_progress(moved) != 0) return -670;
    scope->set_from(last_key.c_str());
    if (count_present) {
      long have = static_cast<long>(result->get_count());
      if (have >= wanted) break;
      if (have + static_cast<long>(chunk) >= wanted) scope->set_count(wanted - have + 1);
    }
  }
  if (observer) observer->on_progress(0);
  *out = result;
  held.result = nullptr;
  return 0;
}

}  // namespace NVxmi::detail
