// What the editor launcher adds to the editor library: its arguments joined
// into the one command line the editor parses, and the process exit code of
// the editor's last result.
#pragma once

#include <string>

// ARGS joined with blanks; an argument holding a blank, a tab or a quote is
// quoted (with double quotes, or single quotes when it holds a double
// quote; one holding both kinds in double quotes with each double quote
// doubled) so that the editor's tokenizer gives it back whole.
std::string TLEJoinArguments(int count, const char* const* args);

// Exit code of an editor result: 0 saved, 1 closed without saving, 2..11
// for the refusals 10..110, 12 out of memory (111), 13 for any other result,
// so that no failure exits with 0.
int TLEExitCode(int result);

// True when ARGS ask for the usage ("--help" or "-h" among them): the
// launcher then prints TLEUsage() and ends without starting the editor.
bool TLEIsHelpRequest(int count, const char* const* args);

// The launcher's usage text, ending in a line break.
const char* TLEUsage();
