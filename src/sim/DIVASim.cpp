#include "sim/DIVASim.h"

#include "sim/DIVAActionMgr.h"
#include "core/DIVALogMgr.h"
#include "core/ScriptRuntime.h"

namespace {

ScriptRuntime* Runtime() { return RegistryHas<ScriptRuntime>() ? Registry<ScriptRuntime>() : nullptr; }

bool IsTrue(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index); }

}  // namespace

DIVASim::DIVASim()
{
    DeclareTypeRecord<DIVASim, DIVALuaObject, SingletonEventEmitter>(this);
}

void DIVASim::Finalize()
{
    RaiseEvent(EVENT_FINALIZE);
}

// Finished tasks are published before the step, so a completion reaches the
// scripts in the frame's own action pass.
void DIVASim::RunFrame()
{
    taskThread_.PublishCompleted();
    if (RegistryHas<DIVAActionMgr>())
        Registry<DIVAActionMgr>()->Update(float(step));
}

std::shared_ptr<LogFile> DIVASim::ReportFile()
{
    if (RegistryHas<DIVALogMgr>())
        return Registry<DIVALogMgr>()->ShareCurrentFile();
    return std::shared_ptr<LogFile>(std::shared_ptr<LogFile>(), &LogFile::Console());
}

int DIVASim::setListener(lua_State* L)
{
    LuaStackView view(L);
    if (DIVASim* sim = Registry<DIVASim>())
        sim->StoreListenerFromScript(view);
    return 0;
}

// Diagnostics ---------------------------------------------------------------------

int DIVASim::forceGarbageCollection(lua_State*)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->CollectAllGarbage();
    return 0;
}

int DIVASim::getLuaObjectCount(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    lua_pushnumber(L, runtime ? runtime->LiveObjectCount() : 0);
    return 1;
}

int DIVASim::getHistogram(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    if (!runtime)
        return 0;
    LuaStackView view(L);
    runtime->PushLiveObjectCounts(view);
    return 1;
}

int DIVASim::setHistogramEnabled(lua_State* L)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->SetHistogramEnabled(IsTrue(L, 1));
    return 0;
}

int DIVASim::reportHistogram(lua_State*)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->ReportHistogram(*ReportFile());
    return 0;
}

int DIVASim::setLeakTrackingEnabled(lua_State* L)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->SetLeakTrackingEnabled(IsTrue(L, 1));
    return 0;
}

int DIVASim::reportLeaks(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    if (!runtime)
        return 0;
    bool clear = IsTrue(L, 1);
    std::shared_ptr<LogFile> file = ReportFile();
    runtime->ReportLeaks(*file);
    if (clear)
        runtime->ClearLeakRecords();
    return 0;
}

int DIVASim::setLuaAllocLogEnabled(lua_State* L)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->SetAllocLogEnabled(IsTrue(L, 1));
    return 0;
}

// A function becomes the script traceback, nil removes it; any other value
// would only fail at every reported error, so it changes nothing.
int DIVASim::setTraceback(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    int type = lua_type(L, 1);
    if (!runtime || (type != LUA_TFUNCTION && type != LUA_TNIL && type != LUA_TNONE))
        return 0;
    LuaStackView view(L);
    runtime->SetScriptTraceback(view, 1);
    return 0;
}

void DIVASim::PublishScriptConstants(LuaStackView& view)
{
    lua_State* L = view.State();
    PublishConstants(view, {{"EVENT_FINALIZE", EVENT_FINALIZE}});
    static const luaL_Reg functions[] = {
        {"setListener", &DIVASim::setListener},
        {"forceGarbageCollection", &DIVASim::forceGarbageCollection},
        {"getLuaObjectCount", &DIVASim::getLuaObjectCount},
        {"getHistogram", &DIVASim::getHistogram},
        {"setHistogramEnabled", &DIVASim::setHistogramEnabled},
        {"reportHistogram", &DIVASim::reportHistogram},
        {"setLeakTrackingEnabled", &DIVASim::setLeakTrackingEnabled},
        {"reportLeaks", &DIVASim::reportLeaks},
        {"setLuaAllocLogEnabled", &DIVASim::setLuaAllocLogEnabled},
        {"setTraceback", &DIVASim::setTraceback},
        {nullptr, nullptr},
    };
    luaL_register(L, nullptr, functions);
}
