// The owner interface against the device simulator, through the exported
// functions: requests as the device receives them, owners read and
// reassigned, and the paging form over a long list.
#include "jobtemplate_peer.h"

#include <string>

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::IJobTemplateOwner;
using NVxmi::IJobTemplateOwnerManagement;
using OwnerList = IPmcPtrList<IJobTemplateOwner>;

// N templates jt0000.. whose owners alternate between user u<i> and
// mailbox m<i>.
void seed_templates(int n) {
  // Even indexes get a UserID owner and odd ones a MailBoxID owner, so n = 3 gives jt0000 with u0,
  // jt0001 with m1 and jt0002 with u2. The owners expected in the tests below follow from this
  // parity.
  std::string json = R"({"JobTemplate": {"templates": [)";
  for (int i = 0; i < n; ++i) {
    if (i) json += ",";
    json += R"({"id": ")" + template_id(i) + R"(", "owner": {"type": ")" + (i % 2 ? "MailBoxID" : "UserID") +
            R"(", "id": ")" + (i % 2 ? "m" : "u") + std::to_string(i) + R"("}})";
  }
  device().seed(json + "]}}");
}

// Built by the device's own helper, so that the request paths, the SOAPAction header and the
// scripted answers all agree on one namespace.
std::string owner_ns() { return device().service_namespace("/2003/12/vxm/management/jobTemplate/owner"); }

// kGet and kSet are written with the prefix jto, which has a meaning only through this binding; on
// a Body made without it they would not lead to the owner elements.
Body body_of(const fd::test::DeviceRequest& r) { return Body(r.body, {{"jto", owner_ns()}}); }

const std::string kGet = "/soapEnv:Envelope/soapEnv:Body/jto:GetJobTemplateOwner";
const std::string kSet = "/soapEnv:Envelope/soapEnv:Body/jto:SetJobTemplateOwner";

class OwnerPeer : public DevicePeer {
 protected:
  static Owned<IJobTemplateOwnerManagement> plain(const NVxmi::ISoapParameter& p) {
    // Starts at 1, which is not the success value, so the check for 0 shows that the factory
    // really stored its result.
    long result = 1;
    Owned<IJobTemplateOwnerManagement> o(NVxmi::NCommon::create_jobtemplate_owner_management(&p, &result));
    EXPECT_EQ(result, 0);
    return o;
  }
  // chunk is the number of owners asked for per window and goes out as the count of the Scope. The
  // result starts at 1 and is expected to stay there, since a success leaves it untouched; the
  // Factories test shows that a refusal does store -2.
  static Owned<IJobTemplateOwnerManagement> paging(const NVxmi::ISoapParameter& p, unsigned long chunk) {
    long result = 1;
    Owned<IJobTemplateOwnerManagement> o(
        NVxmi::NCommon::create_jobtemplate_owner_management_split(&p, &result, chunk));
    EXPECT_EQ(result, 1);  // the paging factory writes only failures
    return o;
  }
};

