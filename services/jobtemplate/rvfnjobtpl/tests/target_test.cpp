// The commands of the job-template function target end to end: a managed
// target at the simulator's address, the connection through the add-on.
#include "Base64.h"
#include "support.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <fd/paths.h>
#include <fd/testsupport.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace K = NRVJobTemplateKey;
using rvfn_test::simulator;
using rvfn_test::text;

namespace {

// Each test gets its own managed target and function target, but the simulator is shared by the
// process. SetUp therefore clears what an earlier test left there and adds the account again,
// since the reset drops it.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    simulator().reset();
    simulator().add_user(rvfn_test::kUser, rvfn_test::kPassword);
    target_.SetTargetID(targets_.id().c_str());
  }

  // Run takes the map pointer by reference, so a local copy is passed: callers can hand in a
  // temporary such as entry.get(), and their own pointer stays as it was.
  IRVFunctionTarget::EFunctionStatus run(const char* command, CRVPropertyMap* map) {
    CRVPropertyMap* ref = map;
    return target_.Run(command, ref);
  }

  // Requests served for SERVICE (probes without credentials left out).
  int served(const std::string& service) {
    // The path is compared whole, so counting "JobTemplate" does not pick up requests to
    // "JobTemplateOwner".
    int count = 0;
    for (const auto& r : simulator().requests())
      if (r.status != 401 && r.path == "/vxm/Management/" + service) ++count;
    return count;
  }

  rvfn_test::Targets targets_;
  rvfn_test::TestTarget target_;
};

std::string decoded(const qvstd::CQVString& base64) {
  std::string out;
  rvfnjobtpl::detail::DecodeBase64(base64.c_str(), out);
  return out;
}

}  // namespace

TEST_F(Commands, UnknownCommandsAndMissingIdentifiers) {
  auto entry = rvfn_test::make_entry();
  // Command names are case-sensitive: "delete" gets the same 3 as a name that does not exist,
  // while "Delete" is known.
  EXPECT_EQ(run("delete", entry.get()), 3);
  EXPECT_EQ(run("Nothing", entry.get()), 3);
  // An entry without an identifier has nothing to delete on the device, which counts as success;
  // the three commands below need an identifier and give 1.
  EXPECT_EQ(run("Delete", entry.get()), 0);
  for (const char* command : {"GetJobTemplate", "SetJobTemplate", "SetJTOwner"}) EXPECT_EQ(run(command, entry.get()), 1);
  // All the calls so far must be settled before a connection is made.
  EXPECT_EQ(target_.connections, 0);
  EXPECT_STREQ(target_.GetTargetFunctionName(), "rvfnjobtpl");
  CRVPropertyMap* map = entry.get();
  // The 3 is also the status of an unknown command, so the connection count is what proves that
  // the command ran, and that it had connected by the time the call returned.
  EXPECT_EQ(target_.CreateThreadToRun("ConnectKorrinDevice", map), 3);
  EXPECT_EQ(target_.connections, 1);

  // An id the target manager does not know gives 4, the same status as a general connection
  // failure.
  rvfn_test::TestTarget stranger;
  stranger.SetTargetID("no-such-target");
  EXPECT_EQ(stranger.Run("ConnectKorrinDevice", map), 4);
}

TEST_F(Commands, ConnectionResults) {
  EXPECT_EQ(run("ConnectKorrinDevice", nullptr), 0);
  // Only -61 maps to 7; kFailed below falls to the general 4.
  target_.connect_result = static_cast<NRVResult::ECode>(-61);
  EXPECT_EQ(run("ConnectKorrinDevice", nullptr), 7);
  target_.connect_result = NRVResult::kFailed;
  EXPECT_EQ(run("ConnectKorrinDevice", nullptr), 4);
  // connect_result still holds kFailed here, so 6 instead of 4 shows that the empty address is
  // noticed before the connection's own result counts.
  targets_.target()->SetAddress("");
  EXPECT_EQ(run("ConnectKorrinDevice", nullptr), 6);
}

