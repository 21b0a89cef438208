#pragma once
// Logging for every layer: free text, numbered messages and the console. The
// calls go to the sink the log manager installs; with no sink installed, or
// while the sink has no log manager at hand, they write nothing.

#include <cstdarg>
#include <cstdint>

struct lua_State;

enum LogLevel : uint32_t {
    LOG_NONE = 0,
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_STATUS = 3,
};

// Ids of the default messages; the suffix letters name their arguments.
enum : uint32_t {
    DIVA_BadCast_DS = 0,
    DIVA_FileNotFound_S = 1,
    DIVA_FunctionDeprecated_S = 2,
    DIVA_IndexNoReserved = 3,
    DIVA_IndexOutOfRange_DDD = 4,
    DIVA_NewIsUnsupported = 5,
    DIVA_ParamTypeMismatch = 6,
    DIVA_ParamTypeMismatch_DSS = 7,
    DIVAAction_Profile_PSFF = 8,
    DIVABox2DBody_InvalidVertexCount_D = 9,
    DIVABox2DBody_MissingInstance = 10,
    DIVABox2DFixture_MissingInstance = 11,
    DIVABox2DJoint_MissingInstance = 12,
    DIVABox2DWorld_IsLocked = 13,
    DIVAGfxDevice_OpenGLError_S = 14,
    DIVAGfxResource_MissingDevice = 15,
    DIVANode_AttributeNotFound = 16,
    DIVAShader_ShaderInfoLog_S = 17,
    DIVAGfx_MemoryUse_SDFS = 18,
    DIVATexture_NoFramebuffer = 19,
    DIVATexture_NonPowerOfTwo_SDD = 20,
    DIVA_LuaStateCustomMsg = 21,
    DIVA_FmodError = 22,
    DIVA_TwitchError = 23,
    DIVA_FontError_S = 24,
};

// Where the log calls go. A Lua state, when given, adds the traceback.
class LogSink {
public:
    virtual void Text(lua_State* L, const char* format, va_list args) = 0;
    virtual void Message(lua_State* L, uint32_t id, va_list args) = 0;
    // printf to the console only: no separator, line end, time or filter.
    virtual void Console(const char* format, va_list args) = 0;

protected:
    ~LogSink() = default;
};

// Installs `sink` (none: logging off); returns the one it replaces.
LogSink* SetLogSink(LogSink* sink);

void LogText(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogTextV(lua_State* L, const char* format, va_list args);
void LogById(lua_State* L, uint32_t id, ...);
// The console door.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
