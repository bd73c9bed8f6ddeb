// Arbitrary trap data through the printer status's and the job manager's
// trap readings, and arbitrary bytes through the job and tray value
// conversions.  The input is a list of variables: a selector byte (which
// trap object), an ASN.1 type selector, a length byte and that many value
// bytes; the whole input is also fed to the conversions.  Bad values must
// end in a result code, never a read past a value (ASan) or an object
// handed out with a failure.
#include "CPmdLegacyJob.h"
#include "CPmdLegacyPrinterStatus.h"
#include "CPmdLegacyTray.h"
#include "pmaToolkit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr long kTrapObjects[] = {12021, 10055, 12118, 12128, 12120, 12130, 12143};
constexpr long kTypes[] = {2, 4, 5, 6, 0x40, 0x41, 0x42, 0x43, 0x46};

bool in(long v, std::initializer_list<long> set) {
  for (long x : set)
    if (v == x) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace V = NPmdLegacyJobValue;
  // Each value in a buffer of its own, so that a read past it is caught.
  long rc = 0;
  IPmaDataAccess* trap = pma_create_data_access(&rc);
  check(trap != nullptr);
  for (std::size_t at = 0; at + 3 <= size;) {
    const long mib = kTrapObjects[data[at] % std::size(kTrapObjects)];
    const long type = kTypes[data[at + 1] % std::size(kTypes)];
    std::size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    std::vector<std::uint8_t> value(data + at, data + at + length);
    trap->add_write(mib, "1", type, value.data(), static_cast<unsigned long>(value.size()));
    at += length;
  }

  CPmdLegacyPrinterStatus status;
  IPmdPrinterError* error = status.create_error_object_internal(trap, &rc);
  check((error != nullptr) == (rc == 0));
  if (error) {
    long event = -1;
    check(error->get_event(&event) == 0);
    check(in(event, {0, 2, 0x9000, 0x20002}));
    IPmdPrinterError* copy = nullptr;
    check(error->clone(&copy) == 0 && copy != nullptr);
    copy->destroy();
    error->destroy();
  }
  // Without a device the trap is read up to the device's part.
  CPmdLegacyJobManager manager(nullptr, IPmdObject::CLASS_PRINTER);
  IPmdJob* job = manager.create_job_object_internal(trap, &rc);
  check(job == nullptr && rc != 0);
  trap->release();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const NPmdTypes::CTime t = V::submit_time(bytes);
  check(t.year == 0 || (size == 17 && t.year >= 1990 && t.year <= 2089 && t.month <= 99 && t.second <= 99));
  std::string fax;
  if (V::fax_document_number(bytes, &fax) == 0) check(size >= 6 && fax.size() == 4);
  else check(fax.empty());
  long number = 0;
  for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    const long device = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[i]) << 24 | data[i + 1] << 16 |
                                                  data[i + 2] << 8 | data[i + 3]);
    check(in(V::active_status(device), {2, 6, 7, 12, 17}));
    check(in(V::completed_status(device), {2, 17}));
    check(in(V::active_state_reason(device), {0, 4, 256, 1024, 2048, 4096, 8192}));
    check(in(V::completed_state_reason(device), {0, 1024, 2048, 8192}));
    check(V::host_interface(device) >= 0 && V::host_interface(device) <= 11);
    check(V::print_mode(device) >= 0 && V::print_mode(device) <= 23);
  }
  const bool two = size >= 2;
  check((NPmdLegacyTrayValue::input_status(bytes, &number) == 0) == two);
  if (two) check(number >= 0 && number <= 27);
  check((NPmdLegacyTrayValue::output_status(bytes, &number) == 0) == two);
  if (two) check(number >= 0 && number <= 21);
  return 0;
}
