// Small types every unit of the client uses: the timed log scope of an
// operation, the scope holder of an object lock, the release holder, the
// two-view text member of records and the optional values of requests.
//
// No COM apartment exists on this platform: the XML layer needs no
// per-thread initialisation, so the apartment scope of a parse is empty.
#pragma once

#include <CPmcCriticalSection.h>
#include <pmcJournal.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace NVxmi::detail {

// The log category of the whole client.
inline constexpr const char kCategory[] = "vxmi";

// Logs "[method] begin" now and "[method] end, time = N msec" when it ends,
// both at trace level in the client's category.
class CLogScope {
 public:
  explicit CLogScope(const char* method);
  ~CLogScope();
  CLogScope(const CLogScope&) = delete;
  CLogScope& operator=(const CLogScope&) = delete;

 private:
  const char* method_;
  std::chrono::steady_clock::time_point start_;
};

// Holds a critical section from construction to the end of the scope.
class CCriticalSectionLock {
 public:
  explicit CCriticalSectionLock(CPmcCriticalSection& section) : section_(section) { section_.enter(); }
  ~CCriticalSectionLock() { section_.leave(); }
  CCriticalSectionLock(const CCriticalSectionLock&) = delete;
  CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

 private:
  CPmcCriticalSection& section_;
};

// Marks the extent of one response parse.  The XML layer needs no
// per-thread set-up here, so it does nothing.
class CComInitScope {
 public:
  CComInitScope() = default;
  CComInitScope(const CComInitScope&) = delete;
  CComInitScope& operator=(const CComInitScope&) = delete;
  bool succeeded() const { return true; }
};

// Calls release() on the object it holds (if any) when the scope ends.
template <class T>
class CAutoRelease {
 public:
  CAutoRelease() = default;
  explicit CAutoRelease(T* p) : p_(p) {}
  ~CAutoRelease() { reset(); }
  CAutoRelease(const CAutoRelease&) = delete;
  CAutoRelease& operator=(const CAutoRelease&) = delete;

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives the object up without releasing it.
  T* detach() { return std::exchange(p_, nullptr); }
  void reset(T* p = nullptr) {
    if (p_) p_->release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

// A text member of a record with two views: the wide text (wchar_t) and the
// narrow text (UTF-8) made from it.  Copies share one immutable holder.
// Unset, both views are null.  Assigning null unsets; a narrow text that is
// not UTF-8 has no wide view and keeps its narrow view as given (a request
// refuses to carry it); a wide character with no UTF-8 form leaves the
// narrow view null.  Throws nothing: lack of memory leaves
// the member unset.
class CDualString {
 public:
  CDualString() = default;

  void assign(const char* text) noexcept;
  void assign_wide(const wchar_t* text) noexcept;
  void clear() noexcept { holder_.reset(); }

  bool is_set() const { return holder_ != nullptr; }
  const char* narrow() const { return holder_ && holder_->narrow_ok ? holder_->narrow.c_str() : nullptr; }
  const wchar_t* wide() const { return holder_ && holder_->wide_ok ? holder_->wide.c_str() : nullptr; }

 private:
  struct Holder {
    std::wstring wide;
    std::string narrow;
    bool wide_ok = false;
    bool narrow_ok = false;
  };
  std::shared_ptr<const Holder> holder_;
};

// A request value that is written only when present.
template <class T>
class COptional {
 public:
  bool present() const { return present_; }
  const T& value() const { return value_; }
  void set(T value) {
    value_ = std::move(value);
    present_ = true;
  }
  void reset() {
    value_ = T();
    present_ = false;
  }

 private:
  T value_{};
  bool present_ = false;
};

using COptionalLong = COptional<long>;
using COptionalString = COptional<std::string>;

// Two texts of which at most one is present (a password given in the clear
// or encrypted): setting one drops the other; null changes nothing.
class COptionalStringPair {
 public:
  void set_first(const char* text) { set(text, first_, second_); }
  void set_second(const char* text) { set(text, second_, first_); }
  const char* first() const { return first_.present() ? first_.value().c_str() : nullptr; }
  const char* second() const { return second_.present() ? second_.value().c_str() : nullptr; }

 private:
  static void set(const char* text, COptionalString& mine, COptionalString& other) {
    if (!text) return;
    mine.set(text);
    other.reset();
  }
  COptionalString first_;
  COptionalString second_;
};

}  // namespace NVxmi::detail
