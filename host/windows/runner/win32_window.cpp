/*
 * Creates a top-level window and routes its messages to the C++ object that owns it. OpenWindow
 * registers the window class if needed, creates the window hidden and calls OnCreate, where a
 * subclass can attach its content; Reveal shows it afterwards. WindowProcedure stores the object
 * in the window at WM_NCCREATE and sends later messages to its virtual HandleWindowMessage.
 * TearDown serves reopening, WM_DESTROY and destruction alike, so it must bear being entered
 * twice. The two static members, shared by all objects, decide when the class is removed.
 */
#include "win32_window.h"

#include "resource.h"
#include "zelvora_engine.h"

#include <dwmapi.h>

namespace {

// Known to the desktop window manager since Windows 10 20H1; older SDK headers lack the name.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";

// Rounds towards zero: at 120 DPI the scale is 1.25, so 10 becomes 12 and 1280 becomes 1600.
int Scale(unsigned int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

// Present from Windows 10 1607 only, hence looked up at run time.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) {
        return;
    }
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    auto enableNonClientDpiScaling = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enableNonClientDpiScaling) {
        enableNonClientDpiScaling(window);
    }
    FreeLibrary(user32);
}

} // namespace

// Counts objects, not open windows: it rises in the constructor, before any OpenWindow.
int Win32Window::s_liveWindows = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window()
{
    ++s_liveWindows;
}

Win32Window::~Win32Window()
{
    // Lowered before TearDown, which removes the class only at zero. TearDown's virtual call
    // reaches this class's OnWindowDestroyed here, so a subclass must release its own things in
    // its own destructor.
    --s_liveWindows;
    TearDown();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    // Reopening destroys the earlier window first, so an object has at most one.
    TearDown();

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!s_classRegistered) {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = module;
        windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the standard arrow
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassExW(&windowClass);
        s_classRegistered = true;
    }

    const POINT target { static_cast<LONG>(origin.x), static_cast<LONG>(origin.y) };
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is a scale of 1; 144 gives 1.5, making 1280 x 720 into 1920 x 1080.
    const double scale = ZelvoraGetDpiForMonitor(monitor) / 96.0;

    // The last argument, this, reaches WindowProcedure in WM_NCCREATE, which sets m_window before
    // this call returns; OnCreate relies on that.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
        Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr, nullptr, module, this);
    if (!window) {
        return false;
    }
    ApplyTitleBarTheme(window);
    return OnCreate();
}

void Win32Window::Reveal()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::TearDown()
{
    // Runs even when there is no window, so overrides must accept repeated calls.
    OnWindowDestroyed();
    if (m_window) {
        // Sends WM_DESTROY before it returns, which clears m_window and enters TearDown a second
        // time.
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    // Called again from inside the destruction message, while the window still exists: the class
    // cannot go yet, and stays marked registered until the outer call can remove it.
    if (s_liveWindows == 0 && s_classRegistered && UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr))) {
        s_classRegistered = false;
    }
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed)
{
    m_quitWhenClosed = quitWhenClosed;
}

RECT Win32Window::ClientRect() const
{
    RECT rect {};
    GetClientRect(m_window, &rect);
    return rect;
}

void Win32Window::AttachContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnWindowDestroyed()
{
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared before TearDown, so that the nested call does not destroy a window already going
        // away.
        m_window = nullptr;
        TearDown();
        if (m_quitWhenClosed) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_SIZE:
        if (m_content) {
            const RECT frame = ClientRect();
            MoveWindow(m_content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content) {
            SetFocus(m_content);
        }
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // A size change made here brings WM_SIZE, which refits the content.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        // Once the handle is forgotten (from the destruction message on), the window still gets its
        // last messages; they go to the default procedure under their own handle.
        return DefWindowProcW(m_window ? m_window : window, message, wparam, lparam);
    }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableFullDpiSupportIfAvailable(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and take the
    // default path.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleWindowMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void ApplyTitleBarTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(
            HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &lightTheme, &size)
        != ERROR_SUCCESS) {
        return;
    }
    // The value 0 means dark. A light setting is written too, as FALSE, so that switching back
    // removes the dark bar.
    const BOOL dark = lightTheme == 0;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}
