// Test tooling, never shipped: an engine library with the real one's interface that makes a child
// view, draws frames on a timer of its own and writes every call it gets, with what it sees of the
// top-level window, one line each, to the file named by ZELVORA_STANDIN_REPORT.
//
// Chosen by the test through the environment:
//   ZELVORA_STANDIN_DPI          the monitor's DPI (96 when unset)
//   ZELVORA_STANDIN_FAIL         "engine" or "view": that part cannot start
//   ZELVORA_STANDIN_EARLY_FRAME  "1": the first frame is drawn before the host can set its callback
//   ZELVORA_STANDIN_STEPS        comma-separated actions run once the window is visible, one per tick:
//                                rect, dpi-change, resize, activate, font, theme-0, theme-1, theme-absent, close
#define ZELVORA_ENGINE_IMPLEMENTATION
#include "report.h"
#include "zelvora_engine.h"

#include <string>
#include <vector>

// The linker places this symbol at the start of the module that contains the code, so its address
// is the library's own HINSTANCE. GetModuleHandleW(nullptr) would give the test's executable
// instead.
extern "C" IMAGE_DOS_HEADER __ImageBase;

struct ZelvoraProject
{
    std::wstring folder;
    std::vector<std::string> arguments;
};

struct ZelvoraEngine
{
    ZelvoraFrameCallback callback = nullptr;
    // Kept as given and handed back to the callback; nothing here frees it.
    void* userData = nullptr;
};

struct ZelvoraView
{
    HWND window = nullptr;
};

struct ZelvoraViewController
{
    ZelvoraEngine* engine = nullptr;
    ZelvoraView* view = nullptr;
    // The last window the host passed to ZelvoraViewControllerHandleTopLevelWindowProc; RootOf
    // uses it only when there is no view.
    HWND topLevel = nullptr;
    bool framePending = false;
    int frames = 0;
    // Stays false until a frame callback leaves the top-level window visible; the steps wait for
    // it.
    bool revealed = false;
    std::vector<std::string> steps;
    size_t nextStep = 0;
};

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr const wchar_t* kViewClass = L"ZelvoraStandInView";
constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Empty pieces are dropped: "rect,,close" has commas at 4 and 5, so start goes 0, 5, 6, 12 and the
// result is "rect" and "close". An empty text gives an empty list.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

HWND RootOf(const ZelvoraViewController* controller)
{
    if (!controller->view) {
        return controller->topLevel;
    }
    HWND parent = GetParent(controller->view->window);
    return parent ? GetAncestor(controller->view->window, GA_ROOT) : nullptr;
}

// Needs a controller with a view. The root must differ from the view itself, so a view that the
// host has not yet placed in its window does not count as a visible top-level window.
int TopVisible(const ZelvoraViewController* controller)
{
    HWND root = RootOf(controller);
    return root && root != controller->view->window && IsWindowVisible(root) ? 1 : 0;
}

// Writes position and size, not the four edges: 200, 100, 1700, 950 is reported as 200 100 1500
// 850.
void ReportRect(const char* label, HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    Report("%s %ld %ld %ld %ld", label, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Paints straight to the window, outside WM_PAINT, so the moment of a frame is decided by the
// timer or by the early-frame option and not by Windows.
void DrawFrame(ZelvoraViewController* controller)
{
    HWND view = controller->view->window;
    RECT area {};
    GetClientRect(view, &area);
    HDC dc = GetDC(view);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(view, dc);
    controller->framePending = false;
    ++controller->frames;
    Report("frame %d top-visible %d", controller->frames, TopVisible(controller));
    if (controller->engine->callback) {
        ZelvoraFrameCallback callback = controller->engine->callback;
        // Cleared before the call so that each registration fires once, and so that a callback
        // which registers another one during the call does not have it erased afterwards.
        controller->engine->callback = nullptr;
        callback(controller->engine->userData);
        // Measured after the callback because showing the window is the host's work there. A frame
        // without a callback leaves the flag as it was.
        controller->revealed = TopVisible(controller) == 1;
        Report("after-callback top-visible %d", TopVisible(controller));
    }
}

// "0", "1" or "absent": the value of the user's setting for applications.
void SetTheme(const std::string& theme)
{
    HKEY key = nullptr;
    // Opens the key or creates it when missing. The value is written to the current user's
    // registry and stays there after the process ends.
    RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (theme == "absent") {
        RegDeleteValueW(key, L"AppsUseLightTheme");
    } else {
        const DWORD light = static_cast<DWORD>(std::stoul(theme));
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&light), sizeof(light));
    }
    RegCloseKey(key);
}