TEST_F(OwnerPeer, ReadAndReassignOverHttpAndHttps) {
  // The two low bits of run choose the case: 0 is plain http, 1 plain https, 2 paged http and 3
  // paged https. One body serves all four, because paging may show in the number of requests but
  // not in the owners read.
  for (int run = 0; run < 4; ++run) {
    const bool tls = run & 1;
    const bool paged = run & 2;
    SCOPED_TRACE(std::string(tls ? "https" : "http") + (paged ? ", paged" : ""));
    // The round before moved jt0000 and jt0002 to box-7 and left its requests in the log. Without
    // the reset, the request counts and positions checked below would be off from the second round
    // on.
    device().reset();
    device().add_user(kUser, kPassword);
    seed_templates(3);
    auto p = parameter(tls);
    auto o = paged ? paging(*p, 2) : plain(*p);
    IFault* fault = nullptr;
    OwnerList* read = nullptr;
    ASSERT_EQ(o->get_jobtemplate_owner(template_id(1).c_str(), nullptr, nullptr, &read, &fault), 0);
    // The call hands the list to the caller, and this holder releases it at the end of the scope.
    // The plain pointer stays usable until then and can be reused as the output of a later call.
    Owned<OwnerList> one(read);
    ASSERT_EQ(items(read).size(), 1u);
    bool present = false;
    EXPECT_STREQ(items(read)[0]->get_identifier(), "jt0001");
    EXPECT_EQ(items(read)[0]->get_owner_type(&present), IJobTemplateOwner::kMailBoxId);
    EXPECT_TRUE(present);
    EXPECT_STREQ(items(read)[0]->get_owner(), "m1");

    Owned<OwnerList> change(o->create_jobtemplate_owner_list(nullptr));
    const char* ids[] = {"jt0000", "jt0002", "nosuch"};
    for (const char* id : ids) {
      IJobTemplateOwner* owner = o->create_jobtemplate_owner(nullptr);
      owner->set_identifier(id);
      owner->set_owner_type(IJobTemplateOwner::kMailBoxId);
      owner->set_owner("box-7");
      // From here on the entry is reached through the list; the test keeps no holder for it and
      // releases just the list.
      ASSERT_EQ(change->add_tail(owner), 0);
    }
    change->add_tail(o->create_jobtemplate_owner(nullptr));  // holds nothing: not sent
    OwnerList* result = nullptr;
    IPmcPtrList<IFaultDetail>* details = nullptr;
    // One unknown identifier does not fail the call. It returns 0, the two owners that were
    // changed come back in result, and nosuch is reported in details with its own subcode. A
    // caller that looks at the return value alone would miss the entry that was not changed.
    ASSERT_EQ(o->set_jobtemplate_owner(change.get(), &result, &fault, &details), 0);
    Owned<OwnerList> changed(result);
    Owned<IPmcPtrList<IFaultDetail>> faults(details);
    ASSERT_EQ(items(result).size(), 2u);
    EXPECT_STREQ(items(result)[1]->get_identifier(), "jt0002");
    EXPECT_STREQ(items(result)[1]->get_owner(), "box-7");
    ASSERT_EQ(items(details).size(), 1u);
    EXPECT_STREQ(items(details)[0]->get_identifier(), "nosuch");
    EXPECT_EQ(items(details)[0]->get_subcode(), IFault::kNotFound);
    // Paths into the device state count from 0, so templates.2 is jt0002. The request paths
    // further down count from 1, where JobTemplate[2] is jt0002 as well, being the second entry
    // sent.
    EXPECT_EQ(device().value("JobTemplate.templates.2.owner"), R"({"id": "box-7", "type": "MailBoxID"})");

    auto requests = served();
    // One read and one change, on the paging form too: a read by identifier is not split, and
    // neither is the change, although its three entries exceed the window of two.
    ASSERT_EQ(requests.size(), 2u);
    // The path depends on the transport: https goes to the service itself, plain http to its
    // Anonymous variant.
    EXPECT_EQ(requests[0].path, tls ? "/vxm/Management/JobTemplateOwner" : "/vxm/Management/Anonymous/JobTemplateOwner");
    EXPECT_EQ(requests[1].header("SOAPAction"), "\"" + owner_ns() + "#SetJobTemplateOwner\"");
    Body set = body_of(requests[1]);
    EXPECT_EQ(set.count(kSet + "/jto:JobTemplate"), 3);
    EXPECT_EQ(set.text(kSet + "/jto:JobTemplate[2]/jto:Identifier"), "jt0002");
    EXPECT_EQ(set.text(kSet + "/jto:JobTemplate[2]/jto:Owner/jto:MailBoxID"), "box-7");

    // Every owner, in windows of two on the paging form.
    ASSERT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), 0);
    Owned<OwnerList> all(read);
    auto got = items(read);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_STREQ(got[2]->get_owner(), "box-7");
    EXPECT_STREQ(got[1]->get_owner(), "m1");
    // The plain form adds one request to the two before. The paging form adds three: the first
    // window gives jt0000 and jt0001, the second starts again at jt0001 and brings jt0002, and the
    // third starts at jt0002 and brings nothing new, which ends the loop. So 2 + 3 = 5.
    EXPECT_EQ(served().size(), paged ? 5u : 3u);
  }
}

