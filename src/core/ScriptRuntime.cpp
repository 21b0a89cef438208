#include "core/ScriptRuntime.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/DIVALogMgr.h"
#include "core/DIVALuaObject.h"
#include "core/LuaStruct.h"
#include "rez/REZ.h"
#include "vfs/VfsLua.h"

ScriptRuntime::~ScriptRuntime()
{
    builtinTraceback_.Reset();
    scriptTraceback_.Reset();
    if (lua_State* L = mainView_.State()) {
        lua_gc(L, LUA_GCCOLLECT, 0);  // finalizers release what nothing native holds
        lua_close(L);
        mainView_ = LuaStackView(nullptr);
    }
    weakTable_.Destroy(nullptr);
    strongTable_.Destroy(nullptr);
}

void* ScriptRuntime::Allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* runtime = static_cast<ScriptRuntime*>(ud);
    if (newSize == 0) {
        if (runtime && block)
            runtime->luaBytes_ -= int64_t(oldSize);
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return nullptr;  // Lua raises its memory error; the old block stays valid
    if (runtime) {
        runtime->luaBytes_ += int64_t(newSize) - int64_t(block ? oldSize : 0);
        if (runtime->allocLog_)
            std::printf("Lua alloc: %d, %d, %lld\n", int(newSize), int(block ? oldSize : 0),
                        static_cast<long long>(runtime->luaBytes_));
    }
    return grown;
}

int ScriptRuntime::OnPanic(lua_State* L)
{
    LuaStackView view(L);
    view.WriteTraceback(nullptr, 1);
    const char* message = lua_tostring(L, -1);
    LogText(nullptr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "");
    return 0;
}

ScopedLuaStackView ScriptRuntime::Open()
{
    lua_State* L = lua_newstate(&ScriptRuntime::Allocate, this);
    lua_atpanic(L, &ScriptRuntime::OnPanic);
    mainView_ = LuaStackView(L);
    weakTable_.CreateWeak(L);
    strongTable_.CreateStrong(L);
    return ScopedLuaStackView(L);
}

void ScriptRuntime::OpenLibraries()
{
    lua_State* L = mainView_.State();
    ScopedLuaStackView view(L);
    luaL_openlibs(L);
    OpenVfsLuaLibraries(L);
    lua_pushcfunction(L, &luaopen_struct);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, &ScriptRuntime::OpenDebugModule);
    view.InstallModule();
    lua_pop(L, 1);
    lua_pushcfunction(L, &ScriptRuntime::traceback);
    builtinTraceback_.Assign(view, -1, false);
    lua_pop(L, 1);
}

int ScriptRuntime::OpenDebugModule(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"debugCall", &ScriptRuntime::debugCall},
        {"deleteLuaData", &ScriptRuntime::deleteLuaData},
        {"dump", &ScriptRuntime::dump},
        {"dumpStack", &ScriptRuntime::dumpStack},
        {"traceback", &ScriptRuntime::traceback},
        {nullptr, nullptr},
    };
    const char* name = lua_tostring(L, 1);
    luaL_register(L, name ? name : "diva", functions);
    return 1;
}

bool ScriptRuntime::PushBuiltinTraceback(LuaStackView& view)
{
    if (!builtinTraceback_.IsSet())
        return false;
    if (builtinTraceback_.PushValue(view))
        return true;
    lua_pop(view.State(), 1);
    return false;
}

void ScriptRuntime::SetScriptTraceback(LuaStackView& view, int index)
{
    // Read on the caller's own stack: a coroutine's arguments are not on the main state.
    scriptTraceback_.Assign(view, index, false);
}

void ScriptRuntime::CollectAllGarbage()
{
    lua_State* L = mainView_.State();
    if (!L)
        return;
    for (;;) {
        int64_t bytes = luaBytes_;
        int32_t objects = liveObjectCount_;
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (bytes == luaBytes_ && objects == liveObjectCount_)
            break;
    }
}

void ScriptRuntime::OnObjectConstructed(DIVALuaObject* object)
{
    ++liveObjectCount_;
    if (histogramEnabled_)
        liveObjects_.insert(object);
}

