/*
 * Checks for literal IP addresses and resolves host names with a bounded wait. A lookup first
 * passes a syntax check, then runs on a detached thread that leaves its result in a shared record,
 * while the caller waits on that record's condition variable. Both sides hold the record, so
 * either may finish first.
 */
#include "BlAddrRes.h"

#include "pmcNetKit.h"

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

// What the worker and the caller share; the last of the two frees it.
struct Lookup {
  // Guards done, rc and address.
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  long rc = NPmcNetKit::ERR_RESOLUTION;
  std::string address;
};

// A name a resolver could ever ask for: labels of 1 to 63 characters, 253
// characters in all (a final dot allowed).
bool IsPossibleDnsName(const std::string& name) {
  // 254 characters pass only when the last one is the final dot.
  if (name.empty() || name.size() > 254 || (name.size() == 254 && name.back() != '.')) return false;
  std::size_t label = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.') {
      // Refuses a leading dot and two dots in a row; a final dot passes because the loop ends
      // right after it.
      if (label == 0) return false;
      label = 0;
    } else if (++label > 63) {
      return false;
    }
  }
  return true;
}

}  // namespace

int CBlAddrResolution::IsValidStringIPAddress(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, text, buffer) == 1 || inet_pton(AF_INET6, text, buffer) == 1 ? 1 : 0;
}

long CBlAddrResolution::GetIPAddressFromHostName(const char* host_name, mfcstd::CString& address,
                                                 unsigned long timeout_ms) {
  if (host_name == nullptr || !IsPossibleDnsName(host_name)) return NPmcNetKit::ERR_BAD_ARGUMENT;
  auto lookup = std::make_shared<Lookup>();
  try {
    // The thread takes its own copy of the name, as the caller may time out and return while the
    // lookup still runs.
    std::thread([lookup, name = std::string(host_name)] {
      std::string found;
      const long rc = NPmcSocketUtil::name_resolution(name.c_str(), &found);
      // Locked only after the blocking lookup; holding the mutex during it would keep the caller
      // from timing out.
      std::lock_guard<std::mutex> lock(lookup->mutex);
      lookup->rc = rc;
      lookup->address = std::move(found);
      lookup->done = true;
      lookup->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return NPmcNetKit::ERR_NO_MEMORY;
  }
  std::unique_lock<std::mutex> lock(lookup->mutex);
  // The test of done covers a worker that finished before the wait began, as well as spurious
  // wake-ups.
  if (!lookup->done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return lookup->done; }))
    return NPmcNetKit::ERR_TIMEOUT;
  if (lookup->rc != 0 || lookup->address.empty()) return NPmcNetKit::ERR_RESOLUTION;
  address = lookup->address.c_str();
  return 0;
}
