// Request values: their factories and lists, how scopes, contexts, filters
// and sort keys are written into a request (checked with XPath on the
// serialized body), the attribute-path parser and the job-template
// namespace choice.
#include "NVxmiCommon.h"
#include "body_xpath.h"
#include "request_writer.h"
#include "namespaces.h"
#include "request_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace NVxmi;
using namespace NVxmi::detail;
using qvvxmi_test::Body;
using qvvxmi_test::written;

// Each test builds a request value through its NCommon factory, fills it through its setters, and
// passes it to a write function through body_of, which returns the serialized body for XPath
// queries. Checks that need no body call check_filter, check_sortkey, parse_path_segment or
// choose_jobtemplate_namespace directly. Factory objects end by release(), not delete, so Owned
// holds them with a deleter that calls it. An object added to a list belongs to that list and must
// not be put in an Owned as well.
template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

const std::string& jt() { return jobtemplate_namespace(); }

// Runs the callback against a serializer and binds the prefixes the XPath queries use. XPath
// matches on the namespace URI, so "mgt" here need not be the prefix that the writer chose.
Body body_of(const std::function<void(CLoggedSerializer&)>& write) {
  return Body(written(jt(), "jt", write), {{"jt", jt()}, {"mgt", management_namespace()}});
}

const std::string kOp = "/soapEnv:Envelope/soapEnv:Body/jt:Op";

// Returns a raw pointer that the caller has to own, either by an Owned or by adding it to a list.
// The string values go to the filter and are released with it.
IFilter* filter(long kind, long op, const char* path, const std::vector<const char*>& values) {
  IFilter* f = NCommon::create_filter(nullptr);
  f->set_kind(kind);
  f->set_operator(op);
  f->set_path(path);
  for (const char* v : values) {
    IStringValue* value = NCommon::create_string_value(nullptr);
    value->set_value(v);
    // A fatal ASSERT_EQ cannot be used here, because it returns without a value and this function
    // returns a pointer.
    EXPECT_EQ(f->add_tail(value), 0);
  }
  return f;
}

// An empty "from" on its own does not make a scope specified, so no element is written. Once
// another field is set, that same empty text appears as "from=", while a null one is left out: "",
// "z" and 3 give "from=;to=z;count=3;".
TEST(RequestValues, ScopeAttributesInOrder) {
  struct Case {
    const char* from;
    const char* to;
    // Tells a count never set from one set to 0: the first writes no attribute, the second writes
    // count=0.
    bool count_set;
    long count;
    const char* want;  // the Scope element's attributes "name=value;..." or "<absent>"
  } cases[] = {
      {"", nullptr, false, 0, "<absent>"},
      {nullptr, nullptr, false, 0, "<absent>"},
      {nullptr, nullptr, true, 0, "count=0;"},
      {nullptr, nullptr, true, -5, "count=-5;"},
      {"11", nullptr, true, 10, "from=11;count=10;"},
      {nullptr, "z", false, 0, "to=z;"},
      {"", "z", true, 3, "from=;to=z;count=3;"},
  };
  for (const Case& c : cases) {
    Owned<IScope> scope(NCommon::create_scope(nullptr));
    scope->set_from(c.from);
    scope->set_to(c.to);
    if (c.count_set) scope->set_count(c.count);
    Body body = body_of([&](CLoggedSerializer& out) { write_scope(out, scope.get(), "Scope", jt(), "jt"); });
    fd::xml::Node element = body.node(kOp + "/jt:Scope");
    std::string got = element ? std::string() : "<absent>";
    if (element) {
      // The attributes are joined in document order, so the comparison fixes their order as well
      // as their values. Namespace declarations can show up as attributes too and are skipped by
      // their "xmlns" start.
      for (fd::xml::Node a : element.attributes())
        if (a.nodeName().rfind("xmlns", 0) != 0) got += a.nodeName() + "=" + a.nodeValue() + ";";
    }
    EXPECT_EQ(got, c.want) << (c.from ? c.from : "null") << " " << (c.to ? c.to : "null") << " " << c.count;
  }
}

