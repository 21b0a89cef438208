/*
 * Tests QORVProfiler, which records scopes as JSON trace events in a profile.json file in its
 * working folder. Each test runs in a fresh temporary folder that is set as the virtual file
 * system's working directory. Helpers parse the file with jansson into TraceEvent records, check
 * the file's framing and that time stamps never go backwards, and require a closing "end" instant.
 * Recordings are driven natively, through the script table QORVProfiler, through engine coroutines
 * and through host update and render calls. A final test checks PerfTimer's units.
 */
#include <gtest/gtest.h>

#include <jansson.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ProcessInfo.h"
#include "core/QORVProfiler.h"
#include "support/EngineFixture.h"
#include "util/PerfTimer.h"
#include "vfs/VirtualFileSystem.h"

namespace {

namespace fs = std::filesystem;

// Fields left unset keep the default -1 or empty text, so a key missing from an event can be seen
// in the checks.
struct TraceEvent {
    std::string name;
    std::string phase;
    int64_t tid = -1;
    double ts = -1;
    std::string srcFile;
    int64_t srcLine = -1;
    std::string argName;
};

// Each test records in a folder of its own, the profiler's working folder.
class ProfilerTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The current path is saved so TearDown can restore the working directory before the
        // folder is deleted.
        saved_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "corvanta-profiler-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so the string's own buffer must be writable, and
        // afterwards pattern names the created folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        EngineTest::SetUp();
        ASSERT_EQ(VirtualFileSystem::Instance().SetWorkingDirectory(folder_.c_str()), 0);
    }

    void TearDown() override
    {
        EngineTest::TearDown();
        VirtualFileSystem::Instance().SetWorkingDirectory(saved_.c_str());
        fs::remove_all(folder_);
    }

    QORVProfiler* Profiler() { return Registry<QORVProfiler>(); }

    static std::string TraceText()
    {
        std::ifstream in("profile.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The trace's events; fails the test when the file is no valid JSON.
    static std::vector<TraceEvent> ReadTrace()
    {
        std::vector<TraceEvent> events;
        json_error_t error;
        // json_load_file returns null when parsing fails and fills error with the message and
        // line.
        json_t* root = json_load_file("profile.json", 0, &error);
        EXPECT_NE(root, nullptr) << error.text << " at line " << error.line;
        if (!root)
            return events;
        json_t* list = json_object_get(root, "traceEvents");
        EXPECT_TRUE(json_is_array(list));
        size_t i;
        json_t* item;
        json_array_foreach(list, i, item)
        {
            TraceEvent event;
            event.name = json_string_value(json_object_get(item, "name"));
            event.phase = json_string_value(json_object_get(item, "ph"));
            // Optional keys that are absent from an event leave the TraceEvent defaults in place.
            if (json_t* tid = json_object_get(item, "tid"))
                event.tid = json_integer_value(tid);
            if (json_t* ts = json_object_get(item, "ts"))
                event.ts = json_number_value(ts);
            if (json_t* args = json_object_get(item, "args")) {
                if (json_t* file = json_object_get(args, "src_file"))
                    event.srcFile = json_string_value(file);
                if (json_t* line = json_object_get(args, "src_line"))
                    event.srcLine = json_integer_value(line);
                if (json_t* name = json_object_get(args, "name"))
                    event.argName = json_string_value(name);
            }
            events.push_back(event);
        }
        // The tree is freed only after every string has been copied into the std::string fields.
        json_decref(root);
        return events;
    }

    // The events between the header and the closing instant, checking the
    // frame of the file and the order of the time stamps on the way.
    static std::vector<TraceEvent> ScopeEvents()
    {
        std::string text = TraceText();
        // The raw text must start with this exact header line and end with "]}", which the parser
        // alone would not check.
        EXPECT_EQ(text.rfind("{\"traceEvents\":[\n", 0), 0u);
        EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "]}") == 0);
        std::vector<TraceEvent> events = ReadTrace();
        std::vector<TraceEvent> scopes;
        double last = 0;
        for (const TraceEvent& event : events) {
            // Metadata events are left out of both the ordering check and the result.
            if (event.phase == "M")
                continue;
            // Starting from 0, each time stamp must be at least the one before it.
            EXPECT_GE(event.ts, last) << event.name;
            last = event.ts;
            scopes.push_back(event);
        }
        EXPECT_FALSE(scopes.empty());
        if (scopes.empty())
            return scopes;
        // The last remaining event must be the closing "end" instant, which is dropped so callers
        // see only scope events.
        EXPECT_EQ(scopes.back().name, "end");
        EXPECT_EQ(scopes.back().phase, "I");
        scopes.pop_back();
        return scopes;
    }

    fs::path saved_;
    fs::path folder_;
};

