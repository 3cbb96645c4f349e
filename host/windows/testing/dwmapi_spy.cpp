// Test tooling, never shipped: a dwmapi.dll put beside the program that records each attribute the
// program sets on a window, instead of setting it.
#include "report.h"

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    if (size == sizeof(BOOL)) {
        Report("dwm-set-attribute %lu %d", attribute, *static_cast<const BOOL*>(value));
    } else {
        Report("dwm-set-attribute %lu size %lu", attribute, size);
    }
    return S_OK;
}
