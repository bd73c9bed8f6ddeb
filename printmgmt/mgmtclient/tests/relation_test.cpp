// Accounting relations through a scripted connector: the requests of both
// key types as written (in canonical form), the relations, key faults and
// relation faults read from the answers, and what is refused unsent.
#include "NVxmiCommon.h"
#include "accounting_relation.h"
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
using NVxmi::IAccountingRelationManagement;
using NVxmi::IFault;
using NVxmi::IRelation;
using NVxmi::IRelationFault;
using NVxmi::IRelationKeyFault;
using NVxmi::detail::CAccountingRelationManagement;

// Objects of the library end through release() and not through delete. The one template serves
// lists, relations and the management object, and releases them too when an ASSERT leaves a test
// early.
template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;
using Relations = IPmcPtrList<IRelation>;

// Both namespaces come from the client's own helpers, so these tests check where a namespace is
// used but not its text.
std::string ns() { return NVxmi::detail::interface_namespace("account/relation"); }
std::string mgt() { return NVxmi::detail::management_namespace(); }

// For AddAccountingRelation this wraps the content in r:AddAccountingRelationResponse inside a
// SOAP answer. It declares r for the relation elements and m for the fault parts, so the content
// can use both prefixes without declaring them.
std::string answer(const std::string& operation, const std::string& content) {
  return soap_response("<r:" + operation + "Response xmlns:r=\"" + ns() + "\" xmlns:m=\"" + mgt() + "\">" + content +
                       "</r:" + operation + "Response>");
}

// The prefix m is declared by answer(), so this text is usable just inside content passed there.
// The subcode m:NotFound is read back as IFault::kNotFound.
const char* kFaultParts = "<m:Code>Client</m:Code><m:Subcode>m:NotFound</m:Subcode><m:Reason>no</m:Reason>";

// Collects the pointers without taking the items over, so the list has to be held for as long as
// they are used.
template <class T>
std::vector<T*> all(IPmcPtrList<T>* list) {
  std::vector<T*> out;
  NVxmi::detail::list_items(list, out);
  return out;
}

// A relation is itself a list of its related IDs, with the key kept apart. Copying them into
// strings makes a comparison look at the text and not at the pointers.
std::vector<std::string> ids(IRelation* r) {
  std::vector<std::string> out;
  for (const char* id : all<const char>(r)) out.emplace_back(id);
  return out;
}

class Relation : public ::testing::Test {
 protected:
  Relation() : parameter_(NVxmi::NCommon::create_soap_parameter(nullptr)) {
    // No request goes out to this host: the scripted object records what it would send in
    // script_.sent and takes its replies from script_.answers.
    parameter_->set_host("127.0.0.1", 80, false);
    object_.reset(new Scripted<CAccountingRelationManagement>(*parameter_, script_));
  }
  // Has to be called before the request it is meant for, because the reply is taken while that
  // call runs.
  void answer_with(const std::string& body) { script_.answers.push_back(Answer{0, 200, body, false}); }
  // A list of relations: each a key (null: none) and its IDs.
  Owned<Relations> relations(std::initializer_list<std::pair<const char*, std::vector<const char*>>> keyed_values) {
    // The caller holds the returned list, and the relations are reached through it. A null key is
    // passed on to set_key; together with no IDs it gives the empty relation that the add test
    // needs.
    Owned<Relations> list(object_->create_relation_list(nullptr));
    for (const auto& [key, values] : keyed_values) {
      IRelation* r = object_->create_relation(nullptr);
      r->set_key(key);
      for (const char* v : values) r->add_tail(v);
      list->add_tail(r);
    }
    return list;
  }

  // Declared before object_, which works on this same script. Members are destroyed in reverse
  // order, so the object goes first and the script outlives it.
  Script script_;
  Owned<NVxmi::ISoapParameter> parameter_;
  Owned<IAccountingRelationManagement> object_;
};

