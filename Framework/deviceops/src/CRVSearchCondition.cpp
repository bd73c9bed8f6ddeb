/*
 * Loads and saves the subnets and the timeout of the device search under the current user's
 * registry key, with one numbered value for each subnet.
 */
#include "deviceops/CRVSearchCondition.h"

#include <shell/CRVRegistry.h>

#include <fd/product.h>

#include <string>

namespace {

constexpr const char* kSubnetKey = "\\Settings\\SearchAddTool\\UDPSubnetList";
constexpr const char* kTimeOutKey = "\\Settings\\SearchAddTool\\UDPTimeOut";
constexpr std::size_t kValueBuffer = 260;

std::string Key(const char* below) { return fd::product::get("ProductRegKey") + below; }

std::string SlotName(int n) { return "UDPSubnetList" + std::to_string(n); }

}  // namespace

// Empty or missing slots are skipped, so with only slots 0 and 2 filled the result has two
// subnets. A missing timeout keeps the default of the structure.
CRVSearchCondition CRVSearchCondition::Read() {
  CRVSearchCondition condition;
  for (int n = 0; n < kMaxSubnets; ++n) {
    char buffer[kValueBuffer] = {};
    if (CRVRegistry::GetStringValue(HKEY_CURRENT_USER, Key(kSubnetKey), SlotName(n), buffer, sizeof buffer) &&
        buffer[0] != '\0')
      condition.subnets.push_back(buffer);
  }
  std::uint32_t timeout = 0;
  if (CRVRegistry::GetDWordValue(HKEY_CURRENT_USER, Key(kTimeOutKey), "UDPTimeOut", timeout))
    condition.timeout = timeout;
  return condition;
}

// Every slot is written, unused ones as empty text; otherwise a removed subnet would return at the
// next Read.
bool CRVSearchCondition::Write(const CRVSearchCondition& condition) {
  bool ok = true;
  for (int n = 0; n < kMaxSubnets; ++n) {
    const std::string text =
        n < static_cast<int>(condition.subnets.size()) ? condition.subnets[static_cast<std::size_t>(n)].c_str() : "";
    // The call stands before "&& ok", so one failure does not skip the remaining writes.
    ok = CRVRegistry::SetStringValue(HKEY_CURRENT_USER, Key(kSubnetKey), SlotName(n), text) && ok;
  }
  return CRVRegistry::SetDWordValue(HKEY_CURRENT_USER, Key(kTimeOutKey), "UDPTimeOut", condition.timeout) && ok;
}
