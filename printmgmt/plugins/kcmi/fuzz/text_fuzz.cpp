// Feeds arbitrary device values to the KCMI readings: the product
// information split, meter row texts, the IPX address text and the fault
// time.  Each must end with a value or a result code, never read past its
// input (ASan) and keep its output within the stated bounds.
#include "NPmdKCMIText.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
bool alnum_only(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isalnum(c)) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A private copy so that a read past the end is caught.
  std::vector<unsigned char> bytes(data, data + size);
  const unsigned char* p = bytes.empty() ? nullptr : bytes.data();
  const std::size_t lengths[][2] = {{8, 6}, {0, 0}, {size, size}, {3, 40}};
  for (const auto& l : lengths) {
    std::string model, serial;
    NPmdKCMIText::split_product_info(p, size, l[0], l[1], &model, &serial);
    const bool whole = size == 9 || size == 10;
    check(model.size() <= (whole ? 0 : l[0]) && serial.size() <= (whole ? size : l[1]));
    check(alnum_only(model) && alnum_only(serial));
  }
  long number = -1, type = -1;
  if (NPmdKCMIText::parse_meter_text(p, size, &number, &type)) check(number >= 0 && type >= 0 && type <= 24);
  std::string ipx;
  const long rc = NPmdKCMIText::ipx_address_text(p, size, &ipx);
  check(rc == 0 ? ipx.size() == 21 && ipx[8] == ':' : rc == NPmdResult::NOT_BOUND);
  NPmdTypes::CTime t{};
  check((NPmdKCMIText::fault_time(p, size, &t) == 0) == (size == 7));
  return 0;
}
