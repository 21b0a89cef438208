#pragma once
// A fresh engine context per test, deleted afterwards. The engine's clock is
// a fake one for the whole test: frames step only as the test moves it on.

#include <gtest/gtest.h>

#include <string>

#include "core/DIVALuaObject.h"
#include "core/GlobalsRegistry.h"
#include "core/ScriptRuntime.h"
#include "rez/REZ.h"
#include "support/FakeClock.h"

class EngineTest : public ::testing::Test {
public:
    void SetUp() override { contextId_ = NewEngineContext(); }
    void TearDown() override { DeleteEngineContext(contextId_); }

    lua_State* L() { return Registry<ScriptRuntime>()->MainState(); }

    // Runs a chunk on the main state; returns its error message, or "" on
    // success. The chunk is named by its text unless a name is given.
    std::string Run(const std::string& code, const char* chunkName = nullptr)
    {
        lua_State* state = L();
        if (luaL_loadbuffer(state, code.data(), code.size(), chunkName ? chunkName : code.c_str()) != 0 ||
            lua_pcall(state, 0, 0, 0) != 0) {
            std::string message = lua_tostring(state, -1);
            lua_pop(state, 1);
            return message;
        }
        return "";
    }

    // The engine object in the global `name` as T, or null.
    template <class T>
    T* GlobalObject(const char* name)
    {
        lua_getglobal(L(), name);
        T* object = LuaStackView(L()).GetObject<T>(-1);
        lua_pop(L(), 1);
        return object;
    }

    // Scripts see the object as the global `name`.
    void SetGlobalObject(const char* name, DIVALuaObject* object)
    {
        LuaStackView(L()).PushObject(object);
        lua_setglobal(L(), name);
    }

    FakeClock clock_;  // installed before the context exists, removed after it ended
    int contextId_ = 0;
};

// An engine context with the host's input devices and sensors, as the
// program sets them up at start.
class HostInputTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetUpHostInput();
    }
};
