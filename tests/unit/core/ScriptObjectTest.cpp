#include <gtest/gtest.h>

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
        static const luaL_Reg methods[] = {{"getValue", &getValue}, {"hold", &hold}, {nullptr, nullptr}};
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

    int value = 40;
    TestWidget* held = nullptr;
};

class ScriptObjectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegistryGetOrCreate<FactoryClassHolder<TestWidget>>()->Publish();
        widgetsAlive = 0;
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

}  // namespace