TEST(RequestValues, ScopeFromClearedByNull) {
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  scope->set_from("a");
  scope->set_to("b");
  scope->set_from(nullptr);
  EXPECT_EQ(scope->get_from(), nullptr);
  // Clearing "from" leaves "to" in place, which is enough to keep the scope specified.
  EXPECT_TRUE(scope->is_specified());
  // The wide setter and the narrow getter share one text: U+00E9 comes back as its two UTF-8
  // bytes, C3 A9.
  scope->set_to_w(L"\u00e9");
  EXPECT_STREQ(scope->get_to(), "\xc3\xa9");
  // Starts as true so that the check below passes only if get_count itself writes false.
  bool present = true;
  EXPECT_EQ(scope->get_count(&present), 0);
  EXPECT_FALSE(present);
}

// A context object without text still writes an empty element; only a null pointer leaves the
// element out.
TEST(RequestValues, ContextElement) {
  Owned<IPmcStringBuffer<char>> context(NCommon::create_context(nullptr));
  Body empty = body_of([&](CLoggedSerializer& out) { write_context(out, context.get(), jt(), "jt"); });
  EXPECT_EQ(empty.count(kOp + "/jt:Context"), 1);
  EXPECT_EQ(empty.text(kOp + "/jt:Context"), "");
  context->assign("page-2");
  Body full = body_of([&](CLoggedSerializer& out) { write_context(out, context.get(), jt(), "jt"); });
  EXPECT_EQ(full.text(kOp + "/jt:Context"), "page-2");
  Body none = body_of([&](CLoggedSerializer& out) { write_context(out, nullptr, jt(), "jt"); });
  EXPECT_EQ(none.count(kOp + "/jt:Context"), 0);
}

// The steps before the last are written once as nested elements, and the last step is repeated for
// each value. Here A and B appear once, B carries k="v", and C appears twice with "x" and "y".
// Without values no C is written, but A, B and the attribute still are.
TEST(RequestValues, FilterWorkedExample) {
  Owned<IFilter> f(filter(0, 1, "A/B[@k='v']/C", {"x", "y"}));
  ASSERT_EQ(check_filter(f.get()), 0);
  Body body = body_of([&](CLoggedSerializer& out) { EXPECT_EQ(write_filter(*f, jt(), "jt", out), 0); });
  ASSERT_TRUE(body.loaded());
  const std::string inclusion = kOp + "/mgt:Inclusion";
  EXPECT_EQ(body.count(inclusion), 1);
  EXPECT_EQ(body.text(inclusion + "/@extent"), "Equal");
  EXPECT_EQ(body.count(inclusion + "/*"), 1);
  EXPECT_EQ(body.text(inclusion + "/jt:A/jt:B/@jt:k"), "v");
  EXPECT_EQ(body.count(inclusion + "/jt:A/jt:B/jt:C"), 2);
  EXPECT_EQ(body.text(inclusion + "/jt:A/jt:B/jt:C[1]"), "x");
  EXPECT_EQ(body.text(inclusion + "/jt:A/jt:B/jt:C[2]"), "y");

  Owned<IFilter> g(filter(1, 0, "A/B[@k='v']/C", {}));
  Body other = body_of([&](CLoggedSerializer& out) { EXPECT_EQ(write_filter(*g, jt(), "jt", out), 0); });
  const std::string exclusion = kOp + "/mgt:Exclusion";
  EXPECT_EQ(other.count(exclusion), 1);
  EXPECT_EQ(other.count(exclusion + "/@extent"), 0);
  EXPECT_EQ(other.text(exclusion + "/jt:A/jt:B/@jt:k"), "v");
  EXPECT_EQ(other.count(exclusion + "/jt:A/jt:B/*"), 0);
}

// Operators 1 to 4 give Equal, GreaterThanEqual, LessThanEqual and Like; 0, 5 and -1 write no
// extent and are not errors. Kind 0 gives Inclusion, while both 1 and 7 give Exclusion.
TEST(RequestValues, FilterKindsOperatorsAndLeafPredicates) {
  struct Case {
    long kind;
    long op;
    const char* element;
    const char* extent;
  } cases[] = {
      {0, 0, "Inclusion", "<absent>"}, {0, 5, "Inclusion", "<absent>"},        {0, -1, "Inclusion", "<absent>"},
      {7, 2, "Exclusion", "GreaterThanEqual"}, {1, 3, "Exclusion", "LessThanEqual"}, {0, 4, "Inclusion", "Like"},
  };
  for (const Case& c : cases) {
    Owned<IFilter> f(filter(c.kind, c.op, "Name[ @lang = \"en\" ]", {"p", "q"}));
    ASSERT_EQ(check_filter(f.get()), 0);
    Body body = body_of([&](CLoggedSerializer& out) { write_filter(*f, jt(), "jt", out); });
    const std::string outer = kOp + "/mgt:" + c.element;
    EXPECT_EQ(body.text(outer + "/@extent"), c.extent) << c.kind << " " << c.op;
    // No "/": one leaf per value right inside, each carrying the predicate.
    EXPECT_EQ(body.count(outer + "/jt:Name"), 2);
    EXPECT_EQ(body.count(outer + "/jt:Name[@jt:lang='en']"), 2);
  }
}

