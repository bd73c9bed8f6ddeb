// The device connection against the device simulator, through the test
// device plug-in and the management-service add-on.
#include "CRVJobTemDevice.h"
#include "Base64.h"
#include "support.h"

#include <fd/paths.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

using rvfn_test::simulator;

namespace {

constexpr char kAccountClass[] = "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration";
constexpr char kCollectionClass[] = "urn:tarnwelby:names:vxm:1.0:management:optionCollection";

// Gives each case an initialized connection to the simulator with an empty request log. The
// simulator is one object shared by the cases, so whatever a case seeds or scripts has to be
// cleared before the next one.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, so the account is added to a simulator that is already cleared.
    simulator().reset();
    simulator().add_user(rvfn_test::kUser, rvfn_test::kPassword);
    connection_ = std::make_unique<CRVJobTemDevice>(&target_, rvfn_test::kDeviceHost, rvfn_test::kUser,
                                                    rvfn_test::kPassword, simulator().port(), "public", "private");
    // The calls below depend on this step: the listing on a connection that was not initialized
    // gives -61, as a later case shows.
    ASSERT_EQ(connection_->initialize_IKORRINi(), NRVResult::kSuccess);
    // Initializing sends requests of its own; dropping them lets the cases count from zero.
    simulator().clear_requests();
  }

  // Requests served for SERVICE (the transport's probes without
  // credentials left out).
  int served(const std::string& service) {
    int count = 0;
    for (const auto& r : simulator().requests()) {
      if (r.status == 401) continue;
      EXPECT_EQ(r.path.find("/Encryption"), std::string::npos) << r.path;
      // Compares the whole path, because "JobTemplate" is also the start of "JobTemplateOwner" and
      // a prefix match would count both.
      if (r.path == "/vxm/Management/" + service) ++count;
    }
    return count;
  }

  // A well-formed success answer with nothing inside the response element. Sent in place of the
  // real handling, it lets a request look accepted while the simulator's data stays as it was. The
  // namespace comes from the simulator, so it matches what its own answers use.
  std::string empty_response(const char* operation) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapENV:Envelope "
           "xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapENV:Body><jtm:" +
           std::string(operation) + "Response xmlns:jtm=\"" +
           simulator().service_namespace("/2003/12/vxm/management/jobTemplate") +
           "\"/></soapENV:Body></soapENV:Envelope>";
  }

  // Declared before connection_, which keeps a pointer to it. Members are destroyed in reverse
  // order, so the connection goes first and its pointer stays valid to the end.
  rvfn_test::TestTarget target_;
  std::unique_ptr<CRVJobTemDevice> connection_;
};

std::string decoded(const qvstd::CQVString& base64) {
  std::string out;
  rvfnjobtpl::detail::DecodeBase64(base64.c_str(), out);
  return out;
}

// The fixture document as it comes back: its lines joined with CR LF.
std::string as_listed(const std::string& document) {
  // Collects a line up to its LF and writes it with CR LF: "a\nb" becomes "a\r\nb\r\n". A CR
  // already in the input would stay, giving two before the LF.
  std::string out, line;
  for (char c : document) {
    if (c == '\n') {
      out += line + "\r\n";
      line.clear();
    } else {
      line += c;
    }
  }
  // Ends a last line that has no LF of its own. A document that does end in LF leaves line empty
  // here, so no extra blank line appears.
  if (!line.empty()) out += line + "\r\n";
  return out;
}

}  // namespace

// 65 templates at 30 a page make pages of 30, 30 and 5, so the case covers two full pages and a
// partly filled one. The first and last records show that order is kept across the page limits.
TEST_F(Device, SixtyFiveTemplatesInThreePagesWithTheirOwners) {
  rvfn_test::seed_templates(65);
  ASSERT_EQ(connection_->GetAllJobTemplate(), NRVResult::kSuccess);
  ASSERT_EQ(connection_->Records().size(), 65u);
  // Pages of 30 (the pager may end with one more request that finds nothing).
  int pages = 0;
  for (const auto& r : simulator().requests()) {
    if (r.status == 401 || r.path != "/vxm/Management/JobTemplate") continue;
    ++pages;
    EXPECT_NE(r.body.find("count=\"30\""), std::string::npos);
  }
  EXPECT_GE(pages, 3);
  // Owners are not part of the listing: each template costs one more request, 65 in all.
  EXPECT_EQ(served("JobTemplateOwner"), 65);
  const auto& first = connection_->Records().front();
  EXPECT_STREQ(first.strIdentifier.c_str(), "jt0001");
  // The connection uses its own names for the owner types: the device's "UserID" arrives as
  // "UserId" and its "MailBoxID" as "MailBox".
  EXPECT_STREQ(first.strOwnerType.c_str(), "UserId");
  EXPECT_STREQ(first.strOwner.c_str(), "u1");
  EXPECT_EQ(decoded(first.strInstructionFile), as_listed(rvfn_test::fixture_document()));
  const auto& last = connection_->Records().back();
  EXPECT_STREQ(last.strIdentifier.c_str(), "jt0065");
  const auto& second = *std::next(connection_->Records().begin());
  EXPECT_STREQ(second.strOwnerType.c_str(), "MailBox");
  EXPECT_STREQ(second.strOwner.c_str(), "7");
}