void ScriptRuntime::OnObjectDestroyed(DIVALuaObject* object)
{
    --liveObjectCount_;
    liveObjects_.erase(object);
    creationTraces_.erase(object);
}

void ScriptRuntime::OnUserdataCollected(DIVALuaObject* object) { creationTraces_.erase(object); }

void ScriptRuntime::RecordCreationTrace(DIVALuaObject* object)
{
    if (!object || !leakTracking_)
        return;
    lua_State* L = activeCoroutine_ ? activeCoroutine_ : mainView_.State();
    if (!L)
        return;
    std::string text;
    LuaStackView(L).FormatTraceback(1, text);
    creationTraces_[object] = std::move(text);
}

void ScriptRuntime::SetHistogramEnabled(bool enabled)
{
    histogramEnabled_ = enabled;
    if (!enabled)
        liveObjects_.clear();
}

const std::string* ScriptRuntime::CreationTrace(DIVALuaObject* object) const
{
    auto found = creationTraces_.find(object);
    return found == creationTraces_.end() ? nullptr : &found->second;
}

int ScriptRuntime::traceback(lua_State* L)
{
    const char* message = nullptr;
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        message = lua_tostring(L, 1);
    lua_State* reported = lua_type(L, 2) == LUA_TTHREAD ? lua_tothread(L, 2) : L;

    if (HasHostPrint()) {
        CallHostPrint(message ? message : "", reported, 0);
    } else {
        std::printf("%s\n", message ? message : "");
        LuaStackView(reported).WriteTraceback(nullptr, 1);
    }

    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    // A script traceback that fails itself must not be called again for its own error.
    if (runtime && runtime->scriptTraceback_.IsSet() && !runtime->inScriptTraceback_) {
        LuaStackView view(reported);
        runtime->inScriptTraceback_ = true;
        if (runtime->scriptTraceback_.PushValue(view)) {
            if (message)
                lua_pushstring(reported, message);
            else
                lua_pushnil(reported);
            view.CallWithTraceback(1, 0);
        } else {
            lua_pop(reported, 1);
        }
        runtime->inScriptTraceback_ = false;
    }
    return 0;
}

int ScriptRuntime::debugCall(lua_State* L)
{
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    LuaStackView view(L);
    int last = lua_gettop(L);
    if (last == 0)
        return 0;
    if (!runtime || !runtime->PushBuiltinTraceback(view)) {
        lua_pushvalue(L, last);
        lua_call(L, 0, 0);
        return 0;
    }
    // Stack: args..., fn, handler -> args..., handler, fn
    lua_insert(L, last);
    int handler = last;
    if (lua_pcall(L, 0, 0, handler) != 0)
        lua_pop(L, 1);  // the handler already reported the error
    lua_remove(L, handler);
    return 0;
}

// Destroys the object bound to argument 1 at once. An object that native
// holders still hold is not destroyed under them: it only loses its Lua side.
int ScriptRuntime::deleteLuaData(lua_State* L)
{
    DIVALuaObject* object = DIVALuaObject::FromUserdata(L, 1);
    if (!object)
        return 0;
    if (object->StrongCount() > 0)
        object->DetachUserdata();
    else
        delete object;
    return 0;
}

// Diagnostics -------------------------------------------------------------------

