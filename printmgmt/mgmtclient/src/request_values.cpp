/*
 * Makes the value objects a caller fills in and turns them into request elements. Filter and
 * sort-key paths are split at the slashes into nested elements; a filter's segments may also carry
 * a predicate, which is taken apart into an attribute name and value. The writers do not refuse a
 * malformed path themselves, so check_filter or check_sortkey belongs before the matching write.
 * Objects are ended through release(), and the creators answer null with -3 when memory runs out.
 */
#include "request_values.h"

#include "namespaces.h"
#include "ptr_list.h"

#include <fd/product.h>

#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

// A filter: its own fields and the list of its values, to which the list
// operations are forwarded.
class CFilter final : public IFilter {
 public:
  // Takes over the list: the destructor releases it, so the caller must not do so once the filter
  // exists.
  explicit CFilter(IPmcPtrList<IStringValue>* values) : values_(values) {}

  long add_head(IStringValue* v) override { return values_->add_head(v); }
  long add_tail(IStringValue* v) override { return values_->add_tail(v); }
  void remove_head() override { values_->remove_head(); }
  void remove_tail() override { values_->remove_tail(); }
  void remove_all() override { values_->remove_all(); }
  unsigned long get_count() const override { return values_->get_count(); }
  IPmcPosition* create_head_position(long* result) override { return values_->create_head_position(result); }
  void set_head_position(IPmcPosition* p) override { values_->set_head_position(p); }
  void destroy_position(IPmcPosition* p) override { values_->destroy_position(p); }
  IStringValue* get_data(IPmcPosition* p) const override { return values_->get_data(p); }
  void get_next(IPmcPosition* p) const override { values_->get_next(p); }
  void remove_at(IPmcPosition* p) override { values_->remove_at(p); }
  const IPmcElementPolicy<IStringValue>* get_duplicator() const override { return values_->get_duplicator(); }
  void release() override { delete this; }

  void set_kind(long kind) override { kind_ = kind; }
  long get_kind() const override { return kind_; }
  void set_path(const char* path) override { path_.assign(path); }
  const char* get_path() const override { return path_.narrow(); }
  void set_operator(long op) override { operator_ = op; }
  long get_operator() const override { return operator_; }

 private:
  // Private, so that a filter can be ended only through release(), which ends its value list too.
  ~CFilter() override { values_->release(); }
  IPmcPtrList<IStringValue>* values_;
  long kind_ = 0;
  CDualString path_;
  long operator_ = 0;
};

// operation_frame.h declares the same template in the enclosing namespace; including it here would
// make the unqualified calls below ambiguous.
template <class T>
T* made(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Gives at least one segment, which write_filter needs when it takes the last one. "A/B" gives A
// and B, "A//B" gives A, an empty segment and B, and an empty path gives one empty segment; the
// check functions refuse empty segments.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return segments;
    start = slash + 1;
  }
}

// Indexed by the filter's operator, so the order matters. Entry 0 is null, and write_filter admits
// only 1 to 4 before indexing.
const char* kExtents[] = {nullptr, "Equal", "GreaterThanEqual", "LessThanEqual", "Like"};

}  // namespace

bool CScope::is_specified() const {
  const char* from = from_.narrow();
  const char* to = to_.narrow();
  // Empty texts do not make a scope specified, whereas a count does so by being present, whatever
  // its value.
  return (from && *from) || (to && *to) || count_.present();
}

IScope* create_scope_object(long* result) { return made<IScope>(new (std::nothrow) CScope, result); }
IValue* create_value_object(long* result) { return made<IValue>(new (std::nothrow) CValue, result); }
IStringValue* create_string_value_object(long* result) {
  return made<IStringValue>(new (std::nothrow) CStringValue, result);
}
ISortKey* create_sortkey_object(long* result) { return made<ISortKey>(new (std::nothrow) CSortKey, result); }

IFilter* create_filter_object(long* result) {
  IPmcPtrList<IStringValue>* values = create_release_list<IStringValue>();
  IFilter* filter = values ? new (std::nothrow) CFilter(values) : nullptr;
  // Without a filter nothing owns the list yet, so it has to be released here.
  if (!filter && values) values->release();
  return made(filter, result);
}

// ----------------------------------------------------------------- writers