// The list goes in with one entry, the prototype, and comes out with one entry per template on the
// device. The seeded header is an empty element, so the name, relation id and date checked here
// have to come from the document.
TEST_F(Commands, GetAllBuildsEntriesFromThePrototype) {
  rvfn_test::seed_templates(3);
  CRVPropertyMapListOrStruct list(CRVPropertyMap::List, K::kJobTemplateList);
  list.append(rvfn_test::make_entry("prototype", "UserId", "", "").release());
  ASSERT_EQ(run("GetAllJobTemplate", &list), 0);
  ASSERT_EQ(list.count(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    CRVPropertyMap* entry = list[i];
    EXPECT_STREQ(text(entry, K::kIdentifier).c_str(), ("jt000" + std::to_string(i + 1)).c_str());
    EXPECT_STREQ(text(entry, K::kName).c_str(), "Scan to folder");
    EXPECT_STREQ(text(entry, K::kRelationID).c_str(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_STREQ(text(entry, K::kCreationDateTime).c_str(), "2007/07/24 01:11:12");
    // Index 1 is jt0002, which seed_templates gives to the mailbox. The device's "MailBoxID" and
    // "UserID" become "MailBox" and "UserId" in the map.
    EXPECT_STREQ(text(entry, K::kOwnerType).c_str(), i == 1 ? "MailBox" : "UserId");
    // Entries just read from the device must not look like changes made by the user.
    EXPECT_EQ(entry->getState(), CRVPropertyMap::Origin);
  }
  // A device without templates: the prototype goes, nothing else comes.
  simulator().reset();
  // The reset took the account with it, and without the account the command could not log in.
  simulator().add_user(rvfn_test::kUser, rvfn_test::kPassword);
  CRVPropertyMapListOrStruct empty(CRVPropertyMap::List, K::kJobTemplateList);
  empty.append(rvfn_test::make_entry("prototype").release());
  ASSERT_EQ(run("GetAllJobTemplate", &empty), 0);
  EXPECT_EQ(empty.count(), 0u);
}

TEST_F(Commands, AnUnreadableDocumentIsListedWithThePrototypesValues) {
  // "garbage" is valid Base64 here but decodes to something that is not XML, so the failure lies
  // in reading the document and not in decoding it.
  simulator().seed(R"({"JobTemplate": {"templates": [{"id": "jt0001", "document": ")" +
                   rvfn_test::base64_of("garbage") + R"(", "owner": {"type": "UserID", "id": "u1"}}]}})");
  CRVPropertyMapListOrStruct list(CRVPropertyMap::List, K::kJobTemplateList);
  list.append(rvfn_test::make_entry("prototype", "UserId", "proto-owner").release());
  ASSERT_EQ(run("GetAllJobTemplate", &list), 0);
  ASSERT_EQ(list.count(), 1u);
  // The device's own id and owner (jt0001, u1) are not carried over either: the entry stays a
  // plain copy of the prototype.
  EXPECT_STREQ(text(list[0], K::kIdentifier).c_str(), "prototype");
  EXPECT_STREQ(text(list[0], K::kOwner).c_str(), "proto-owner");
}

TEST_F(Commands, GetOneTemplate) {
  rvfn_test::seed_templates(2);
  auto entry = rvfn_test::make_entry("jt0002");
  ASSERT_EQ(run("GetJobTemplate", entry.get()), 0);
  EXPECT_STREQ(text(entry.get(), K::kName).c_str(), "Scan to folder");
  EXPECT_STREQ(text(entry.get(), K::kOwner).c_str(), "7");
  EXPECT_STREQ(text(entry.get(), K::kOwnerType).c_str(), "MailBox");
  // The instruction file is kept as Base64 text, so it has to be decoded before its content can be
  // searched.
  EXPECT_NE(decoded(text(entry.get(), K::kInstructionFile)).find("Scan to folder"), std::string::npos);
  // An id the device does not have gives 1, the same status as an empty identifier.
  auto missing = rvfn_test::make_entry("jt0042");
  EXPECT_EQ(run("GetJobTemplate", missing.get()), 1);
}