namespace {

const char* ClassNameOf(DIVALuaObject* object) { return static_cast<RTTIBase*>(object)->ClassName(); }

void Print(LogFile& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Print(LogFile& file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    file.WriteV(format, args);
    va_end(args);
}

// Calls the global "tostring" on the value at `index` in protected mode; a
// failure or a result that is no text gives `fallback`.
std::string ToStringProtected(lua_State* L, int index, const char* fallback)
{
    index = LuaStackView(L).NormalizeIndex(index);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    std::string text = fallback;
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
        text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

void PrintHead(const void* address, const char* kind, const std::string& name)
{
    std::printf("%p <%s> %s", address, kind, name.c_str());
}

// Pushes a copy of the table's entries as the array key 1, value 1, key 2,
// ... and returns their count. The walks run script code ("tostring")
// between entries; walking the copy, they never see a table that code changes,
// and every value met stays alive until the walk is done.
int PushEntryCopy(lua_State* L, int table)
{
    table = LuaStackView(L).NormalizeIndex(table);
    lua_newtable(L);
    int copy = lua_gettop(L);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        lua_pushvalue(L, -2);
        lua_rawseti(L, copy, 2 * count + 1);
        lua_rawseti(L, copy, 2 * count + 2);
        ++count;
    }
    return count;
}

// The name of a table entry: a string key verbatim, a number as text, a
// boolean as its word, anything else as its kind and address.
std::string EntryName(lua_State* L, const std::string& table, int key)
{
    std::string name = table + ".";
    switch (lua_type(L, key)) {
    case LUA_TSTRING:
        return name + lua_tostring(L, key);
    case LUA_TNUMBER: {
        lua_pushvalue(L, key);  // converting the key itself would break the walk
        name += lua_tostring(L, -1);
        lua_pop(L, 1);
        return name;
    }
    case LUA_TBOOLEAN:
        return name + (lua_toboolean(L, key) ? "true" : "false");
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "<%s %p>", lua_typename(L, lua_type(L, key)), lua_topointer(L, key));
        return name + text;
    }
    }
}

}  // namespace

