#pragma once
// The base of the script-visible stream classes. It exposes one native
// stream, the current stream, which the subclass sets in its open and clears
// in its Close, and gives every stream class the same script methods for
// closing, reading, writing and positioning through it. It owns nothing; it has no
// class holder and no global of its own.

#include <cstdint>
#include <memory>

#include "core/ScriptBinding.h"

class StreamBase;

// The value types of the counted reads and writes and of format tokens.
enum class StreamValueType : uint8_t { None, S8, U8, S16, U16, S32, U32, Float, Double };

uint32_t StreamValueSize(StreamValueType type);

// Splits a format such as "u8,s16,f" (or "u8 s16 f", or "u8s16f") into value
// types. Within a token "s" and "u" choose the sign (the last one counts),
// "8" ends it, "1" and "3" take the next character as well and end it, "d"
// and "f" end it as double or float; anything else is skipped. A token
// without a size or "d"/"f" ends the format.
class StreamFormatScanner {
public:
    explicit StreamFormatScanner(const char* format) : next_(format) {}
    // The next token's type; None once the format has ended.
    StreamValueType Next();

private:
    const char* next_;
    bool ended_ = false;
};

class ScriptableStream : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "ScriptableStream";

    ~ScriptableStream() override;

    StreamBase* CurrentStream() const { return current_; }
    // The current stream for a filter opened over it: also keeps a filter
    // that this object closes alive (closed, moving nothing) for as long as
    // the other filter still points at it.
    std::shared_ptr<StreamBase> ShareCurrentStream() const;
    // Ends what the class opened; the current stream is then none.
    virtual void Close() = 0;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int close(lua_State* L);
    static int flush(lua_State* L);
    static int getCursor(lua_State* L);
    static int getLength(lua_State* L);
    static int read(lua_State* L);
    static int read8(lua_State* L);
    static int read16(lua_State* L);
    static int read32(lua_State* L);
    static int readU8(lua_State* L);
    static int readU16(lua_State* L);
    static int readU32(lua_State* L);
    static int readFloat(lua_State* L);
    static int readDouble(lua_State* L);
    static int readFormat(lua_State* L);
    static int seek(lua_State* L);
    static int write(lua_State* L);
    static int write8(lua_State* L);
    static int write16(lua_State* L);
    static int write32(lua_State* L);
    static int writeU16(lua_State* L);
    static int writeU32(lua_State* L);
    static int writeFloat(lua_State* L);
    static int writeDouble(lua_State* L);
    static int writeFormat(lua_State* L);
    static int writeStream(lua_State* L);

protected:
    ScriptableStream();

    // `owner` is given when the stream is a heap filter of this object.
    void SetCurrentStream(StreamBase* stream, std::shared_ptr<StreamBase> owner = nullptr);

    // What the script's close answers, after closing: nothing by default.
    virtual int CloseFromScript(LuaStackView& view);

private:
    StreamBase* current_ = nullptr;
    std::shared_ptr<StreamBase> owner_;
};
