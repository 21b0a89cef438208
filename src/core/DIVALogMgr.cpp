/*
 * Implements the engine's log manager: registered messages kept by id, free text, and console-only
 * output. Output reaches the console and, while a log file is open, that file with a time stamp.
 * Calls from util/Log.h reach the manager through a sink that the constructor installs; the sink
 * looks up the current context's manager on each call. Engine code fixes each message's format
 * through DefineMessage. A script's replacement is accepted only when a small printf parser finds
 * that it reads the same argument types, so the varargs the engine passes are read correctly. The
 * file also holds the script functions, which act on whatever manager is current, and the path
 * check that keeps script log files inside the logs folder.
 */
#include "core/DIVALogMgr.h"

#include "core/ScriptBinding.h"

#include <cstring>
#include <ctime>

#include "vfs/UserFolders.h"
#include "vfs/VfsFile.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// Written before a message only when a Lua state is given, so a framed message stands apart from
// its traceback.
const char kSeparator[] = "----------------------------------------------------------------\n";

struct DefaultMessage {
    uint32_t id;
    const char* name;
    uint32_t level;
    const char* format;
};

// Each entry is registered by RegisterDefaultLogMessages and its name published to scripts by
// PublishLogMessageIds. The suffix letters of the ids match the conversions of the format, such as
// "DDD" for three %d.
const DefaultMessage kDefaultMessages[] = {
    {DIVA_BadCast_DS, "DIVA_BadCast_DS", LOG_ERROR, "Bad cast at position %d: unexpected '%s'"},
    {DIVA_FileNotFound_S, "DIVA_FileNotFound_S", LOG_ERROR, "File not found: %s"},
    {DIVA_FunctionDeprecated_S, "DIVA_FunctionDeprecated_S", LOG_WARNING,
     "WARNING: Function '%s' has been deprecated."},
    {DIVA_IndexNoReserved, "DIVA_IndexNoReserved", LOG_ERROR, "Nothing reserved"},
    {DIVA_IndexOutOfRange_DDD, "DIVA_IndexOutOfRange_DDD", LOG_ERROR,
     "Index %d is out of acceptable range [%d, %d]"},
    {DIVA_NewIsUnsupported, "DIVA_NewIsUnsupported", LOG_ERROR,
     "Method 'new' is unsupported. Instances of this class are created by the engine or through another "
     "interface."},
    {DIVA_ParamTypeMismatch, "DIVA_ParamTypeMismatch", LOG_ERROR, "Param type mismatch: check function call"},
    {DIVA_ParamTypeMismatch_DSS, "DIVA_ParamTypeMismatch_DSS", LOG_ERROR,
     "Param type mismatch at position %d: expected a '%s' but got a '%s'"},
    {DIVAAction_Profile_PSFF, "DIVAAction_Profile_PSFF", LOG_STATUS,
     "DIVAAction::Update(%p: %s [%s]) step %.2f ms took %.2f ms"},
    {DIVABox2DBody_InvalidVertexCount_D, "DIVABox2DBody_InvalidVertexCount_D", LOG_ERROR,
     "BOX2D ERROR: Vertex count %d is invalid (less than 3 or greater than max)"},
    {DIVABox2DBody_MissingInstance, "DIVABox2DBody_MissingInstance", LOG_ERROR,
     "BOX2D ERROR: Attempt to access missing Box2D body instance"},
    {DIVABox2DFixture_MissingInstance, "DIVABox2DFixture_MissingInstance", LOG_ERROR,
     "BOX2D ERROR: Attempt to access missing Box2D fixture instance"},
    {DIVABox2DJoint_MissingInstance, "DIVABox2DJoint_MissingInstance", LOG_ERROR,
     "BOX2D ERROR: Attempt to access missing Box2D joint instance"},
    {DIVABox2DWorld_IsLocked, "DIVABox2DWorld_IsLocked", LOG_ERROR,
     "BOX2D ERROR: Attempt to perform illegal operation during collision update"},
    {DIVAGfxDevice_OpenGLError_S, "DIVAGfxDevice_OpenGLError_S", LOG_ERROR, "OPENGL ERROR: %s"},
    {DIVAGfxResource_MissingDevice, "DIVAGfxResource_MissingDevice", LOG_ERROR,
     "Unable to bind graphics resource - missing graphics device"},
    {DIVANode_AttributeNotFound, "DIVANode_AttributeNotFound", LOG_ERROR, "No such attribute"},
    {DIVAShader_ShaderInfoLog_S, "DIVAShader_ShaderInfoLog_S", LOG_ERROR, "%s"},
    {DIVAGfx_MemoryUse_SDFS, "DIVAGfx_MemoryUse_SDFS", LOG_STATUS, "%10s: '%s' %10lu = %6.2fMB < %s"},
    {DIVATexture_NoFramebuffer, "DIVATexture_NoFramebuffer", LOG_ERROR,
     "   TEXTURE: OpenGL framebuffer object is unsupported on this device"},
    {DIVATexture_NonPowerOfTwo_SDD, "DIVATexture_NonPowerOfTwo_SDD", LOG_WARNING,
     "   TEXTURE: '%s' is not a power of two (w:%d, h:%d)"},
    {DIVA_LuaStateCustomMsg, "DIVA_LuaStateCustomMsg", LOG_STATUS, "%s"},
    {DIVA_FmodError, "DIVA_FmodError", LOG_WARNING, "FMOD Result (%d) %s"},
    {DIVA_TwitchError, "DIVA_TwitchError", LOG_ERROR, "TwitchTV: %s (%d) %s"},
    {DIVA_FontError_S, "DIVA_FontError_S", LOG_ERROR, "Font Failure: %s"},
};

