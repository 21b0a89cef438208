#pragma once
// The view through which script functions and native callers work on a Lua
// stack: signature checks, typed reads with defaults, pushes, typed object
// fetches, table walks, protected calls and tracebacks. It owns nothing.

#include <cstdint>
#include <exception>
#include <string>

#include <lua.hpp>

class DIVALuaObject;
class TypeRecord;
class ScriptRef;
class FilterStream;
class MemoryStream;
struct VfsFile;

// The payload of a userdata bound to an engine object. `tag` tells it from
// userdata made by Lua libraries (file handles and the like), whose payload
// must never be taken for an object; `record` and `cast` are the object's
// most-derived type record and that class's view of it, so that a fetch of
// the exact class costs one comparison. A detached userdata has no object.
struct EngineUserdata {
    DIVALuaObject* object;
    const void* tag;
    TypeRecord* record;
    void* cast;

    static const char kTag;
};

class LuaStackView {
public:
    explicit LuaStackView(lua_State* L) : L_(L) {}
    virtual ~LuaStackView() = default;

    lua_State* State() const { return L_; }
    int Top() const { return lua_gettop(L_); }
    int NormalizeIndex(int index) const { return index < 0 ? lua_gettop(L_) + index + 1 : index; }
    static const char* TypeNameOf(int type);

    // Matches the values from `first` on against a signature of type letters
    // (B C F L N S T U; any other letter accepts anything). On the first
    // mismatch logs the registered type-mismatch message when verbose.
    bool VerifyArgTypes(int first, const char* signature, bool verbose = true);
    bool HasType(int index, int type) const;
    // A function, or a value whose metatable has a function as "__call".
    bool IsCallable(int index) const;

    // The object stored in the full userdata at `index` as T, or null. A
    // value of another class logs the bad-cast message when verbose.
    template <class T>
    T* GetObject(int index, bool verbose = true);
    // The payload of an engine userdata at `index`, or null for any other
    // value (including userdata that Lua libraries made).
    EngineUserdata* EnginePayload(int index) const
    {
        if (lua_type(L_, index) != LUA_TUSERDATA || lua_objlen(L_, index) != sizeof(EngineUserdata))
            return nullptr;
        auto* payload = static_cast<EngineUserdata*>(lua_touserdata(L_, index));
        return payload->tag == &EngineUserdata::kTag ? payload : nullptr;
    }
    // The payload's object as T: null when it has none, and (logging the
    // bad-cast message for `index` when verbose) when it is of another class.
    template <class T>
    T* CastPayload(const EngineUserdata& payload, int index, bool verbose = true);
    // The object pointer of an engine userdata at `index`, or null.
    DIVALuaObject* ReadUserdataPointer(int index) const
    {
        EngineUserdata* payload = EnginePayload(index);
        return payload ? payload->object : nullptr;
    }
    void ClearUserdataPointer(int index);
    void LogBadCast(int index, const char* className);

    bool ReadBool(int index, bool def) const;
    const char* ReadString(int index, const char* def) const;
    double ReadDouble(int index, double def) const;
    float ReadFloat(int index, float def) const;
    int8_t ReadInt8(int index) const;
    int16_t ReadInt16(int index) const;
    int32_t ReadInt32(int index, int32_t def) const;
    uint16_t ReadUInt16(int index, uint16_t def) const;
    uint32_t ReadUInt32(int index, uint32_t def) const;
    uint64_t ReadUInt64(int index) const;

    struct Vec3f { float x, y, z; };
    struct Box3f { float xMin, yMin, zMin, xMax, yMax, zMax; };
    Vec3f GetVec3(int index) const;
    Box3f ReadBox3D(int index) const;
    std::string ReadPathField() const;
    // The number field `name` of the table on top; the default when the top
    // is no table or the field no number.
    float ReadFloatField(const char* name, float def) const;
    uint32_t ReadUInt32Field(const char* name, uint32_t def) const;
    int32_t ReadInt32Field(const char* name, int32_t def) const;
    const char* ReadFilenameField(const char* def) const;
    bool PushIndexedIfType(int key, int type);