TEST_F(Relation, AddWritesKeyThenRelatedIdsAndSkipsEmptyRelations) {
  // Key type 1 makes UserID the key and AccountID the related element, and 0 swaps the two. In
  // both bodies the relation with neither key nor IDs leaves no trace, while k, which has no IDs,
  // is still written with its key alone.
  struct Case {
    long key_type;
    std::string body;
  };
  for (const Case& c : {Case{1, "<acr:Relation><acr:UserID>u1</acr:UserID><acr:AccountID>a1</acr:AccountID>"
                                "<acr:AccountID>a2</acr:AccountID></acr:Relation><acr:Relation>"
                                "<acr:UserID>k</acr:UserID></acr:Relation>"},
                        Case{0, "<acr:Relation><acr:AccountID>u1</acr:AccountID><acr:UserID>a1</acr:UserID>"
                                "<acr:UserID>a2</acr:UserID></acr:Relation><acr:Relation>"
                                "<acr:AccountID>k</acr:AccountID></acr:Relation>"}}) {
    SCOPED_TRACE(c.key_type);
    // Requests pile up across the rounds; without this, at(0) in the second round would still be
    // the request of the first.
    script_.sent.clear();
    answer_with(answer("AddAccountingRelation", ""));
    auto input = relations({{"u1", {"a1", "a2"}}, {nullptr, {}}, {"k", {}}});
    Relations* answered = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(object_->add_relation(c.key_type, input.get(), &answered, &fault, nullptr, nullptr), 0);
    Owned<Relations> held(answered);
    // An answer without relations gives an empty list and not a null one. The call also passes
    // null for both fault lists, so these outputs are optional.
    EXPECT_EQ(answered->get_count(), 0u);
    EXPECT_EQ(c14n(script_.sent.at(0).body), golden_request("acr", ns(), "AddAccountingRelation", c.body, false, mgt()));
  }
}

TEST_F(Relation, RefusedBeforeSending) {
  auto keyed_only = relations({{"k", {}}});
  // A valid list, so that in the calls using it the one bad argument alone is the cause of the
  // refusal.
  auto fine = relations({{"k", {"a"}}});
  Relations* answered = nullptr;
  IRelation* relation = nullptr;
  IFault* fault = nullptr;
  // A key without related IDs is refused for a delete, although the test above shows that an add
  // sends it.
  EXPECT_EQ(object_->delete_relation(0, keyed_only.get(), &answered, &fault, nullptr, nullptr), -2);
  // The key types are 0 and 1; the 2 here and the -1 further down lie just outside that range.
  EXPECT_EQ(object_->add_relation(2, fine.get(), &answered, &fault, nullptr, nullptr), -2);
  EXPECT_EQ(object_->add_relation(0, nullptr, &answered, &fault, nullptr, nullptr), -2);
  EXPECT_EQ(object_->add_relation(0, fine.get(), nullptr, &fault, nullptr, nullptr), -2);
  EXPECT_EQ(object_->get_relation(0, nullptr, nullptr, nullptr, &relation, &fault), -2);
  EXPECT_EQ(object_->get_relation(-1, "k", nullptr, nullptr, &relation, &fault), -2);
  EXPECT_EQ(object_->get_relation(0, "k", nullptr, nullptr, nullptr, &fault), -2);
  EXPECT_TRUE(script_.sent.empty());
}