DIVALogMgr* CurrentLogMgr()
{
    // Null when this context has no log manager; every caller checks before use.
    return RegistryHas<DIVALogMgr>() ? Registry<DIVALogMgr>() : nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length modifier at `p`, advanced past it: "", "hh", "h", "l", "ll",
// "q", "L", "j", "z", "Z" or "t".
std::string ReadLengthModifier(const char*& p)
{
    // Doubled letters are tried first, so "lld" yields "ll" rather than "l" followed by a bad
    // conversion 'l'.
    if ((p[0] == 'h' || p[0] == 'l') && p[1] == p[0]) {
        p += 2;
        // After the advance, p[-1] is the doubled letter.
        return std::string(2, p[-1]);
    }
    // The *p test is needed because strchr also matches the terminating NUL, which would otherwise
    // count as a modifier at the end of the format.
    if (*p && std::strchr("hlqLjzZt", *p))
        return std::string(1, *p++);
    return std::string();
}

// The class of the argument one conversion takes: a letter per C type that
// va_arg reads differently, or 0 when the conversion is unusable (%n writes
// through its argument; unknown ones are undefined).
char ArgumentClass(const std::string& length, char conversion)
{
    switch (conversion) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        if (length.empty() || length == "h" || length == "hh")
            return 'i';
        if (length == "l")
            return 'l';
        if (length == "ll" || length == "q" || length == "L")
            return 'q';
        // For j, z and t the class is the letter itself; "Z" folds into 'z' so that %Zu and %zu
        // compare equal.
        return length == "Z" ? 'z' : length[0];  // j, z, t
    case 'c':
        // A plain %c reads a promoted int; %lc reads a wide character, class 'W'.
        return length.empty() ? 'i' : length == "l" ? 'W' : 0;
    case 'C':
        return length.empty() ? 'W' : 0;
    case 's':
        return length.empty() ? 's' : length == "l" ? 'w' : 0;
    case 'S':
        return length.empty() ? 'w' : 0;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        // A float argument is promoted to double, so %f and %lf share 'd'; only %Lf reads a long
        // double, class 'D'.
        return length.empty() || length == "l" ? 'd' : length == "L" ? 'D' : 0;
    case 'p':
        return length.empty() ? 'p' : 0;
    default:
        return 0;
    }
}

// Copies the digits at `p` into `out`, at most kMaxFieldDigits of them: a
// width of a billion would make every message write a gigabyte of blanks.
constexpr int kMaxFieldDigits = 4;

const char* CopyFieldDigits(const char* p, std::string& out)
{
    const char* start = p;
    while (IsDigit(*p))
        ++p;
    // For example, "%123456d" is copied as "%9999d", while "%12d" is copied unchanged.
    if (p - start > kMaxFieldDigits)
        out.append(kMaxFieldDigits, '9');
    else
        out.append(start, p);
    return p;
}