// The steps build on one another: the two adds create jt0001 and jt0002, and the later changes,
// owner checks and deletions refer to those ids and to their positions in the simulator's list.
TEST_F(Commands, AddSetAndOwners) {
  const std::string document = rvfn_test::base64_of(rvfn_test::fixture_document());
  // The login account as owner: no owner request.
  auto mine = rvfn_test::make_entry("", "UserId", rvfn_test::kUser, document);
  ASSERT_EQ(run("AddJobTemplate", mine.get()), 0);
  EXPECT_STREQ(text(mine.get(), K::kIdentifier).c_str(), "jt0001");
  EXPECT_EQ(served("JobTemplateOwner"), 0);
  // The document sent names the target's device type only.
  const std::string stored = simulator().value("JobTemplate.templates.0.document");
  std::string sent;
  rvfnjobtpl::detail::DecodeBase64(stored, sent);
  EXPECT_NE(sent.find(rvfn_test::kSysOid), std::string::npos);
  EXPECT_EQ(sent.find("1.3.6.1.4.1.99999.2.1.2"), std::string::npos);

  auto boxed = rvfn_test::make_entry("", "MailBox", "7", document);
  // Mailbox 7 is not the login account, so this add needs a second request to set the owner.
  ASSERT_EQ(run("AddJobTemplate", boxed.get()), 0);
  EXPECT_STREQ(text(boxed.get(), K::kIdentifier).c_str(), "jt0002");
  EXPECT_EQ(served("JobTemplateOwner"), 1);  // the owner set
  // value() gives JSON text, so a string comes back with its quotes.
  EXPECT_EQ(simulator().value("JobTemplate.templates.1.owner.type"), "\"MailBoxID\"");

  // Without this the counts below would still include the requests of the two adds.
  simulator().clear_requests();
  auto changed = rvfn_test::make_entry("jt0001", "UserId", "bob", document);
  ASSERT_EQ(run("SetJobTemplate", changed.get()), 0);
  EXPECT_EQ(served("JobTemplate"), 1);
  EXPECT_EQ(served("JobTemplateOwner"), 1);
  EXPECT_EQ(simulator().value("JobTemplate.templates.0.owner.id"), "\"bob\"");

  auto owner = rvfn_test::make_entry("jt0002", "UserId", "carol");
  // The entry carries no document: changing the owner needs just the identifier and the new owner.
  ASSERT_EQ(run("SetJTOwner", owner.get()), 0);
  EXPECT_EQ(simulator().value("JobTemplate.templates.1.owner.id"), "\"carol\"");

  // "<x/>" is well-formed XML but no job template, and the login account as owner keeps the owner
  // step out of the result.
  auto bad = rvfn_test::make_entry("", "UserId", rvfn_test::kUser, rvfn_test::base64_of("<x/>"));
  EXPECT_EQ(run("AddJobTemplate", bad.get()), 4);  // the machine OIDs cannot be set

  auto gone = rvfn_test::make_entry("jt0009");
  // Deleting a template the device does not have succeeds, unlike reading one, which gives 1.
  EXPECT_EQ(run("Delete", gone.get()), 0);
  auto first = rvfn_test::make_entry("jt0001");
  EXPECT_EQ(run("Delete", first.get()), 0);
  // With jt0001 gone, jt0002 moves up to index 0.
  EXPECT_EQ(simulator().value("JobTemplate.templates.0.id"), "\"jt0002\"");
}

TEST_F(Commands, OwnerLimitations) {
  simulator().seed(std::string(R"({"User": {"users": [{"id": "alice"}, {"id": "bob"}]},
                       "MailBox": {"boxes": [{"id": "7"}]},
                       "StatusConfig": {"objects": [
                         {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
                          "attributes": [{"name": "TallyonMode", "value": "Internal Tallyon"}]},
                         {"name": "o1", "class": "urn:tarnwelby:names:vxm:1.0:management:optionCollection",
                          "attributes": [{"name": "Name", "value": "SCAN"}, {"name": "Status", "value": "ACTIVE"}]}]}})"));
  // The device data is the same in both rounds, with the SCAN option active, so a difference in
  // the scanner option can come only from the model name. "other" must leave it at the false that
  // make_limitation set.
  for (const char* model : {"r-model", "other"}) {
    SCOPED_TRACE(model);
    auto limitation = rvfn_test::make_limitation(0, model);
    ASSERT_EQ(run("Getlimitation", limitation.get()), 0);
    auto* users = limitation->find(K::kUserIDList)->getPropertyMapListOrStruct();
    ASSERT_EQ(users->count(), 2u);
    EXPECT_STREQ((*users)[1]->getPropertyMapString()->getValue().c_str(), "bob");
    auto* boxes = limitation->find(K::kMailBoxIDList)->getPropertyMapListOrStruct();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_STREQ((*boxes)[0]->getPropertyMapString()->getValue().c_str(), "7");
    // The structure went in with 0, so the 1 must have been derived from the device's "Internal
    // Tallyon".
    EXPECT_EQ(limitation->find(K::kTallyonMode)->getPropertyMapNumberUnsigned()->getValue(), 1u);
    EXPECT_STREQ(text(limitation.get(), K::kAdminName).c_str(), rvfn_test::kUser);
    EXPECT_EQ(limitation->find(K::kScannerOption)->getPropertyMapBool()->getValue(), std::string(model) == "r-model");
  }
  // The fault is queued for the next request, so the command fails although the seeded data is
  // still in place.
  simulator().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ServerError", "down"));
  auto limitation = rvfn_test::make_limitation(0, "other");
  EXPECT_EQ(run("Getlimitation", limitation.get()), 11);
  // Run returns the general status 11; the finer code stays on the target until it is asked for.
  EXPECT_EQ(target_.GetLastVXMiResultCode(), -601);
}

