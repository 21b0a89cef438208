/*
 * Keeps every engine context of the process in a map from id to a zeroed record, with at most one
 * current at a time. The first NewEngineContext also starts the VFS, OpenSSL and curl and
 * registers ShutDownEngine to run at exit. SelectEngineContext makes a context's GlobalsRegistry
 * current, and FreeEngineContext destroys that registry while it is current. The CallHost
 * functions route engine requests to the current context's callbacks, falling back to built-in
 * defaults or doing nothing when no context is current or a slot is empty.
 */
#include "rez/REZ.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include <curl/curl.h>
#include <openssl/conf.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include "data/DIVAEnvironment.h"
#include "gfx/DIVAGfxDevice.h"
#include "sim/DIVAInputMgr.h"
#include "core/DIVALogMgr.h"
#include "gfx/DIVARenderMgr.h"
#include "sim/DIVASim.h"
#include "core/GlobalsRegistry.h"
#include "core/LuaStackView.h"
#include "core/RegisterScriptClasses.h"
#include "core/ScriptRuntime.h"
#include "core/QORVProfiler.h"
#include "vfs/VfsFile.h"

namespace {

// Null whenever the selected id has no context, including id 0, which is never handed out.
EngineContext* currentContext = nullptr;
int currentId = 0;
// Only grows and is incremented before use, so ids start at 1 and a deleted id is never reissued.
int idCounter = 0;
// Created by InitialiseProcess and deleted by ShutDownEngine; null before the first context and
// after shutdown.
std::map<int, EngineContext*>* contexts = nullptr;
// Set again by ShutDownEngine after cleanup, so a later NewEngineContext initialises the process
// afresh.
bool firstCall = true;

// The source path this file's profiler scopes report (backslash separators).
constexpr const char* kProfileSource = "src\\rez\\REZ.cpp";

// The HostPrint every new context starts with: logs the text plus a newline and ignores the third
// argument.
void DefaultHostPrint(const char* text, lua_State* L, int)
{
    LogText(L, "%s\n", text);
}

// Used by CallHostGetDisplayMode only when no context is current: default settings with vsync on.
DisplaySettings DefaultHostGetDisplayMode()
{
    DisplaySettings settings;
    settings.vsync = true;
    return settings;
}

void InitialiseProcess()
{
    std::srand(uint32_t(std::time(nullptr)));
    VfsStartup();
    OPENSSL_init_ssl(0, nullptr);
    curl_global_init(CURL_GLOBAL_ALL);
    contexts = new std::map<int, EngineContext*>;
    // A later run at exit, after the host already shut down, finds no map and firstCall set, so it
    // skips library cleanup.
    std::atexit(ShutDownEngine);
    firstCall = false;
}

}  // namespace

EngineContext* CurrentEngineContext() { return currentContext; }
int CurrentEngineContextId() { return currentId; }

// Makes the new context current by setting currentContext and currentId directly. Example: the
// first call after start-up returns 1, the next returns 2.
int NewEngineContext()
{
    if (firstCall)
        InitialiseProcess();
    // calloc zeroes the record, so every host callback slot starts empty; only HostPrint is filled
    // in below.
    auto* context = static_cast<EngineContext*>(std::calloc(1, sizeof(EngineContext)));
    // Throws before any id is consumed or any state changes.
    if (!context)
        throw std::bad_alloc();
    ++idCounter;
    currentContext = context;
    currentId = idCounter;
    (*contexts)[currentId] = context;
    context->hostRecord = nullptr;
    context->registry = GlobalsRegistry::Create();
    RegisterScriptClasses(context->registry);
    context->HostPrint = DefaultHostPrint;
    return currentId;
}

// Re-selecting the current id does nothing, not even resetting the registry. An id with no
// context, such as 0, leaves currentContext null and clears the current registry while currentId
// still records that id.
void SelectEngineContext(int id)
{
    if (id == currentId)
        return;
    currentId = id;
    currentContext = nullptr;
    if (contexts) {
        auto found = contexts->find(id);
        if (found != contexts->end())
            currentContext = found->second;
    }
    GlobalsRegistry::SetCurrent(currentContext ? currentContext->registry : nullptr);
}

