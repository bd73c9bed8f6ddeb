// The broadcast find method, loaded as the plug-in it is.
#include "fd/dynlib.h"
#include "fd/testsupport.h"
#include "fd/testsupport/own_network.h"
#include "pmfFindMethod.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;
struct Destroyer {
  void operator()(IPmfFindMethod* m) const { m->destroy(); }
};

Owned<IPmcNetworkAddress> address(const char* host, unsigned short port = 0) {
  long rc;
  return Owned<IPmcNetworkAddress>(pmc_create_network_address_from(host, port, &rc));
}

// Answers each request datagram with REPLIES, from HOST:18705.
class Responder {
 public:
  Responder(const std::string& host, std::vector<std::string> replies) : replies_(std::move(replies)) {
    long rc;
    socket_.reset(pmc_create_data_gram_socket(NPmcNetKit::KIND_IPV4, &rc));
    bound_ = bind(host, /*exclusive=*/false);
    thread_ = std::thread([this] { run(); });
  }
  // Answers from an address of 127.41.0.0/16 that no other process holds port
  // 18705 on (the find port is fixed, so copies of this test running at the same
  // time, e.g. from two checkouts, would otherwise take each other's requests).
  explicit Responder(std::vector<std::string> replies) : replies_(std::move(replies)) {
    long rc;
    socket_.reset(pmc_create_data_gram_socket(NPmcNetKit::KIND_IPV4, &rc));
    const unsigned start = static_cast<unsigned>(::getpid()) % 0xfffe;
    for (unsigned i = 0; i < 256 && !bound_; ++i) {
      const unsigned n = (start + i) % 0xfffe + 1;  // 127.41.0.1 .. 127.41.255.254
      host_ = "127.41." + std::to_string(n >> 8) + "." + std::to_string(n & 0xff);
      bound_ = bind(host_, /*exclusive=*/true);
    }
    thread_ = std::thread([this] { run(); });
  }
  ~Responder() { stop(); }
  bool bound() const { return bound_; }
  const std::string& host() const { return host_; }
  // Ends the answering thread after it has answered every request already
  // delivered (on loopback a datagram is queued by the time send returns), so
  // the count below is final, however late the thread ran.
  void stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
  }
  int requests() const { return requests_; }

 private:
  bool bind(const std::string& host, bool exclusive) {
    sockaddr_storage ss{};
    socklen_t len = 0;
    auto a = address(host.c_str(), 18705);
    a->to_sockaddr(&ss, &len);
    int on = 1;
    if (!exclusive) setsockopt(socket_->native_handle(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return ::bind(socket_->native_handle(), reinterpret_cast<sockaddr*>(&ss), len) == 0;
  }
  void run() {
    for (;;) {
      const bool last = stop_;  // read before the queue is emptied one last time
      char buf[64];
      std::size_t got = 0;
      IPmcNetworkAddress* from = nullptr;
      if (socket_->receive_from(buf, sizeof buf, &got, &from, last ? 0 : 50) != 0) {
        if (last) return;
        continue;
      }
      Owned<IPmcNetworkAddress> sender(from);
      if (std::string(buf, got) != "BL453 BROADCAST") continue;
      ++requests_;
      for (const auto& r : replies_) socket_->send_to(r.data(), r.size(), sender.get());
    }
  }
  std::vector<std::string> replies_;
  Owned<IPmcDataGramSocket> socket_;
  std::string host_;
  bool bound_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

const std::string kReply = "MDS453 SUCCESS";

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module_ = fd::dynlib::open_in(FD_BUILD_LIBDIR, "pmfindqb", &error);
    ASSERT_NE(module_, nullptr) << error;
    auto create = fd::dynlib::function<PmfCreateFindMethod>(module_, "pmf_create_mds_find_method");
    ASSERT_NE(create, nullptr);
    long rc = 1;
    method_.reset(create(&rc));
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    method_.reset();
    fd::dynlib::close(module_);
  }
  // Runs a find; the results as "address product" texts.
  long find(std::vector<std::string>* found) {
    IPmcPtrList<CPmfFindResult>* list = nullptr;
    long rc = method_->find(&list);
    if (list == nullptr) return rc;
    long r;
    IPmcPosition* p = list->create_head_position(&r);
    for (CPmfFindResult* f; (f = list->get_data(p)) != nullptr; list->get_next(p))
      found->push_back(std::string(f->get_network_address()->get_address_text()) + " " + f->get_product_id());
    list->destroy_position(p);
    list->release();
    return rc;
  }
  fd::dynlib::Handle module_ = nullptr;
  std::unique_ptr<IPmfFindMethod, Destroyer> method_;
};