TEST_F(ProfilerTest, EmptyRecordingHasHeaderAndClosingEvent)
{
    ASSERT_TRUE(Profiler()->OpenTrace());
    Profiler()->CloseTrace();

    std::vector<TraceEvent> events = ReadTrace();
    ASSERT_GE(events.size(), 2u);
    // The thread-name metadata is the second-to-last event, just before the closing instant.
    const TraceEvent& thread = events[events.size() - 2];
    EXPECT_EQ(thread.name, "thread_name");
    EXPECT_EQ(thread.phase, "M");
    EXPECT_EQ(thread.argName, "Main");
    EXPECT_EQ(thread.tid, platform::CurrentThreadId());
    // A process-name event is expected only when the computer name can be read into 16 bytes, and
    // then the file holds exactly three events.
    char computer[16];
    if (platform::ComputerName(computer, sizeof computer)) {
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].name, "process_name");
        EXPECT_EQ(events[0].argName, computer);
    }
    EXPECT_TRUE(ScopeEvents().empty());
    std::string text = TraceText();
    // The closing instant has global scope and is the last line before the final bracket.
    EXPECT_NE(text.find("\"ph\":\"I\",\"s\":\"g\"}\n]}"), std::string::npos);
}

TEST_F(ProfilerTest, NestedNativeScopesUseAndReuseSlots)
{
    QORVProfiler* profiler = Profiler();
    ASSERT_TRUE(profiler->OpenTrace());
    // The last argument becomes the event's tid, and the stored path keeps only what follows its
    // last backslash, as the First.cpp check shows.
    uint32_t outer = profiler->EnterScope("outer", "src\\qorv\\First.cpp", 10, 7);
    uint32_t inner = profiler->EnterScope("inner", "plain.cpp", 20, 8);
    EXPECT_EQ(outer, 0u);
    EXPECT_EQ(inner, 1u);
    profiler->LeaveScope(inner);
    profiler->LeaveScope(outer);
    // Both slots are free again here, so slot 0 is handed out once more.
    EXPECT_EQ(profiler->EnterScope("again", "x", 1, 7), 0u);

    // The lowest freed slot is found first, then the search goes on past it.
    EXPECT_EQ(profiler->EnterScope("second", "x", 1, 7), 1u);
    profiler->LeaveScope(0);
    // With slot 0 freed, "third" takes it, and "fourth" passes the busy slot 1 to take 2.
    EXPECT_EQ(profiler->EnterScope("third", "x", 1, 7), 0u);
    EXPECT_EQ(profiler->EnterScope("fourth", "x", 1, 7), 2u);
    profiler->LeaveScope(99);  // names no slot: nothing
    // Leaving kNoSlot writes nothing either, so the nine events below contain no extra end.
    profiler->LeaveScope(QORVProfiler::kNoSlot);
    profiler->CloseTrace();

    std::vector<TraceEvent> events = ScopeEvents();
    // Nine events: four for outer and inner, then begins of "again" and "second", the end of
    // "again", and begins of "third" and "fourth". "second", "third" and "fourth" are never left,
    // and closing adds no ends for them.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].name, "outer");
    EXPECT_EQ(events[0].phase, "B");
    EXPECT_EQ(events[0].tid, 7);
    EXPECT_EQ(events[0].srcFile, "First.cpp");
    EXPECT_EQ(events[0].srcLine, 10);
    EXPECT_EQ(events[1].name, "inner");
    EXPECT_EQ(events[1].srcFile, "plain.cpp");
    EXPECT_EQ(events[1].tid, 8);
    EXPECT_EQ(events[2].name, "inner");
    EXPECT_EQ(events[2].phase, "E");
    EXPECT_EQ(events[2].tid, 8);
    EXPECT_EQ(events[3].name, "outer");
    EXPECT_EQ(events[3].phase, "E");
    EXPECT_EQ(events[5].name, "second");
    EXPECT_EQ(events[6].name, "again");
    EXPECT_EQ(events[6].phase, "E");
    EXPECT_EQ(events[7].name, "third");
    EXPECT_EQ(events[7].phase, "B");
    EXPECT_EQ(events[8].name, "fourth");
}