void ScriptRuntime::DumpValue(lua_State* L, int index, const std::string& name, bool verbose,
                              std::set<const void*>& visited)
{
    luaL_checkstack(L, 4, "dump: values nested too deeply");
    index = LuaStackView(L).NormalizeIndex(index);
    int type = lua_type(L, index);
    switch (type) {
    case LUA_TNIL:
        PrintHead(lua_topointer(L, index), "nil", name);
        break;
    case LUA_TBOOLEAN:
        PrintHead(lua_topointer(L, index), "bool", name);
        std::printf(" = %s", lua_toboolean(L, index) ? "true" : "false");
        break;
    case LUA_TLIGHTUSERDATA:
        PrintHead(lua_touserdata(L, index), "pointer", name);
        break;
    case LUA_TNUMBER:
        PrintHead(lua_topointer(L, index), "number", name);
        std::printf(" = %f", lua_tonumber(L, index));
        break;
    case LUA_TSTRING:
        PrintHead(lua_tostring(L, index), "string", name);
        std::printf(" = \"%s\"", lua_tostring(L, index));
        break;
    case LUA_TTABLE: {
        const void* table = lua_topointer(L, index);
        if (!visited.insert(table).second) {
            PrintHead(table, "table", name);
            std::printf(" (see above)");
            break;
        }
        PrintHead(table, "table", name);
        if (!verbose)
            return;  // no line end either
        std::printf("\n");
        int count = PushEntryCopy(L, index);
        int copy = lua_gettop(L);
        for (int i = 0; i < count; ++i) {
            lua_rawgeti(L, copy, 2 * i + 1);
            lua_rawgeti(L, copy, 2 * i + 2);
            DumpValue(L, -1, EntryName(L, name, -2), verbose, visited);
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
        return;
    }
    case LUA_TFUNCTION:
        PrintHead(lua_topointer(L, index), lua_iscfunction(L, index) ? "C function" : "Lua function", name);
        break;
    case LUA_TUSERDATA:
        PrintHead(lua_touserdata(L, index), "userdata", name);
        if (verbose)
            std::printf("\n\t%s", ToStringProtected(L, index, "").c_str());
        break;
    case LUA_TTHREAD:
        PrintHead(lua_topointer(L, index), "thread", name);
        break;
    default:
        std::printf("*** Unexpected type: %d ***", type);
        break;
    }
    std::printf("\n");
}

int ScriptRuntime::dump(lua_State* L)
{
    LuaStackView view(L);
    if (!view.VerifyArgTypes(1, "S."))
        return 0;
    lua_settop(L, 3);  // a missing value is nil
    std::string name = view.ReadString(1, "");
    bool verbose = view.ReadBool(3, true);
    std::set<const void*> visited;
    DumpValue(L, 2, name, verbose, visited);
    return 0;
}

// Lists every active frame from the outermost in: its function, then each of
// its slots (named locals and temporaries), numbered from 0.
int ScriptRuntime::dumpStack(lua_State* L)
{
    bool verbose = !(lua_type(L, 1) == LUA_TBOOLEAN && !lua_toboolean(L, 1));
    std::set<const void*> visited;
    lua_Debug ar;
    int outermost = 0;
    while (lua_getstack(L, outermost + 1, &ar))
        ++outermost;
    int slot = 0;
    for (int level = outermost; level >= 0; --level) {
        if (!lua_getstack(L, level, &ar))
            continue;
        lua_getinfo(L, "f", &ar);
        std::printf("stack [ %d ] ", slot++);
        DumpValue(L, -1, "", verbose, visited);
        lua_pop(L, 1);
        for (int n = 1; lua_getlocal(L, &ar, n); ++n) {
            std::printf("stack [ %d ] ", slot++);
            DumpValue(L, -1, "", verbose, visited);
            lua_pop(L, 1);
        }
    }
    return 0;
}

std::map<std::string, int32_t> ScriptRuntime::CountLiveObjectsByClass() const
{
    std::map<std::string, int32_t> counts;
    for (DIVALuaObject* object : liveObjects_)
        ++counts[ClassNameOf(object)];
    return counts;
}

void ScriptRuntime::PushLiveObjectCounts(LuaStackView& view) const
{
    lua_State* L = view.State();
    if (!histogramEnabled_) {
        lua_pushnil(L);
        return;
    }
    lua_newtable(L);
    for (const auto& [name, count] : CountLiveObjectsByClass()) {
        lua_pushnumber(L, count);
        lua_setfield(L, -2, name.c_str());
    }
}

void ScriptRuntime::ReportHistogram(LogFile& file) const
{
    if (!histogramEnabled_)
        return;
    int32_t tracked = int32_t(liveObjects_.size());
    Print(file, "tracking %d of %d allocated DIVAObjects\n", tracked, liveObjectCount_);
    for (const auto& [name, count] : CountLiveObjectsByClass()) {
        float percent = float(count) * (1.0f / float(tracked)) * 100.0f;
        Print(file, "%-32.32s %d (%.2f%% of %d)\n", name.c_str(), count, double(percent), tracked);
    }
}

bool ScriptRuntime::IsLuaIdentifier(const char* text, size_t length)
{
    if (!text || length == 0)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// The step of a path to a table entry: .key for an identifier, ["key"] for
// other strings, [text] for other keys.
std::string EntryStep(lua_State* L, int key)
{
    if (lua_type(L, key) == LUA_TSTRING) {
        size_t length;
        const char* text = lua_tolstring(L, key, &length);
        if (ScriptRuntime::IsLuaIdentifier(text, length))
            return std::string(".") + text;
        return std::string("[\"") + text + "\"]";
    }
    return "[" + ToStringProtected(L, key, "?") + "]";
}

DIVALuaObject* BoundObject(lua_State* L, int index)
{
    return DIVALuaObject::FromUserdata(L, index);
}

// A value being walked. Frames keep only their own step of the path, so a
// deep chain costs memory in proportion to its depth.
struct ReferenceFrame {
    std::string step;
    int type;
    int stage;    // table: entries walked; function: upvalues walked
    int entries;  // table: entries in its copy
    bool metatableTaken;
};

}  // namespace

// Depth first, in the order a recursive walk would take, but with its own
// frame stack: a long chain of tables must not exhaust the C or Lua stack.
void ScriptRuntime::FindReferences(LuaStackView& view, int visited, int value, const std::string& path,
                                   LogFile& file, const std::set<DIVALuaObject*>& objects)
{
    lua_State* L = view.State();
    if (!lua_checkstack(L, 16))
        return;
    int top = lua_gettop(L);
    visited = view.NormalizeIndex(visited);
    value = view.NormalizeIndex(value);
    lua_newtable(L);
    int containers = lua_gettop(L);  // depth -> the value being walked
    lua_newtable(L);
    int copies = lua_gettop(L);  // depth -> the copy of a table's entries
    std::vector<ReferenceFrame> frames;

    // Takes the value on top, reached by `step` from the innermost frame:
    // enters it unless it was seen or cannot be walked.
    auto enter = [&](std::string step) {
        int type = lua_type(L, -1);
        if (type != LUA_TTABLE && type != LUA_TFUNCTION && type != LUA_TUSERDATA) {
            lua_pop(L, 1);
            return;
        }
        lua_pushvalue(L, -1);
        lua_rawget(L, visited);
        bool seen = lua_toboolean(L, -1);
        lua_pop(L, 1);
        if (seen) {
            lua_pop(L, 1);
            return;
        }
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, visited);
        if (type == LUA_TUSERDATA) {
            DIVALuaObject* object = BoundObject(L, -1);
            if (object && objects.count(object)) {
                std::string full = path;
                for (const ReferenceFrame& frame : frames)
                    full += frame.step;
                full += step;
                Print(file, "\tLua Ref: %s = %s <%p>\n", full.c_str(), ClassNameOf(object),
                             static_cast<void*>(object));
            }
        }
        frames.push_back({std::move(step), type, 0, 0, false});
        if (type == LUA_TTABLE) {
            frames.back().entries = PushEntryCopy(L, -1);
            lua_rawseti(L, copies, int(frames.size()));
        }
        lua_rawseti(L, containers, int(frames.size()));
    };

    lua_pushvalue(L, value);
    enter("");
    while (!frames.empty()) {
        int depth = int(frames.size());
        ReferenceFrame& frame = frames.back();
        lua_rawgeti(L, containers, depth);
        int container = lua_gettop(L);
        if (frame.type == LUA_TTABLE && frame.stage < frame.entries) {
            int entry = frame.stage++;
            lua_rawgeti(L, copies, depth);
            lua_rawgeti(L, -1, 2 * entry + 1);
            std::string step = EntryStep(L, -1);
            lua_rawgeti(L, -2, 2 * entry + 2);
            lua_replace(L, container);  // the value alone above the walk's tables
            lua_settop(L, container);
            enter(std::move(step));
            continue;
        }
        if (frame.type == LUA_TFUNCTION) {
            const char* name = lua_getupvalue(L, container, frame.stage + 1);
            if (name) {
                ++frame.stage;
                std::string step = std::string("(") + name + ")";
                lua_replace(L, container);
                enter(std::move(step));
                continue;
            }
        } else if (!frame.metatableTaken) {
            // The metatable comes after a table's entries; a userdata has only it.
            frame.metatableTaken = true;
            if (lua_getmetatable(L, container)) {
                lua_replace(L, container);
                enter("~mt");
                continue;
            }
        }
        lua_settop(L, copies);
        lua_pushnil(L);
        lua_rawseti(L, containers, depth);
        lua_pushnil(L);
        lua_rawseti(L, copies, depth);
        frames.pop_back();
    }
    lua_settop(L, top);
}