// SendMessageW returns only when the host has handled the message, so the report lines that follow
// show its effect. An unknown step leaves just its "step" line.
void RunStep(ZelvoraViewController* controller, const std::string& step)
{
    HWND root = RootOf(controller);
    HWND view = controller->view->window;
    Report("step %s", step.c_str());
    if (step == "rect") {
        ReportRect("top-level-rect", root);
    } else if (step == "dpi-change") {
        // A 1500 by 850 rectangle, sent with 144 DPI, which is 1.5 times 96. A host that adopts
        // the suggestion is reported as 200 100 1500 850.
        RECT suggested { 200, 100, 1700, 950 };
        SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        ReportRect("top-level-rect", root);
    } else if (step == "resize") {
        SetWindowPos(root, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client {};
        GetClientRect(root, &client);
        RECT placed {};
        GetWindowRect(view, &placed);
        // A RECT is read as two points, converted from screen to the top-level window's client
        // coordinates. Both rectangles then share an origin, and they are equal when the view
        // fills the client area.
        MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&placed), 2);
        Report("client %ld %ld %ld %ld view %ld %ld %ld %ld", client.left, client.top, client.right, client.bottom,
            placed.left, placed.top, placed.right, placed.bottom);
    } else if (step == "activate") {
        // Focus goes to the top-level window first, so focus-after shows what handling WM_ACTIVATE
        // did and not where the focus already was.
        SetFocus(root);
        Report("focus-before %s", GetFocus() == view ? "view" : "other");
        SendMessageW(root, WM_ACTIVATE, WA_ACTIVE, 0);
        Report("focus-after %s", GetFocus() == view ? "view" : "other");
    } else if (step == "font") {
        SendMessageW(root, WM_FONTCHANGE, 0, 0);
    } else if (step.rfind("theme-", 0) == 0) {
        // Dropping the six characters of "theme-" turns "theme-0" into "0". The value is written
        // before the message goes out, so a host that reads the setting on that message finds the
        // new one. Apart from "absent", the rest must be a number, or std::stoul throws.
        SetTheme(step.substr(6));
        SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    } else if (step == "close") {
        // Posted, not sent: closing can lead the host to destroy the controller, which must not
        // happen while RunStep and the timer handler are still using it.
        PostMessageW(root, WM_CLOSE, 0, 0);
    }
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until ZelvoraViewControllerCreate stores the pointer, so messages that arrive during
    // window creation go to the default handling.
    auto* controller = reinterpret_cast<ZelvoraViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && wparam == kTickTimer && controller) {
        // A pending frame goes before the next step, and a tick does one or the other: after a
        // forced redraw the next tick draws and the step waits for a later one.
        if (controller->framePending) {
            DrawFrame(controller);
        } else if (controller->revealed && controller->nextStep < controller->steps.size()) {
            // The index advances before the step runs, so a tick handled inside the step moves on
            // instead of repeating it.
            RunStep(controller, controller->steps[controller->nextStep++]);
        }
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // This pair marks the area as painted; without it Windows would keep sending WM_PAINT. The
        // drawing itself is left to DrawFrame.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND CreateViewWindow(int width, int height)
{
    auto* module = reinterpret_cast<HINSTANCE>(&__ImageBase);
    WNDCLASSEXW viewClass {};
    viewClass.cbSize = sizeof(viewClass);
    viewClass.lpfnWndProc = ViewProcedure;
    viewClass.hInstance = module;
    viewClass.lpszClassName = kViewClass;
    // A second registration in the same process fails without effect, and the window is then
    // created from the class already there.
    RegisterClassExW(&viewClass);
    // The view starts under the message-only parent, so it is not on screen despite WS_VISIBLE
    // until the host gives it a real parent.
    return CreateWindowExW(
        0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE, nullptr, module, nullptr);
}

} // namespace