// Scripted answers are used up in the order of the requests, so a fault meant for an owner read
// must be placed behind the list requests. A probe connection first runs the same listing
// undisturbed to learn how many there are.
TEST_F(Device, AnOwnerReadFailingOnceIsTriedAgain) {
  rvfn_test::seed_templates(2);
  // How many list requests come before the first owner read.
  CRVJobTemDevice probe(&target_, rvfn_test::kDeviceHost, rvfn_test::kUser, rvfn_test::kPassword,
                        simulator().port(), "", "");
  ASSERT_EQ(probe.initialize_IKORRINi(), NRVResult::kSuccess);
  simulator().clear_requests();
  ASSERT_EQ(probe.GetAllJobTemplate(), NRVResult::kSuccess);
  const int pages = served("JobTemplate");
  simulator().clear_requests();

  // A delay of zero changes nothing about an answer; it uses up one scripted place for each list
  // request, so that the fault on the next line meets the first owner read.
  simulator().answer_next(fd::test::DeviceAnswer::delay(std::chrono::milliseconds(0)).times(pages));
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy"));
  ASSERT_EQ(connection_->GetAllJobTemplate(), NRVResult::kSuccess);
  EXPECT_EQ(connection_->Records().size(), 2u);
  // Two templates need two owner reads, and the one that failed was sent again: three.
  EXPECT_EQ(served("JobTemplateOwner"), 3);
  // The listing succeeded, yet the target still holds the fault of the failed try. A result code
  // on the target therefore does not mean that the last call failed.
  EXPECT_EQ(target_.GetLastVXMiResultCode(), -601);
  EXPECT_NE(target_.GetLastVXMiFaultCode(), NVxmi::IFault::kCodeNone);

  CRVJobTemDevice again(&target_, rvfn_test::kDeviceHost, rvfn_test::kUser, rvfn_test::kPassword,
                        simulator().port(), "", "");
  ASSERT_EQ(again.initialize_IKORRINi(), NRVResult::kSuccess);
  simulator().answer_next(fd::test::DeviceAnswer::delay(std::chrono::milliseconds(0)).times(pages));
  // Two faults in a row meet both the first read and its repeat. There is no third try, so the
  // whole listing fails.
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy").times(2));
  EXPECT_EQ(again.GetAllJobTemplate(), -67);
  // The list had been read by then, but no records without owners are handed out.
  EXPECT_TRUE(again.Records().empty());
}

// An empty device is a success with no records, while a fault on the list request is -67. The two
// must stay apart, since both leave nothing to show.
TEST_F(Device, ListFailuresAndAnEmptyDevice) {
  ASSERT_EQ(connection_->GetAllJobTemplate(), NRVResult::kSuccess);
  EXPECT_TRUE(connection_->Records().empty());
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  EXPECT_EQ(connection_->GetAllJobTemplate(), -67);
  EXPECT_EQ(target_.GetLastVXMiResultCode(), -601);

  // This connection is not initialized before its calls. Listing and deleting report -61 then,
  // whereas reading the users reports its own -63.
  CRVJobTemDevice closed(&target_, rvfn_test::kDeviceHost, "", "", 0, "", "");
  EXPECT_EQ(closed.GetAllJobTemplate(), -61);
  EXPECT_EQ(closed.deleteJobTemplate(), -61);
  EXPECT_EQ(closed.GetUserID(), -63);
  // The result that the test target gives for connecting is what initializing must pass on
  // unchanged.
  target_.connect_result = static_cast<NRVResult::ECode>(-61);
  EXPECT_EQ(closed.initialize_IKORRINi(), -61);
}

