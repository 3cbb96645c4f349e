// The host's own code, linked into a console program and run under Wine.
#include "check.h"
#include "report.h"
#include "utils.h"
#include "win32_window.h"

#include <windows.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct ToUtf8Case
{
    const char* name;
    std::wstring input;
    std::string expected;
};

void testToUtf8()
{
    // Tested outside the table, whose std::wstring inputs cannot hold a null pointer.
    CHECK_EQ(ToUtf8(nullptr), std::string());

    // D83D DE00 combines to U+1F600, four bytes in UTF-8. The lone high surrogate is written as
    // two literals because b is a hex digit and would otherwise be read as part of the escape.
    const std::vector<ToUtf8Case> cases = {
        { "empty", L"", "" },
        { "ascii", L"Zelvora", "Zelvora" },
        { "latin", L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9" },
        { "three bytes", L"\u20ac", "\xe2\x82\xac" },
        { "surrogate pair", L"a\xd83d\xde00", "a\xf0\x9f\x98\x80" },
        { "lone high surrogate",
            L"a\xd83d"
            L"b",
            "" },
        { "lone low surrogate", L"\xde00", "" },
        { "longest kept whole", std::wstring(32767, L'x'), std::string(32767, 'x') },
        { "cut at 32,767 units", std::wstring(40000, L'y'), std::string(32767, 'y') },
        // The cut leaves half a pair behind, which cannot be converted.
        { "cut inside a pair", std::wstring(32766, L'z') + L"\xd83d\xde00", "" },
    };
    for (const ToUtf8Case& c : cases) {
        const std::string actual = ToUtf8(c.input.c_str());
        // Compared by hand so that a failure names its case; CHECK_EQ would print only the
        // expression.
        if (actual != c.expected) {
            std::fprintf(CheckOutput(), "FAIL ToUtf8 %s: got %zu bytes\n", c.name, actual.size());
            ++CheckFailures();
        }
    }
}

struct CommandLineCase
{
    const char* name;
    const wchar_t* commandLine;
    std::vector<std::string> expected;
};

void testCommandLineArguments()
{
    // CommandLineToArgvW splits these, then the first item is dropped. In the last case D800 alone
    // converts to nothing, yet leaves an empty string between a and b.
    const std::vector<CommandLineCase> cases = {
        { "program only", L"quarnet_mobile.exe", {} },
        { "quoted program path", L"\"C:\\Program Files\\Zelvora\\quarnet_mobile.exe\" x", { "x" } },
        { "spaces and accents", L"quarnet_mobile.exe a \"b c\" \u00e9", { "a", "b c", "\xc3\xa9" } },
        { "empty argument kept", L"quarnet_mobile.exe \"\" z", { "", "z" } },
        { "escaped quote", L"quarnet_mobile.exe \"say \\\"hi\\\"\"", { "say \"hi\"" } },
        { "unconvertible in its place", L"quarnet_mobile.exe a \xd800 b", { "a", "", "b" } },
    };
    for (const CommandLineCase& c : cases) {
        const std::vector<std::string> actual = CommandLineArgumentsUtf8(c.commandLine);
        if (actual != c.expected) {
            std::fprintf(CheckOutput(), "FAIL CommandLineArgumentsUtf8 %s: got %zu arguments\n", c.name, actual.size());
            ++CheckFailures();
        }
    }
    // The process's own command line: this program was started with the arguments below.
    CHECK_EQ(CommandLineArgumentsUtf8(), (std::vector<std::string> { "unit", "\xc3\xa9 x" }));
}

// Reads the whole report anew at each call. With the variable unset the open fails and the text is
// empty.
std::string ReportText()
{
    std::ifstream file(EnvironmentText("ZELVORA_STANDIN_REPORT"), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// CONOUT$ opens only while the process has a console, whatever the standard streams point at.
bool HasConsole()
{
    HANDLE console = CreateFileW(
        L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(console);
    return true;
}

void testOpenDebugConsole()
{
    // AllocConsole fails for a process that already has a console, and OpenDebugConsole would then
    // return without doing anything.
    FreeConsole();
    CHECK(!HasConsole());
    OpenDebugConsole();
    CHECK(HasConsole());
    CHECK(std::fprintf(stdout, "written to the new console\n") > 0);
    // OpenDebugConsole resyncs last, so this line shows that it ran to its end. The report is
    // appended to, hence a search and not a comparison.
    CHECK(ReportText().find("resync-output-streams\n") != std::string::npos);
}

// Asks Windows itself, not the s_classRegistered flag, so a mismatch between the two shows up.
bool ClassRegistered()
{
    WNDCLASSEXW info {};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != 0;
}

void testWindowClassLifetime()
{
    CHECK(!ClassRegistered());
    // Both objects exist before either opens: the live count goes 2, 1, 0, and the class must go
    // only at 0.
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    CHECK(first->OpenWindow(L"first", { 10, 10 }, { 300, 200 }));
    CHECK(ClassRegistered());
    CHECK(IsWindow(first->Handle()));
    CHECK(!IsWindowVisible(first->Handle()));
    CHECK(second->OpenWindow(L"second", { 20, 20 }, { 300, 200 }));
    HWND firstWindow = first->Handle();
    first.reset();
    CHECK(!IsWindow(firstWindow));
    CHECK(ClassRegistered()); // the second window object still lives
    second.reset();
    CHECK(!ClassRegistered());

    // A later window registers it again, and reopening replaces its earlier window.
    Win32Window again;
    CHECK(again.OpenWindow(L"again", { 10, 10 }, { 300, 200 }));
    HWND earlier = again.Handle();
    CHECK(again.OpenWindow(L"again", { 10, 10 }, { 300, 200 }));
    CHECK(!IsWindow(earlier));
    CHECK(IsWindow(again.Handle()));
    CHECK(ClassRegistered());
}

} // namespace

int wmain()
{
    // The first call duplicates standard output; made later, after the console is opened, it would
    // copy the console instead of the runner's pipe.
    CheckOutput();
    testToUtf8();
    testCommandLineArguments();
    testWindowClassLifetime();
    testOpenDebugConsole();
    return CheckSummary("host_unit_tests");
}
