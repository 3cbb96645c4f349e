/* The UI engine's desktop embedding interface, as the Windows host uses it. The engine library
 * (zelvora_engine.dll, shipped beside the program) exports exactly these functions; the host calls
 * nothing else of it. Plain C so that any engine build, whatever its compiler, can provide it. */
#ifndef ZELVORA_ENGINE_H
#define ZELVORA_ENGINE_H

#include <stdbool.h>
#include <wchar.h>
#include <windows.h>

#ifdef ZELVORA_ENGINE_IMPLEMENTATION
#define ZELVORA_ENGINE_API __declspec(dllexport)
#else
#define ZELVORA_ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZelvoraProject* ZelvoraProjectRef;
typedef struct ZelvoraViewController* ZelvoraViewControllerRef;
typedef struct ZelvoraEngine* ZelvoraEngineRef;
typedef struct ZelvoraView* ZelvoraViewRef;
typedef void (*ZelvoraFrameCallback)(void* user_data);

/* A project whose assets, Unicode data and compiled application library lie in data_folder, relative
 * to the program's own folder. The engine library owns it until it is unloaded; a handle may be
 * copied freely. */
ZELVORA_ENGINE_API ZelvoraProjectRef ZelvoraProjectCreate(const wchar_t* data_folder);

/* The arguments handed to the application's entry point (UTF-8, copied). */
ZELVORA_ENGINE_API void ZelvoraProjectSetEntrypointArguments(ZelvoraProjectRef project, int count,
                                                              const char* const* arguments);

/* A view controller owning a running engine and a view of width x height physical pixels. The
 * controller is returned even when the engine or the view could not start: *engine or *view is then
 * null. */
ZELVORA_ENGINE_API ZelvoraViewControllerRef ZelvoraViewControllerCreate(int width, int height,
                                                                         ZelvoraProjectRef project,
                                                                         ZelvoraEngineRef* engine,
                                                                         ZelvoraViewRef* view);

/* Lets the engine see a message of the top-level window first. True, with *result set, when the
 * engine handled it; the host then answers with *result and does nothing more. */
ZELVORA_ENGINE_API bool ZelvoraViewControllerHandleTopLevelWindowProc(ZelvoraViewControllerRef controller,
                                                                       HWND window, UINT message, WPARAM wparam,
                                                                       LPARAM lparam, LRESULT* result);

/* Registers the platform plugin of that name with the engine's registrar. */
ZELVORA_ENGINE_API void ZelvoraEngineRegisterPlugin(ZelvoraEngineRef engine, const char* plugin_name);

/* The child window in which the view draws the application. */
ZELVORA_ENGINE_API HWND ZelvoraViewGetWindow(ZelvoraViewRef view);

/* Runs callback once, after the next frame has been drawn. */
ZELVORA_ENGINE_API void ZelvoraEngineSetNextFrameCallback(ZelvoraEngineRef engine, ZelvoraFrameCallback callback,
                                                          void* user_data);

/* Schedules a frame even when nothing changed. */
ZELVORA_ENGINE_API void ZelvoraViewControllerForceRedraw(ZelvoraViewControllerRef controller);

/* Picks up fonts installed or removed since the engine started. */
ZELVORA_ENGINE_API void ZelvoraEngineReloadSystemFonts(ZelvoraEngineRef engine);

/* Shuts the view and the engine down and frees the controller. */
ZELVORA_ENGINE_API void ZelvoraViewControllerDestroy(ZelvoraViewControllerRef controller);

/* Dots per inch of a monitor, as the engine scales for it. */
ZELVORA_ENGINE_API UINT ZelvoraGetDpiForMonitor(HMONITOR monitor);

/* Points the engine's own output at the process's current standard streams. */
ZELVORA_ENGINE_API void ZelvoraResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