// The classes of the arguments a printf format reads, in order. False when no
// argument list makes the format safe: %n, positional arguments, unknown or
// unfinished conversions. `capped` gets the format with its widths and
// precisions cut to four digits.
bool ArgumentSignature(const char* format, std::string& signature, std::string* capped = nullptr)
{
    std::string copy;
    signature.clear();
    for (const char* p = format; *p; ++p) {
        copy += *p;
        if (*p != '%')
            continue;
        // "%%" is copied whole and reads no argument. A lone '%' at the end reaches NUL here and
        // fails the conversion test below.
        if (*++p == '%') {
            copy += *p;
            continue;
        }
        // The accepted flags include the quote and 'I' grouping flags, which read no argument.
        while (*p && std::strchr("-+ #0'I", *p))
            copy += *p++;
        // A '*' width reads an int before the converted value, so "%*.*s" gives the signature
        // "iis".
        if (*p == '*') {
            signature += 'i';
            copy += *p++;
        }
        p = CopyFieldDigits(p, copy);
        if (*p == '.') {
            copy += *p;
            if (*++p == '*') {
                signature += 'i';
                copy += *p++;
            }
            p = CopyFieldDigits(p, copy);
        }
        // A '$' after the digits marks a positional argument such as "%1$d", which this parser
        // refuses.
        if (*p == '$')
            return false;
        const char* modifier = p;
        std::string length = ReadLengthModifier(p);
        copy.append(modifier, p);
        // For example, "Bad cast at position %d: unexpected '%s'" gives "is", and the out-of-range
        // format gives "iii".
        char argument = *p ? ArgumentClass(length, *p) : 0;
        if (argument == 0)
            return false;
        signature += argument;
        copy += *p;
    }
    // The capped copy is written only on success, so a refused format leaves the output unchanged.
    if (capped)
        *capped = std::move(copy);
    return true;
}

// Forwards the log calls of every layer to the current context's manager.
class ManagerSink final : public LogSink {
public:
    // With no current manager the call is dropped and args is left unread.
    void Text(lua_State* L, const char* format, va_list args) override
    {
        if (DIVALogMgr* manager = CurrentLogMgr())
            manager->WriteText(L, format, args);
    }
    void Message(lua_State* L, uint32_t id, va_list args) override
    {
        if (DIVALogMgr* manager = CurrentLogMgr())
            manager->WriteMessage(L, id, args);
    }
    void Console(const char* format, va_list args) override
    {
        if (DIVALogMgr* manager = CurrentLogMgr())
            manager->WriteConsoleV(format, args);
    }
};

// Installed by each DIVALogMgr constructor; it holds no state, so one instance serves every
// context.
ManagerSink gManagerSink;

// A script-given name stays inside the logs folder: relative, with no ".."
// part, and naming something below the folder.
bool StaysInsideFolder(const char* name)
{
    // Refuses a leading slash or backslash and a drive letter such as "C:". For a one-character
    // name, name[1] is the terminator.
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || name[1] == ':')
        return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            // Only a part that is exactly ".." fails: "a/../b" is refused, while "..a" and "a//b"
            // pass.
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            part = p + 1;
        }
    }
}

}  // namespace

// LogFile ---------------------------------------------------------------------

// The console is the file system's standard output, looked up on every use:
// the file system may be restarted between contexts.
LogFile& LogFile::Console()
{
    // It has a null file and no ownership, so it is never closed; Target resolves standard output
    // on each write.
    static LogFile console(nullptr, false);
    return console;
}

std::unique_ptr<LogFile> LogFile::OpenForWriting(const std::string& path)
{
    // Mode "w" empties an existing file.
    VfsFile* file = VfsOpen(path.c_str(), "w");
    if (!file)
        return nullptr;
    return std::unique_ptr<LogFile>(new LogFile(file, true));
}

LogFile::~LogFile()
{
    if (owned_)
        VfsClose(file_);
}

VfsFile* LogFile::Target() const { return file_ ? file_ : VfsStdout(); }

// Output to an archive entry is dropped (archives are read-only).
void LogFile::Write(const char* text)
{
    VfsFile* file = Target();
    // Both writers skip a null target as well as archive entries.
    if (file && !file->isArchive)
        VfsWrite(text, 1, std::strlen(text), file);
}

