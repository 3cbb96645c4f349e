/*
 * Opens a debugging console and turns the Windows command line into UTF-8 arguments. The overload
 * without parameters passes the process's own line to the other one, which converts each argument
 * with ToUtf8. An argument that cannot be converted stays as an empty string, so later ones keep
 * their positions.
 */
#include "utils.h"

#include "zelvora_engine.h"

#include <io.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

void OpenDebugConsole()
{
    if (!AllocConsole()) {
        return;
    }
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
    ZelvoraResyncOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    return CommandLineArgumentsUtf8(GetCommandLineW());
}

std::vector<std::string> CommandLineArgumentsUtf8(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) {
        return {};
    }
    std::vector<std::string> converted;
    // The first is the program's own name.
    for (int i = 1; i < count; ++i) {
        converted.push_back(ToUtf8(arguments[i]));
    }
    // CommandLineToArgvW returns the pointers and the texts in one block, so a single LocalFree
    // releases both.
    LocalFree(arguments);
    return converted;
}

std::string ToUtf8(const wchar_t* text)
{
    if (!text) {
        return {};
    }
    const int length = static_cast<int>(wcsnlen(text, 32767));
    if (length == 0) {
        return {};
    }
    // With an explicit length no terminator is counted: one é gives size 2.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::string utf8(size, '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, utf8.data(), size, nullptr, nullptr) == 0) {
        return {};
    }
    return utf8;
}
