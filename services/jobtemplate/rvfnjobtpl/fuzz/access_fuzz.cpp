// Arbitrary bytes as the Base64 text of a job-template entry: decoding never
// fails, and a document whose header cannot be read gives -1 and leaves the
// entry's values as they were.
#include "Base64.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string decoded;
  rvfnjobtpl::detail::DecodeBase64(text, decoded);
  if (decoded.size() > size) std::abort();

  // The header read works on a C text, as the property map holds it.
  std::string base64(text.c_str());
  JobTemplateAttr attr;
  attr.strName = "kept";
  attr.strInstructionFile = base64.c_str();
  CRVDSTLEAccess access;
  if (access.JTHeaderReader(&attr) != NRVResult::kSuccess && !(attr.strName == "kept")) std::abort();
  return 0;
}
