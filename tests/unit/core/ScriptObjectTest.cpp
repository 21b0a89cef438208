#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DIVALuaObject.h"
#include "core/ScriptBinding.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

int widgetsAlive = 0;

class TestWidget : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(TestWidget)

    TestWidget()
    {
        DeclareTypeRecord<TestWidget, DIVALuaObject>(this);
        ++widgetsAlive;
    }
    ~TestWidget() override
    {
        ReleaseHeldObject(held);
        --widgetsAlive;
    }

    void PublishScriptConstants(LuaStackView& view) override
    {
        lua_pushnumber(view.State(), 7);
        lua_setfield(view.State(), -2, "SEVEN");
    }

    void RegisterScriptMethods(LuaStackView& view) override
    {
        static const luaL_Reg methods[] = {
            {"getValue", &getValue}, {"hold", &hold}, {"callBack", &callBack}, {"release", &release},
            {nullptr, nullptr}};
        luaL_register(view.State(), nullptr, methods);
    }

    static int getValue(lua_State* L)
    {
        LuaStackView view(L);
        TestWidget* self = ScriptSelf<TestWidget>(view, "UN");
        if (!self)
            return 0;
        lua_pushnumber(L, self->value + view.ReadDouble(2, 0));
        return 1;
    }

    static int hold(lua_State* L)
    {
        LuaStackView view(L);
        TestWidget* self = ScriptSelf<TestWidget>(view, "UU");
        TestWidget* other = view.GetObject<TestWidget>(2);
        if (self && other && !self->held) {
            self->HoldObject(other);
            self->held = other;
        }
        return 0;
    }

    static int release(lua_State* L)
    {
        LuaStackView view(L);
        if (TestWidget* self = ScriptSelf<TestWidget>(view, "U")) {
            self->ReleaseHeldObject(self->held);
            self->held = nullptr;
        }
        return 0;
    }

    // Calls argument 2, then reads the object again, as a parser's traverse does.
    static int callBack(lua_State* L)
    {
        LuaStackView view(L);
        TestWidget* self = ScriptSelf<TestWidget>(view, "UF");
        if (!self)
            return 0;
        lua_pushvalue(L, 2);
        view.CallWithTraceback(0, 0);
        lua_pushnumber(L, self->value);
        return 1;
    }

    int value = 40;
    TestWidget* held = nullptr;
};

// Results that scripts hand to the test, also from finalizers at context end.
std::vector<std::string> notes;

int Note(lua_State* L)
{
    notes.push_back(lua_tostring(L, 1) ? lua_tostring(L, 1) : "?");
    return 0;
}

class ScriptObjectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegistryGetOrCreate<FactoryClassHolder<TestWidget>>()->Publish();
        lua_register(L(), "note", &Note);
        widgetsAlive = 0;
        notes.clear();
    }

    // Ends the context as the host does, then starts a fresh one for TearDown.
    void EndContext()
    {
        DeleteEngineContext(contextId_);
        contextId_ = NewEngineContext();
    }

    TestWidget* Global(const char* name)
    {
        lua_getglobal(L(), name);
        auto* widget = LuaStackView(L()).GetObject<TestWidget>(-1, false);
        lua_pop(L(), 1);
        return widget;
    }

    void SetGlobal(const char* name, DIVALuaObject* object)
    {
        LuaStackView view(L());
        object->PushSelf(view);
        lua_setglobal(L(), name);
    }
};

// Native code that reaches a widget through a plain pointer, as a raiser does.
TestWidget* nativeWidget = nullptr;

int PushNativeWidget(lua_State* L)
{
    LuaStackView view(L);
    nativeWidget->PushSelf(view);
    return 1;
}

// Native code letting go of a held widget, as a parent drops a child.
int ReleaseNativeWidgetsChild(lua_State*)
{
    TestWidget* child = nativeWidget->held;
    nativeWidget->held = nullptr;
    nativeWidget->ReleaseHeldObject(child);
    return 0;
}