void write_scope(CLoggedSerializer& out, const IScope* scope, const char* name, const std::string& ns,
                 const std::string& prefix) {
  if (!scope || !scope->is_specified()) return;
  out.StartElement(name, ns.c_str(), "NONE", prefix.c_str());
  // Once one field has made the scope specified, from and to need only be non-null: an empty text
  // beside a filled one still becomes an attribute.
  if (const char* from = scope->get_from()) out.SoapAttribute("from", "", from, "");
  if (const char* to = scope->get_to()) out.SoapAttribute("to", "", to, "");
  bool present = false;
  long count = scope->get_count(&present);
  if (present) out.SoapAttribute("count", "", std::to_string(count).c_str(), "");
  out.EndElement();
}

void write_context(CLoggedSerializer& out, const IPmcStringBuffer<char>* context, const std::string& ns,
                   const std::string& prefix) {
  if (!context) return;
  out.StartElement("Context", ns.c_str(), "NONE", prefix.c_str());
  std::string text(context->c_str() ? context->c_str() : "", context->length());
  out.WriteString(text.c_str());
  out.EndElement();
}

// For "a = b" with position 2 the text becomes "a=b" and the answer is 1. Only blanks removed in
// front move the character, so only that loop lowers the position.
std::size_t trim_blanks_around(std::string& text, std::size_t at) {
  // A failed find (npos) also lands here and comes back unchanged.
  if (at >= text.size()) return at;
  std::size_t after = at + 1;
  while (after < text.size() && is_blank(text[after])) text.erase(after, 1);
  while (at > 0 && is_blank(text[at - 1])) {
    text.erase(at - 1, 1);
    --at;
  }
  return at;
}

void strip_predicate_quotes(std::string& predicate) {
  std::size_t equals = predicate.find('=');
  if (equals == std::string::npos) return;
  equals = trim_blanks_around(predicate, equals);
  char quote = predicate.find('\'', equals) != std::string::npos ? '\'' : '"';
  std::size_t value = equals + 1;
  // The size test demands two separate quote characters, so that a lone quote is not taken as both
  // the opening and the closing one.
  if (value < predicate.size() && predicate[value] == quote && predicate.size() >= value + 2 &&
      predicate.back() == quote) {
    // The closing quote goes first; erasing the opening one would shift the end of the text.
    predicate.erase(predicate.size() - 1);
    predicate.erase(value, 1);
  } else {
    predicate.clear();
  }
}

// Works on a copy, removing blanks step by step. "Owner [ @ id = 'a b' ]" becomes "Owner[@id = 'a
// b']", the predicate is "id = 'a b'" and then "id=a b", so the element is Owner, the attribute id
// and the value "a b". Blanks inside the quotes stay.
void parse_path_segment(const std::string& segment, CPathSegment& out) {
  out.has_predicate = false;
  out.attribute.clear();
  out.value.clear();
  if (segment.empty()) return;
  std::string text = segment;
  std::size_t open = text.find('[');
  if (open != std::string::npos) open = trim_blanks_around(text, open);
  std::size_t close = text.rfind(']');
  // Without an opening bracket followed by "@" and a later closing bracket, the text is no
  // predicate and serves whole as the element name.
  if (open == std::string::npos || open + 1 >= text.size() || text[open + 1] != '@' ||
      close == std::string::npos || close < open) {
    out.element = text;
    return;
  }
  out.element = text.substr(0, open);
  std::size_t at = open + 1;
  while (at + 1 < text.size() && is_blank(text[at + 1])) text.erase(at + 1, 1);
  // The bracket is searched for again because erasing blanks after the "@" has moved it.
  close = trim_blanks_around(text, text.rfind(']'));
  std::string predicate = text.substr(at + 1, close - at - 1);
  strip_predicate_quotes(predicate);
  out.has_predicate = true;
  std::size_t equals = predicate.find('=');
  if (equals != std::string::npos) {
    out.attribute = predicate.substr(0, equals);
    out.value = predicate.substr(equals + 1);
  }
}