// The chunk's own text is its source name, so quotes and line ends reach the
// trace as "src_file" as well as through the scope name (the chunk has no
// backslash, which would cut the source down to the text after it).
TEST_F(ProfilerTest, ScriptScopeTextsAreEscapedIntoValidJson)
{
    // string.char(92) puts a backslash into the name without one appearing in the chunk text, and
    // string.char(9, 255) adds a tab and a lone high byte.
    std::string code =
        "QORVProfiler.StartRecording()\n"
        "local name = 'say \"hi\" ' .. string.char(92) .. ' there' .. string.char(9, 255) .. '!'\n"
        "local i = QORVProfiler.Push(name)\n"
        "QORVProfiler.Pop(i)\n"
        "QORVProfiler.StopRecording()\n";
    ASSERT_EQ(Run(code), "");
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "say \"hi\" \\ there\t\xC3\xBF!");  // a stray byte reads as U+00FF
    EXPECT_EQ(events[0].srcFile, code);
    EXPECT_EQ(events[0].srcLine, 3);
    EXPECT_EQ(events[1].name, events[0].name);
    EXPECT_EQ(events[1].phase, "E");
    // Script events on the main state use its address cut to 32 bits as their tid.
    EXPECT_EQ(events[0].tid, int64_t(uint32_t(reinterpret_cast<uintptr_t>(L()))));
}

TEST_F(ProfilerTest, ScriptScopeNameOutlivesTheScriptString)
{
    // The name is built at run time and no longer referenced, and collecting and then allocating
    // many strings lets its memory be reused before Pop writes the end event with the name.
    ASSERT_EQ(Run(R"(
        QORVProfiler.StartRecording()
        local i = QORVProfiler.Push(string.rep("scope", 8) .. tostring(42))
        collectgarbage("collect")
        local filler = {}
        for n = 1, 200 do filler[n] = string.rep("z", 40) .. n end
        QORVProfiler.Pop(i)
        QORVProfiler.StopRecording()
    )"), "");
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), 2u);
    std::string expected;
    // Eight repetitions of "scope" followed by "42", as the script built them.
    for (int n = 0; n < 8; ++n)
        expected += "scope";
    expected += "42";
    EXPECT_EQ(events[1].phase, "E");
    EXPECT_EQ(events[1].name, expected);
}

