/*
 * Converts between the process and the editor library: an argument array becomes one command line,
 * and an editor result becomes an exit code. The launcher's main checks for a help request first,
 * hands the joined line to UIC_Init, and maps the last error once the window is gone. The
 * functions share no state.
 */
#include "TLELauncher.h"

#include <cstring>

std::string TLEJoinArguments(int count, const char* const* args) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    const std::string arg = args[i] ? args[i] : "";
    if (!line.empty()) line += ' ';
    if (arg.find_first_of(" \t\"'") == std::string::npos) {
      line += arg;
    } else if (arg.find('"') == std::string::npos) {
      line += '"' + arg + '"';
    } else if (arg.find('\'') == std::string::npos) {
      line += '\'' + arg + '\'';
    } else {
      // Both kinds of quote: double quotes, each one inside doubled.
      line += '"';
      // For example, the argument a"b'c is written as "a""b'c", with the single quote left as it
      // is.
      for (char c : arg) {
        if (c == '"') line += '"';
        line += c;
      }
      line += '"';
    }
  }
  return line;
}

int TLEExitCode(int result) {
  switch (result) {
    case 0: return 0;
    // Result 20 comes before 10 because it means closed without saving, which has exit code 1.
    case 20: return 1;
    case 10: return 2;
    case 30: return 3;
    case 40: return 4;
    case 50: return 5;
    case 60: return 6;
    case 70: return 7;
    case 80: return 8;
    case 90: return 9;
    case 100: return 10;
    case 110: return 11;
    case 111: return 12;
    default: return 13;
  }
}

bool TLEIsHelpRequest(int count, const char* const* args) {
  for (int i = 0; i < count; ++i)
    if (args[i] && (std::strcmp(args[i], "--help") == 0 || std::strcmp(args[i], "-h") == 0)) return true;
  return false;
}

const char* TLEUsage() {
  return "Usage: tleditor -f <instruction file> [-r]\n"
         "Edits the job template that the instruction file names.\n"
         "  -f <instruction file>  the instruction file of the session\n"
         "  -r                     open the job template read-only\n"
         "  -h, --help             show this text and end\n"
         "Exit status: 0 saved, 1 closed without saving, 2 to 13 the editor refused or failed.\n";
}