TEST_F(Find, SettingsAndInterfaces) {
  EXPECT_EQ(method_->get_timeout(), 2000u);
  EXPECT_EQ(method_->get_retry_count(), 0u);
  void* out = this;
  for (const char* id : {NPmfFind::ROOT_INTERFACE_ID, NPmfFind::FIND_METHOD_ID, NPmfFind::FIND_METHOD2_ID}) {
    EXPECT_EQ(method_->query_interface(id, &out), 0);
    EXPECT_EQ(out, method_.get());
  }
  EXPECT_EQ(method_->query_interface("15129ed6-d997-4a3e-8165-9fd89d4ba814", &out), -4);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(method_->query_interface(nullptr, &out), -2);
  EXPECT_EQ(method_->create_interface(NPmfFind::ROOT_INTERFACE_ID, &out), -4);
  EXPECT_EQ(method_->find_with_range(nullptr, nullptr, nullptr), -5);

  IPmcNetworkAddress* got = nullptr;
  EXPECT_EQ(method_->get_broadcast_address(&got), NPmfFind::ERR_NO_ADDRESS);
  std::vector<std::string> found;
  EXPECT_EQ(find(&found), NPmfFind::ERR_NO_ADDRESS);
  EXPECT_EQ(method_->find(nullptr), -2);
  EXPECT_EQ(method_->set_broadcast_address(address("0000ABCD:0000C0A80101").get()), -2);
  EXPECT_EQ(method_->set_broadcast_address(nullptr), -2);
  ASSERT_EQ(method_->set_broadcast_address(address("127.0.0.1", 999).get()), 0);
  ASSERT_EQ(method_->get_broadcast_address(&got), 0);
  Owned<IPmcNetworkAddress> stored(got);
  EXPECT_EQ(stored->get_port(), 18705);
}

TEST_F(Find, ListsEachAnsweringDeviceOnceAndIgnoresOtherReplies) {
  Responder device({"junk", kReply + std::string(1, '\0'), kReply});
  ASSERT_TRUE(device.bound()) << "no free address in 127.41.0.0/16";
  method_->set_broadcast_address(address(device.host().c_str()).get());
  method_->set_timeout(1000);
  method_->set_retry_count(1);  // two rounds, the device answers both
  std::vector<std::string> found;
  EXPECT_EQ(find(&found), 0);
  EXPECT_EQ(found, std::vector<std::string>{device.host() + " Quillbay"});
  device.stop();
  EXPECT_EQ(device.requests(), 2);
}

TEST_F(Find, NobodyAnsweringGivesAnEmptyListAndTheTimeOutCode) {
  method_->set_broadcast_address(address("127.0.0.43").get());
  method_->set_timeout(150);
  method_->set_retry_count(1);
  auto start = std::chrono::steady_clock::now();
  std::vector<std::string> found;
  EXPECT_EQ(find(&found), NPmcNetKit::ERR_TIMEOUT);
  EXPECT_TRUE(found.empty());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
}

// A real broadcast, only inside a network namespace of the test's own (the
// loopback broadcast address there reaches nothing outside it).
TEST_F(Find, BroadcastInsideOwnNetworkNamespace) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  Responder device("0.0.0.0", {kReply});
  ASSERT_TRUE(device.bound());
  method_->set_broadcast_address(address("127.255.255.255").get());
  method_->set_timeout(500);
  std::vector<std::string> found;
  EXPECT_EQ(find(&found), 0);
  EXPECT_EQ(found, std::vector<std::string>{"127.0.0.1 Quillbay"});
}

}  // namespace