// A predicate lacking its "=" or its quotes leaves parse_path_segment with an empty attribute
// name, and that is how it is recognised here. A segment that is only a predicate is caught by its
// empty element name.
long check_filter(const IFilter* filter) {
  if (!filter || !filter->get_path()) return -2;
  for (const std::string& segment : split_path(filter->get_path())) {
    if (segment.empty()) return -2;
    CPathSegment parsed;
    parse_path_segment(segment, parsed);
    if (parsed.element.empty()) return -2;
    if (parsed.has_predicate && parsed.attribute.empty()) return -2;
  }
  return 0;
}

long check_sortkey(const ISortKey* key) {
  if (!key || !key->get_key()) return -2;
  // Sort-key segments are written as plain element names, so no predicate is parsed here.
  for (const std::string& segment : split_path(key->get_key()))
    if (segment.empty()) return -2;
  return 0;
}

// With the path "A/B[@id='1']" and the values x and y, the Inclusion or Exclusion holds one A with
// two B elements, each with id "1", containing x and y. A filter without values writes A but no B.
long write_filter(const IFilter& filter, const std::string& ns, const std::string& prefix, CLoggedSerializer& out) {
  const std::string mgt = management_namespace();
  out.StartElement(filter.get_kind() == 0 ? "Inclusion" : "Exclusion", mgt.c_str(), "NONE", "mgt");
  long op = filter.get_operator();
  if (op >= 1 && op <= 4) out.SoapAttribute("extent", "", kExtents[op], "");
  const char* path = filter.get_path();
  std::vector<std::string> segments = split_path(path ? path : "");
  CPathSegment segment;
  segment.element = path ? path : "";
  // The outer segments stay open until the values are written; the loop near the end closes the
  // same number of them.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    parse_path_segment(segments[i], segment);
    out.StartElement(segment.element.c_str(), ns.c_str(), "NONE", prefix.c_str());
    if (segment.has_predicate)
      out.SoapAttribute(segment.attribute.c_str(), ns.c_str(), segment.value.c_str(), prefix.c_str());
  }
  parse_path_segment(segments.back(), segment);
  // Making and ending a position are non-const operations of the list interface, though the values
  // are only read here.
  auto& values = const_cast<IFilter&>(filter);
  long result = 0;
  IPmcPosition* at = values.create_head_position(&result);
  if (!at) return -3;
  for (IStringValue* value; (value = values.get_data(at)) != nullptr; values.get_next(at)) {
    out.StartElement(segment.element.c_str(), ns.c_str(), "NONE", prefix.c_str());
    if (segment.has_predicate)
      out.SoapAttribute(segment.attribute.c_str(), ns.c_str(), segment.value.c_str(), prefix.c_str());
    const char* text = value->get_value();
    out.WriteString(text ? text : "");
    out.EndElement();
  }
  values.destroy_position(at);
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) out.EndElement();
  out.EndElement();
  return 0;
}

// The key "A/B" becomes SortKey holding A holding an empty B: the nesting alone names the field.
// Any order other than 0 is written as Descending.
long write_sortkey(const ISortKey& key, const std::string& ns, const std::string& prefix, CLoggedSerializer& out) {
  out.StartElement("SortKey", management_namespace().c_str(), "NONE", "mgt");
  out.SoapAttribute("order", "", key.get_order() == 0 ? "Ascending" : "Descending", "");
  const char* text = key.get_key();
  std::vector<std::string> segments = split_path(text ? text : "");
  for (const std::string& segment : segments) out.StartElement(segment.c_str(), ns.c_str(), "NONE", prefix.c_str());
  for (std::size_t i = 0; i < segments.size(); ++i) out.EndElement();
  out.EndElement();
  return 0;
}

// Built on the first call and kept until the process ends, so callers may hold on to the
// reference.
const std::string& jobtemplate_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2003/12/vxm/jobTemplate");
  return ns;
}

const std::string& jobtemplate_management_namespace() {
  static const std::string ns = interface_namespace("jobTemplate");
  return ns;
}

CNamespace choose_jobtemplate_namespace(const char* path) {
  std::string text = path ? path : "";
  std::size_t slash = text.find('/');
  // Only a first segment followed by a slash is examined: "Owners/Name" selects jtm, while
  // "Owners" alone selects jt.
  if (slash != std::string::npos) {
    std::string first = text.substr(0, slash);
    if (first == "Versions" || first == "Owners") return {jobtemplate_management_namespace(), "jtm"};
  }
  return {jobtemplate_namespace(), "jt"};
}

}  // namespace NVxmi::detail
