#pragma once

// Test tooling: a minimal check kit for the Win32 test programs run under Wine (no test framework is
// packaged for the cross compiler). Each failed check prints where and what; the exit code is the
// number of failures.
#include <io.h>

#include <cstdio>
#include <string>

// Where results go: a copy of the standard output taken at start, which stays the test runner's
// pipe even when a test points the standard streams at a console.
inline FILE*& CheckOutput()
{
    static FILE* output = _fdopen(_dup(_fileno(stdout)), "w");
    return output;
}

inline int& CheckFailures()
{
    static int failures = 0;
    return failures;
}

inline void CheckThat(bool ok, const char* what, const char* file, int line)
{
    if (!ok) {
        std::fprintf(CheckOutput(), "FAIL %s:%d: %s\n", file, line, what);
        ++CheckFailures();
    }
}

template <typename A, typename B>
void CheckEqual(const A& actual, const B& expected, const char* what, const char* file, int line)
{
    if (!(actual == expected)) {
        std::fprintf(CheckOutput(), "FAIL %s:%d: %s\n", file, line, what);
        ++CheckFailures();
    }
}

#define CHECK(condition) CheckThat((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected) CheckEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)

inline int CheckSummary(const char* program)
{
    std::fprintf(
        CheckOutput(), "%s: %s (%d failed)\n", program, CheckFailures() == 0 ? "PASS" : "FAIL", CheckFailures());
    std::fflush(CheckOutput());
    return CheckFailures() == 0 ? 0 : 1;
}
