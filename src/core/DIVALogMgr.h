#pragma once
// The engine's log: free text and numbered, registered messages, written to
// the console and, once a log file is open, to that file with a time stamp.
// With a Lua state at hand a message is framed by a separator line and
// followed by the Lua traceback. The calls of util/Log.h reach the current
// context's log manager; they do nothing while it has none.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/ScriptBinding.h"
#include "util/Log.h"

struct VfsFile;

struct lua_State;

struct LogMessageEntry {
    uint32_t level;
    std::string format;
};

// The narrow file surface the log writes through: the console (standard
// output) or a file the log opened itself. Files of the virtual file system
// take this role once they exist.
class LogFile {
public:
    static LogFile& Console();
    // Opens `path` for writing, emptying an existing file; null on failure.
    static std::unique_ptr<LogFile> OpenForWriting(const std::string& path);

    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(const char* text);
    void WriteV(const char* format, va_list args);
    void Flush();

private:
    LogFile(VfsFile* file, bool owned) : file_(file), owned_(owned) {}
    VfsFile* Target() const;

    VfsFile* file_;  // null: the console
    bool owned_;     // closed by the destructor
};

class DIVALogMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVALogMgr)

public:
    DIVALogMgr();
    ~DIVALogMgr() override;

    void PublishScriptConstants(LuaStackView& view) override;

    // Free text; never filtered by the level.
    void WriteText(lua_State* L, const char* format, va_list args);
    // A registered message, filtered by the level; unknown ids print nothing.
    void WriteMessage(lua_State* L, uint32_t id, va_list args);
    // printf to the console only: no separator, line end, time or filter.
    void WriteConsole(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteConsoleV(const char* format, va_list args);

    // Engine code registers (or, with an empty format, removes) a message; the
    // format also fixes which arguments the id's callers pass.
    void DefineMessage(uint32_t id, uint32_t level, const char* format);
    // The script form: a format whose conversions differ from those of the
    // id's engine callers (none for an id the engine never defined) is
    // refused with a log line and the old format stays. True when applied.
    bool DefineScriptMessage(lua_State* L, uint32_t id, uint32_t level, const char* format);
    const LogMessageEntry* FindMessage(uint32_t id) const;

    // Opens `name` inside the logs folder as the log file. A name that leaves
    // the folder, or a failed open, is reported and changes nothing.
    bool StartLogFile(const char* name);
    void CloseLogFile();
    void Flush();
    bool IsFileOpen() const { return logFile_ != nullptr; }
    // The log file while one is open, else the console.
    LogFile& CurrentFile() { return logFile_ ? *logFile_ : LogFile::Console(); }
    // The same, kept open for a writer that runs script code meanwhile: a
    // log file closed or replaced by that code is closed when the last
    // holder lets go.
    std::shared_ptr<LogFile> ShareCurrentFile();

    uint32_t Level() const { return level_; }
    void SetLevel(uint32_t level) { level_ = level; }
    bool TypeCheckLuaParams() const { return typeCheckLuaParams_; }
    void SetTypeCheckLuaParams(bool on);

    // Class functions for scripts.
    static int closeFile(lua_State* L);
    static int flush(lua_State* L);
    static int isDebugBuild(lua_State* L);
    static int log(lua_State* L);
    static int openFile(lua_State* L);
    static int registerLogMessage(lua_State* L);
    static int setLogLevel(lua_State* L);
    static int setTypeCheckLuaParams(lua_State* L);

private:
    void Emit(lua_State* L, const char* format, va_list args, bool toConsole, bool toFile);
    void EmitTo(LogFile& file, lua_State* L, const char* stamp, const char* format, va_list args);

    std::map<uint32_t, LogMessageEntry> messages_;
    uint32_t level_ = LOG_STATUS;
    std::shared_ptr<LogFile> logFile_;
    bool typeCheckLuaParams_ = true;
    // The format engine code registered per id: its conversions are what the
    // id's callers pass, so a script's replacement must keep them.
    std::map<uint32_t, std::string> engineFormats_;
    std::string traceback_;
};

// Registers the 25 default messages with the current context's log manager.
void RegisterDefaultLogMessages();
// Stores the default message ids as constants into the class table on top.
void PublishLogMessageIds(LuaStackView& view);

// True when the path names an existing file that is not a folder; otherwise
// logs the file-not-found message with the path's absolute form.
bool VerifyFileExists(const char* path, lua_State* L);
// True when index < size; otherwise logs "nothing reserved" (size 0) or the
// out-of-range message with the index counted from 1.
bool VerifyIndexInRange(uint32_t index, uint32_t size, lua_State* L);