// Leaves the map entry to the caller. A registry that is no longer live is not deleted, only
// cleared from current if it still is; the record is released with free to match calloc.
void FreeEngineContext(EngineContext* context)
{
    if (GlobalsRegistry* registry = context->registry) {
        if (GlobalsRegistry::IsLive(registry)) {
            // The registry is current while it is destroyed, so that objects
            // released during teardown reach their own singletons.
            GlobalsRegistry* previous = GlobalsRegistry::Current();
            GlobalsRegistry::Unregister(registry);
            GlobalsRegistry::SetCurrent(registry);
            delete registry;
            // Restores the previously current registry, unless that was the one just deleted.
            GlobalsRegistry::SetCurrent(previous == registry ? nullptr : previous);
        } else if (GlobalsRegistry::Current() == registry) {
            GlobalsRegistry::SetCurrent(nullptr);
        }
    }
    std::free(context);
}

// Selecting first makes this context's registry current during its teardown. An unknown id returns
// with that id selected and no context current; afterwards id 0 is selected, so nothing is
// current.
void DeleteEngineContext(int id)
{
    SelectEngineContext(id);
    if (!currentContext)
        return;
    FreeEngineContext(currentContext);
    currentContext = nullptr;
    contexts->erase(id);
    SelectEngineContext(0);
}

// Frees contexts in ascending id order, then deletes the map whole. Library cleanup runs only if
// the process was initialised; before any context, or on a repeat call, it stops after resetting
// the current id.
void ShutDownEngine()
{
    if (contexts) {
        for (auto& [id, context] : *contexts) {
            bool wasCurrent = context == currentContext;
            FreeEngineContext(context);
            // Later contexts' teardowns call host services: never through a freed record.
            if (wasCurrent)
                currentContext = nullptr;
        }
        delete contexts;
        contexts = nullptr;
    }
    currentContext = nullptr;
    currentId = 0;
    if (firstCall)
        return;
    GlobalsRegistry::FinalizeAll();
    curl_global_cleanup();
    CONF_modules_free();
    EVP_cleanup();
    CRYPTO_cleanup_all_ex_data();
    VfsShutdown();
    // Lets the next NewEngineContext initialise the process again.
    firstCall = true;
}

void REZUpdate()
{
    ProfileScope scope(Registry<QORVProfiler>(), "REZUpdate", kProfileSource, 609);
    Registry<DIVASim>()->RunFrame();
}

void REZRender()
{
    ProfileScope scope(Registry<QORVProfiler>(), "REZRender", kProfileSource, 353);
    Registry<DIVARenderMgr>()->RenderFrame();
}

// False, with a log line, for a missing path or a directory, and false after reporting the message
// when loading fails. Otherwise the chunk runs with no arguments or results, and true is returned
// whatever the call itself does.
bool REZRunScript(const char* path)
{
    VfsStatRecord record;
    if (VfsStat(path, record) != 0 || !record.exists || record.isDirectory) {
        LogText(nullptr, "-- REZRunScript( '%s' ) doesn't exist", path);
        return false;
    }
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    if (luaL_loadfile(view.State(), path) != 0) {
        view.WriteTopMessage(nullptr);
        return false;
    }
    view.CallWithTraceback(0, 0);
    return true;
}

void PostMouseButtonEvent(int sensor, bool down)
{
    // Device 0; the sensor number is cut to 8 bits. Example: sensor 5 with down true writes 1 to
    // the mouseRight sensor made by SetUpHostInput.
    Registry<DIVAInputMgr>()->WriteButtonRecord(0, uint8_t(sensor), down ? 1 : 0);
}

void HostPrintF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogTextV(nullptr, format, args);
    va_end(args);
}

void InstallWheelSensor()
{
    DIVAInputDevice* device = Registry<DIVAInputMgr>()->Device(0);
    // Slot 2 is written only when device 0 exists and has more than two sensor slots; otherwise
    // nothing happens.
    if (device && device->SensorCount() > 2)
        device->CreateSensor(2, "wheel", SENSOR_WHEEL);
}