void LogFile::WriteV(const char* format, va_list args)
{
    VfsFile* file = Target();
    if (file && !file->isArchive)
        VfsVPrintf(file, format, args);
}

void LogFile::Flush()
{
    VfsFile* file = Target();
    if (file && !file->isArchive)
        VfsFlush(file);
}

// DIVALogMgr ------------------------------------------------------------------

DIVALogMgr::DIVALogMgr()
{
    DeclareTypeRecord<DIVALogMgr, DIVALuaObject>(this);
    // Routes the util/Log.h calls through the sink to whichever manager is current.
    SetLogSink(&gManagerSink);
    // Clearing the cached registry drops any answer cached by LuaParamTypeCheckLookup before this
    // manager existed.
    typeCheckCache.registry = nullptr;
}

DIVALogMgr::~DIVALogMgr()
{
    typeCheckCache.registry = nullptr;
    logFile_.reset();
    messages_.clear();
}

void DIVALogMgr::EmitTo(LogFile& file, lua_State* L, const char* stamp, const char* format, va_list args)
{
    // The separator and the traceback frame a message only when it comes with a Lua state.
    if (L)
        file.Write(kSeparator);
    if (stamp) {
        file.Write(stamp);
        file.Write(" -- ");
    }
    file.WriteV(format, args);
    file.Write("\n");
    if (L) {
        file.Write(traceback_.c_str());
        file.Write("\n");
    }
}

void DIVALogMgr::Emit(lua_State* L, const char* format, va_list args, bool toConsole, bool toFile)
{
    // The traceback is formatted once into traceback_ and reused by both outputs.
    if (L)
        LuaStackView(L).FormatTraceback(0, traceback_);
    if (toConsole) {
        va_list copy;
        // A va_list can be read only once, so each output reads its own copy and args stays intact
        // for the next one.
        va_copy(copy, args);
        EmitTo(LogFile::Console(), L, nullptr, format, copy);
        va_end(copy);
    }
    if (toFile && logFile_) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[255];
        // A failed conversion or an overlong stamp leaves an empty stamp, so the line starts with
        // " -- ".
        if (!localtime_r(&now, &local) || std::strftime(stamp, sizeof stamp, "%b %d %H:%M:%S", &local) == 0)
            stamp[0] = '\0';
        va_list copy;
        va_copy(copy, args);
        EmitTo(*logFile_, L, stamp, format, copy);
        va_end(copy);
    }
}

void DIVALogMgr::WriteText(lua_State* L, const char* format, va_list args)
{
    // Free text always goes to the console and goes to the file whenever one is open.
    Emit(L, format, args, true, IsFileOpen());
}

void DIVALogMgr::WriteMessage(lua_State* L, uint32_t id, va_list args)
{
    // LOG_NONE silences registered messages everywhere, the file included; WriteText is not
    // affected.
    if (level_ == LOG_NONE)
        return;
    auto found = messages_.find(id);
    if (found == messages_.end())
        return;
    const LogMessageEntry& entry = found->second;
    // Without a log file the console is the only record, so it gets everything.
    bool toConsole = entry.level <= level_ || !IsFileOpen();
    // The file takes every message while it is open; the level gates only the console.
    Emit(L, entry.format.c_str(), args, toConsole, IsFileOpen());
}

void DIVALogMgr::WriteConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteConsoleV(format, args);
    va_end(args);
}

void DIVALogMgr::WriteConsoleV(const char* format, va_list args)
{
    // It bypasses the level and the log file, and uses no manager state.
    LogFile::Console().WriteV(format, args);
}

void DIVALogMgr::DefineMessage(uint32_t id, uint32_t level, const char* format)
{
    // Removing a message keeps its engineFormats_ entry, so a later script format is still checked
    // against the engine's.
    if (!format || !*format) {
        messages_.erase(id);
        return;
    }
    engineFormats_[id] = format;
    messages_[id] = LogMessageEntry{level, format};
}

