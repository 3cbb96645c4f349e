#pragma once

// Test tooling: lines appended to the file that ZELVORA_STANDIN_REPORT names, shared by the stand-in
// engine and the spy of the desktop window manager so that one file tells the order of everything.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string EnvironmentText(const char* name)
{
    char value[4096];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

inline void Report(const char* format, ...)
{
    const std::string path = EnvironmentText("ZELVORA_STANDIN_REPORT");
    if (path.empty()) {
        return;
    }
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}
