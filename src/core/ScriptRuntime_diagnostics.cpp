#include "core/ScriptRuntime.h"

#include <cstdarg>
#include <vector>

#include "core/DIVALogMgr.h"
#include "core/DIVALuaObject.h"
#include "core/LuaTableWalk.h"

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

}  // namespace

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