// The steps share one record at the front of Records(), which carries both input and result: an
// identifier goes in, and the owner and document come back in it. Each step overwrites what it
// needs, so their order matters.
TEST_F(Device, FetchAddSetAndOwners) {
  // A temporary folder of its own: tests of other programs run beside this one
  // and keep their own documents in the user's shared one meanwhile.
  const std::string temp = std::string(FD_TEST_BINARY_DIR) + "/device-temp";
  // Clears what an earlier, broken-off run may have left, as the last check fails on any leftover
  // document.
  std::filesystem::remove_all(temp);
  std::filesystem::create_directories(temp);
  fd::test::ScopedEnv tmpdir("TMPDIR", temp);
  rvfn_test::seed_templates(3);
  connection_->Records().push_back({"jt0002", "", "", ""});
  ASSERT_EQ(connection_->GetJobTemplate(), NRVResult::kSuccess);
  EXPECT_STREQ(connection_->Records().front().strOwnerType.c_str(), "MailBox");
  EXPECT_STREQ(connection_->Records().front().strOwner.c_str(), "7");
  EXPECT_EQ(decoded(connection_->Records().front().strInstructionFile), as_listed(rvfn_test::fixture_document()));

  connection_->Records().front().strIdentifier = "jt0099";
  EXPECT_EQ(connection_->GetJobTemplate(), NRVResult::kNotFound);

  // Add: the device gives the identifier.
  connection_->Records().clear();
  const std::string document = rvfn_test::base64_of(rvfn_test::fixture_document());
  connection_->Records().push_back({"", document.c_str(), "", ""});
  ASSERT_EQ(connection_->AddJobTemplate(), NRVResult::kSuccess) << target_.GetLastVXMiResultCode();
  // Three templates were seeded, so the new one gets jt0004 and stands at position 3. The
  // identifier is written back into the record, where the owner change below picks it up.
  EXPECT_STREQ(connection_->Records().front().strIdentifier.c_str(), "jt0004");
  EXPECT_EQ(simulator().value("JobTemplate.templates.3.id"), "\"jt0004\"");

  // Owner of the new template: a mailbox.
  connection_->Records().front().strOwnerType = "MailBox";
  connection_->Records().front().strOwner = "12";
  ASSERT_EQ(connection_->SetJobTemplateOwner(), NRVResult::kSuccess);
  EXPECT_EQ(simulator().value("JobTemplate.templates.3.owner.type"), "\"MailBoxID\"");
  EXPECT_EQ(simulator().value("JobTemplate.templates.3.owner.id"), "\"12\"");

  // Set: the document of jt0001 replaced.
  connection_->Records().front() = {"jt0001", document.c_str(), "UserId", "u9"};
  ASSERT_EQ(connection_->SetJobTemplate(), NRVResult::kSuccess);
  // The simulator keeps the documents it was sent in order: position 0 came from the add above,
  // position 1 from this call.
  EXPECT_EQ(simulator().value("JobTemplate.stored.1.id"), "\"jt0001\"");
  // An unknown template: the device answers nothing for it.
  connection_->Records().front().strIdentifier = "jt0077";
  // An answer without a result gives -68, a fault from the device gives -66 in the next check.
  EXPECT_EQ(connection_->SetJobTemplate(), -68);
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  EXPECT_EQ(connection_->SetJobTemplate(), -66);
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  EXPECT_EQ(connection_->SetJobTemplateOwner(), -66);
  // A document the client cannot send.
  connection_->Records().front() = {"", rvfn_test::base64_of("<doc/>").c_str(), "", ""};
  EXPECT_EQ(connection_->AddJobTemplate(), -68);
  // The code is -600 here, where a fault from the device leaves -601; the target's code thus tells
  // a failure on the client's side from one the device reported.
  EXPECT_EQ(target_.GetLastVXMiResultCode(), -600);
  // No temporary document is left behind.
  ASSERT_EQ(fd::paths::private_temp_dir().rfind(temp, 0), 0u);
  // The check above makes sure that this is the case's own folder, since looking through another
  // one would prove nothing. rfind with position 0 tests for a prefix: 0 means the name starts
  // with "JT".
  for (const auto& item : std::filesystem::directory_iterator(fd::paths::private_temp_dir()))
    EXPECT_NE(item.path().filename().string().rfind("JT", 0), 0u) << item.path();
}