// A run of commands that all succeed logs no error: only a failure goes
// through the error mapping, and a failure still does.
TEST_F(Commands, SuccessesLogNoError) {
  // The program's test cases run side by side and share the log: the
  // records of this one are those of its main thread.
  const std::string log_file = fd::paths::log_dir() + "/Ravelin_JobTemplate.log";
  // The brackets and spaces are part of the match: for process 1234 the text " [1234] " does not
  // hit a record of 12345.
  const std::string mine = " [" + std::to_string(::getpid()) + "] ";
  // Returns this process's lines from byte offset FROM to the end of the log, reading the file
  // anew on each call.
  auto since = [&](std::size_t from) {
    const std::string all = fd::test::read_text(log_file);
    std::string out;
    // The min covers a log that is now shorter than FROM: the loop does not start and the result
    // is empty, where substr would throw past the end.
    for (std::size_t at = std::min(from, all.size()); at < all.size();) {
      std::size_t end = all.find('\n', at);
      // A last line without a newline is taken up to the end of the text. Adding 1 to npos would
      // wrap to 0 and the loop would start over without end.
      end = end == std::string::npos ? all.size() : end + 1;
      const std::string line = all.substr(at, end - at);
      if (line.find(mine) != std::string::npos) out += line;
      at = end;
    }
    return out;
  };
  // Taken before any command runs, so that older records in the shared log stay out of the search.
  const std::size_t start = fd::test::read_text(log_file).size();
  rvfn_test::seed_templates(2);
  // This adds other sections and relies on the templates seeded just above staying in place.
  simulator().seed(R"({"User": {"users": [{"id": "alice"}]}, "MailBox": {"boxes": [{"id": "7"}]},
                       "StatusConfig": {"objects": [
                         {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
                          "attributes": [{"name": "TallyonMode", "value": "Internal Tallyon"}]}]}})");
  const std::string document = rvfn_test::base64_of(rvfn_test::fixture_document());
  CRVPropertyMapListOrStruct list(CRVPropertyMap::List, K::kJobTemplateList);
  list.append(rvfn_test::make_entry("prototype").release());
  auto one = rvfn_test::make_entry("jt0001");
  auto added = rvfn_test::make_entry("", "MailBox", "7", document);
  auto changed = rvfn_test::make_entry("jt0002", "UserId", "bob", document);
  auto owner = rvfn_test::make_entry("jt0002", "UserId", "carol");
  auto limitation = rvfn_test::make_limitation(0, "other");
  auto gone = rvfn_test::make_entry("jt0001");
  // The order matters: jt0001 is read before the last command deletes it. The table holds plain
  // pointers, and the entries stay owned by the variables above.
  const std::pair<const char*, CRVPropertyMap*> runs[] = {
      {"ConnectKorrinDevice", nullptr},  {"GetAllJobTemplate", &list}, {"GetJobTemplate", one.get()},
      {"AddJobTemplate", added.get()},   {"SetJobTemplate", changed.get()}, {"SetJTOwner", owner.get()},
      {"Getlimitation", limitation.get()}, {"Delete", gone.get()},
  };
  // EXPECT lets the remaining commands run after a failure, and the command's name tells which one
  // it was.
  for (const auto& [command, map] : runs) EXPECT_EQ(run(command, map), 0) << command;
  const std::string quiet = since(start);
  // Without this check an empty result, from a wrong path or a wrong process filter, would pass
  // the two negative checks below.
  EXPECT_NE(quiet.find("CRVJobTemDevice::GetAllJobTemplate() Out."), std::string::npos);  // it is the log
  EXPECT_EQ(quiet.find(" ERROR "), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("FormatErrorCode"), std::string::npos) << quiet;

  // A new offset ties the error record to the failing command alone.
  const std::size_t before_failure = fd::test::read_text(log_file).size();
  auto missing = rvfn_test::make_entry("jt0042");
  EXPECT_EQ(run("GetJobTemplate", missing.get()), 1);
  // The log carries the internal code -12, while the caller sees the status 1 it was mapped to.
  EXPECT_NE(since(before_failure).find("FormatErrorCode() ErrorCode = -12"), std::string::npos) << since(before_failure);
}
