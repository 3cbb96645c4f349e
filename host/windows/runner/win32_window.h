#pragma once

#include <windows.h>

#include <string>

// The one window class of the process, registered at the first OpenWindow.
inline constexpr const wchar_t* kWindowClassName = L"ZELVORA_HOST_WINDOW";

// A top-level window of the host, sized for its monitor's DPI, that can hold one child window (the
// engine's view) filling its client area.
class Win32Window
{
public:
    struct Point
    {
        unsigned int x;
        unsigned int y;
    };
    struct Size
    {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Origin and size in logical pixels; the window is created hidden.
    bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
    void Reveal();
    void TearDown();
    void SetQuitWhenClosed(bool quitWhenClosed);
    RECT ClientRect() const;
    HWND Handle() const { return m_window; }

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate();
    virtual void OnWindowDestroyed();

    void AttachContent(HWND content);

private:
    friend LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;

    static int s_liveWindows;
    static bool s_classRegistered;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// Dark title bar when the user's setting for applications is dark; the system's default when unset.
void ApplyTitleBarTheme(HWND window);