void ScriptRuntime::ReportLeaks(LogFile& file)
{
    CollectAllGarbage();
    std::map<std::string, std::vector<DIVALuaObject*>> groups;
    for (const auto& [object, text] : creationTraces_)
        groups[text].push_back(object);

    file.Write("-- BEGIN LUA OBJECT LEAKS --\n");
    lua_State* L = mainView_.State();
    for (auto& [text, objects] : groups) {
        // Lua code run by the walks ("tostring") may have destroyed objects since.
        std::erase_if(objects, [this](DIVALuaObject* object) { return !creationTraces_.count(object); });
        if (objects.empty())
            continue;
        Print(file, "Allocation: %lu x %s\n", static_cast<unsigned long>(objects.size()),
                     ClassNameOf(objects.front()));
        for (DIVALuaObject* object : objects) {
            RefCountBlock* block = object->PeekRefCountBlock();
            Print(file, "\t(%6d) %p\n", block ? int(block->strong) : 0, static_cast<void*>(object));
        }
        if (L) {
            ScopedLuaStackView view(L);
            lua_newtable(L);
            lua_pushvalue(L, LUA_GLOBALSINDEX);
            FindReferences(view, -2, -1, "_G", file, std::set<DIVALuaObject*>(objects.begin(), objects.end()));
        }
        file.Write(text.c_str());
        file.Write("\n");
        file.Flush();
    }
    file.Write("-- END LUA LEAKS --\n");
}
