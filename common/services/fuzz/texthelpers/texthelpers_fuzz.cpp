// Arbitrary texts through the text helpers: dotted IPv4 addresses and masks,
// mail addresses, version texts, code-page-932 widths and job-template time
// texts.  The input is split at its first line break into two texts.  Besides
// never crashing, the answers must agree with one another.
#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CRVTasklineKey.h>

#include <mfcstd/CString.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

using qvstd::CQVString;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Time texts read back exactly only where local time has no gaps.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::string folder = "/tmp/rvcommon-texthelpers-fuzz-log";
  ::setenv("FLEETDESK_DATA", folder.c_str(), 1);
  ::setenv("FLEETDESK_LOG", folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\n');
  // The helpers take zero-terminated texts: anything after a zero byte is
  // not part of them.
  const std::string first = input.substr(0, cut).c_str();
  const std::string second = cut == std::string::npos ? std::string() : input.substr(cut + 1).c_str();

  const char* a = first.c_str();
  const char* b = second.c_str();
  const bool address = CRVCommonUtility::IsIPAddress(a);
  if (CRVCommonUtility::IsValidIPAddress(a)) check(address);
  if (CRVCommonUtility::IsValidSubNetMask(a)) check(address);
  const bool same_ip = CRVCommonUtility::IsSameIPAddress(a, b);
  check(same_ip == CRVCommonUtility::IsSameIPAddress(b, a));
  check(CRVCommonUtility::IsSameAddress(a, b) == CRVCommonUtility::IsSameAddress(b, a));

  CQVString mail(a);
  const int valid_mail = CRVCommonUtility::IsValidMailAddress(mail);
  check(valid_mail == 0 || valid_mail == 1);

  // Parts above 255 carry into the next part and very large ones wrap, so
  // only the comparison's own consistency is checked.
  const int version = CRVCommonUtility::GetVersionFromString(a);
  const int other = CRVCommonUtility::GetVersionFromString(b);
  check(CRVCommonUtility::IsOldVersion(a, b) == (other < version ? 1 : 0));

  const mfcstd::CString text(a);
  const int full = CRVCommonUtility::CountFullAngel(text);
  const int half = CRVCommonUtility::CountHalfAngel(text);
  check(full >= 0 && half >= 0);
  if (CRVCommonUtility::IsHalfAngel(text)) check(full == 0);
  if (CRVCommonUtility::IsFullAngel(text)) check(half == 0);

  const long value = CRVTasklineKey::StringToTime(a);
  if (value > 0) {
    const CQVString back = CRVTasklineKey::TimeToString(value);
    check(back.empty() || CRVTasklineKey::StringToTime(back) == value);
  }
  return 0;
}
