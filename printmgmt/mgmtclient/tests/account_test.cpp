// Account IDs through a scripted connector: the requests as written (in
// canonical form), the answers read with their Context and per-item
// faults, and the arguments refused before anything is sent.
#include "NVxmiCommon.h"
#include "account_id.h"
#include "fake_connector.h"
#include "golden.h"
#include "namespaces.h"
#include "ptr_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::detail::CAccountIDManagement;

// The library's objects are given back through release(), not delete. unique_ptr does not call its
// deleter for a null pointer, so p needs no check.
template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;
using Texts = IPmcPtrList<const char>;

std::string ns() { return NVxmi::detail::interface_namespace("account"); }
std::string mgt() { return NVxmi::detail::management_namespace(); }

// Expected request in canonical form. with_mgt says whether the management namespace is declared
// as well: the tests expect it for GetAccountID and not for the set and delete operations.
std::string request(const std::string& operation, const std::string& content, bool with_mgt) {
  return golden_request("acct", ns(), operation, content, with_mgt, mgt());
}

// Binds the prefixes a and m, whereas requests use acct, so an answer can only be read by
// namespace and not by a fixed prefix.
std::string answer(const std::string& operation, const std::string& content) {
  return soap_response("<a:" + operation + "Response xmlns:a=\"" + ns() + "\" xmlns:m=\"" + mgt() + "\">" + content +
                       "</a:" + operation + "Response>");
}

// A fragment that is not well formed alone: the prefixes a and m, including the one inside the
// Subcode text, are bound by the element that answer() wraps around it.
std::string item_fault(const std::string& id) {
  return "<a:Fault><m:Identifier>" + id + "</m:Identifier><m:Code>Client</m:Code><m:Subcode>m:NotFound</m:Subcode>"
         "<m:Reason xml:lang=\"en\">no</m:Reason></a:Fault>";
}

std::vector<std::string> texts(Texts* list) {
  std::vector<const char*> items;
  NVxmi::detail::list_items(list, items);
  return {items.begin(), items.end()};
}

// Empty braces give an empty list, not a null pointer, and the calls treat the two differently.
Owned<Texts> text_list(std::initializer_list<const char*> values) {
  Owned<Texts> list(NVxmi::NCommon::create_const_char_list(nullptr));
  for (const char* v : values) list->add_tail(v);
  return list;
}

class AccountID : public ::testing::Test {
 protected:
  // The host is set before the object is built from the parameter, which is why object_ is filled
  // in the body and not in the initialiser list.
  AccountID() : parameter_(NVxmi::NCommon::create_soap_parameter(nullptr)) {
    parameter_->set_host("127.0.0.1", 80, false);
    object_.reset(new Scripted<CAccountIDManagement>(*parameter_, script_));
  }
  // Answers are queued, so this has to run before the call that is to receive the answer.
  void answer_with(const std::string& body) { script_.answers.push_back(Answer{0, 200, body, false}); }
  // at() throws if nothing was sent, which fails the test instead of reading past the end.
  std::string sent(std::size_t i = 0) const { return script_.sent.at(i).body; }

  // Declared before object_ and so destroyed after it, because the object works on this script for
  // its whole life.
  Script script_;
  Owned<NVxmi::ISoapParameter> parameter_;
  Owned<NVxmi::IAccountIDManagement> object_;
};

