// The request values of the management-service client: the window of a list
// request (IScope), named values (IValue), filter values (IStringValue),
// filters (IFilter) and sort keys (ISortKey), and the progress interfaces of
// the paging objects.  Made by the factories of NVxmiCommon.h, empty; they
// belong to the caller until the caller pushes them into a list, which then
// ends them.  Plain data: nothing here locks.
//
// Narrow texts are UTF-8, wide texts wchar_t; a getter answers null while
// its member is unset, and setting a member from null unsets it.  The
// virtual operations are declared in the order callers rely on; do not
// reorder them.
#pragma once

#include <IPmcPtrList.h>

namespace NVxmi {

// Which window of a long list a request asks for.
class IScope {
 public:
  virtual const char* get_from() const = 0;           // 1
  virtual const char* get_to() const = 0;             // 2
  // 3: the count; *PRESENT (may be null) receives whether one was set.
  virtual long get_count(bool* present) const = 0;
  virtual void set_from(const char* from) = 0;        // 4
  virtual void set_to(const char* to) = 0;            // 5
  virtual void set_count(long count) = 0;             // 6: marks the count present
  // 7: from or to holds a non-empty text, or the count is present.
  virtual bool is_specified() const = 0;
  virtual void release() = 0;                         // 8
  virtual const wchar_t* get_from_w() const = 0;      // 9
  virtual const wchar_t* get_to_w() const = 0;        // 10
  virtual void set_from_w(const wchar_t* from) = 0;   // 11
  virtual void set_to_w(const wchar_t* to) = 0;       // 12

 protected:
  virtual ~IScope() = default;                        // 13
};

// A named value with a flag (true when made); the element of the value
// lists of job records.
class IValue {
 public:
  virtual const char* get_name() const = 0;           // 1
  virtual const char* get_value() const = 0;          // 2
  virtual const wchar_t* get_value_w() const = 0;     // 3
  virtual void set_name(const char* name) = 0;        // 4
  virtual void set_value(const char* value) = 0;      // 5
  virtual void set_value_w(const wchar_t* value) = 0; // 6
  virtual void set_flag(bool flag) = 0;               // 7
  virtual bool get_flag() const = 0;                  // 8
  virtual void release() = 0;                         // 9

 protected:
  virtual ~IValue() = default;                        // 10
};

// One value a filter compares with.
class IStringValue {
 public:
  virtual const char* get_value() const = 0;          // 1
  virtual const wchar_t* get_value_w() const = 0;     // 2
  virtual void set_value(const char* value) = 0;      // 3
  virtual void set_value_w(const wchar_t* value) = 0; // 4
  virtual void release() = 0;                         // 5

 protected:
  virtual ~IStringValue() = default;                  // 6
};

// One filter condition.  A filter is the list of its values (operations 1
// to 13 are the list's, on the values); a pushed value belongs to the
// filter, which releases it when it is removed or the filter released (14).
//
// The path names the attribute compared: segments separated by "/", each an
// element name with at most one predicate [@name='value'] (or "value").
class IFilter : public IPmcPtrList<IStringValue> {
 public:
  enum EKind : long { kInclusion = 0, kExclusion = 1 };  // any other value: Exclusion
  enum EOperator : long { kNone = 0, kEqual = 1, kGreaterThanEqual = 2, kLessThanEqual = 3, kLike = 4 };

  virtual void set_kind(long kind) = 0;               // 15
  virtual long get_kind() const = 0;                  // 16
  virtual void set_path(const char* path) = 0;        // 17
  virtual const char* get_path() const = 0;           // 18
  virtual void set_operator(long op) = 0;             // 19: other values than EOperator act as kNone
  virtual long get_operator() const = 0;              // 20

 protected:
  virtual ~IFilter() = default;                       // 21
};

// One sort criterion: an attribute path of plain segments separated by "/".
class ISortKey {
 public:
  virtual void set_order(long order) = 0;             // 1: 0 Ascending, other Descending
  virtual long get_order() const = 0;                 // 2
  virtual void set_key(const char* key) = 0;          // 3
  virtual const char* get_key() const = 0;            // 4
  virtual void release() = 0;                         // 5

 protected:
  virtual ~ISortKey() = default;                      // 6
};

// The caller's observer of a paging run.
class ISplitProgressObserver {
 public:
  // 1: COUNT items were just added to the result (0 for the final call of a
  // successful run); non-zero stops the run (its answer to the final call
  // is ignored).
  virtual long on_progress(unsigned long count) = 0;

 protected:
  ~ISplitProgressObserver() = default;
};

// Handed out by query_interface(kSplitProgressId) of the paging objects that
// report progress; stays the paging object's.
class ISplitProgress {
 public:
  // 1: registers OBSERVER (null removes it; not owned) and answers the one it
  // replaces.  Waits until a run in progress has ended.
  virtual ISplitProgressObserver* set_observer(ISplitProgressObserver* observer) = 0;

 protected:
  virtual ~ISplitProgress() = default;                // 2
};

inline constexpr const char kSplitProgressId[] = "BF775CF5-CBF2-457d-900E-E4B45E27C133";

}  // namespace NVxmi