TEST_F(OwnerPeer, RequestShapes) {
  auto p = parameter();
  auto o = plain(*p);
  IFault* fault = nullptr;
  OwnerList* read = nullptr;
  Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  // The start is inclusive and the count is an upper limit: of ten templates, jt0005 to jt0009
  // remain, so the window below holds five owners and not seven.
  scope->set_from("jt0005");
  scope->set_count(7);
  Owned<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
  // Identifier and scope together, and missing outputs: refused, nothing sent.
  EXPECT_EQ(o->get_jobtemplate_owner("jt0001", scope.get(), nullptr, &read, &fault), -2);
  EXPECT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, nullptr, &fault), -2);
  // The null input list is what is refused here. The null last argument is not the cause, as the
  // successful change further down passes null there too.
  EXPECT_EQ(o->set_jobtemplate_owner(nullptr, &read, &fault, nullptr), -2);
  Owned<OwnerList> empty(o->create_jobtemplate_owner_list(nullptr));
  EXPECT_EQ(o->set_jobtemplate_owner(empty.get(), nullptr, &fault, nullptr), -2);
  EXPECT_TRUE(served().empty());

  seed_templates(10);
  ASSERT_EQ(o->get_jobtemplate_owner(nullptr, scope.get(), context.get(), &read, &fault), 0);
  Owned<OwnerList> window(read);
  EXPECT_EQ(items(read).size(), 5u);
  // The context goes both ways. Sent empty, it still writes a Context element, and the call then
  // replaces its text with the one answered, here the last identifier of the window.
  EXPECT_STREQ(context->c_str(), "jt0009");

  // A type alone is enough for an entry to be sent, unlike the untouched entry in the test above,
  // which is left out.
  IJobTemplateOwner* typed = o->create_jobtemplate_owner(nullptr);
  typed->set_owner_type(IJobTemplateOwner::kUserId);
  empty->add_tail(typed);
  IJobTemplateOwner* odd = o->create_jobtemplate_owner(nullptr);
  odd->set_identifier("jt0003");
  // A type that the client has no element name for is not refused; the entry goes out with its
  // identifier.
  odd->set_owner_type(5);
  empty->add_tail(odd);
  ASSERT_EQ(o->set_jobtemplate_owner(empty.get(), &read, &fault, nullptr), 0);
  Owned<OwnerList> changed(read);

  auto requests = served();
  ASSERT_EQ(requests.size(), 2u);
  Body get = body_of(requests[0]);
  EXPECT_EQ(get.text(kGet + "/jto:Scope/@from"), "jt0005");
  EXPECT_EQ(get.text(kGet + "/jto:Scope/@count"), "7");
  EXPECT_EQ(get.count(kGet + "/jto:Context"), 1);
  EXPECT_EQ(get.count(kGet + "/jto:Identifier"), 0);
  Body set = body_of(requests[1]);
  // Only a type: no Identifier and an empty UserID; a type without a name:
  // an empty Owner.
  EXPECT_EQ(set.count(kSet + "/jto:JobTemplate[1]/jto:Identifier"), 0);
  EXPECT_EQ(set.count(kSet + "/jto:JobTemplate[1]/jto:Owner/jto:UserID"), 1);
  EXPECT_EQ(set.text(kSet + "/jto:JobTemplate[1]/jto:Owner/jto:UserID"), "");
  EXPECT_EQ(set.count(kSet + "/jto:JobTemplate[2]/jto:Owner/*"), 0);
}

TEST_F(OwnerPeer, AnsweredOwnerElements) {
  const std::string ns = owner_ns();
  const std::string answer =
      "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
      "<o:GetJobTemplateOwnerResponse xmlns:o=\"" + ns + "\">"
      "<o:JobTemplate><o:Identifier>a</o:Identifier><o:Owner/></o:JobTemplate>"
      "<o:JobTemplate><o:Identifier>b</o:Identifier><o:Owner><o:Group>g</o:Group><o:MailBoxID>x</o:MailBoxID>"
      "</o:Owner></o:JobTemplate><o:Context>c</o:Context></o:GetJobTemplateOwnerResponse></s:Body></s:Envelope>";
  // The scripted text takes the place of the device's answer to the next request. No templates are
  // seeded in this test, so both owners come from this text alone.
  device().answer_next(fd::test::DeviceAnswer::status(200, answer));
  auto p = parameter();
  auto o = plain(*p);
  IFault* fault = nullptr;
  OwnerList* read = nullptr;
  ASSERT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), 0);
  Owned<OwnerList> owners(read);
  ASSERT_EQ(items(read).size(), 2u);
  // Starts as true, so the false checked below must have been written by the call. The returned
  // type is dropped because it says nothing when no owner is present.
  bool present = true;
  items(read)[0]->get_owner_type(&present);
  EXPECT_FALSE(present);
  EXPECT_EQ(items(read)[0]->get_owner(), nullptr);
  // Only the first child of Owner is read; an unknown name is a user.
  EXPECT_EQ(items(read)[1]->get_owner_type(&present), IJobTemplateOwner::kUserId);
  EXPECT_TRUE(present);
  EXPECT_STREQ(items(read)[1]->get_owner(), "g");

  // No response element: -9999.
  device().answer_next(fd::test::DeviceAnswer::status(
      200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><x/></s:Body></s:Envelope>"));
  // The pointer still refers to the list held by owners. Clearing it lets the null check below
  // show that a failed call stores no list. The HTTP status is 200, so the failure comes from the
  // body alone.
  read = nullptr;
  EXPECT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), -9999);
  EXPECT_EQ(read, nullptr);
}