// A bracket part that starts with "@" and is closed counts as a predicate even when its inside is
// malformed: B[@k] sets has_predicate but leaves attribute and value empty. Without the "@" or the
// closing bracket, the whole text stays the element name.
TEST(RequestValues, PathSegments) {
  struct Case {
    const char* segment;
    const char* element;
    bool predicate;
    const char* attribute;
    const char* value;
  } cases[] = {
      {"B[@k='v']", "B", true, "k", "v"},
      {"B  [ @ k = 'v' ] ", "B", true, "k", "v"},
      {"B[@k='a b']", "B", true, "k", "a b"},
      {"B[@k=\"v\"]", "B", true, "k", "v"},
      {"B[@k='v']tail", "B", true, "k", "v"},
      {"B[@k]", "B", true, "", ""},
      {"B[@k=v]", "B", true, "", ""},
      {"B[@k='v]", "B", true, "", ""},
      {"Plain", "Plain", false, "", ""},
      {"B[k='v']", "B[k='v']", false, "", ""},
      {"B[@k='v'", "B[@k='v'", false, "", ""},
      {"", "kept", false, "", ""},
  };
  for (const Case& c : cases) {
    CPathSegment out;
    // Filled beforehand to show that an empty segment leaves the element untouched instead of
    // clearing it.
    out.element = "kept";
    parse_path_segment(c.segment, out);
    EXPECT_EQ(out.element, c.element) << c.segment;
    EXPECT_EQ(out.has_predicate, c.predicate) << c.segment;
    EXPECT_EQ(out.attribute, c.attribute) << c.segment;
    EXPECT_EQ(out.value, c.value) << c.segment;
  }
}

// Empty steps (a leading, trailing or doubled "/") and predicates without a quoted value are
// refused with -2, as are a null path and a null filter.
TEST(RequestValues, FiltersThatCannotBeWrittenAreRefused) {
  struct Case {
    const char* path;
    long want;
  } cases[] = {
      {"A/B[@k='v']/C", 0}, {"A", 0},    {nullptr, -2},     {"A//B", -2},
      {"/A", -2},           {"A/", -2},  {"A/B[@k]/C", -2}, {"B[@k=v]", -2},
  };
  for (const Case& c : cases) {
    Owned<IFilter> f(filter(0, 0, c.path, {"x"}));
    EXPECT_EQ(check_filter(f.get()), c.want) << (c.path ? c.path : "null");
  }
  EXPECT_EQ(check_filter(nullptr), -2);
}

TEST(RequestValues, SortKey) {
  Owned<ISortKey> key(NCommon::create_sortkey(nullptr));
  key->set_key("A/B");
  key->set_order(1);
  ASSERT_EQ(check_sortkey(key.get()), 0);
  Body body = body_of([&](CLoggedSerializer& out) { EXPECT_EQ(write_sortkey(*key, jt(), "jt", out), 0); });
  EXPECT_EQ(body.text(kOp + "/mgt:SortKey/@order"), "Descending");
  EXPECT_EQ(body.count(kOp + "/mgt:SortKey/jt:A/jt:B"), 1);
  // node() also matches text, so this proves that the last step is wholly empty: a sort key names
  // an element and has no value to put in it.
  EXPECT_EQ(body.count(kOp + "/mgt:SortKey/jt:A/jt:B/node()"), 0);
  key->set_order(0);
  Body ascending = body_of([&](CLoggedSerializer& out) { write_sortkey(*key, jt(), "jt", out); });
  EXPECT_EQ(ascending.text(kOp + "/mgt:SortKey/@order"), "Ascending");
  key->set_key(nullptr);
  EXPECT_EQ(check_sortkey(key.get()), -2);
}

