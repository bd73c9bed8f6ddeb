// The system-data interface against the device simulator: blocks joined in
// order, into memory or a file, over HTTP and HTTPS, never on the anonymous
// path; a file is replaced whole or left as it was.
#include "jobtemplate_peer.h"

#include <fd/testsupport/full_disk.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::ISystemDataManagement;

// Fetches named data from the simulator through get_system_data, once into a buffer and once into
// a file, and compares the bytes with the blocks that SetUp seeded. The buffer form hands over an
// object the caller must hold and release; the file form must leave an earlier file untouched when
// it fails. Failures are told apart by code: arguments refused before anything is sent, answers
// without data, device faults and file errors. Files are read here as raw bytes, and one that
// cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SystemDataPeer : public DevicePeer {
 protected:
  void SetUp() override {
    // The base fixture is prepared before the seeding, so its own setup of the device cannot undo
    // the blocks added here.
    DevicePeer::SetUp();
    // "AQID" is 01 02 03, "BAUGBwg=" 04 05 06 07 08.
    device().seed(R"({"SystemData": {"blocks": {"log": ["AQID", "BAUGBwg="], "none": [], "empty": [""],
                                                "big": [{"size": 100000}],
                                                "large": [{"size": 12000000}]}}})");
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    folder_ = std::filesystem::temp_directory_path() / ("qvvxmi-sd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  // Runs after a failed ASSERT too, so nothing a test wrote is left behind.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The device's user on HTTP or HTTPS.
  static Owned<NVxmi::ISoapParameter> user_parameter(bool tls) {
    auto p = parameter(tls);
    p->set_auth_user(kUser);
    p->set_auth_password(kPassword);
    return p;
  }
  static Owned<ISystemDataManagement> make(const NVxmi::ISoapParameter& p) {
    long result = -1;
    Owned<ISystemDataManagement> m(NVxmi::NCommon::create_system_data_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }
  std::string file(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

TEST_F(SystemDataPeer, BlocksJoinedInOrderOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
    device().clear_requests();
    auto p = user_parameter(tls);
    auto m = make(*p);
    IFault* fault = nullptr;
    IPmcStringBuffer<char>* data = nullptr;
    ASSERT_EQ(m->get_system_data("log", ISystemDataManagement::kSoapBody, &data, &fault), 0);
    // Taken into an owner before data is used again below; the second call overwrites the pointer,
    // and the first buffer could then no longer be released.
    Owned<IPmcStringBuffer<char>> held(data);
    EXPECT_EQ(std::string(data->c_str(), data->length()), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

    // The 7 is none of the constants used in these tests, yet the request goes out, with
    // "MIMEContent" as its response type.
    ASSERT_EQ(m->get_system_data("big", 7, &data, &fault), 0);
    Owned<IPmcStringBuffer<char>> big(data);
    ASSERT_EQ(data->length(), 100000u);
    // Generated blocks hold the position modulo 251 in each byte, so the last of 100000 bytes is
    // 99999 % 251 = 101. A lost or repeated piece would shift the pattern.
    EXPECT_EQ(static_cast<unsigned char>(data->c_str()[99999]), 99999 % 251);

    auto sent = served();
    ASSERT_EQ(sent.size(), 2u);
    Body body(sent[0].body, {{"sdt", device().service_namespace("/2005/12/vxm/management/systemData")}});
    EXPECT_EQ(body.text("//sdt:GetSystemData/sdt:DataType"), "log");
    EXPECT_EQ(body.text("//sdt:GetSystemData/sdt:ResponseType"), "SOAPBody");
    EXPECT_EQ(Body(sent[1].body, {{"sdt", device().service_namespace("/2005/12/vxm/management/systemData")}})
                  .text("//sdt:ResponseType"),
              "MIMEContent");
    EXPECT_EQ(sent[0].path, "/vxm/Management/SystemData");
  }
}

TEST_F(SystemDataPeer, BlockLargerThanTheParsersTextLimit) {
  // 12 MB answer as one Base64 text of 16 MB: over the XML parser's default
  // limits for one text and for a whole converted input.
  auto p = user_parameter(false);
  auto m = make(*p);
  IFault* fault = nullptr;
  IPmcStringBuffer<char>* data = nullptr;
  ASSERT_EQ(m->get_system_data("large", 0, &data, &fault), 0);
  Owned<IPmcStringBuffer<char>> held(data);
  ASSERT_EQ(data->length(), 12000000u);
  // Checks the first byte, one far inside and the last: 0, 10000000 % 251 = 160 and 11999999 % 251
  // = 191. A text cut short or joined wrongly would miss them.
  for (unsigned long at : {0ul, 10000000ul, 11999999ul})
    EXPECT_EQ(static_cast<unsigned char>(data->c_str()[at]), at % 251) << at;
}

TEST_F(SystemDataPeer, Failures) {
  auto p = user_parameter(false);
  auto m = make(*p);
  IFault* fault = nullptr;
  IPmcStringBuffer<char>* data = nullptr;
  EXPECT_EQ(m->get_system_data("log", ISystemDataManagement::kMimeContent, &data, &fault), -5);
  EXPECT_EQ(m->get_system_data(nullptr, 0, &data, &fault), -2);
  EXPECT_EQ(m->get_system_data("log", 0, &data, nullptr), -2);
  // The three calls above fail on their arguments alone: an unsupported response type, no data
  // type and no place for the fault.
  EXPECT_TRUE(served().empty());

  struct Case {
    const char* type;
    long want;
  } cases[] = {{"none", -671}, {"empty", -671}, {"unknown", -601}};
  // No blocks and one empty block both count as no data, -671. An unknown type is the device's own
  // fault, -601, and that fault is released and cleared before the next row uses the pointer.
  for (const Case& c : cases) {
    EXPECT_EQ(m->get_system_data(c.type, 0, &data, &fault), c.want) << c.type;
    EXPECT_EQ(data, nullptr);
    if (fault) fault->release();
    fault = nullptr;
  }
  // A null DATA is found once the device has answered.
  device().clear_requests();
  // The cast picks the buffer overload; a bare nullptr would fit the file name overload just as
  // well and not compile.
  EXPECT_EQ(m->get_system_data("log", 0, static_cast<IPmcStringBuffer<char>**>(nullptr), &fault), -2);
  EXPECT_EQ(served().size(), 1u);

  // Without a user the request still goes to the named path (and is refused).
  auto anonymous = make(*parameter(false));
  device().clear_requests();
  EXPECT_NE(anonymous->get_system_data("log", 0, &data, &fault), 0);
  // Looks at the refused requests too, since no attempt may have gone to an anonymous path.
  for (const auto& r : device().requests()) EXPECT_EQ(r.path, "/vxm/Management/SystemData");
}

TEST_F(SystemDataPeer, IntoAFile) {
  auto p = user_parameter(false);
  auto m = make(*p);
  IFault* fault = nullptr;
  const std::string target = file("data.bin");
  { std::ofstream(target, std::ios::binary) << "earlier"; }

  ASSERT_EQ(m->get_system_data("log", 0, target.c_str(), &fault), 0);
  EXPECT_EQ(read_file(target), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));

  { std::ofstream(target, std::ios::binary) << "earlier"; }
  // The device's fault arrives before the target is replaced, so the seven bytes of "earlier" must
  // still be there.
  EXPECT_EQ(m->get_system_data("unknown", 0, target.c_str(), &fault), -601);
  if (fault) fault->release();
  EXPECT_EQ(read_file(target), "earlier");

  EXPECT_EQ(m->get_system_data("log", 0, "", &fault), -2);
  // A missing folder is an error, -55, and is not created on the way.
  EXPECT_EQ(m->get_system_data("log", 0, file("missing/data.bin").c_str(), &fault), -55);
  EXPECT_FALSE(std::filesystem::exists(file("missing")));

  // 64 KB is 65536 bytes, so the 100000 bytes of "big" cannot fit and the write fails part way
  // with -54. Where no such disk can be had, the rest of the test is skipped.
  fd::test::FullDisk disk(64 * 1024);
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  const std::string full = disk.folder() + "/data.bin";
  { std::ofstream(full, std::ios::binary) << "earlier"; }
  EXPECT_EQ(m->get_system_data("big", 0, full.c_str(), &fault), -54);
  EXPECT_EQ(read_file(full), "earlier");
  // One entry, the old data.bin, shows that whatever was written before the failure was removed
  // again.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.folder()), {}), 1);  // no partial file
}

}  // namespace
