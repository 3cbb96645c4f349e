#pragma once

#include <string>
#include <vector>

// Gives the process a console of its own and points the standard streams, ours and the engine's, at it.
void OpenDebugConsole();

// The program's arguments without its own name, in UTF-8.
std::vector<std::string> CommandLineArgumentsUtf8();
// The same for a given command line, split the Windows way.
std::vector<std::string> CommandLineArgumentsUtf8(const wchar_t* commandLine);

// UTF-8 of a wide text (at most 32,767 units); empty when it is none or not valid UTF-16.
std::string ToUtf8(const wchar_t* text);