// The choice depends on the first step, is case-sensitive and needs a further step after it:
// "Versions/Version" gives jtm, but "Versions", "versions/x" and "A/Versions/x" give jt.
TEST(RequestValues, JobTemplateNamespaceOfAPath) {
  const std::string jtm = jobtemplate_management_namespace();
  struct Case {
    const char* path;
    const char* prefix;
  } cases[] = {{"Versions/Version", "jtm"}, {"Owners/UserID", "jtm"}, {"Versions", "jt"},
               {"versions/x", "jt"},        {"A/Versions/x", "jt"},   {nullptr, "jt"}};
  for (const Case& c : cases) {
    CNamespace chosen = choose_jobtemplate_namespace(c.path);
    EXPECT_EQ(chosen.prefix, c.prefix) << (c.path ? c.path : "null");
    EXPECT_EQ(chosen.uri, chosen.prefix == "jtm" ? jtm : jt());
  }
  // If the two URIs were equal, the URI check in the loop could not tell a right choice from a
  // wrong one.
  EXPECT_NE(jtm, jt());
}

// A filter value that counts its releases.
class CountedValue final : public IStringValue {
 public:
  // Keeps a reference to the caller's counter, which must outlive the value.
  explicit CountedValue(int& released) : released_(released) {}
  const char* get_value() const override { return "v"; }
  const wchar_t* get_value_w() const override { return L"v"; }
  void set_value(const char*) override {}
  void set_value_w(const wchar_t*) override {}
  void release() override {
    // Counted before the delete, since no member may be touched after it.
    ++released_;
    delete this;
  }

 private:
  // Private, so code outside the class cannot delete a value directly and has to go through
  // release().
  ~CountedValue() override = default;
  int& released_;
};

TEST(RequestValues, ListsOwnWhatIsPushed) {
  int released = 0;
  {
    Owned<IPmcPtrList<IFilter>> filters(NCommon::create_filters(nullptr));
    IFilter* f = NCommon::create_filter(nullptr);
    ASSERT_EQ(f->add_tail(new CountedValue(released)), 0);
    ASSERT_EQ(f->add_tail(new CountedValue(released)), 0);
    // Erase through a position unlinks without releasing.
    IPmcPosition* at = f->create_head_position(nullptr);
    // The pointer is fetched before the removal because the list gives up the value there, and the
    // test must then release it itself. The position is a separate object and still needs
    // destroy_position.
    IStringValue* taken = f->get_data(at);
    f->remove_at(at);
    f->destroy_position(at);
    EXPECT_EQ(released, 0);
    taken->release();
    EXPECT_EQ(released, 1);
    ASSERT_EQ(filters->add_tail(f), 0);
    EXPECT_EQ(filters->add_tail(nullptr), -2);
  }
  // Leaving the block releases the outer list, which releases the filter, which releases its one
  // remaining value: one by hand plus one by the chain makes 2.
  EXPECT_EQ(released, 2);

  Owned<IPmcPtrList<const char>> texts(NCommon::create_const_char_list(nullptr));
  char buffer[] = "abc";
  ASSERT_EQ(texts->add_tail(buffer), 0);
  // Changing the buffer after the add shows that the list keeps its own copy of the text.
  buffer[0] = 'x';
  IPmcPosition* at = texts->create_head_position(nullptr);
  EXPECT_STREQ(texts->get_data(at), "abc");
  texts->destroy_position(at);
  EXPECT_EQ(texts->add_tail(nullptr), -2);
  Owned<IPmcPtrList<const wchar_t>> wide(NCommon::create_const_wchar_list(nullptr));
  EXPECT_EQ(wide->add_tail(L"w"), 0);
  EXPECT_EQ(wide->get_count(), 1u);
}

TEST(RequestValues, FactoriesReportAndAcceptNullResults) {
  // Starts at a value other than 0, so the check shows that the factory wrote the result.
  long result = 1;
  Owned<IValue> value(NCommon::create_value(&result));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(value->get_flag());
  // The cast relies on create_value returning a CValue. A fresh value has none, yet setting an
  // empty text below counts as having one.
  EXPECT_FALSE(CValue::has_value(*static_cast<CValue*>(value.get())));
  value->set_value_w(L"");
  EXPECT_TRUE(CValue::has_value(*static_cast<CValue*>(value.get())));
  Owned<IPmcStringBuffer<char>> context(NCommon::create_context(nullptr));
  EXPECT_EQ(context->c_str(), nullptr);
  Owned<IPmcPtrList<ISortKey>> keys(NCommon::create_sortkeys(nullptr));
  EXPECT_EQ(keys->add_tail(NCommon::create_sortkey(nullptr)), 0);
  Owned<IScope> scope(NCommon::create_scope(&result));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(scope->is_specified());
}

}  // namespace
