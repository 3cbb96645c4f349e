#pragma once

#include "win32_window.h"
#include "zelvora_engine.h"

// The application's window: the engine's view fills it, and it is shown once the engine has drawn
// its first frame.
class MainWindow : public Win32Window
{
public:
    explicit MainWindow(ZelvoraProjectRef project);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnWindowDestroyed() override;

private:
    void DestroyViewController();

    ZelvoraProjectRef m_project;
    ZelvoraViewControllerRef m_controller = nullptr;
    ZelvoraEngineRef m_engine = nullptr;
    ZelvoraViewRef m_view = nullptr;
};