TEST_F(ProfilerTest, ScriptFunctionsFollowTheRecordingState)
{
    // While not recording, Push returns 4294967295, and Pop with or without a slot, StopRecording
    // and co_create write nothing, so no trace file appears.
    ASSERT_EQ(Run(R"(
        local i = QORVProfiler.Push("idle")
        assert(i == 4294967295)
        QORVProfiler.Pop(i)
        QORVProfiler.Pop()
        QORVProfiler.StopRecording()
        QORVProfiler.co_create(coroutine.create(function() end))
    )"), "");
    EXPECT_FALSE(fs::exists("profile.json"));

    // Toggling twice gives one complete file; a second recording replaces it.
    ASSERT_EQ(Run(R"(
        QORVProfiler.ToggleRecording()
        QORVProfiler.Pop(QORVProfiler.Push("first"))
        QORVProfiler.ToggleRecording()
    )"), "");
    // Toggling twice opened and closed one recording that holds one Push and Pop pair.
    ASSERT_EQ(ScopeEvents().size(), 2u);
    ASSERT_EQ(Run(R"(
        QORVProfiler.ToggleRecording()
        local a = QORVProfiler.Push("second")
        QORVProfiler.StartRecording()   -- refused while recording
        QORVProfiler.Pop(a)
        QORVProfiler.StopRecording()
        QORVProfiler.StopRecording()
    )"), "");
    // The second recording rewrote profile.json, so "first" no longer appears anywhere in it.
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "second");
    EXPECT_EQ(TraceText().find("first"), std::string::npos);
}

TEST_F(ProfilerTest, CoroutineEventsCarryTheCoroutineId)
{
    // The coroutine's lifecycle is reported by hand. co_create(42) passes something that is not a
    // thread, and per the expectations below its events get tid 0. Push(co) with a thread gives an
    // empty name on the coroutine's lane.
    ASSERT_EQ(Run(R"(
        co = coroutine.create(function() end)
        QORVProfiler.StartRecording()
        QORVProfiler.co_create(co)
        QORVProfiler.co_resume(co)
        QORVProfiler.co_pause(co)
        QORVProfiler.co_destroy(co)
        QORVProfiler.co_create(42)
        QORVProfiler.Pop(QORVProfiler.Push(co))
        pcall(QORVProfiler.Push, "via pcall")
        QORVProfiler.StopRecording()
    )"), "");
    lua_getglobal(L(), "co");
    // The coroutine's lane is its lua_State address cut to 32 bits, as for the main state.
    int64_t id = uint32_t(reinterpret_cast<uintptr_t>(lua_tothread(L(), -1)));
    lua_pop(L(), 1);

    struct Expected {
        const char* name;
        const char* phase;
        int64_t tid;
    };
    // co_create begins LIVE and then PAUSED, resume ends PAUSED, pause begins it again, and
    // destroy ends PAUSED and then LIVE.
    const Expected expected[] = {
        {"LIVE", "B", id}, {"PAUSED", "B", id}, {"PAUSED", "E", id}, {"PAUSED", "B", id},
        {"PAUSED", "E", id}, {"LIVE", "E", id}, {"LIVE", "B", 0}, {"PAUSED", "B", 0},
        {"", "B", id}, {"", "E", id}, {"via pcall", "B", -2},
    };
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].name, expected[i].name);
        EXPECT_EQ(events[i].phase, expected[i].phase);
        // A tid of -2 marks the pcall event, whose lane is not checked.
        if (expected[i].tid != -2) {
            EXPECT_EQ(events[i].tid, expected[i].tid);
        }
    }
    // Called through pcall, the caller is a native function: its source and line -1.
    EXPECT_EQ(events.back().srcFile, "=[C]");
    // A line of -1 appears as 4294967295, its unsigned 32-bit wrap.
    EXPECT_EQ(events.back().srcLine, 4294967295);
}