void SetUpHostInput()
{
    DIVAInputMgr* input = Registry<DIVAInputMgr>();
    input->StoreConfigurationField();
    // Tables are sized before use: one device before device 0 is made, six sensor slots before
    // sensors 0 to 5, so InstallWheelSensor finds slot 2 in range.
    input->ResizeDeviceTable(1);
    DIVAInputDevice* device = input->CreateDevice(0);
    input->ResizeSensorTable(0, 6);
    device->CreateSensor(0, "keyboard", SENSOR_KEYBOARD);
    device->CreateSensor(1, "pointer", SENSOR_POINTER);
    InstallWheelSensor();
    device->CreateSensor(3, "mouseLeft", SENSOR_BUTTON);
    device->CreateSensor(4, "mouseMiddle", SENSOR_BUTTON);
    device->CreateSensor(5, "mouseRight", SENSOR_BUTTON);
}

void SetGfxViewRect(int width, int height, int x, int y)
{
    Registry<DIVAGfxDevice>()->SetViewRect(width, height, x, y);
}

void SetEnvironmentInt64(const char* key, uint64_t value)
{
    // Stored as a double, so integers above 2^53 are rounded; example: 2^53 + 1 is stored as 2^53.
    Registry<DIVAEnvironment>()->SetNumberValue(double(value), key);
}

// Host services --------------------------------------------------------------

void CallHostPrint(const char* text, lua_State* L, int reserved)
{
    // No current context means the default printer; a context with an empty HostPrint slot prints
    // nothing.
    auto fn = currentContext ? currentContext->HostPrint : DefaultHostPrint;
    if (fn)
        fn(text, L, reserved);
}

// Matches CallHostPrint: true with no context because the default printer is used then.
bool HasHostPrint() { return !currentContext || currentContext->HostPrint != nullptr; }

void CallHostEnterFullscreen()
{
    // Like the calls below, forwards only when a context is current and its slot is filled.
    if (currentContext && currentContext->HostEnterFullscreen)
        currentContext->HostEnterFullscreen();
}

void CallHostExitFullscreen()
{
    if (currentContext && currentContext->HostExitFullscreen)
        currentContext->HostExitFullscreen();
}

void CallHostOpenWindow(const char* title, const DisplaySettings* settings)
{
    if (currentContext && currentContext->HostOpenWindow)
        currentContext->HostOpenWindow(title, settings);
}

void CallHostShowConsole(int show)
{
    if (currentContext && currentContext->HostShowConsole)
        currentContext->HostShowConsole(show);
}

void CallHostSetSimStep(double step)
{
    if (currentContext && currentContext->HostSetSimStep)
        currentContext->HostSetSimStep(step);
}

DisplaySettings CallHostGetDisplayMode(bool* provided)
{
    // With no context the default function exists, so provided is true; a context with an empty
    // slot gives false and default-constructed settings.
    auto fn = currentContext ? currentContext->HostGetDisplayMode : DefaultHostGetDisplayMode;
    if (provided)
        *provided = fn != nullptr;
    return fn ? fn() : DisplaySettings{};
}

bool CallHostSetDisplayMode(const DisplaySettings& settings, bool* provided)
{
    // With no context, a capture-less lambda converted to a function pointer answers false, while
    // provided reports true.
    auto fn = currentContext ? currentContext->HostSetDisplayMode : [](DisplaySettings) { return false; };
    if (provided)
        *provided = fn != nullptr;
    return fn ? fn(settings) : false;
}

void CallHostSetCursor(int cursor)
{
    if (currentContext && currentContext->HostSetCursor)
        currentContext->HostSetCursor(cursor);
}

void CallHostShutdown()
{
    if (currentContext && currentContext->HostShutdown)
        currentContext->HostShutdown();
}

// Null for a context fresh from NewEngineContext, since the slot is cleared there.
void* CurrentHostRecord() { return currentContext ? currentContext->hostRecord : nullptr; }