TEST_F(OwnerPeer, PagesOfAHundred) {
  seed_templates(250);
  auto p = parameter();
  auto o = paging(*p, 100);
  IFault* fault = nullptr;
  OwnerList* read = nullptr;
  ASSERT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), 0);
  Owned<OwnerList> owners(read);
  auto got = items(read);
  ASSERT_EQ(got.size(), 250u);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(got[i]->get_identifier(), template_id(i)) << i;
  auto requests = served();
  ASSERT_EQ(requests.size(), 4u);
  // Each window after the first starts at the last identifier already taken. The answers hold 100,
  // 100, 52 and 1 entries, 253 in all, and dropping the three repeats leaves 250. The third window
  // is short of 100 and still does not end the loop; the fourth, with nothing but jt0249, does.
  const char* from[] = {"<absent>", "jt0099", "jt0198", "jt0249"};
  for (int i = 0; i < 4; ++i) {
    Body b = body_of(requests[i]);
    EXPECT_EQ(b.text(kGet + "/jto:Scope/@count"), "100");
    EXPECT_EQ(b.text(kGet + "/jto:Scope/@from"), from[i]);
  }

  // A call with an identifier is one plain call.
  device().clear_requests();
  ASSERT_EQ(o->get_jobtemplate_owner("jt0007", nullptr, nullptr, &read, &fault), 0);
  Owned<OwnerList> one(read);
  EXPECT_EQ(items(read).size(), 1u);
  EXPECT_EQ(served().size(), 1u);
}

TEST_F(OwnerPeer, PagingAlwaysEndsAndLosesNothing) {
  auto p = parameter();
  auto o = paging(*p, 100);
  IFault* fault = nullptr;

  // A device that ignores "from" answers the first window again.
  seed_templates(250);
  // This seed adds to the device state and leaves the 250 templates in place. The second window is
  // asked from jt0099 but starts at jt0000 again, so the call gives up with -600 after two
  // requests and hands out none of the owners already taken.
  device().seed(R"({"JobTemplate": {"ignores_from": true}})");
  OwnerList* read = nullptr;
  EXPECT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), -600);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(served().size(), 2u);

  // The last owner taken is deleted before the next window.
  device().reset();
  seed_templates(250);
  device().seed(R"({"JobTemplate": {"deletes_last_answered": true}})");
  // With jt0099 gone, the next window cannot begin with the repeated entry. Dropping the first
  // entry of a window unseen would lose an owner here. Owners deleted after they were answered
  // stay in the result, hence still 250.
  ASSERT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), 0);
  Owned<OwnerList> owners(read);
  auto got = items(read);
  ASSERT_EQ(got.size(), 250u);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(got[i]->get_identifier(), template_id(i)) << i;

  // An answered entry without an identifier.
  device().reset();
  const std::string answer =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
      "<o:GetJobTemplateOwnerResponse xmlns:o=\"" + owner_ns() + "\">"
      "<o:JobTemplate><o:Identifier>a</o:Identifier></o:JobTemplate><o:JobTemplate/>"
      "</o:GetJobTemplateOwnerResponse></s:Body></s:Envelope>";
  device().answer_next(fd::test::DeviceAnswer::status(200, answer));
  read = nullptr;
  // Paging continues from the last identifier, so an entry without one fails the read with a code
  // of its own. The valid first entry is not handed out either.
  EXPECT_EQ(o->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault), -671);
  EXPECT_EQ(read, nullptr);
}

TEST_F(OwnerPeer, Factories) {
  long result = 1;
  EXPECT_EQ(NVxmi::NCommon::create_jobtemplate_owner_management(nullptr, &result), nullptr);
  EXPECT_EQ(result, -2);
  auto p = parameter();
  // Set back to 1, since the -2 of the call before would hide a factory that stored nothing. A
  // window of 0 owners could make no progress.
  result = 1;
  EXPECT_EQ(NVxmi::NCommon::create_jobtemplate_owner_management_split(p.get(), &result, 0), nullptr);
  EXPECT_EQ(result, -2);
  // The result pointer is optional, so the returned pointer alone tells success here.
  Owned<IJobTemplateOwnerManagement> o(NVxmi::NCommon::create_jobtemplate_owner_management_split(p.get(), nullptr, 5));
  ASSERT_NE(o, nullptr);
  void* out = nullptr;
  // No progress holder: the id is the plain object's to answer.
  EXPECT_EQ(o->query_interface(NVxmi::kSplitProgressId, &out), -4);
  // The same object answers this id, so the -4 above concerns that one id and not query_interface
  // as a whole.
  EXPECT_EQ(o->query_interface(NVxmi::kManagementSettingsId, &out), 0);
  EXPECT_NE(out, nullptr);
}

}  // namespace
