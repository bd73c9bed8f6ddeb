// The command line of a stand-alone session: "-f <instruction file>" and "-r".
#include "TLESession.h"

#include <strings.h>

#include <cstring>

namespace {

// The read-only flag and the instruction path live as long as the process.
struct CommandLineOptions {
  bool read_only = false;
  std::string instruction_file;
};
CommandLineOptions& options() {
  static CommandLineOptions o;
  return o;
}

}  // namespace

bool TLEIsReadOnly() { return options().read_only; }
const std::string& TLEInstructionFilePath() { return options().instruction_file; }
void TLEResetCommandLineForTest() { options() = {}; }

// Bytes are walked one by one: in UTF-8 a blank, tab or quote byte never
// occurs inside a multibyte character.
bool TLENextToken(const char*& cursor, std::string& token) {
  token.clear();
  const char* p = cursor;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') {
    cursor = p;
    return false;
  }
  const char* stop = std::strpbrk(p, " \t\"'");
  if (!stop) {
    token.assign(p);
    cursor = p + token.size();
    return true;
  }
  if (*stop == '"' || *stop == '\'') {
    // Inside quotes a doubled quote stands for one, so that a text holding
    // both kinds of quote can be passed whole.
    const char quote = *stop;
    const char* from = stop + 1;
    for (;;) {
      const char* close = std::strchr(from, quote);
      if (!close) {
        token.clear();
        return false;
      }
      token.append(from, close);
      if (close[1] != quote) {
        cursor = close + 1;
        return true;
      }
      token += quote;
      from = close + 2;
    }
  }
  token.assign(p, stop);
  cursor = stop + 1;
  return true;
}

bool TLEParseCommandLine(const char* command_line) {
  if (TLEIsEmptyText(command_line)) {
    TLE_TRACE("----- No Argument! -----");
    return false;
  }
  TLE_TRACE(command_line);
  // A text that does not fit the command-line limit is refused whole rather
  // than cut, so no path is ever read shortened.
  if (std::strlen(command_line) >= TLE_MAX_COMMAND_LINE) {
    TLE_TRACE("----- Invalid Argument! -----");
    return false;
  }
  std::vector<std::string> kept;
  const char* cursor = command_line;
  std::string token;
  for (int i = 0; i < 3; ++i) {
    if (!TLENextToken(cursor, token)) break;
    if (!token.empty()) kept.push_back(token);
  }
  if (kept.size() < 2 || kept.size() > 3) {
    TLE_TRACE("----- Invalid Argument! -----");
    return false;
  }
  bool path_expected = false;
  for (const auto& t : kept) {
    if (::strcasecmp(t.c_str(), "-r") == 0) {
      options().read_only = true;
      path_expected = false;
    } else if (::strcasecmp(t.c_str(), "-f") == 0) {
      path_expected = true;
    } else if (path_expected) {
      options().instruction_file = t;
    }
  }
  if (options().instruction_file.empty()) {
    TLE_TRACE("----- Invalid Argument! -----");
    return false;
  }
  return true;
}
