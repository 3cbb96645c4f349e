#include "main_window.h"
#include "utils.h"
#include "zelvora_engine.h"

#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // Started from a command prompt, output goes to that prompt; under a debugger, to a console of
    // its own; otherwise nowhere.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenDebugConsole();
    }

    // Plugins use COM on the window's thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    ZelvoraProjectRef project = ZelvoraProjectCreate(L"data");
    const std::vector<std::string> arguments = CommandLineArgumentsUtf8();
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    ZelvoraProjectSetEntrypointArguments(project, static_cast<int>(argumentTexts.size()), argumentTexts.data());

    int exitCode = 0;
    {
        MainWindow window(project);
        if (!window.OpenWindow(L"Zelvora", { 10, 10 }, { 1280, 720 })) {
            exitCode = 1;
        } else {
            window.SetQuitWhenClosed(true);
            MSG message;
            // -1 is a failure, not a message: it ends the loop too.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            CoUninitialize();
        }
    }
    return exitCode;
}
