/*
 * Writes a JSON trace of timed scopes and coroutine states. OpenTrace truncates the file, writes
 * the array head and metadata events, and restarts the timer. Each EnterScope takes a slot that
 * keeps a copy of the scope's name and thread id, then writes a begin event. LeaveScope writes the
 * matching end event from that slot and frees it. Coroutine hooks write nested LIVE and PAUSED
 * events per thread id, and CloseTrace writes a final instant event and closes the array.
 */
#include "core/QORVProfiler.h"

#include <cstdarg>
#include <cstring>

#include "util/Log.h"
#include "platform/ProcessInfo.h"
#include "vfs/VfsFile.h"

namespace {

// Length of the valid UTF-8 sequence at `p`, or 0 when it is not one.
size_t Utf8SequenceLength(const unsigned char* p)
{
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t length;
    // These are the bounds for the second byte, narrowed per lead byte: E0 needs A0 or more (E0 80
    // 80 would be an overlong three-byte form), ED allows at most 9F (surrogates), F0 needs at
    // least 90, and F4 allows at most 8F.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;  // overlong
        else if (c == 0xED)
            high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // A terminating zero fails this test or the loop's, so the scan never reads past the end of
    // the text.
    if (p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

// The text as the inside of a JSON string. A byte that starts no valid UTF-8
// sequence is written as the code point of the same value, so the trace stays
// valid JSON whatever a script names its scopes or chunks.
std::string JsonEscaped(const char* text)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    char code[8];
    while (*p) {
        unsigned char c = *p;
        // Quote and backslash are plain ASCII and would pass the UTF-8 check unescaped, so they
        // are handled first.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++p;
            continue;
        }
        size_t length = Utf8SequenceLength(p);
        if (c < 0x20 || length == 0) {
            std::snprintf(code, sizeof code, "\\u%04x", unsigned(c));
            out += code;
            ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return out;
}

// The part of a backslash-separated path after its last backslash.
const char* FileNamePart(const char* path)
{
    if (!path)
        return "";
    const char* slash = std::strrchr(path, '\\');
    // For scripts\main.lua this gives main.lua; a path without a backslash is returned whole.
    return slash ? slash + 1 : path;
}

uint32_t CoroutineArgumentId(lua_State* L)
{
    return lua_type(L, 1) == LUA_TTHREAD ? QORVProfiler::LuaThreadId(lua_tothread(L, 1)) : 0;
}

}  // namespace

// Slots -------------------------------------------------------------------------

void ProfileSlotList::Reset()
{
    for (ProfileSlot& slot : slots_)
        slot.inUse = false;
    hint_ = 0;
}

uint32_t ProfileSlotList::Acquire()
{
    // Every slot below hint_ is in use, so scanning from it finds the lowest free slot. With slots
    // 0 to 2 in use and the hint at 3, releasing 1 sets the hint to 1. The next Acquire returns 1
    // and moves the hint to 2, and the one after scans past 2 and grows the array to 4 to return
    // 3.
    uint32_t i = hint_;
    while (i < slots_.size() && slots_[i].inUse)
        ++i;
    if (i >= slots_.size())
        slots_.resize(size_t(i) + 1);
    slots_[i].inUse = true;
    hint_ = i + 1;
    return i;
}

void ProfileSlotList::Release(uint32_t index)
{
    if (index >= slots_.size())
        return;
    slots_[index].inUse = false;
    if (index < hint_)
        hint_ = index;
}

ProfileSlot* ProfileSlotList::Find(uint32_t index)
{
    return index < slots_.size() ? &slots_[index] : nullptr;
}

// Trace file ----------------------------------------------------------------------

bool TraceFile::Open(const char* path)
{
    // Any file still open is closed first; the "wt" mode then replaces the content of the new one.
    Close();
    file_ = VfsOpen(path, "wt");
    return file_ != nullptr;
}

void TraceFile::Close()
{
    VfsClose(file_);
    file_ = nullptr;
}

void TraceFile::Print(const char* format, ...)
{
    if (!file_)
        return;
    va_list args;
    va_start(args, format);
    VfsVPrintf(file_, format, args);
    va_end(args);
}

// Profiler ------------------------------------------------------------------------

QORVProfiler::QORVProfiler()
{
    DeclareTypeRecord<QORVProfiler, DIVALuaObject>(this);
}

QORVProfiler::~QORVProfiler()
{
    // Closing on destruction still writes the end event and the array's closing bracket.
    CloseTrace();
}

bool QORVProfiler::OpenTrace()
{
    if (recording_)
        return false;
    if (!file_.Open(kTraceFileName)) {
        LogText(nullptr, "QORVProfiler: cannot open '%s' for writing", kTraceFileName);
        return false;
    }
    // Slots left open by an earlier recording are freed, so the new recording starts numbering at
    // 0.
    slots_.Reset();
    file_.Print("{\"traceEvents\":[\n");
    char computer[16];
    // The process name is written only when ComputerName succeeds; the thread always gets the name
    // Main.
    if (platform::ComputerName(computer, sizeof computer))
        file_.Print("{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":%u,\"tid\":%u,\"args\":{\"name\":\"%s\"}},\n",
                    platform::CurrentProcessId(), platform::CurrentThreadId(), JsonEscaped(computer).c_str());
    file_.Print("{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":%u,\"tid\":%u,\"args\":{\"name\":\"%s\"}},\n",
                platform::CurrentProcessId(), platform::CurrentThreadId(), "Main");
    timer_.Restart();
    recording_ = true;
    return true;
}

void QORVProfiler::CloseTrace()
{
    if (!recording_)
        return;
    recording_ = false;
    // Every other event ends in a comma, so this one, which has none, must be the last before "]}"
    // for the array to stay valid JSON.
    file_.Print("{\"name\":\"%s\",\"pid\":%u,\"tid\":%u,\"ts\":%f,\"ph\":\"I\",\"s\":\"g\"}\n", "end",
                platform::CurrentProcessId(), platform::CurrentThreadId(), timer_.ElapsedMicroseconds());
    file_.Print("]}");
    file_.Close();
}

uint32_t QORVProfiler::EnterScope(const char* name, const char* path, uint32_t line, uint32_t threadId)
{
    if (!recording_)
        return kNoSlot;
    uint32_t index = slots_.Acquire();
    // The slot keeps a copy of the name and the thread id, so LeaveScope can write an end event
    // that pairs with this begin event.
    ProfileSlot* slot = slots_.Find(index);
    slot->name = name ? name : "";
    slot->threadId = threadId;
    file_.Print("{\"name\":\"%s\",\"pid\":%u,\"tid\":%u,\"ts\":%f,\"ph\":\"B\",", JsonEscaped(name).c_str(),
                platform::CurrentProcessId(), threadId, timer_.ElapsedMicroseconds());
    file_.Print("\"args\":{\"src_file\":\"%s\",\"src_line\":%u}},\n", JsonEscaped(FileNamePart(path)).c_str(),
                line);
    return index;
}

void QORVProfiler::LeaveScope(uint32_t index)
{
    // A kNoSlot from a Push or ProfileScope made while not recording ends here.
    if (!recording_ || index == kNoSlot)
        return;
    ProfileSlot* slot = slots_.Find(index);
    if (!slot)
        return;
    file_.Print("{\"name\":\"%s\",\"pid\":%u,\"tid\":%u,\"ts\":%f,\"ph\":\"E\"},\n",
                JsonEscaped(slot->name.c_str()).c_str(), platform::CurrentProcessId(), slot->threadId,
                timer_.ElapsedMicroseconds());
    slots_.Release(index);
}

void QORVProfiler::WriteStateEvent(const char* name, char phase, uint32_t threadId)
{
    if (!recording_)
        return;
    // The name is written without escaping; only the literal state names below are passed.
    file_.Print("{\"name\":\"%s\",\"pid\":%u,\"tid\":%u,\"ts\":%f,\"ph\":\"%c\"},\n", name,
                platform::CurrentProcessId(), threadId, timer_.ElapsedMicroseconds(), phase);
}

void QORVProfiler::CoroutineCreated(uint32_t threadId)
{
    // PAUSED nests inside LIVE: a new coroutine starts paused, and CoroutineDestroyed ends the two
    // in reverse order.
    WriteStateEvent("LIVE", 'B', threadId);
    WriteStateEvent("PAUSED", 'B', threadId);
}

void QORVProfiler::CoroutineDestroyed(uint32_t threadId)
{
    WriteStateEvent("PAUSED", 'E', threadId);
    WriteStateEvent("LIVE", 'E', threadId);
}

void QORVProfiler::CoroutineResuming(uint32_t threadId) { WriteStateEvent("PAUSED", 'E', threadId); }

void QORVProfiler::CoroutinePaused(uint32_t threadId) { WriteStateEvent("PAUSED", 'B', threadId); }

// Native scopes ----------------------------------------------------------------------

ProfileScope::ProfileScope(QORVProfiler* profiler, const char* name, const char* path, uint32_t line)
    : profiler_(profiler),
      slot_(profiler && profiler->IsRecording() ? profiler->EnterScope(name, path, line, platform::CurrentThreadId())
                                                : QORVProfiler::kNoSlot)
{
}

ProfileScope::~ProfileScope()
{
    // A scope entered while recording and left after recording stopped writes nothing; its slot
    // stays in use until the next OpenTrace resets the list.
    if (profiler_)
        profiler_->LeaveScope(slot_);
}

// Script functions ------------------------------------------------------------------

int QORVProfiler::ToggleRecording(lua_State*)
{
    // The result of OpenTrace is not used; a file that cannot be opened is reported only in the
    // log.
    if (QORVProfiler* profiler = Profiler()) {
        if (profiler->IsRecording())
            profiler->CloseTrace();
        else
            profiler->OpenTrace();
    }
    return 0;
}

int QORVProfiler::StartRecording(lua_State*)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->OpenTrace();
    return 0;
}

int QORVProfiler::StopRecording(lua_State*)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->CloseTrace();
    return 0;
}

