#include "main_window.h"

#include "plugin_registrant.h"

MainWindow::MainWindow(ZelvoraProjectRef project) : m_project(project)
{
}

MainWindow::~MainWindow()
{
    DestroyViewController();
}

bool MainWindow::OnCreate()
{
    if (!Win32Window::OnCreate()) {
        return false;
    }

    const RECT frame = ClientRect();
    ZelvoraEngineRef engine = nullptr;
    ZelvoraViewRef view = nullptr;
    ZelvoraViewControllerRef controller
        = ZelvoraViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, m_project, &engine, &view);
    DestroyViewController();
    m_controller = controller;
    m_engine = engine;
    m_view = view;
    if (!m_controller || !m_engine || !m_view) {
        return false;
    }

    RegisterPlugins(m_engine);
    AttachContent(ZelvoraViewGetWindow(m_view));
    // A hidden window gets no paint message, so the engine tells when its first frame is ready.
    ZelvoraEngineSetNextFrameCallback(
        m_engine, [](void* window) { static_cast<MainWindow*>(window)->Reveal(); }, this);
    // The first frame may already be drawn before the callback was set: ask for another one.
    ZelvoraViewControllerForceRedraw(m_controller);
    return true;
}

void MainWindow::OnWindowDestroyed()
{
    DestroyViewController();
    Win32Window::OnWindowDestroyed();
}

LRESULT MainWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_controller) {
        LRESULT result = 0;
        if (ZelvoraViewControllerHandleTopLevelWindowProc(m_controller, window, message, wparam, lparam, &result)) {
            return result;
        }
    }
    if (message == WM_FONTCHANGE && m_controller && m_engine) {
        ZelvoraEngineReloadSystemFonts(m_engine);
    }
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

void MainWindow::DestroyViewController()
{
    // Forgotten before it is destroyed: the engine may still send messages while it shuts down.
    ZelvoraViewControllerRef controller = m_controller;
    m_controller = nullptr;
    m_engine = nullptr;
    m_view = nullptr;
    if (controller) {
        ZelvoraViewControllerDestroy(controller);
    }
}
