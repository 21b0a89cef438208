#pragma once
// What scripts learn about the machine and the build: values stored as fields
// of the class table, each change announced to the listener of
// EVENT_VALUE_CHANGED with the key and the new value. It also carries the
// verified flag, the result of the data-file digest test.

#include <cstdint>

#include "core/EventEmitter.h"
#include "core/ScriptBinding.h"

class DIVAEnvironment : public virtual SingletonEventEmitter {
    DIVA_SINGLETON_CLASS(DIVAEnvironment)

    enum : uint32_t { EVENT_VALUE_CHANGED = 0 };
    enum : uint32_t { CONNECTION_TYPE_NONE = 0, CONNECTION_TYPE_WIFI = 1, CONNECTION_TYPE_WWAN = 2 };
    enum : uint32_t {
        OS_BRAND_ANDROID = 0,
        OS_BRAND_IOS = 1,
        OS_BRAND_OSX = 2,
        OS_BRAND_LINUX = 3,
        OS_BRAND_WINDOWS = 4,
        OS_BRAND_UNAVAILABLE = 5,
    };

    DIVAEnvironment();

    // The two topmost values of L are key and value: class table[key] = value,
    // then the listener. The stack is left as found; a nil or NaN key is ignored.
    void SetValueFromStack(lua_State* L);
    // A null text removes the value.
    void SetStringValue(const char* key, const char* text);
    void SetNumberValue(double number, const char* key);
    void SetGfxModeChanged(bool flag);
    // Calls the listener with the name and an array of the values read by the
    // format's letters: d int32, u uint32, f double, s text; others are skipped.
    void CallListenerFormatted(const char* name, const char* format, ...);

    // The brand and version of the system, the device id and the documents
    // folder; run once at the end of class registration.
    void FillSystemValues();
    // Digests every file listed in "hashes.dat" and sets isVerified when all
    // match; a missing list leaves the flag as it was.
    void VerifyDataHashes();

    void PublishScriptConstants(LuaStackView& view) override;

    static int generateGUID(lua_State* L);
    static int getMACAddress(lua_State* L);
    static int setListener(lua_State* L);
    static int setValue(lua_State* L);
    static int isVerified(lua_State* L);

    bool verified = false;
};

// Whether the global `name` of the main Lua state holds anything but nil.
bool LuaGlobalIsSet(const char* name);