bool DIVALogMgr::DefineScriptMessage(lua_State* L, uint32_t id, uint32_t level, const char* format)
{
    // Scripts may remove any message, the engine's included.
    if (!format || !*format) {
        messages_.erase(id);
        return true;
    }
    auto engine = engineFormats_.find(id);
    // For an id the engine never defined, the reference is "", so the expected signature is empty
    // and only formats that read no arguments are accepted.
    const char* reference = engine != engineFormats_.end() ? engine->second.c_str() : "";
    std::string expected, given, capped;
    bool known = ArgumentSignature(reference, expected);
    // For example, the engine's "iii" out-of-range format refuses a script's "Bad index %d", whose
    // signature is "i"; the old entry stays.
    if (!known || !ArgumentSignature(format, given, &capped) || given != expected) {
        if (*reference)
            LogText(L, "Log message %u keeps its format: \"%s\" must take the same arguments as \"%s\"", id,
                    format, reference);
        else
            LogText(L, "Log message %u is not the engine's: its format \"%s\" must take no arguments", id, format);
        return false;
    }
    // The capped copy is stored, so a script's width or precision never exceeds four digits.
    messages_[id] = LogMessageEntry{level, capped};
    return true;
}

const LogMessageEntry* DIVALogMgr::FindMessage(uint32_t id) const
{
    auto found = messages_.find(id);
    return found == messages_.end() ? nullptr : &found->second;
}

bool DIVALogMgr::StartLogFile(const char* name)
{
    if (!StaysInsideFolder(name)) {
        LogText(nullptr, "Log file \"%s\" refused: the name must stay inside the logs folder", name ? name : "");
        return false;
    }
    if (!UserFolders::CreateLogs()) {
        LogText(nullptr, "Unable to open log file \"%s\": no logs folder at \"%s\"", name,
                UserFolders::Logs().c_str());
        return false;
    }
    std::string path = UserFolders::Logs() + "/" + name;
    // The open log stays open until the new one is; its buffered lines go out
    // now, or they would land in the new file should it be the same one.
    if (logFile_)
        logFile_->Flush();
    // The old file stays open until the new one opens, so a failed open leaves logging unchanged.
    std::unique_ptr<LogFile> file = LogFile::OpenForWriting(path);
    if (!file) {
        LogText(nullptr, "Unable to open log file \"%s\"", path.c_str());
        return false;
    }
    // Holders from ShareCurrentFile keep the old file until they let go.
    logFile_ = std::move(file);
    return true;
}

void DIVALogMgr::CloseLogFile() { logFile_.reset(); }

std::shared_ptr<LogFile> DIVALogMgr::ShareCurrentFile()
{
    if (logFile_)
        return logFile_;
    // The aliasing constructor with an empty owner shares the static console with no control
    // block, so releasing it deletes nothing.
    return std::shared_ptr<LogFile>(std::shared_ptr<LogFile>(), &LogFile::Console());  // never freed
}

void DIVALogMgr::Flush() { CurrentFile().Flush(); }

// Script functions --------------------------------------------------------------

int DIVALogMgr::closeFile(lua_State* L)
{
    if (DIVALogMgr* manager = CurrentLogMgr())
        manager->CloseLogFile();
    return 0;
}

int DIVALogMgr::flush(lua_State* L)
{
    if (DIVALogMgr* manager = CurrentLogMgr())
        manager->Flush();
    return 0;
}

int DIVALogMgr::isDebugBuild(lua_State* L)
{
    // Always answers false.
    lua_pushboolean(L, 0);
    return 1;
}

int DIVALogMgr::log(lua_State* L)
{
    LuaStackView view(L);
    if (!view.VerifyArgTypes(1, "S"))
        return 0;
    // The text goes through the "%s" custom message as an argument, so a '%' in it is never read
    // as a conversion. The null state means the message gets no separator or traceback.
    LogById(nullptr, DIVA_LuaStateCustomMsg, view.ReadString(1, ""));
    return 0;
}

int DIVALogMgr::openFile(lua_State* L)
{
    LuaStackView view(L);
    DIVALogMgr* manager = CurrentLogMgr();
    // The argument check runs, and may report, even when there is no manager.
    if (view.VerifyArgTypes(1, "S") && manager)
        manager->StartLogFile(view.ReadString(1, ""));
    return 0;
}

