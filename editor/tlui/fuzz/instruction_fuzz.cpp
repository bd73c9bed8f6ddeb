// Any bytes as an instruction file: the reader answers 0, 30 or 111 and
// never crashes or throws.
#include "TLEInstructionFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TLEInstructionInfo info;
  int rc = ReadInstructionText(std::string(reinterpret_cast<const char*>(data), size), info);
  if (rc != 0 && rc != 30 && rc != 111) std::abort();
  for (const auto& entry : info.ModelList) FindMachineOid(entry, info.MachineOID.c_str(), 14);
  return 0;
}