int QORVProfiler::Push(lua_State* L)
{
    QORVProfiler* profiler = Profiler();
    if (!profiler || !profiler->IsRecording()) {
        // kNoSlot is returned as a number so the script can pass it to Pop unchanged.
        lua_pushnumber(L, kNoSlot);
        return 1;
    }
    LuaStackView view(L);
    const char* name = view.ReadString(1, "");
    // A thread as the first argument charges the scope to that coroutine; otherwise it goes to the
    // calling thread.
    uint32_t threadId = lua_type(L, 1) == LUA_TTHREAD ? CoroutineArgumentId(L) : LuaThreadId(L);
    lua_Debug ar;
    const char* source = "";
    int line = 0;
    // Level 1 is the function that called Push; its source and current line are recorded, or empty
    // text and 0 when there is no such level.
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "nSl", &ar)) {
        source = ar.source ? ar.source : "";
        line = ar.currentline;
    }
    lua_pushnumber(L, profiler->EnterScope(name, source, uint32_t(line), threadId));
    return 1;
}

int QORVProfiler::Pop(lua_State* L)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->LeaveScope(LuaStackView(L).ReadUInt32(1, kNoSlot));
    return 0;
}

int QORVProfiler::co_pause(lua_State* L)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->CoroutinePaused(CoroutineArgumentId(L));
    return 0;
}

int QORVProfiler::co_resume(lua_State* L)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->CoroutineResuming(CoroutineArgumentId(L));
    return 0;
}

int QORVProfiler::co_create(lua_State* L)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->CoroutineCreated(CoroutineArgumentId(L));
    return 0;
}

int QORVProfiler::co_destroy(lua_State* L)
{
    if (QORVProfiler* profiler = Profiler())
        profiler->CoroutineDestroyed(CoroutineArgumentId(L));
    return 0;
}

void QORVProfiler::PublishScriptConstants(LuaStackView& view)
{
    // The table ends with a null entry; luaL_register with a null name stores these functions in
    // the table on top of the stack.
    static const luaL_Reg functions[] = {
        {"ToggleRecording", &QORVProfiler::ToggleRecording},
        {"StartRecording", &QORVProfiler::StartRecording},
        {"StopRecording", &QORVProfiler::StopRecording},
        {"Push", &QORVProfiler::Push},
        {"Pop", &QORVProfiler::Pop},
        {"co_pause", &QORVProfiler::co_pause},
        {"co_resume", &QORVProfiler::co_resume},
        {"co_create", &QORVProfiler::co_create},
        {"co_destroy", &QORVProfiler::co_destroy},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}