TEST_F(AccountID, GetWritesScopeAndContextAndReadsTheAnswer) {
  // An unknown element and an item fault stand between the two IDs. The read call has no output
  // for item faults, so both must be passed over without ending the list at a1.
  answer_with(answer("GetAccountID", "<a:AccountID>a1</a:AccountID><a:Other/>" + item_fault("a9") +
                                         "<a:AccountID>a2</a:AccountID><a:Context>next</a:Context>"));
  Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  scope->set_count(5);
  Owned<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
  // The context goes both ways: "mine" is sent with the request and then replaced by the "next" of
  // the answer.
  context->assign("mine", 4);
  Texts* ids = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(object_->get_accountid(scope.get(), context.get(), &ids, &fault), 0);
  Owned<Texts> held(ids);
  EXPECT_EQ(texts(ids), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_STREQ(context->c_str(), "next");
  EXPECT_EQ(c14n(sent()), request("GetAccountID", "<acct:Scope count=\"5\"/><acct:Context>mine</acct:Context>", true));
  EXPECT_EQ(script_.sent[0].property("SoapAction"), ns() + "#GetAccountID");
}

TEST_F(AccountID, GetWithoutScopeOrContextSendsAnEmptyElement) {
  answer_with(answer("GetAccountID", ""));
  Texts* ids = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(object_->get_accountid(nullptr, nullptr, &ids, &fault), 0);
  Owned<Texts> held(ids);
  // An answer without IDs gives an empty list rather than a null pointer, so callers can count it
  // without a check.
  EXPECT_EQ(ids->get_count(), 0u);
  EXPECT_EQ(c14n(sent()), request("GetAccountID", "", true));
}

TEST_F(AccountID, SetAndDeleteWriteEachIdAndHandOutItemFaults) {
  struct Case {
    const char* operation;
    // Set and delete share one signature, so a member pointer lets the same checks run on both.
    long (NVxmi::IAccountIDManagement::*call)(Texts*, Texts**, IFault**, IPmcPtrList<IFaultDetail>**);
  };
  for (const Case& c : {Case{"SetAccountID", &NVxmi::IAccountIDManagement::set_accountid},
                        Case{"DeleteAccountID", &NVxmi::IAccountIDManagement::delete_accountid}}) {
    SCOPED_TRACE(c.operation);
    // sent() reads index 0, which would still be the SetAccountID request during the second pass.
    script_.sent.clear();
    // x is accepted and y refused. The Context has no output in these calls and must not disturb
    // the reading.
    answer_with(answer(c.operation, "<a:AccountID>x</a:AccountID>" + item_fault("y") + "<a:Context>z</a:Context>"));
    auto input = text_list({"x", "y"});
    Texts* answered = nullptr;
    IFault* fault = nullptr;
    IPmcPtrList<IFaultDetail>* details = nullptr;
    ASSERT_EQ(((*object_).*c.call)(input.get(), &answered, &fault, &details), 0);
    Owned<Texts> held(answered);
    Owned<IPmcPtrList<IFaultDetail>> held_details(details);
    EXPECT_EQ(texts(answered), std::vector<std::string>{"x"});
    ASSERT_EQ(details->get_count(), 1u);
    // A position comes from the list and goes back to it through destroy_position, before
    // held_details releases the list.
    IPmcPosition* at = details->create_head_position(nullptr);
    EXPECT_STREQ(details->get_data(at)->get_identifier(), "y");
    details->destroy_position(at);
    // Only the account namespace is declared.
    std::string op = c.operation;
    EXPECT_EQ(c14n(sent()), request(op, "<acct:AccountID>x</acct:AccountID><acct:AccountID>y</acct:AccountID>", false));
  }
}

TEST_F(AccountID, MissingArgumentsAreRefusedBeforeSending) {
  auto input = text_list({"x"});
  Texts* out = nullptr;
  IFault* fault = nullptr;
  // The output list and the fault pointer are required, while scope and context may be null. Each
  // call here lacks exactly one required argument.
  EXPECT_EQ(object_->get_accountid(nullptr, nullptr, nullptr, &fault), -2);
  EXPECT_EQ(object_->get_accountid(nullptr, nullptr, &out, nullptr), -2);
  // A missing input list is refused, unlike an empty one, which is sent. The null detail output is
  // not the cause, since calls with it succeed elsewhere.
  EXPECT_EQ(object_->set_accountid(nullptr, &out, &fault, nullptr), -2);
  EXPECT_EQ(object_->set_accountid(input.get(), nullptr, &fault, nullptr), -2);
  EXPECT_EQ(object_->delete_accountid(input.get(), &out, nullptr, nullptr), -2);
  EXPECT_TRUE(script_.sent.empty());
  // A refused call leaves the caller's output untouched, so there is nothing to release.
  EXPECT_EQ(out, nullptr);
}

TEST_F(AccountID, EmptyInputSendsAnEmptyOperation) {
  answer_with(answer("SetAccountID", ""));
  auto input = text_list({});
  Texts* answered = nullptr;
  IFault* fault = nullptr;
  // Nothing to register is still a valid call: the operation element goes out without children and
  // the device gives the answer.
  ASSERT_EQ(object_->set_accountid(input.get(), &answered, &fault, nullptr), 0);
  Owned<Texts> held(answered);
  EXPECT_EQ(c14n(sent()), request("SetAccountID", "", false));
}

}  // namespace
