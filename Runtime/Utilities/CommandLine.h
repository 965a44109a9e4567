#pragma once
// The process's command line, kept at start-up.

#include <string>
#include <vector>

void SetupArgv(int argc, const char* const* argv);
// True when some argument is "-" followed by name, compared without regard to case.
bool CommandLineHasArgument(const char* name);
// Neither "-batchmode" nor "-automated" was given.
bool IsHumanControllingUs();
bool IsBatchmode();
bool IsAutomated();
// The arguments after the first "-name", up to the next argument that begins with "-".
std::vector<std::string> GetValuesForArgument(const char* name);
std::string GetFirstValueForArgument(const char* name);

// The text buffer that stands for the system clipboard; not shared with the desktop's clipboard.
std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
