#pragma once
// Records timed scopes into "profile.json" as trace events: a "traceEvents"
// array of begin, end, instant and metadata events. Native code marks its
// expensive steps with ProfileScope; scripts mark theirs with Push and Pop and
// report coroutine state changes. While not recording, every entry point
// costs one flag test.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScriptBinding.h"
#include "util/PerfTimer.h"

struct VfsFile;

// One open scope. The name is a copy: a script's string may be collected
// before its scope ends.
struct ProfileSlot {
    bool inUse = false;
    std::string name;
    uint32_t threadId = 0;
};

// Slots only grow; a freed slot is found again before any higher one.
class ProfileSlotList {
public:
    // Frees every slot; the array keeps its length.
    void Reset();
    // Marks the first free slot from the hint on in use, growing the array.
    uint32_t Acquire();
    void Release(uint32_t index);
    // Null for an index beyond the array.
    ProfileSlot* Find(uint32_t index);
    uint32_t Count() const { return uint32_t(slots_.size()); }

private:
    std::vector<ProfileSlot> slots_;
    uint32_t hint_ = 0;
};

// The trace file: a text file of the virtual file system, relative to its
// working folder.
class TraceFile {
public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() { Close(); }

    // Replaces the file's content; false when it cannot be opened.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    VfsFile* file_ = nullptr;
};

class QORVProfiler : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVProfiler)

    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    static constexpr const char* kTraceFileName = "profile.json";

    QORVProfiler();
    ~QORVProfiler() override;

    // Starts a recording in a new trace file. Refused (false) while a
    // recording is open or when the file cannot be opened.
    bool OpenTrace();
    // Writes the closing event and closes the file; nothing when not recording.
    void CloseTrace();
    bool IsRecording() const { return recording_; }

    // The slot of the new scope, or kNoSlot when not recording. `path` is a
    // source path with backslash separators; only its file name is written.
    uint32_t EnterScope(const char* name, const char* path, uint32_t line, uint32_t threadId);
    void LeaveScope(uint32_t index);
    void CoroutineCreated(uint32_t threadId);
    void CoroutineDestroyed(uint32_t threadId);
    // A coroutine's resumption: its "PAUSED" state ends before it and begins
    // again after it.
    void CoroutineResuming(uint32_t threadId);
    void CoroutinePaused(uint32_t threadId);
    // The id a Lua thread has in coroutine events and script scopes.
    static uint32_t LuaThreadId(lua_State* thread) { return uint32_t(reinterpret_cast<uintptr_t>(thread)); }

    void PublishScriptConstants(LuaStackView& view) override;

    static int ToggleRecording(lua_State* L);
    static int StartRecording(lua_State* L);
    static int StopRecording(lua_State* L);
    static int Push(lua_State* L);
    static int Pop(lua_State* L);
    static int co_pause(lua_State* L);
    static int co_resume(lua_State* L);
    static int co_create(lua_State* L);
    static int co_destroy(lua_State* L);

private:
    // A begin or end event without arguments; nothing when not recording.
    void WriteStateEvent(const char* name, char phase, uint32_t threadId);

    ProfileSlotList slots_;
    TraceFile file_;
    PerfTimer timer_;
    bool recording_ = false;
};

// The registered profiler, or null when there is none.
inline QORVProfiler* Profiler() { return RegistryHas<QORVProfiler>() ? Registry<QORVProfiler>() : nullptr; }

// A native scope: entered on construction, left on destruction, also when an
// exception passes.
class ProfileScope {
public:
    ProfileScope(QORVProfiler* profiler, const char* name, const char* path, uint32_t line);
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    uint32_t Slot() const { return slot_; }

private:
    QORVProfiler* profiler_;
    uint32_t slot_;
};
