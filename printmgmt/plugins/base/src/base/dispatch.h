// The walks shared by the converters of the object classes (not installed).
//
// A converter walks its list from the head and hands each entry to a
// dispatcher of its class, which calls the entry's step, answers -1003 for
// a read-only property or returns 0 for an identifier the class does not
// declare; the first non-zero result ends the walk.
#pragma once

#include "CPmdObject.h"

namespace pmdbase {

// Walks the identifiers of a get; STEP(id) -> long.
template <class Step>
long walk_ids(IPmcPtrList<unsigned long>* ids, Step&& step) {
  CPmdListWalker<unsigned long> walk(ids);
  if (walk.result() != 0) return walk.result();
  while (unsigned long* id = walk.next()) {
    long rc = step(*id);
    if (rc != 0) return rc;
  }
  return 0;
}

// Walks the values of a set-result conversion; STEP(value) -> long.
template <class Step>
long walk_values(IPmcPtrList<IPmdObject::CProperty>* values, Step&& step) {
  CPmdListWalker<IPmdObject::CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (IPmdObject::CProperty* value = walk.next()) {
    long rc = step(*value);
    if (rc != 0) return rc;
  }
  return 0;
}

// How a set walk hands its lock wish up: the first converter of a class
// chain sets the caller's flag, the converters of derived kinds OR into it.
enum class LockHandOver { Set, Or };
// When the reset level and the lock wish reach the caller: also after a
// failing step, or only when the whole walk succeeded.
enum class HandOverWhen { Always, OnSuccess };

// Walks the values of a set; STEP(value, mode, lock) -> long gets a fresh
// reset mode and lock flag per entry.  The highest level and the OR of the
// flags of the successful steps go to the caller (the wait mode of a step
// is dropped).
template <class Step>
long walk_set(IPmcPtrList<IPmdObject::CProperty>* values, CPmdDeviceResetMode* mode, bool* lock,
              LockHandOver how, HandOverWhen when, Step&& step) {
  if (mode == nullptr || lock == nullptr) return -2;
  NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
  bool wish = false;
  long rc = walk_values(values, [&](IPmdObject::CProperty& value) {
    CPmdDeviceResetMode local;
    bool local_lock = false;
    long r = step(value, &local, &local_lock);
    if (r == 0) {
      if (local.level > level) level = local.level;
      wish = wish || local_lock;
    }
    return r;
  });
  if (rc == 0 || when == HandOverWhen::Always) {
    if (level > mode->level) mode->level = level;
    *lock = how == LockHandOver::Set ? wish : (*lock || wish);
  }
  return rc;
}

}  // namespace pmdbase
