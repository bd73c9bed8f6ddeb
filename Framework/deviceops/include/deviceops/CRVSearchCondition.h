// The stored condition of the UDP device search: up to eight subnet
// addresses and the time-out in seconds, in the user's settings below the
// product key ("Settings\SearchAddTool").
#pragma once

#include <qvstd/CQVString.h>

#include <cstdint>
#include <vector>

struct CRVSearchCondition {
  static constexpr int kMaxSubnets = 8;
  static constexpr std::uint32_t kDefaultTimeOut = 10;

  std::vector<qvstd::CQVString> subnets;
  std::uint32_t timeout = kDefaultTimeOut;

  // The stored subnets (empty slots skipped, in slot order) and time-out
  // (10 when none can be read; no range check).
  static CRVSearchCondition Read();
  // Stores the first eight subnets from slot 0 on, empties the remaining
  // slots, then the time-out.  False when a value cannot be written.
  static bool Write(const CRVSearchCondition& condition);
};