int DIVALogMgr::registerLogMessage(lua_State* L)
{
    LuaStackView view(L);
    DIVALogMgr* manager = CurrentLogMgr();
    // Only the id is type-checked; the format comes from argument 2, and the level from argument
    // 3, which defaults to LOG_STATUS.
    if (view.VerifyArgTypes(1, "N") && manager)
        manager->DefineScriptMessage(L, view.ReadUInt32(1, 0), view.ReadUInt32(3, LOG_STATUS),
                                     view.ReadString(2, ""));
    return 0;
}

int DIVALogMgr::setLogLevel(lua_State* L)
{
    if (DIVALogMgr* manager = CurrentLogMgr())
        manager->SetLevel(LuaStackView(L).ReadUInt32(1, 0));
    return 0;
}

int DIVALogMgr::setTypeCheckLuaParams(lua_State* L)
{
    if (DIVALogMgr* manager = CurrentLogMgr())
        manager->SetTypeCheckLuaParams(lua_type(L, 1) == LUA_TBOOLEAN && lua_toboolean(L, 1));
    return 0;
}

void DIVALogMgr::PublishScriptConstants(LuaStackView& view)
{
    view.WriteFieldUnsigned("LOG_NONE", LOG_NONE);
    view.WriteFieldUnsigned("LOG_ERROR", LOG_ERROR);
    view.WriteFieldUnsigned("LOG_WARNING", LOG_WARNING);
    view.WriteFieldUnsigned("LOG_STATUS", LOG_STATUS);
    PublishLogMessageIds(view);

    static const luaL_Reg functions[] = {
        {"closeFile", &DIVALogMgr::closeFile},
        {"flush", &DIVALogMgr::flush},
        {"isDebugBuild", &DIVALogMgr::isDebugBuild},
        {"log", &DIVALogMgr::log},
        {"openFile", &DIVALogMgr::openFile},
        {"registerLogMessage", &DIVALogMgr::registerLogMessage},
        {"setLogLevel", &DIVALogMgr::setLogLevel},
        {"setTypeCheckLuaParams", &DIVALogMgr::setTypeCheckLuaParams},
        {nullptr, nullptr},
    };
    // With a null name, luaL_register stores the functions into the class table on top of the
    // stack.
    luaL_register(view.State(), nullptr, functions);
}

// Free functions ----------------------------------------------------------------

void RegisterDefaultLogMessages()
{
    DIVALogMgr* manager = CurrentLogMgr();
    // Nothing is registered until a manager exists, so this must run after its construction.
    if (!manager)
        return;
    for (const DefaultMessage& message : kDefaultMessages)
        manager->DefineMessage(message.id, message.level, message.format);
}

void PublishLogMessageIds(LuaStackView& view)
{
    for (const DefaultMessage& message : kDefaultMessages)
        view.WriteFieldUnsigned(message.name, message.id);
}

bool LuaParamTypeCheckLookup()
{
    DIVALogMgr* manager = CurrentLogMgr();
    // Without a manager, checking is on; the answer is cached together with the current registry.
    bool enabled = manager ? manager->TypeCheckLuaParams() : true;
    typeCheckCache = {GlobalsRegistry::Current(), enabled};
    return enabled;
}

void DIVALogMgr::SetTypeCheckLuaParams(bool on)
{
    typeCheckLuaParams_ = on;
    // Invalidates the cached answer so that the next lookup reads the new setting.
    typeCheckCache.registry = nullptr;
}

bool VerifyFileExists(const char* path, lua_State* L)
{
    VfsStatRecord record;
    if (path && VfsStat(path, record) == 0 && record.exists && !record.isDirectory)
        return true;
    // A null path is reported through the absolute form of "".
    LogById(L, DIVA_FileNotFound_S, AbsoluteFilePathOf(path ? path : "").c_str());
    return false;
}

bool VerifyIndexInRange(uint32_t index, uint32_t size, lua_State* L)
{
    if (size == 0) {
        LogById(L, DIVA_IndexNoReserved);
        return false;
    }
    if (index >= size) {
        // The index is shown counted from 1: index 5 with size 3 reports "Index 6 is out of
        // acceptable range [1, 3]".
        LogById(L, DIVA_IndexOutOfRange_DDD, static_cast<int>(index + 1), 1, static_cast<int>(size));
        return false;
    }
    return true;
}