TEST_F(ScriptObjectTest, FactoryClassAnswersClassAndInstanceMethods)
{
    EXPECT_EQ(Run(R"(
        assert(TestWidget.getClassName() == "TestWidget")
        assert(TestWidget.SEVEN == 7)
        local w = TestWidget.new(1, 2, 3)
        assert(w:getValue(2) == 42)
        assert(w:getClassName() == "TestWidget")
        assert(w:getClass() == TestWidget)
        assert(TestWidget.getInterfaceTable().getValue ~= nil)
        w.note = "own field"
        assert(w.note == "own field")
        assert(tostring(w):match("^.+ <TestWidget>$"))
        assert(TestWidget.new() ~= w)
    )"), "");
}

TEST_F(ScriptObjectTest, ExtendBuildsSubclassesTwoLevelsDeep)
{
    EXPECT_EQ(Run(R"(
        TestWidget.extend("Gadget", function(I, C, superI, superC)
            function I:twice() return 2 * self:getValue(0) end
            assert(superC == TestWidget)
        end)
        local g = Gadget.new()
        assert(Gadget.getClassName() == "Gadget")
        assert(g:getClassName() == "Gadget" and g:getClass() == Gadget)
        assert(g:twice() == 80)
        assert(tostring(g):match("<Gadget>$"))
        assert(TestWidget.new().twice == nil)

        Gadget.extend("Gizmo", function(I) function I:thrice() return 3 * self:getValue(0) end end)
        local z = Gizmo.new()
        assert(z:getClassName() == "Gizmo" and z:twice() == 80 and z:thrice() == 120)

        TestWidget.extend(42)
        assert(_G[""].getClassName() == 42)
    )"), "");
}

TEST_F(ScriptObjectTest, CollectedUserdataDestroysTheObject)
{
    EXPECT_EQ(Run("TestWidget.new()"), "");
    EXPECT_EQ(widgetsAlive, 1);
    int before = Registry<ScriptRuntime>()->LiveObjectCount();
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
    EXPECT_EQ(Registry<ScriptRuntime>()->LiveObjectCount(), before - 1);
}

TEST_F(ScriptObjectTest, HeldChildSurvivesWhileItsHolderLives)
{
    EXPECT_EQ(Run("parent = TestWidget.new(); parent:hold(TestWidget.new())"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 2);
    EXPECT_EQ(Run("parent = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

TEST_F(ScriptObjectTest, NativeHoldOutlivesCollectedUserdata)
{
    EXPECT_EQ(Run("w = TestWidget.new(); w.note = 'lost'"), "");
    lua_State* state = L();
    lua_getglobal(state, "w");
    auto* widget = LuaStackView(state).GetObject<TestWidget>(-1);
    lua_pop(state, 1);
    ASSERT_NE(widget, nullptr);
    widget->AddStrongRef();
    EXPECT_EQ(Run("w = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 1);

    LuaStackView view(state);
    widget->PushSelf(view);  // a fresh userdata with an empty instance table
    lua_setglobal(state, "w");
    EXPECT_EQ(Run("assert(w.note == nil and w:getValue(1) == 41)"), "");
    widget->DropStrongRef();  // the userdata is now weak: Lua decides
    EXPECT_EQ(widgetsAlive, 1);
    EXPECT_EQ(Run("w = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

TEST_F(ScriptObjectTest, DeletedObjectReportsMissingInstance)
{
    testing::internal::CaptureStdout();
    std::string error = Run(R"(
        local w = TestWidget.new()
        diva.deleteLuaData(w)
        assert(w.getValue == nil)
        assert(tostring(w) == nil)
    )");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(widgetsAlive, 0);
    EXPECT_NE(out.find(std::string(64, '-') + "\nERROR: Attempt to access missing object instance.\n"),
              std::string::npos);
    EXPECT_NE(out.find("stack traceback:"), std::string::npos);
    EXPECT_EQ(error, "");
}

TEST_F(ScriptObjectTest, WrongArgumentMakesTheMethodReturnNothing)
{
    EXPECT_EQ(Run(R"(
        local w = TestWidget.new()
        assert(select("#", w:getValue("x")) == 0)
        assert(select("#", TestWidget.getInterfaceTable().getValue({})) == 0)
    )"), "");
}

TEST_F(ScriptObjectTest, UserdataOfLuaLibrariesAreNeverTakenForObjects)
{
    EXPECT_EQ(Run(R"(
        local getValue = TestWidget.getInterfaceTable().getValue
        assert(select("#", getValue(io.stdout)) == 0)
        assert(select("#", getValue(newproxy())) == 0)
        assert(TestWidget.getInterfaceTable().getClassName(io.stdout) == nil)
        diva.deleteLuaData(io.stdout)
        assert(io.type(io.stdout) == "file")
    )"), "");
}

TEST_F(ScriptObjectTest, SetInterfaceSwitchesMethodsAndKeepsFields)
{
    EXPECT_EQ(Run(R"(
        local w = TestWidget.new()
        w.kept = 1
        w:setInterface({ getValue = function() return "replaced" end })
        assert(w:getValue() == "replaced" and w.kept == 1)
        TestWidget.getInterfaceTable().setInterface(w, 12)  -- ignored
        assert(w:getValue() == "replaced")
    )"), "");
}

// Newer userdata are finalized first, so the proxy's finalizer runs while the
// widget's userdata is tagged for collection but its own finalizer is pending.
TEST_F(ScriptObjectTest, PushWhileTaggedForCollectionRebindsALiveObject)
{
    ASSERT_EQ(Run("w = TestWidget.new()"), "");
    nativeWidget = Global("w");
    ASSERT_NE(nativeWidget, nullptr);
    lua_pushcfunction(L(), &PushNativeWidget);
    lua_setglobal(L(), "pushNativeWidget");
    ASSERT_EQ(Run(R"(
        local proxy = newproxy(true)
        getmetatable(proxy).__gc = function() revived = pushNativeWidget() end
        w = nil
    )"), "");
    StdoutCapture capture;
    Registry<ScriptRuntime>()->CollectAllGarbage();
    std::string out = capture.Finish();
    EXPECT_NE(out.find("Attempt to access DIVALuaObject userdata tagged for garbage collection"), std::string::npos);
    EXPECT_EQ(widgetsAlive, 1);
    EXPECT_EQ(Run("assert(revived:getValue(2) == 42)"), "");
    EXPECT_EQ(Run("revived = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
    nativeWidget = nullptr;
}

// The holder is held natively, so only the userdata of both go. The proxy's
// finalizer runs between the tagging and the widgets' own finalizers: a
// release then must not destroy the child under its pending finalizer.
TEST_F(ScriptObjectTest, ReleaseWhileTheChildsUserdataIsTaggedLeavesItToItsFinalizer)
{
    ASSERT_EQ(Run("parent = TestWidget.new(); parent:hold(TestWidget.new())"), "");
    nativeWidget = Global("parent");
    ASSERT_NE(nativeWidget, nullptr);
    nativeWidget->AddStrongRef();
    lua_pushcfunction(L(), &ReleaseNativeWidgetsChild);
    lua_setglobal(L(), "releaseChild");
    ASSERT_EQ(Run(R"(
        local proxy = newproxy(true)
        getmetatable(proxy).__gc = function() releaseChild() end
        parent = nil
    )"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 1);
    nativeWidget->DropStrongRef();
    EXPECT_EQ(widgetsAlive, 0);
    nativeWidget = nullptr;
}

// "__gc" is reachable as a field of every object; called by a script it must
// not leave the live userdata pointing at a freed object.
TEST_F(ScriptObjectTest, FinalizerCalledByAScriptLeavesNoDanglingUserdata)
{
    EXPECT_EQ(Run(R"(
        local w = TestWidget.new()
        w.__gc(w)
        assert(select("#", w:getValue(1)) == 0)
        w.__gc(w)
    )"), "");
    EXPECT_EQ(widgetsAlive, 0);
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

// A holder that scripts deleted while native code still holds it keeps only
// its native side; bound again later, it must be able to hold objects again.
TEST_F(ScriptObjectTest, DetachedHolderHoldsAgainOnceRebound)
{
    ASSERT_EQ(Run("parent = TestWidget.new(); parent:hold(TestWidget.new())"), "");
    TestWidget* parent = Global("parent");
    ASSERT_NE(parent, nullptr);
    parent->AddStrongRef();
    ASSERT_EQ(Run("diva.deleteLuaData(parent); parent = nil"), "");
    EXPECT_EQ(widgetsAlive, 2);

    SetGlobal("parent", parent);
    auto* extra = new TestWidget;
    SetGlobal("extra", extra);  // bound with no native hold: its userdata is weak
    EXPECT_EQ(Run("extra.note = 'kept'"), "");
    parent->HoldObject(extra);
    EXPECT_EQ(Run("extra = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    SetGlobal("extra", extra);
    EXPECT_EQ(Run("assert(extra.note == 'kept'); extra = nil"), "");

    parent->ReleaseHeldObject(extra);
    parent->DropStrongRef();
    EXPECT_EQ(Run("parent = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

// A script callback deletes the object whose native method raised it: the
// Lua side goes at once, the object itself once that method has returned.
TEST_F(ScriptObjectTest, DeleteInsideItsOwnMethodWaitsForTheMethod)
{
    struct Case {
        const char* remove;
        const char* seen;  // by the callback right after the delete
    } cases[] = {
        {"diva.deleteLuaData(w)", "missing"},
        {"getmetatable(w).__gc(w)", "0 results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        testing::internal::CaptureStdout();
        std::string error = Run(std::string(R"(
            local w = TestWidget.new()
            local value = w:callBack(function()
                )") + c.remove + R"(
                local get = w.getValue
                note(get and select("#", get(w, 0)) .. " results" or "missing")
            end)
            assert(value == 40, value)
        )");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(error, "");
        EXPECT_EQ(notes, std::vector<std::string>{c.seen});
        EXPECT_EQ(widgetsAlive, 1);
        notes.clear();
        Registry<ScriptRuntime>()->CollectAllGarbage();
        EXPECT_EQ(widgetsAlive, 0);
    }
    // Outside any method of its own, the delete is immediate.
    EXPECT_EQ(Run("local w, v = TestWidget.new(), TestWidget.new(); v:callBack(function() diva.deleteLuaData(w) end)"), "");
    EXPECT_EQ(widgetsAlive, 1);
}

// Newer userdata are finalized first: the proxy's finalizer deletes the widget
// while the widget's own finalizer is pending in the same collection.
TEST_F(ScriptObjectTest, DeleteWithTheFinalizerPendingLeavesItNothingToFree)
{
    EXPECT_EQ(Run(R"(
        do
            local w = TestWidget.new()
            local p = newproxy(true)
            getmetatable(p).__gc = function() diva.deleteLuaData(w) end
        end
    )"), "");
    EXPECT_EQ(widgetsAlive, 1);
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

// Scripts reach the link table and, through the debug library, the registry;
// values replaced there are checked before native code writes into them.
TEST_F(ScriptObjectTest, ScriptReplacedTablesAreNeverWrittenThrough)
{
    EXPECT_EQ(Run(R"(
        parent = TestWidget.new()
        parent:hold(TestWidget.new())
        local link = getmetatable(getmetatable(parent))
        for k in pairs(link) do
            if type(k) == "number" then link[k] = 5 end
        end
        parent:release()
        parent = nil
    )"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);

    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    for (int table : {runtime->WeakTable().TableId(), runtime->StrongTable().TableId()}) {
        lua_pushnumber(L(), 5);
        lua_rawseti(L(), LUA_REGISTRYINDEX, table);
    }
    EXPECT_EQ(Run(R"(
        local I = TestWidget.getInterfaceTable()
        local w = TestWidget.new()
        I.hold(w, TestWidget.new())
        assert(w.getValue ~= nil)  -- "new" carries the interface itself
    )"), "");
    runtime->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

// The functions that binding shares are kept in the registry (for objects
// bound natively) and in each factory's "new": a script that replaces the
// registry's copies still gets whole objects either way.
TEST_F(ScriptObjectTest, BindingSurvivesReplacedRegistryEntries)
{
    EXPECT_EQ(Run(R"(
        local sample = TestWidget.new()
        local shared = {}
        for _, slot in ipairs({"__gc", "__tostring"}) do
            shared[getmetatable(sample)[slot]] = true
        end
        local reg, replaced = debug.getregistry(), 0
        for k, v in pairs(reg) do
            if type(k) == "number" and shared[v] then
                reg[k] = function() end
                replaced = replaced + 1
            end
        end
        assert(replaced == 2, replaced)
    )"), "");
    SetGlobal("native", new TestWidget());
    EXPECT_EQ(Run(R"(
        for _, w in ipairs({native, TestWidget.new()}) do
            assert(w:getValue(2) == 42)
            assert(tostring(w):match("<TestWidget>$"))
            w.own = 1
            assert(rawget(getmetatable(w), "own") == 1)
        end
        native = nil
    )"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_EQ(widgetsAlive, 0);
}

// At context end the finalizers run before any singleton or class holder is
// released, protected: one that raises is reported and the teardown goes on.
TEST_F(ScriptObjectTest, FinalizersAtContextEndReachALiveEngine)
{
    EXPECT_EQ(Run(R"(
        local function armed(name)
            local p = newproxy(true)
            getmetatable(p).__gc = function()
                local a, w = DIVAAction.new(), TestWidget.new()
                note(name .. ":" .. tostring(a:getClass() == DIVAAction and w:getClass() == TestWidget))
            end
            return p
        end
        kept = armed("reachable")
        armed("unreachable")
        local raising = newproxy(true)
        getmetatable(raising).__gc = function() error("raised at shut-down") end
        keptToo = newproxy(raising)
    )"), "");
    StdoutCapture capture;
    EndContext();
    std::string out = capture.Finish();
    EXPECT_EQ(notes, (std::vector<std::string>{"unreachable:true", "reachable:true"}));
    EXPECT_NE(out.find("raised at shut-down"), std::string::npos) << out;
    EXPECT_EQ(widgetsAlive, 0);
}

// The fetch looks at argument 1 once; what a bad call logs stays the same.
TEST_F(ScriptObjectTest, BadCallsLogTheSameMessages)
{
    ASSERT_EQ(Run(R"(
        DIVAAction.extend("NotAWidget")
        function check(...) return select("#", TestWidget.getInterfaceTable().getValue(...)) end
    )"), "");
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"check(NotAWidget.new(), 1)", "Bad cast at position 1: unexpected 'DIVAAction'"},
        {"check(NotAWidget.new(), 'x')", "Param type mismatch at position 2: expected a 'number' but got a 'string'"},
        {"check(TestWidget.new(), 'x')", "Param type mismatch at position 2: expected a 'number' but got a 'string'"},
        {"check(5, 1)", "Param type mismatch at position 1: expected a 'userdata' but got a 'number'"},
        {"check(io.stdout, 'x')", "Param type mismatch at position 2: expected a 'number' but got a 'string'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        testing::internal::CaptureStdout();
        std::string error = Run(std::string("assert(") + c.call + " == 0)");
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error, "");
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("position", out.find(c.message) + std::strlen(c.message)), std::string::npos) << out;
    }
}

}  // namespace