TEST_F(Relation, ChangeAnswerGivesRelationsKeyFaultsAndRelationFaults) {
  answer_with(answer("DeleteAccountingRelation",
                     "<r:Relation><r:UserID>x</r:UserID></r:Relation>"  // no key: dropped
                     "<r:Relation><r:AccountID>a1</r:AccountID><r:UserID>u1</r:UserID><r:UserID>u2</r:UserID>"
                     "</r:Relation>"
                     "<r:RelationKeyFault keyType=\"UserID\">" + std::string(kFaultParts) + "</r:RelationKeyFault>"
                     "<r:RelationFault><r:AccountID>a2</r:AccountID><r:Fault>" + kFaultParts + "</r:Fault>"
                     "<r:Fault>" + kFaultParts + "</r:Fault></r:RelationFault>"));
  auto input = relations({{"a1", {"u1", "u2"}}});
  Relations* answered = nullptr;
  IFault* fault = nullptr;
  IPmcPtrList<IRelationKeyFault>* key_faults = nullptr;
  IPmcPtrList<IRelationFault>* relation_faults = nullptr;
  // Key type 0 makes AccountID the key, so the first relation answered, which has just a UserID,
  // is dropped and a1 is the one left. The call returns 0 although faults were answered; they are
  // reported through the last two outputs.
  ASSERT_EQ(object_->delete_relation(0, input.get(), &answered, &fault, &key_faults, &relation_faults), 0);
  Owned<Relations> held(answered);
  Owned<IPmcPtrList<IRelationKeyFault>> held_keys(key_faults);
  Owned<IPmcPtrList<IRelationFault>> held_faults(relation_faults);
  ASSERT_EQ(answered->get_count(), 1u);
  EXPECT_STREQ(all(answered)[0]->key(), "a1");
  EXPECT_EQ(ids(all(answered)[0]), (std::vector<std::string>{"u1", "u2"}));
  ASSERT_EQ(key_faults->get_count(), 1u);
  // The keyType attribute is turned back into the number used in requests, here "UserID" into 1,
  // independent of the 0 passed to this call.
  EXPECT_EQ(all(key_faults)[0]->key_type(), 1);
  EXPECT_EQ(all(key_faults)[0]->get_subcode(), IFault::kNotFound);
  ASSERT_EQ(relation_faults->get_count(), 1u);
  EXPECT_STREQ(all(relation_faults)[0]->key(), "a2");
  // A relation fault is a list of its own faults: the two Fault elements under a2 give a count of
  // 2 within one entry.
  EXPECT_EQ(all(relation_faults)[0]->get_count(), 2u);
}

TEST_F(Relation, KeyFaultOfUnknownKindIsAnError) {
  // The first round has a value close to AccountID but not equal to it, the second has no
  // attribute at all. Neither falls back to a default key type: the whole answer fails and the
  // caller gets no list.
  for (const char* attribute : {" keyType=\"Account\"", ""}) {
    answer_with(answer("AddAccountingRelation",
                       "<r:RelationKeyFault" + std::string(attribute) + ">" + kFaultParts + "</r:RelationKeyFault>"));
    auto input = relations({{"a1", {"u1"}}});
    Relations* answered = nullptr;
    IFault* fault = nullptr;
    EXPECT_EQ(object_->add_relation(0, input.get(), &answered, &fault, nullptr, nullptr), -9999);
    EXPECT_EQ(answered, nullptr);
  }
}

TEST_F(Relation, GetWritesKeyScopeContextAndMergesRelations) {
  answer_with(answer("GetAccountingRelation",
                     "<r:Relation><r:UserID>u9</r:UserID><r:AccountID>a1</r:AccountID><r:Other/></r:Relation>"
                     "<r:Relation><r:AccountID>a2</r:AccountID><r:UserID>u1</r:UserID></r:Relation>"
                     "<r:Context>c2</r:Context>"));
  Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  scope->set_from("a0");
  scope->set_count(2);
  Owned<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
  IRelation* relation = nullptr;
  IFault* fault = nullptr;
  // With key type 1 the UserID elements are keys and the AccountID elements related IDs. The
  // relations answered are folded into one object, a1 from the first and a2 from the second, in
  // reading order. The first names u9 and the second u1, so the key ends as u1. The element Other
  // is skipped, and key and ID may come in either order.
  ASSERT_EQ(object_->get_relation(1, "u1", scope.get(), context.get(), &relation, &fault), 0);
  Owned<IRelation> held(relation);
  EXPECT_STREQ(relation->key(), "u1");  // the last key read
  EXPECT_EQ(ids(relation), (std::vector<std::string>{"a1", "a2"}));
  // The buffer went out empty and now holds the answered text. The request compared below was
  // recorded before that, hence its empty Context element.
  EXPECT_STREQ(context->c_str(), "c2");
  EXPECT_EQ(c14n(script_.sent.at(0).body),
            golden_request("acr", ns(), "GetAccountingRelation",
                           "<acr:UserID>u1</acr:UserID><acr:Scope from=\"a0\" count=\"2\"/><acr:Context></acr:Context>",
                           true, mgt()));
}

}  // namespace