// Each resumption of an engine coroutine ends its "PAUSED" state before it
// and begins it again after, on the lane of its creation events.
TEST_F(ProfilerTest, CoroutineResumptionsLeaveThePausedStateOnTheirOwnLane)
{
    ASSERT_EQ(Run(R"(
        QORVProfiler.StartRecording()
        co = DIVACoroutine.new()
        co:run(function() coroutine.yield() end)
        thread = co:getThread()
    )"), "");
    // Four frames of one clock step each give the engine the chance to resume the coroutine twice,
    // once to its yield and once to its return.
    RunFramesOneStepEach(clock_, 4);
    ASSERT_EQ(Run("QORVProfiler.StopRecording()"), "");
    lua_getglobal(L(), "thread");
    // LuaThreadId gives the lane that this thread's events are written on.
    int64_t id = QORVProfiler::LuaThreadId(lua_tothread(L(), -1));
    lua_pop(L(), 1);

    // Only this coroutine's lane is collected, so events from other lanes in between do not affect
    // the sequence.
    std::vector<std::string> lane;
    for (const TraceEvent& event : ScopeEvents())
        if (event.tid == id)
            lane.push_back(event.phase + " " + event.name);
    const std::vector<std::string> expected = {
        "B LIVE", "B PAUSED",                    // run
        "E PAUSED", "B PAUSED",                  // first resumption: yields
        "E PAUSED", "B PAUSED",                  // second: returns
        "E PAUSED", "E LIVE",                    // the stop releases the thread
    };
    EXPECT_EQ(lane, expected);
}

TEST_F(ProfilerTest, HostUpdateAndRenderAreScoped)
{
    ASSERT_TRUE(Profiler()->OpenTrace());
    // One update and one render run while recording, each leaving a begin with its source line in
    // REZ.cpp and an end with line -1.
    REZUpdate();
    REZRender();
    Profiler()->CloseTrace();

    const struct {
        const char* name;
        const char* phase;
        int64_t line;
    } expected[] = {{"REZUpdate", "B", 609}, {"REZUpdate", "E", -1}, {"REZRender", "B", 353}, {"REZRender", "E", -1}};
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].name, expected[i].name);
        EXPECT_EQ(events[i].phase, expected[i].phase);
        EXPECT_EQ(events[i].tid, platform::CurrentThreadId());
        EXPECT_EQ(events[i].srcLine, expected[i].line);
        // Only begins carry a positive line, so only they are checked for the file name.
        if (expected[i].line > 0) {
            EXPECT_EQ(events[i].srcFile, "REZ.cpp");
        }
    }
}

TEST_F(ProfilerTest, NativeScopeEndsWhenAnExceptionPasses)
{
    ASSERT_TRUE(Profiler()->OpenTrace());
    try {
        // The scope enters on construction, and the first slot taken in a fresh recording is 0.
        ProfileScope scope(Profiler(), "throwing", "a\\b.cpp", 5);
        EXPECT_EQ(scope.Slot(), 0u);
        // The throw unwinds scope, and its end event still reaches the trace, as the checks below
        // require.
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    Profiler()->CloseTrace();
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "throwing");
    EXPECT_EQ(events[1].phase, "E");

    // While not recording a scope holds no slot and writes nothing.
    ProfileScope idle(Profiler(), "idle", "x", 1);
    EXPECT_EQ(idle.Slot(), QORVProfiler::kNoSlot);
}

TEST_F(ProfilerTest, UnopenableTraceFileStartsNoRecording)
{
    // A folder with the trace's name makes opening the file for writing fail.
    fs::create_directory("profile.json");
    EXPECT_FALSE(Profiler()->OpenTrace());
    EXPECT_FALSE(Profiler()->IsRecording());
    // A failed open leaves the profiler not recording, so scopes get kNoSlot, and CloseTrace is
    // still called afterwards.
    EXPECT_EQ(Profiler()->EnterScope("x", "y", 1, 1), QORVProfiler::kNoSlot);
    Profiler()->CloseTrace();
}

TEST_F(ProfilerTest, EndingTheContextClosesAnOpenRecording)
{
    ASSERT_TRUE(Profiler()->OpenTrace());
    Profiler()->EnterScope("left open", "x", 1, 1);
    // Deleting the engine context must close the recording itself and write the closing instant
    // that ScopeEvents requires; the open scope gets no end event.
    DeleteEngineContext(contextId_);
    std::vector<TraceEvent> events = ScopeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "left open");
}

TEST(PerfTimer, CountsUpInMicrosecondsAndMilliseconds)
{
    PerfTimer timer;
    double micro = timer.ElapsedMicroseconds();
    double milli = timer.ElapsedMilliseconds();
    EXPECT_GE(micro, 0.0);
    // The millisecond reading is taken after the microsecond one, so scaled by 1000 it cannot be
    // smaller.
    EXPECT_GE(milli * 1000.0, micro);
    // usleep takes microseconds, so 2000 is 2 ms.
    usleep(2000);
    EXPECT_GE(timer.ElapsedMilliseconds(), 2.0);
    timer.Restart();
    // Restart moves the start to now, so right afterwards less than 2 ms has passed.
    EXPECT_LT(timer.ElapsedMilliseconds(), 2.0);
}

}  // namespace
