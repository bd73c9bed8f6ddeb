// User information: SetUserInformation of 1000 full records (every right,
// counter kind, fax record and the pool-service account) and
// GetUserInformation answered with the same 1000 records, through the
// client with a scripted connector in place of the network, against
// libxml2 writing the same request document and reading every element and
// attribute of the same answer, in one run.
#include "NVxmiCommon.h"
#include "fake_connector.h"
#include "user_information.h"

#include <fd/log/settings.h>
#include <fd/registry.h>
#include <fd/testsupport.h>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

namespace UI = NVxmi::NUserInformation;
using Users = IPmcPtrList<NVxmi::IUserInformation>;
using Management = qvvxmi_test::Scripted<NVxmi::detail::CUserInformationManagement>;

// Shared by the fixture, the count checks and the item rates, so request, answer and expected
// result stay the same size.
constexpr int kUsers = 1000;

// The library's log level: "Trace" (every record, the default of a new
// installation: the toolkit writes two trace records per element it
// serializes) or "Warning".  The log files look at their settings once a
// second: the wait lets the change reach them before anything is timed.
void set_log_level(bool trace) {
  fd::registry::Key key;
  // If the key cannot be created the level stays as it was, and the wait below still runs.
  if (key.create(fd::registry::Hive::CurrentUser, fd::log::default_settings_key() + "\\LogLevel"))
    key.set_string("All", trace ? "Trace" : "Warning");
  // One second for the slowest look at the settings, plus a tenth as margin. Callers do this
  // before their loop, so it is not timed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// Builds a record whose counts all come from N, so callers passing different N get different
// figures. The items go into lists the record already has, and the caller hands the finished
// record to its owner.
NVxmi::IPrintRecord* print_record(NVxmi::IUserInformationManagement& m, long n) {
  NVxmi::IPrintRecord* print = m.create_print_record(nullptr);
  for (long type : {UI::kDuplex, UI::kReverse}) {
    NVxmi::ISheetsItem* sheets = m.create_counter_item_second(nullptr);
    sheets->set_count_type(type);
    sheets->set_count(n + type);
    print->get_sheets()->add_tail(sheets);
  }
  for (long mode : {UI::kColorMode, UI::kMonochromeMode, UI::kLimitedColorMode}) {
    NVxmi::ICounterItem* impressions = m.create_counter_item(nullptr);
    impressions->set_color_mode(mode);
    // The product makes every impressions count 0 for N = 0, while the sheet counts above still
    // differ by type.
    impressions->set_count(n * mode);
    print->get_impressions()->add_tail(impressions);
  }
  return print;
}

// User N with every member set.
NVxmi::IUserInformation* full_record(NVxmi::IUserInformationManagement& m, long n) {
  // The record is built from the leaves up: each list or sub-record is filled first and then
  // attached to its parent. Nothing is released here. The caller puts the user in the list that
  // the fixture holds.
  NVxmi::IUserInformation* user = m.create_user_information(nullptr);
  const std::string key = "user" + std::to_string(n);
  user->set_key(key.c_str());
  user->set_key_kind(UI::kUserId);
  IPmcPtrList<NVxmi::IAuthorizedRight>* internal = m.create_authorized_right_internal_list(nullptr);
  for (long service : {UI::kPrint, UI::kCopy}) {
    NVxmi::IAuthorizedRight* right = m.create_authorized_right_internal(nullptr);
    right->set_service(service);
    right->set_color_mode_restriction(UI::kLimitedColorAndMonochrome);
    for (long mode : {UI::kColorMode, UI::kLimitedColorMode}) {
      NVxmi::ICounterItem* limit = m.create_counter_item(nullptr);
      limit->set_color_mode(mode);
      // Two services with two modes each give four limits per user; user 7 has 1007 in all of
      // them.
      limit->set_count(1000 + n);
      right->get_limits()->add_tail(limit);
    }
    internal->add_tail(right);
  }
  user->set_internal_rights(internal);
  IPmcPtrList<NVxmi::IAuthorizedRightExternal>* external = m.create_authorized_right_external_list(nullptr);
  for (long service : {UI::kScan, UI::kFax}) {
    NVxmi::IAuthorizedRightExternal* right = m.create_authorized_right_external(nullptr);
    right->set_service(service);
    NVxmi::IAuthority* authority = m.create_authority(nullptr);
    authority->set_color(false);
    authority->set_monochrome(true);
    authority->set_limited_color(true);
    right->set_authority(authority);
    external->add_tail(right);
  }
  user->set_external_rights(external);

  NVxmi::IAccountRecord* account = m.create_account_record(nullptr);
  // Copy, print and received fax use N, N + 1 and N + 2, so for user 7 the sheet counts start from
  // 7, 8 and 9 and the three records are not equal.
  account->set_copy_record(print_record(m, n));
  account->set_print_record(print_record(m, n + 1));
  NVxmi::IScanRecord* scan = m.create_scan_record(nullptr);
  for (long processing : {UI::kMailBox, UI::kServer, UI::kEMail}) {
    NVxmi::IImpressions* scanned = m.create_impressions(nullptr);
    scanned->set_color_mode(UI::kColorMode);
    scanned->set_post_processing(processing);
    scanned->set_count(n + processing);
    scan->get_impressions()->add_tail(scanned);
  }
  account->set_scan_record(scan);
  NVxmi::IFaxRecord* fax = m.create_fax_record(nullptr);
  NVxmi::ISendRecord* send = m.create_send_record(nullptr);
  send->set_type(UI::kIFax);
  send->set_count(1);
  send->set_impressions(2);
  send->set_call_rate(3);
  fax->get_send_records()->add_tail(send);
  NVxmi::IReceiveRecord* receive = m.create_receive_record(nullptr);
  receive->set_type(UI::kPolling);
  receive->set_count(4);
  receive->set_print_record(print_record(m, n + 2));
  fax->get_receive_records()->add_tail(receive);
  fax->set_call_rate(5);
  account->set_fax_record(fax);
  IPmcPtrList<NVxmi::ICountsItem>* counts = m.create_counts_list(nullptr);
  for (long type : {UI::kZFold, UI::kPunch, UI::kStaple}) {
    NVxmi::ICountsItem* item = m.create_counts(nullptr);
    item->set_finishing_type(type);
    item->set_count(n + type);
    counts->add_tail(item);
  }
  account->set_finishing_counts(counts);
  user->set_account_record(account);
  user->set_pool_service_user_name(("pool-" + key).c_str());
  user->set_mail_address((key + "@example.test").c_str());
  user->set_pool_service_password("pool-password");
  return user;
}

// The state the four benchmarks share: one client, its list of users and the script that answers
// it. The constructor sends the users once to capture the client's own request, then cuts the
// records out of it, so the scripted answers carry the very elements the client writes.
struct Fixture {
  NVxmi::ISoapParameter* parameter = NVxmi::NCommon::create_soap_parameter(nullptr);
  qvvxmi_test::Script script;
  NVxmi::IUserInformationManagement* client;
  Users* users;
  std::string request;  // the SetUserInformation request the client writes
  std::string records;  // the request's UserInformation elements
  Fixture() {
    parameter->set_host("127.0.0.1", 80, false);
    client = new Management(*parameter, script);
    users = client->create_user_information_list(nullptr);
    for (long n = 0; n < kUsers; ++n) users->add_tail(full_record(*client, n));
    Users* answered = nullptr;
    NVxmi::IFault* fault = nullptr;
    // Called only for the request it leaves in the script: no answer has been queued and the
    // result is not checked. The back() below needs that request to have been recorded.
    client->set_user_information(users, &answered, &fault, nullptr);
    if (answered) answered->release();
    request = script.sent.back().body;
    // Emptied so that a later back() finds the request of its own call.
    script.sent.clear();
    const std::string open = "<usi:SetUserInformation>";
    // The first opening tag and the last closing tag enclose all records. The opening tag is 24
    // characters long, so the cut starts at FROM + 24 and is TO - FROM - 24 long. It must carry no
    // attributes to match. If either tag is missing, the records stay empty and the benchmarks'
    // count checks fail.
    const std::size_t from = request.find(open);
    const std::size_t to = request.rfind("</usi:SetUserInformation>");
    if (from != std::string::npos && to != std::string::npos)
      records = request.substr(from + open.size(), to - from - open.size());
  }
  // Released in the reverse order of creation, the parameter after the client built on it. The
  // script is a member, so it is destroyed only after this body has run.
  ~Fixture() {
    users->release();
    client->release();
    parameter->release();
  }
  // A response of OPERATION holding the records; its element declares the
  // prefix the request declared on its Body.
  std::string answer_of(const std::string& operation) const {
    // Both operations get the same records; the two answers differ only in the name of the element
    // around them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope "
           "xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body><usi:" + operation +
           "Response xmlns:usi=\"" + NVxmi::detail::user_information_namespace() + "\">" + records + "</usi:" +
           operation + "Response></env:Body></env:Envelope>";
  }
};

Fixture& fixture() {
  // Built on first use and kept, so the 1000 records are made once although the library may call a
  // benchmark function several times.
  static Fixture instance;
  return instance;
}

void BM_ClientSetUserInformation(benchmark::State& state) {
  set_log_level(state.range(0) != 0);
  Fixture& f = fixture();
  const std::string answer = f.answer_of("SetUserInformation");
  for (auto _ : state) {
    // Each call needs its own answer, so one is queued per round, inside the timing.
    f.script.answers.push_back(qvvxmi_test::Answer{0, 200, answer, false});
    Users* answered = nullptr;
    NVxmi::IFault* fault = nullptr;
    IPmcPtrList<NVxmi::IFaultDetail>* faults = nullptr;
    // The result is tested first, so the list is not touched after a failed call.
    if (f.client->set_user_information(f.users, &answered, &fault, &faults) != 0 ||
        answered->get_count() != kUsers) {
      state.SkipWithError("set failed");
      // SkipWithError does not leave the loop by itself; without the break the releases below
      // would run on lists that may be null.
      break;
    }
    answered->release();
    faults->release();
    // Otherwise a request body with 1000 users would pile up with every round.
    f.script.sent.clear();
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
}

void BM_ClientGetUserInformation(benchmark::State& state) {
  set_log_level(state.range(0) != 0);
  Fixture& f = fixture();
  const std::string answer = f.answer_of("GetUserInformation");
  for (auto _ : state) {
    f.script.answers.push_back(qvvxmi_test::Answer{0, 200, answer, false});
    Users* read = nullptr;
    NVxmi::IFault* fault = nullptr;
    // The arguments must stay the same as in BM_BareGetUserInformation, which captures its request
    // from an equal call.
    if (f.client->get_user_information(nullptr, nullptr, nullptr, nullptr, 0xFF, &read, &fault, nullptr) != 0 ||
        read->get_count() != kUsers) {
      state.SkipWithError("get failed");
      break;
    }
    read->release();
    f.script.sent.clear();
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
}

// Every element's text and every attribute's value of NODE's subtree copied
// out, as a reader filling records does; the number of elements.
long read_all(xmlNodePtr node) {
  long elements = 0;
  // Siblings are walked by the loop and only children by recursion, so the depth follows the
  // nesting of the document, not its 1000 records. A null node gives 0, which ends the recursion
  // at empty elements.
  for (xmlNodePtr c = node; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    ++elements;
    for (xmlAttrPtr a = c->properties; a; a = a->next) {
      xmlChar* value = xmlNodeListGetString(c->doc, a->children, 1);
      benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(value)));
      xmlFree(value);
    }
    // Only an element whose single child is a text node is read, which leaves out white space
    // between elements. The text belongs to the tree and is not freed here, unlike the attribute
    // value above.
    if (c->children && c->children->type == XML_TEXT_NODE && !c->children->next) {
      benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(c->children->content)));
    }
    elements += read_all(c->children);
  }
  return elements;
}

