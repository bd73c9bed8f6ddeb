// The request values and how they become elements of a request: a scope
// (window), a context text, filters and sort keys.
#pragma once

#include "NVxmiValues.h"
#include "frame_types.h"
#include "logged_serializer.h"

#include <IPmcStringBuffer.h>

#include <string>

namespace NVxmi::detail {

class CScope final : public IScope {
 public:
  const char* get_from() const override { return from_.narrow(); }
  const char* get_to() const override { return to_.narrow(); }
  long get_count(bool* present) const override {
    if (present) *present = count_.present();
    return count_.value();
  }
  void set_from(const char* from) override { from_.assign(from); }
  void set_to(const char* to) override { to_.assign(to); }
  void set_count(long count) override { count_.set(count); }
  bool is_specified() const override;
  void release() override { delete this; }
  const wchar_t* get_from_w() const override { return from_.wide(); }
  const wchar_t* get_to_w() const override { return to_.wide(); }
  void set_from_w(const wchar_t* from) override { from_.assign_wide(from); }
  void set_to_w(const wchar_t* to) override { to_.assign_wide(to); }

 private:
  ~CScope() override = default;
  CDualString from_;
  CDualString to_;
  COptionalLong count_;
};

class CValue final : public IValue {
 public:
  const char* get_name() const override { return name_.narrow(); }
  const char* get_value() const override { return value_.narrow(); }
  const wchar_t* get_value_w() const override { return value_.wide(); }
  void set_name(const char* name) override { name_.assign(name); }
  void set_value(const char* value) override { value_.assign(value); }
  void set_value_w(const wchar_t* value) override { value_.assign_wide(value); }
  void set_flag(bool flag) override { flag_ = flag; }
  bool get_flag() const override { return flag_; }
  void release() override { delete this; }

  // True when the name or the value is set (empty texts included).
  static bool has_value(const CValue& value) { return value.name_.is_set() || value.value_.is_set(); }

 private:
  ~CValue() override = default;
  bool flag_ = true;
  CDualString name_;
  CDualString value_;
};

class CStringValue final : public IStringValue {
 public:
  const char* get_value() const override { return value_.narrow(); }
  const wchar_t* get_value_w() const override { return value_.wide(); }
  void set_value(const char* value) override { value_.assign(value); }
  void set_value_w(const wchar_t* value) override { value_.assign_wide(value); }
  void release() override { delete this; }

 private:
  ~CStringValue() override = default;
  CDualString value_;
};

class CSortKey final : public ISortKey {
 public:
  void set_order(long order) override { order_ = order; }
  long get_order() const override { return order_; }
  void set_key(const char* key) override { key_.assign(key); }
  const char* get_key() const override { return key_.narrow(); }
  void release() override { delete this; }

 private:
  ~CSortKey() override = default;
  long order_ = 0;
  CDualString key_;
};

// The creators behind the exported factories: the new object, or null with
// -3 in *RESULT (may be null) when out of memory.
IScope* create_scope_object(long* result);
IValue* create_value_object(long* result);
IStringValue* create_string_value_object(long* result);
IFilter* create_filter_object(long* result);
ISortKey* create_sortkey_object(long* result);

// --------------------------------------------------------------- writers

// SCOPE as element NAME in NS with PREFIX (attributes from, to, count in
// that order); nothing when SCOPE is null or not specified.
void write_scope(CLoggedSerializer& out, const IScope* scope, const char* name, const std::string& ns,
                 const std::string& prefix);

// CONTEXT's text as the element "Context" in NS with PREFIX; nothing when
// CONTEXT is null.
void write_context(CLoggedSerializer& out, const IPmcStringBuffer<char>* context, const std::string& ns,
                   const std::string& prefix);

// One segment of an attribute path: its element name and, when it carries a
// predicate, the predicate's attribute name and value.
struct CPathSegment {
  std::string element;
  bool has_predicate = false;
  std::string attribute;
  std::string value;
};

// Removes the spaces and tabs that directly follow, then those that directly
// precede, position AT of TEXT; answers the position of that character then.
std::size_t trim_blanks_around(std::string& text, std::size_t at);
// Removes the quotes of a predicate "name = 'value'" (blanks around the
// first "=" removed); a text with "=" whose value is not quoted becomes
// empty; a text without "=" stays.
void strip_predicate_quotes(std::string& predicate);
// Parses SEGMENT into OUT; an empty segment leaves OUT's element as it was.
void parse_path_segment(const std::string& segment, CPathSegment& out);

// 0, or -2 when FILTER cannot be written faithfully: no path, an empty
// segment, or a predicate without "=" or with an unquoted value.
long check_filter(const IFilter* filter);
// 0, or -2 for a sort key without a key or with an empty segment.
long check_sortkey(const ISortKey* key);

// One filter: Inclusion or Exclusion (management namespace, "mgt") holding
// the path's elements in NS with PREFIX, the last one once per value.
// 0, or -3 when no position on the values can be made.
long write_filter(const IFilter& filter, const std::string& ns, const std::string& prefix, CLoggedSerializer& out);
// One sort key: mgt:SortKey with the attribute order, holding the key's
// segments nested in NS with PREFIX.  Always 0.
long write_sortkey(const ISortKey& key, const std::string& ns, const std::string& prefix, CLoggedSerializer& out);

// The namespace and prefix of a job-template filter path: "jtm" with the
// job-template management namespace when the text before the first "/" is
// "Versions" or "Owners", else "jt" with the job-template namespace.
struct CNamespace {
  std::string uri;
  std::string prefix;
};
CNamespace choose_jobtemplate_namespace(const char* path);

// The job-template document namespace ("jt") and the job-template
// management namespace ("jtm").
const std::string& jobtemplate_namespace();
const std::string& jobtemplate_management_namespace();

}  // namespace NVxmi::detail
