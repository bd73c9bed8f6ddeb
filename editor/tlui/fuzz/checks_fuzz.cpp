// Any text through every input check and the command-line parser: each
// answers true or false and never crashes.
#include "TLEInputChecks.h"
#include "TLESession.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();  // stops at the first zero byte, as a C text does
  const int attributes[] = {70150, 70200, 71800, 73150, 71802, 72007, 72006, 73100, 73104, 73106, 1};
  for (int a : attributes) IsValidAttributeValue(t, a);
  IsValidName(t);
  IsValidUncPath(t);
  std::string path, host, user, password;
  int port = 0;
  ParseFtpUrl(t, path, host, user, password, port);
  IsValidMailAddress(t);
  TLEResetCommandLineForTest();
  TLEParseCommandLine(t);
  const char* cursor = t;
  std::string token;
  while (TLENextToken(cursor, token)) {
  }
  return 0;
}