// Deleting counts as done when the template is no longer there, whoever removed it. If it is still
// listed after the request, the result is -64.
TEST_F(Device, DeleteGoneNotExistingAndBusy) {
  rvfn_test::seed_templates(2);
  connection_->Records().push_back({"jt0001", "", "", ""});
  ASSERT_EQ(connection_->deleteJobTemplate(), NRVResult::kSuccess);
  EXPECT_EQ(simulator().value("JobTemplate.templates.0.id"), "\"jt0002\"");

  // Deleted meanwhile: nothing deleted, nothing there.
  ASSERT_EQ(connection_->deleteJobTemplate(), NRVResult::kSuccess);

  // Still there after an empty answer: busy.
  connection_->Records().front().strIdentifier = "jt0002";
  // The prepared answer replaces the simulator's handling, so jt0002 stays although the answer
  // looks like a success. The connection cannot trust the answer alone and has to find the
  // template still present.
  simulator().answer_next(fd::test::DeviceAnswer::status(200, empty_response("DeleteJobTemplate")));
  EXPECT_EQ(connection_->deleteJobTemplate(), -64);
  EXPECT_EQ(simulator().value("JobTemplate.templates.0.id"), "\"jt0002\"");

  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  EXPECT_EQ(connection_->deleteJobTemplate(), -64);
  // The result is -64 as for a busy template; the code on the target is what shows that the device
  // sent a fault.
  EXPECT_EQ(target_.GetLastVXMiResultCode(), -601);
}

TEST_F(Device, UsersMailboxesAndAccountingModes) {
  // Seeding replaces just the sections it names: the users and mailboxes set here are still there
  // after the loop has seeded StatusConfig several times.
  simulator().seed(R"({"User": {"users": [{"id": "alice"}, {"id": "bob"}]},
                       "MailBox": {"boxes": [{"id": "3"}, {"id": "7"}]}})");
  // Two values have modes of their own, "Off" and "Internal Tallyon". An absent attribute or an
  // unknown value counts as 2, the same as network accounting.
  const struct {
    const char* value;
    int mode;
  } modes[] = {{"Off", 0}, {"Internal Tallyon", 1}, {"NetworkAccounting", 2}, {nullptr, 2}, {"Other", 2}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.value ? m.value : "absent");
    std::string attributes = m.value ? std::string(R"({"name": "TallyonMode", "value": ")") + m.value + "\"}"
                                     : std::string(R"({"name": "Other", "value": "x"})");
    simulator().seed(std::string(R"({"StatusConfig": {"objects": [{"name": ")") + kAccountClass +
                     R"(", "attributes": [)" + attributes + "]}]}}");
    ASSERT_EQ(connection_->GetTallyonMode(), NRVResult::kSuccess);
    EXPECT_EQ(connection_->TallyonMode(), m.mode);
  }
  ASSERT_EQ(connection_->GetUserID(), NRVResult::kSuccess);
  ASSERT_EQ(connection_->UserIDs().size(), 2u);
  EXPECT_STREQ(connection_->UserIDs()[1].c_str(), "bob");
  ASSERT_EQ(connection_->GetMailBoxID(), NRVResult::kSuccess);
  ASSERT_EQ(connection_->MailBoxIDs().size(), 2u);
  EXPECT_STREQ(connection_->MailBoxIDs()[1].c_str(), "7");

  simulator().seed(R"({"StatusConfig": {"objects": []}})");
  // The users are still seeded, but reading them also needs the accounting answer, so without that
  // object the call fails.
  EXPECT_EQ(connection_->GetUserID(), -63);  // no accounting answer
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  EXPECT_EQ(connection_->GetMailBoxID(), -63);
}

// The scanner counts as missing only when the device lists a SCAN option that is not active. With
// no SCAN option at all it is taken as present.
TEST_F(Device, ScannerOption) {
  const struct {
    const char* scan_status;  // null: no SCAN option
    bool present;
  } cases[] = {{"ACTIVE", true}, {"INACTIVE", false}, {nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan_status ? c.scan_status : "absent");
    std::string objects = std::string(R"({"name": "opt1", "class": ")") + kCollectionClass +
                          R"(", "attributes": [{"name": "Name", "value": "FAX"}, {"name": "Status", "value": "ACTIVE"}]})";
    if (c.scan_status)
      objects += std::string(R"(, {"name": "opt2", "class": ")") + kCollectionClass +
                 R"(", "attributes": [{"name": "Name", "value": "SCAN"}, {"name": "Status", "value": ")" +
                 c.scan_status + "\"}]}";
    simulator().seed(R"({"StatusConfig": {"objects": [)" + objects + "]}}");
    // Starts with the opposite of the expected value, so the case fails if the call does not write
    // its result.
    bool present = !c.present;
    ASSERT_EQ(connection_->GetScannerOption(present), NRVResult::kSuccess);
    EXPECT_EQ(present, c.present);
    // FAX alone gives 1, FAX and SCAN give 2. The last case expects 1 right after a call that
    // found 2, so the names must be collected anew each time.
    EXPECT_EQ(connection_->OptionNames().size(), c.scan_status ? 2u : 1u);
  }
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  bool present = false;
  EXPECT_EQ(connection_->GetScannerOption(present), -63);
}