// REQUEST written from a document held in memory, then ANSWER parsed and
// read whole.
void bare_round(benchmark::State& state, xmlDocPtr request, const std::string& answer) {
  xmlChar* written = nullptr;
  int size = 0;
  // Allocates the buffer itself, hence the xmlFree. The document was parsed before the loop, so
  // only the writing is timed.
  xmlDocDumpMemory(request, &written, &size);
  benchmark::DoNotOptimize(written);
  xmlFree(written);
  xmlDocPtr doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
  // A lower bound, not an exact count: an answer without records has just three elements
  // (Envelope, Body and the response), far below 1000. A failed parse is caught before the root is
  // asked for.
  if (!doc || read_all(xmlDocGetRootElement(doc)) < kUsers) state.SkipWithError("answer not read");
  xmlFreeDoc(doc);
}

void BM_BareSetUserInformation(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string answer = f.answer_of("SetUserInformation");
  xmlDocPtr request =
      xmlReadMemory(f.request.data(), static_cast<int>(f.request.size()), nullptr, nullptr, XML_PARSE_NONET);
  for (auto _ : state) bare_round(state, request, answer);
  xmlFreeDoc(request);
  state.SetItemsProcessed(state.iterations() * kUsers);
}

void BM_BareGetUserInformation(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string answer = f.answer_of("GetUserInformation");
  // The client's own request of the same call, held as a document.
  f.script.answers.push_back(qvvxmi_test::Answer{0, 200, answer, false});
  Users* read = nullptr;
  NVxmi::IFault* fault = nullptr;
  // Runs before the loop, only to have the request recorded.
  f.client->get_user_information(nullptr, nullptr, nullptr, nullptr, 0xFF, &read, &fault, nullptr);
  if (read) read->release();
  // A copy, because the clear below destroys the recorded request.
  const std::string text = f.script.sent.back().body;
  f.script.sent.clear();
  xmlDocPtr request = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
  for (auto _ : state) bare_round(state, request, answer);
  xmlFreeDoc(request);
  state.SetItemsProcessed(state.iterations() * kUsers);
}

BENCHMARK(BM_BareSetUserInformation)->Unit(benchmark::kMillisecond);
// Argument 0 runs at "Warning" and 1 at "Trace". The bare runs take no argument, as their timed
// loops make no client calls.
BENCHMARK(BM_ClientSetUserInformation)->Unit(benchmark::kMillisecond)->ArgName("trace")->Arg(0)->Arg(1);
BENCHMARK(BM_BareGetUserInformation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientGetUserInformation)->Unit(benchmark::kMillisecond)->ArgName("trace")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  // Logs and settings go to a folder of the run, never the user's.
  fd::test::TempDir data{"userinfobench-data"};
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", data.path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  // The fixture is first built in here, after the folders above are set, so its client calls
  // already use them.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