extern "C" {

ZelvoraProjectRef ZelvoraProjectCreate(const wchar_t* dataFolder)
{
    // CONOUT$ opens only when the process has a console, even if its standard output is
    // redirected, so success answers the question.
    HANDLE console = CreateFileW(
        L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    Report("project %ls", dataFolder);
    Report("console %s", console != INVALID_HANDLE_VALUE ? "yes" : "no");
    if (console != INVALID_HANDLE_VALUE) {
        CloseHandle(console);
    }
    return new ZelvoraProject { dataFolder, {} };
}

void ZelvoraProjectSetEntrypointArguments(ZelvoraProjectRef project, int count, const char* const* arguments)
{
    Report("arguments %d", count);
    project->arguments.clear();
    for (int i = 0; i < count; ++i) {
        Report("argument [%s]", arguments[i]);
        project->arguments.emplace_back(arguments[i]);
    }
}

// Returns a controller even when a part was told to fail; the host learns of it from a null engine
// or view. The timer then never starts, so there are no frames and no steps.
ZelvoraViewControllerRef ZelvoraViewControllerCreate(
    int width, int height, ZelvoraProjectRef, ZelvoraEngineRef* engine, ZelvoraViewRef* view)
{
    const std::string fail = EnvironmentText("ZELVORA_STANDIN_FAIL");
    Report("create-controller %d %d", width, height);
    auto* controller = new ZelvoraViewController;
    if (fail != "engine") {
        controller->engine = new ZelvoraEngine;
    }
    if (fail != "view") {
        controller->view = new ZelvoraView { CreateViewWindow(width, height) };
        SetWindowLongPtrW(controller->view->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    }
    std::string steps = EnvironmentText("ZELVORA_STANDIN_STEPS");
    controller->steps = Split(steps.empty() ? "rect,close" : steps);
    *engine = controller->engine;
    *view = controller->view;
    if (controller->engine && controller->view) {
        SetTimer(controller->view->window, kTickTimer, 30, nullptr);
        if (EnvironmentText("ZELVORA_STANDIN_EARLY_FRAME") == "1") {
            // No callback can be set yet, so this frame reveals nothing and leaves none pending.
            // The host must register its callback and force a redraw to get another.
            DrawFrame(controller);
        } else {
            controller->framePending = true;
        }
    }
    return controller;
}

// Returning false leaves the message to the host, and the result is not written.
bool ZelvoraViewControllerHandleTopLevelWindowProc(
    ZelvoraViewControllerRef controller, HWND window, UINT message, WPARAM wparam, LPARAM, LRESULT*)
{
    controller->topLevel = window;
    if (message == WM_FONTCHANGE) {
        Report("top-level-message font-change");
    } else if (message == WM_SHOWWINDOW && wparam) {
        Report("top-level-shown");
    }
    return false;
}

void ZelvoraEngineRegisterPlugin(ZelvoraEngineRef, const char* pluginName)
{
    Report("plugin %s", pluginName);
}

HWND ZelvoraViewGetWindow(ZelvoraViewRef view)
{
    return view->window;
}

// Holds one callback, a later one replacing it, and does not cause a frame by itself.
void ZelvoraEngineSetNextFrameCallback(ZelvoraEngineRef engine, ZelvoraFrameCallback callback, void* userData)
{
    Report("next-frame-callback");
    engine->callback = callback;
    engine->userData = userData;
}

// Only sets a flag, so several calls before the next tick give a single frame.
void ZelvoraViewControllerForceRedraw(ZelvoraViewControllerRef controller)
{
    Report("force-redraw");
    controller->framePending = true;
}

void ZelvoraEngineReloadSystemFonts(ZelvoraEngineRef)
{
    Report("reload-system-fonts");
}

void ZelvoraViewControllerDestroy(ZelvoraViewControllerRef controller)
{
    // Found while the view's window still exists, since RootOf starts from it. The window goes
    // before the controller is deleted because ViewProcedure reaches the controller through it.
    // The engine and view handed to the host end here too.
    HWND root = RootOf(controller);
    Report("destroy-controller top-level-alive %d", root && IsWindow(root) ? 1 : 0);
    if (controller->view) {
        KillTimer(controller->view->window, kTickTimer);
        DestroyWindow(controller->view->window);
    }
    delete controller->view;
    delete controller->engine;
    delete controller;
}

UINT ZelvoraGetDpiForMonitor(HMONITOR)
{
    const std::string chosen = EnvironmentText("ZELVORA_STANDIN_DPI");
    const UINT dpi = chosen.empty() ? 96 : static_cast<UINT>(std::stoul(chosen));
    Report("monitor-dpi %u", dpi);
    return dpi;
}

void ZelvoraResyncOutputStreams(void)
{
    Report("resync-output-streams");
}

} // extern "C"