    void PushCString(const char* text);
    void PushFloat(float value) { lua_pushnumber(L_, value); }
    void PushInt(int32_t value) { lua_pushnumber(L_, value); }
    void PushUInt(uint32_t value) { lua_pushnumber(L_, value); }
    void PushObject(DIVALuaObject* object);
    // Everything the stream holds as one string; false (nothing pushed) when
    // no block for it can be had.
    bool PushStreamContents(MemoryStream& stream);
    void NewPointerUserdata(DIVALuaObject* object);
    ScriptRef StrongRefToTop();
    ScriptRef WeakRefToTop();
    void PushShallowCopy(int index);
    void SwapTop();

    void WriteFieldInt(const char* name, int32_t value);
    void WriteFieldUnsigned(const char* name, uint32_t value);
    void WriteFieldFloat(const char* name, float value);
    void WriteFieldString(const char* name, const char* value);

    // Table walk: StartTableWalk pushes three placeholders; each successful
    // NextTableEntry leaves key, a copy of the key, and the value on top.
    int StartTableWalk(int tableIndex);
    bool NextTableEntry(int tableIndex);

    // Calls the function below `arguments` values under the runtime's
    // traceback handler; on an error the stack is cut back to below the
    // function. Returns the Lua status.
    int CallWithTraceback(int arguments, int results) { return CallUnderHandler(arguments, results, false); }
    // The same with no results, the function and its arguments popped; without
    // the runtime's handler the call is still protected and its error logged.
    void CallProtected(int arguments) { CallUnderHandler(arguments, 0, true); }
    // The function on top becomes the loader of the module "diva".
    void InstallModule();

    void FormatTraceback(int level, std::string& text) const;
    // Writes the traceback to `file`, or standard output when null.
    void WriteTraceback(VfsFile* file, int level) const;
    // Writes "-- %s\n" with the message on top and pops it.
    bool WriteTopMessage(VfsFile* file);

    // String filters over argument 1, which must be a non-empty string:
    // push the filtered bytes as one string and return true, else push
    // nothing and return false (also when the filter cannot open).
    bool PushFilteredByWriter(FilterStream& writer);
    bool PushFilteredByReader(FilterStream& reader);
    bool PushBase64Encoded();
    bool PushDeflated(int level, int windowBits);
    bool PushInflated(int windowBits);

private:
    // `protect` decides what happens without the runtime's handler: the call
    // is protected and its error logged, or it is made unprotected.
    int CallUnderHandler(int arguments, int results, bool protect);

protected:
    lua_State* L_;
};

// A view that restores the stack top it found when it goes away. While a Lua
// error unwinds through it (Lua errors are C++ exceptions here), the stack is
// left alone: the error message on top belongs to the protected call.
class ScopedLuaStackView : public LuaStackView {
public:
    explicit ScopedLuaStackView(lua_State* L)
        : LuaStackView(L), savedTop_(L ? lua_gettop(L) : 0), exceptions_(std::uncaught_exceptions())
    {
    }
    ScopedLuaStackView(ScopedLuaStackView&& other) noexcept
        : LuaStackView(other.L_), savedTop_(other.savedTop_), exceptions_(other.exceptions_)
    {
        other.L_ = nullptr;
    }
    ScopedLuaStackView(const ScopedLuaStackView&) = delete;
    ScopedLuaStackView& operator=(const ScopedLuaStackView&) = delete;
    ~ScopedLuaStackView() override
    {
        if (L_ && std::uncaught_exceptions() <= exceptions_ && lua_gettop(L_) != savedTop_)
            lua_settop(L_, savedTop_);
    }

private:
    int savedTop_;
    int exceptions_;
};
