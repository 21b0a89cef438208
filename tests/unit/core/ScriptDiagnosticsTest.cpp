/*
 * Tests the script runtime's diagnostics: the class histogram, the live object count, and leak
 * reports that give each object's creation traceback and the Lua paths holding it. It also covers
 * the dump and stack-dump printers, repeated garbage collection, finalizer errors, the allocation
 * log and the traceback handler. The fixture publishes two probe classes and a resume global
 * before each test. Capture reads back what a runtime report writes through a LogFile, and Stdout
 * returns what a chunk prints.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "core/DIVALogMgr.h"
#include "core/DIVALuaObject.h"
#include "core/ScriptBinding.h"
#include "core/ScriptRef.h"
#include "support/EngineFixture.h"

namespace {

// A script object that can keep one Lua value through a native reference, so
// that its destruction is what frees that value.
class DiagProbe : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DiagProbe)

    DiagProbe() { DeclareTypeRecord<DiagProbe, DIVALuaObject>(this); }

    // With a null name, luaL_register puts keep into the table already on top of the stack.
    void RegisterScriptMethods(LuaStackView& view) override
    {
        static const luaL_Reg methods[] = {{"keep", &keep}, {nullptr, nullptr}};
        luaL_register(view.State(), nullptr, methods);
    }

    // Stores argument 2 in the probe's ScriptRef only when the arguments match the signature "U."
    // and ScriptSelf returns the probe.
    static int keep(lua_State* L)
    {
        LuaStackView view(L);
        if (DiagProbe* self = ScriptSelf<DiagProbe>(view, "U."))
            self->kept.Assign(view, 2, false);
        return 0;
    }

    // The kept Lua value stays reachable until this probe is destroyed. The collection-chain test
    // depends on this.
    ScriptRef kept;
};

// A second class, so histograms and leak groups have two class names to separate.
class DiagOther : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DiagOther)

    DiagOther() { DeclareTypeRecord<DiagOther, DIVALuaObject>(this); }
};

// resume(tracked, co): resumes the coroutine; when tracked, the way the
// coroutine class does, with the runtime's active coroutine set meanwhile.
int Resume(lua_State* L)
{
    bool tracked = lua_toboolean(L, 1);
    lua_State* co = lua_tothread(L, 2);
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    if (tracked)
        runtime->SetActiveCoroutine(co);
    // The active coroutine is set only for a tracked resume. It is cleared afterwards either way,
    // so nothing is left pointing at the finished thread.
    lua_resume(co, 0);
    runtime->SetActiveCoroutine(nullptr);
    return 0;
}

class ScriptDiagnosticsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Publishing makes each class reachable from Lua as a global table with new().
        RegistryGetOrCreate<FactoryClassHolder<DiagProbe>>()->Publish();
        RegistryGetOrCreate<FactoryClassHolder<DiagOther>>()->Publish();
        lua_register(L(), "resume", &Resume);
    }

    ScriptRuntime* Runtime() { return Registry<ScriptRuntime>(); }

    // Fetches the native object behind a userdata global and pops it, leaving the stack unchanged.
    DIVALuaObject* Global(const char* name)
    {
        lua_getglobal(L(), name);
        DIVALuaObject* object = DIVALuaObject::FromUserdata(L(), -1);
        lua_pop(L(), 1);
        return object;
    }

    // What a report writes, read back from a scratch file.
    template <class Report>
    static std::string Capture(Report report)
    {
        // mkstemp replaces the X's to create a unique file. The descriptor is closed at once so
        // LogFile can reopen the path, and the inner block closes the LogFile before the text is
        // read back and the file is removed.
        char path[] = "/tmp/corvanta-report-XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        close(fd);
        {
            std::unique_ptr<LogFile> file = LogFile::OpenForWriting(path);
            EXPECT_NE(file, nullptr);
            if (file)
                report(*file);
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::remove(path);
        return text.str();
    }

    std::string Histogram()
    {
        return Capture([this](LogFile& file) { Runtime()->ReportHistogram(file); });
    }
    std::string Leaks()
    {
        return Capture([this](LogFile& file) { Runtime()->ReportLeaks(file); });
    }

    std::string Stdout(const std::string& code)
    {
        testing::internal::CaptureStdout();
        std::string error = Run(code);
        // C stdio output is flushed before the capture ends so that buffered printf text is
        // included.
        std::fflush(stdout);
        std::string text = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error, "");
        return text;
    }

    static size_t Occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // Each search restarts one character past the last match, so overlapping matches count.
        // For example, "aa" occurs twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ScriptDiagnosticsTest, HistogramCountsLiveObjectsByClass)
{
    // The object made before tracking was switched on is never tracked, and getHistogram is nil
    // while tracking is off.
    ASSERT_EQ(Run(R"(
        early = DiagProbe.new()
        assert(DIVASim.getHistogram() == nil)
        DIVASim.setHistogramEnabled(true)
        a, b, c = DiagProbe.new(), DiagProbe.new(), DiagOther.new()
        local counts = DIVASim.getHistogram()
        local keys = 0
        for _ in pairs(counts) do keys = keys + 1 end
        assert(keys == 2 and counts.DiagProbe == 2 and counts.DiagOther == 1)
    )"), "");
    // Tracked objects are a subset of all live objects, which include the engine's own. Shares are
    // taken of the tracked total: 1 of 3 is 33.33% and 2 of 3 is 66.67%.
    std::string expected = "tracking 3 of " + std::to_string(Runtime()->LiveObjectCount()) +
                           " allocated DIVAObjects\n"
                           "DiagOther                        1 (33.33% of 3)\n"
                           "DiagProbe                        2 (66.67% of 3)\n";
    EXPECT_EQ(Histogram(), expected);

    // A destroyed object leaves the set; a class that is the whole set reads 100 per cent.
    ASSERT_EQ(Run("c = nil; DIVASim.forceGarbageCollection()"), "");
    EXPECT_EQ(Runtime()->TrackedObjectCount(), 2u);
    EXPECT_NE(Histogram().find("DiagProbe                        2 (100.00% of 2)\n"), std::string::npos);
}

TEST_F(ScriptDiagnosticsTest, LuaObjectCountIsTheLiveObjectCount)
{
    ASSERT_EQ(Run("before = DIVASim.getLuaObjectCount(); kept = DiagProbe.new()"), "");
    lua_getglobal(L(), "before");
    // The count was read before kept was made, so it is one less than the live count now.
    EXPECT_EQ(lua_tonumber(L(), -1), Runtime()->LiveObjectCount() - 1);
    lua_pop(L(), 1);
    ASSERT_EQ(Run(R"(
        assert(DIVASim.getLuaObjectCount() == before + 1)
        kept = nil
        DIVASim.forceGarbageCollection()
        assert(DIVASim.getLuaObjectCount() == before)
    )"), "");
}

TEST_F(ScriptDiagnosticsTest, HistogramOffThenOnStartsEmpty)
{
    // A disabled histogram writes nothing at all, not even the header.
    EXPECT_EQ(Histogram(), "");  // off: nothing
    ASSERT_EQ(Run(R"(
        DIVASim.setHistogramEnabled(true)
        kept = DiagProbe.new()
        DIVASim.setHistogramEnabled(false)
        assert(DIVASim.getHistogram() == nil)
        DIVASim.setHistogramEnabled(1)       -- only the boolean true switches it on
        assert(DIVASim.getHistogram() == nil)
        DIVASim.setHistogramEnabled(true)
        assert(next(DIVASim.getHistogram()) == nil)
    )"), "");
    // Switching tracking off discards the tracked set, and a non-boolean 1 does not switch it on,
    // so the final enable starts from zero.
    EXPECT_EQ(Runtime()->TrackedObjectCount(), 0u);
    EXPECT_EQ(Histogram(),
              "tracking 0 of " + std::to_string(Runtime()->LiveObjectCount()) + " allocated DIVAObjects\n");
}

TEST_F(ScriptDiagnosticsTest, LeakReportGroupsByCreationPlaceAndNamesTheHoldingPaths)
{
    ASSERT_EQ(Run(R"(
        DIVASim.setLeakTrackingEnabled(true)
        G = { list = {} }
        for i = 2, 3 do G.list[i] = DiagProbe.new() end
        holder = { ["with blank"] = DiagOther.new() }
        M = setmetatable({}, { __index = DiagProbe.new() })
        local up = DiagOther.new()
        function getUp() return up end
        DiagProbe.new()   -- dropped: collected before the report
    )"), "");
    std::string report = Leaks();
    EXPECT_EQ(report.rfind("-- BEGIN LUA OBJECT LEAKS --\n", 0), 0u);
    EXPECT_EQ(report.substr(report.size() - 20), "-- END LUA LEAKS --\n");
    // There are four groups: the two list entries made on one line, the holder's object, the
    // metatable's __index object and the upvalue object. The dropped probe is collected first. The
    // five address lines are one for each leaked object.
    EXPECT_EQ(Occurrences(report, "Allocation: "), 4u);
    EXPECT_EQ(Occurrences(report, "Allocation: 2 x DiagProbe\n"), 1u);
    EXPECT_EQ(Occurrences(report, "\t(     0) 0x"), 5u);

    // Path syntax: "." for identifier keys, [n] for integer keys, ["..."] for other strings, ~mt
    // for a metatable, and function(upvalue) for an upvalue.
    const char* paths[] = {
        R"(\tLua Ref: _G\.G\.list\[2\] = DiagProbe <0x[0-9a-f]+>\n)",
        R"(\tLua Ref: _G\.G\.list\[3\] = DiagProbe <0x[0-9a-f]+>\n)",
        R"(\tLua Ref: _G\.holder\["with blank"\] = DiagOther <0x[0-9a-f]+>\n)",
        R"(\tLua Ref: _G\.M~mt\.__index = DiagProbe <0x[0-9a-f]+>\n)",
        R"(\tLua Ref: _G\.getUp\(up\) = DiagOther <0x[0-9a-f]+>\n)",
    };
    for (const char* path : paths)
        EXPECT_TRUE(std::regex_search(report, std::regex(path))) << path << "\n" << report;

    // The two list entries share one group, whose traceback follows its references.
    std::regex group(R"(Allocation: 2 x DiagProbe\n(\t\(     0\) 0x[0-9a-f]+\n){2})"
                     R"((\tLua Ref: _G\.G\.list\[[23]\] = [^\n]*\n){2}stack traceback:\n\t[^\n]*:4:? in main chunk)");
    EXPECT_TRUE(std::regex_search(report, group)) << report;
}

TEST_F(ScriptDiagnosticsTest, DeepChainsOverflowNeitherTheReportNorTheDump)
{
    ASSERT_EQ(Run(R"(
        DIVASim.setLeakTrackingEnabled(true)
        chain = {}
        local node = chain
        for i = 1, 20000 do node[1] = {}; node = node[1] end
        node.probe = DiagProbe.new()
    )"), "");
    // The report spells out all 20000 steps of the holding path.
    std::string path = "\tLua Ref: _G.chain";
    for (int i = 0; i < 20000; ++i)
        path += "[1]";
    path += ".probe = DiagProbe <";
    EXPECT_NE(Leaks().find(path), std::string::npos);

    // The dumps mark the level where they stop descending and go on.
    for (const char* dump : {"diva.dump('c', chain); after = true", "local c = chain; diva.dumpStack(); after = true"}) {
        SCOPED_TRACE(dump);
        std::string text = Stdout(dump);
        // Each dump marks the cut-off level once, and the script carries on to set after. For
        // diva.dump, the cut-off name is "c" followed by kMaxDumpDepth ".1" steps.
        EXPECT_EQ(Occurrences(text, " (nested too deeply)\n"), 1u);
        std::string deepest = "c";
        for (int i = 0; i < ScriptRuntime::kMaxDumpDepth; ++i)
            deepest += ".1";
        if (std::string(dump).find("dumpStack") == std::string::npos)
            EXPECT_NE(text.find("<table> " + deepest + " (nested too deeply)\n"), std::string::npos);
        EXPECT_EQ(Run("assert(after)"), "");
    }
}

// The walks run script code ("tostring") in the middle of a table; code that
// changes that table must neither break the walk nor be seen half-way.
TEST_F(ScriptDiagnosticsTest, WalksSurviveScriptsThatChangeTheWalkedTable)
{
    std::string text = Stdout(R"(
        t = { first = 1 }
        local u = newproxy(true)
        getmetatable(u).__tostring = function()
            t.u, t.first = nil, nil
            for i = 1, 64 do t["k" .. i] = i end
            return "proxy"
        end
        t.u = u
        diva.dump("t", t)
    )");
    // __tostring rewrites t while the dump is inside it. The dump still prints the proxy line and
    // shows exactly two t. entries, the ones present when the walk began.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n0x[0-9a-f]+ <userdata> t\.u\n\tproxy\n)"))) << text;
    EXPECT_EQ(Occurrences(text, " t."), 2u) << text;  // the entries as they were when the walk began

    ASSERT_EQ(Run(R"(
        DIVASim.setLeakTrackingEnabled(true)
        G = { obj = DiagProbe.new() }
        local key = {}
        G[key] = true
        plain = tostring
        tostring = function(v)
            if v == key then
                G[key] = nil
                for i = 1, 64 do G["k" .. i] = i end
            end
            return plain(v)
        end
    )"), "");
    // The leak walk calls the global tostring on the table key, and the replacement rewrites G
    // mid-walk. The report must still name G.obj and reach its closing line, after which tostring
    // is restored in the same chunk.
    std::string report = Stdout("DIVASim.reportLeaks(); tostring = plain");
    EXPECT_NE(report.find("\tLua Ref: _G.G.obj = DiagProbe <"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 20), "-- END LUA LEAKS --\n") << report;
}

TEST_F(ScriptDiagnosticsTest, LeakRecordsFollowTheObjects)
{
    ASSERT_EQ(Run(R"(
        untracked = DiagProbe.new()
        DIVASim.setLeakTrackingEnabled(true)
        tracked = DiagProbe.new()
        DIVASim.setLeakTrackingEnabled(false)
        later = DiagProbe.new()
    )"), "");
    // Only objects created while leak tracking was on keep a creation traceback.
    EXPECT_EQ(Runtime()->CreationTrace(Global("untracked")), nullptr);
    EXPECT_EQ(Runtime()->CreationTrace(Global("later")), nullptr);
    ASSERT_NE(Runtime()->CreationTrace(Global("tracked")), nullptr);

    // The script report goes to the log; with true it forgets the records afterwards.
    std::string report = Stdout("DIVASim.reportLeaks(true)");
    EXPECT_EQ(Occurrences(report, "Allocation: 1 x DiagProbe\n"), 1u);
    EXPECT_NE(report.find("\tLua Ref: _G.tracked = DiagProbe <"), std::string::npos);
    EXPECT_EQ(Runtime()->CreationTrace(Global("tracked")), nullptr);
    EXPECT_EQ(Occurrences(Leaks(), "Allocation: "), 0u);
}

// The traceback is the calling state's own, whoever resumed it: an object
// made inside coroutine.wrap points at its own line.
TEST_F(ScriptDiagnosticsTest, CreationTracebackComesFromTheCallingCoroutine)
{
    ASSERT_EQ(Run(R"(
        DIVASim.setLeakTrackingEnabled(true)
        local function makeInCoroutine() return DiagProbe.new() end
        resume(true, coroutine.create(function() inside = makeInCoroutine() end))
        resume(false, coroutine.create(function() untracked = makeInCoroutine() end))
        coroutine.wrap(function()
            wrapped = DiagProbe.new()
        end)()
        onMain = DiagProbe.new()
    )"), "");
    // Whether or not the resume set the active coroutine, the traceback stops inside the
    // coroutine's own frames and never reaches the main chunk.
    for (const char* name : {"inside", "untracked"}) {
        const std::string* trace = Runtime()->CreationTrace(Global(name));
        ASSERT_NE(trace, nullptr) << name;
        EXPECT_NE(trace->find("in function 'makeInCoroutine'"), std::string::npos) << *trace;
        EXPECT_EQ(trace->find("main chunk"), std::string::npos) << *trace;
    }
    const std::string* wrapped = Runtime()->CreationTrace(Global("wrapped"));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_NE(wrapped->find("]:7 in function <"), std::string::npos) << *wrapped;
    EXPECT_EQ(wrapped->find("main chunk"), std::string::npos) << *wrapped;
    const std::string* onMain = Runtime()->CreationTrace(Global("onMain"));
    ASSERT_NE(onMain, nullptr);
    EXPECT_NE(onMain->find("]:9 in main chunk"), std::string::npos) << *onMain;
}

TEST_F(ScriptDiagnosticsTest, CollectAllGarbageRepeatsWhileFinalizersFreeObjects)
{
    // Each link keeps a table holding the previous link through a native
    // reference, so every collection frees exactly one more link.
    ASSERT_EQ(Run(R"(
        local last
        for i = 1, 5 do
            local link = DiagProbe.new()
            if last then link:keep({ last }) end
            last = link
        end
    )"), "");
    int32_t before = Runtime()->LiveObjectCount();
    // A single collection frees only the newest link, because each older link is held by the next
    // link's ScriptRef until that link dies. The forced collection keeps repeating until all 5
    // links are gone.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    int32_t afterOne = Runtime()->LiveObjectCount();
    EXPECT_EQ(afterOne, before - 1);
    ASSERT_EQ(Run("DIVASim.forceGarbageCollection()"), "");
    EXPECT_EQ(Runtime()->LiveObjectCount(), before - 5);
}

// A finalizer that allocates on every cycle keeps Lua's byte count moving for
// ever; the repeated collections still end, as Lua's own collectgarbage() does.
TEST_F(ScriptDiagnosticsTest, ForcedCollectionEndsWhenAFinalizerAllocatesEveryCycle)
{
    ASSERT_EQ(Run(R"(
        grown, cycles = {}, 0
        local function arm()
            local p = newproxy(true)
            getmetatable(p).__gc = function()
                cycles = cycles + 1
                grown[#grown + 1] = string.rep("x", 100 + cycles)
                arm()
            end
        end
        arm()
        DIVASim.forceGarbageCollection()
        atForce = cycles
    )"), "");
    std::string leaks = Leaks();  // the leak report collects first, the same way
    // The bounds show that the forced collection and the report's own collection each stop after a
    // few cycles rather than chasing the finalizer for ever.
    EXPECT_EQ(Run("assert(atForce >= 1 and atForce <= 8, atForce); assert(cycles <= 16, cycles)"), "");
}

// Finalizers that raise inside a collection native code started are reported
// like any script error; the collection and the caller go on.
TEST_F(ScriptDiagnosticsTest, FinalizerErrorsInCollectionsAreReported)
{
    std::string text = Stdout(R"(
        local p = newproxy(true)
        getmetatable(p).__gc = function() error("finalizer raised") end
        p = nil
        DIVASim.forceGarbageCollection()
        survived = true
    )");
    // The finalizer's error is printed with a traceback. Setting survived afterwards shows that
    // the caller's chunk went on.
    EXPECT_NE(text.find("finalizer raised"), std::string::npos) << text;
    EXPECT_NE(text.find("stack traceback:"), std::string::npos) << text;
    EXPECT_EQ(Run("assert(survived)"), "");
}

TEST_F(ScriptDiagnosticsTest, DumpPrintsValuesAndTables)
{
    std::regex quiet(R"(^0x[0-9a-f]+ <table> t$)");
    // With false as the third argument, only the top line is printed and the table's entries are
    // not walked.
    EXPECT_TRUE(std::regex_match(Stdout(R"(diva.dump("t", { a = 1 }, false))"), quiet));

    std::string text = Stdout(R"(
        local t = { key = "v", inner = {}, [1] = 2.5, [true] = false }
        t.inner.back = t
        diva.dump("t", t)
    )");
    // Numbers print with six decimals, key paths are joined with dots, and a table met again is
    // marked (see above) instead of being walked twice.
    const char* lines[] = {
        R"((^|\n)0x[0-9a-f]+ <table> t\n)",
        R"(\n\S+ <string> t\.key = "v"\n)",
        R"(\n\S+ <number> t\.1 = 2\.500000\n)",
        R"(\n\S+ <bool> t\.true = false\n)",
        R"(\n0x[0-9a-f]+ <table> t\.inner\n)",
        R"(\n0x[0-9a-f]+ <table> t\.inner\.back \(see above\)\n)",
    };
    for (const char* line : lines)
        EXPECT_TRUE(std::regex_search(text, std::regex(line))) << line << "\n" << text;

    text = Stdout(R"(
        diva.dump("n")
        diva.dump("f", print)
        diva.dump("g", function() end)
        diva.dump("u", DiagOther.new())
        diva.dump(5, {})          -- the name must be a string: nothing
    )");
    // A number as the name prints nothing, so no <table> line appears anywhere in this output.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\S+ <nil> n\n)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n0x[0-9a-f]+ <C function> f\n)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n0x[0-9a-f]+ <Lua function> g\n)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n0x[0-9a-f]+ <userdata> u\n\t0x[0-9a-f]+ <DiagOther>\n)")))
        << text;
    EXPECT_EQ(text.find("<table>"), std::string::npos) << text;
}

TEST_F(ScriptDiagnosticsTest, StackDumpListsEveryFrameFromTheBottom)
{
    std::string text = Stdout(R"(
        local function inner(b) diva.dumpStack(false) end
        local function outer(a) inner("bee") end
        outer("ay")
    )");
    // Stack slots are numbered from 0 at the bottom. The outer argument "ay" sits below "bee".
    EXPECT_EQ(text.rfind("stack [ 0 ] ", 0), 0u) << text;
    std::smatch ay, bee, last;
    ASSERT_TRUE(std::regex_search(text, ay, std::regex(R"(stack \[ (\d+) \] \S+ <string>  = "ay")"))) << text;
    ASSERT_TRUE(std::regex_search(text, bee, std::regex(R"(stack \[ (\d+) \] \S+ <string>  = "bee")"))) << text;
    EXPECT_LT(std::stoi(ay[1]), std::stoi(bee[1]));
    // The innermost frame is the dump itself, with its argument last.
    EXPECT_TRUE(std::regex_search(text, last, std::regex(R"(stack \[ (\d+) \] \S+ <bool>  = false\n$)"))) << text;
    // Each index from 0 to the last one appears once, so the listing has no gaps.
    EXPECT_EQ(Occurrences(text, "stack [ "), size_t(std::stoi(last[1]) + 1));
}

TEST_F(ScriptDiagnosticsTest, AllocationLogAndScriptTraceback)
{
    std::string text = Stdout(R"(
        DIVASim.setLuaAllocLogEnabled(true)
        local t = { 1, 2, 3 }
        DIVASim.setLuaAllocLogEnabled(false)
    )");
    // The log prints only while it is enabled, and switching it off clears the runtime flag.
    EXPECT_NE(text.find("Lua alloc: "), std::string::npos);
    EXPECT_FALSE(Runtime()->AllocLogEnabled());

    // setTraceback accepts a function or a table with a callable __call, and nil clears the
    // handler. A non-callable value leaves the previous handler in place. debugCall hands the
    // error message to whichever handler is set.
    ASSERT_EQ(Run(R"(
        DIVASim.setTraceback(function(message) seen = message end)
        diva.debugCall(function() error("boom") end)
        assert(seen:find("boom"))
        DIVASim.setTraceback(42)     -- no function: the old one stays
        seen = nil
        diva.debugCall(function() error("again") end)
        assert(seen:find("again"))
        DIVASim.setTraceback(nil)
        seen = nil
        diva.debugCall(function() error("gone") end)
        assert(seen == nil)

        -- a callable table is as good as a function
        DIVASim.setTraceback(setmetatable({}, { __call = function(self, message) seen = message end }))
        diva.debugCall(function() error("called") end)
        assert(seen:find("called"))
        DIVASim.setTraceback(setmetatable({}, { __call = 5 }))  -- not callable: the old one stays
        seen = nil
        diva.debugCall(function() error("still") end)
        assert(seen:find("still"))
    )"), "");
}

}  // namespace
