#pragma once
// The host API: the free functions through which a host creates, selects and
// deletes engine contexts, runs scripts, updates and renders frames, and
// feeds input and host facts to the engine.

#include <cstdint>

#include "core/HostServices.h"

struct lua_State;
class GlobalsRegistry;

// The callbacks through which engine code asks the host for services. An empty
// slot means the host does not provide that service.
struct EngineContext {
    void (*HostEnterFullscreen)();
    void (*HostPrint)(const char* text, lua_State* L, int reserved);
    void (*HostExitFullscreen)();
    void (*HostOpenWindow)(const char* title, const DisplaySettings* settings);
    void (*HostShowConsole)(int show);
    void (*HostSetSimStep)(double step);
    DisplaySettings (*HostGetDisplayMode)();
    bool (*HostSetDisplayMode)(DisplaySettings settings);
    void (*HostSetCursor)(int cursor);
    void (*HostShutdown)();
    GlobalsRegistry* registry;
    void* hostRecord;
};

int NewEngineContext();
void DeleteEngineContext(int id);
void SelectEngineContext(int id);
void FreeEngineContext(EngineContext* context);
void ShutDownEngine();

EngineContext* CurrentEngineContext();
int CurrentEngineContextId();

void REZRender();
void REZUpdate();
bool REZRunScript(const char* path);
void PostMouseButtonEvent(int sensor, bool down);
void HostPrintF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InstallWheelSensor();
// The host's input at start-up: the configuration field, one device, and
// device 0's "keyboard", "pointer", "wheel", "mouseLeft", "mouseMiddle" and
// "mouseRight" (sensors 0 to 5).
void SetUpHostInput();
void SetGfxViewRect(int width, int height, int x, int y);
void SetEnvironmentInt64(const char* key, uint64_t value);
