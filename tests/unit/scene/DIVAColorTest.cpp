/*
 * Drives DIVAColor from Lua scripts and through its native attribute interface. It checks when a
 * stored colour reaches the final colour, which operations clamp, how parent and added colours
 * combine, and which attributes the class answers. Scripts change the stored colour at once, but
 * FinalColor follows only after Frame advances the engine one step, so most checks read values on
 * both sides of a frame. Global reads a Lua global back as a DIVAColor, and Expect compares all
 * four components.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/DIVALogMgr.h"
#include "scene/DIVAColor.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

using Rgba = std::array<float, 4>;

class DIVAColorTest : public EngineTest {
public:
    DIVAColor* Global(const char* name)
    {
        // Pops the global after reading it, so repeated lookups leave the Lua stack as they found
        // it.
        lua_getglobal(L(), name);
        LuaStackView view(L());
        DIVAColor* color = view.GetObject<DIVAColor>(-1);
        lua_pop(L(), 1);
        return color;
    }

    void Frame() { RunFramesOneStepEach(clock_, 1); }

    static void Expect(const float* got, Rgba want, const std::string& what)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6f) << what << ", component " << i;
    }
};

}  // namespace

TEST_F(DIVAColorTest, FinalColourIsUnclampedAndAComponentOperationClamps)
{
    ASSERT_EQ(Run("c = DIVAColor.new() c:setColor(2, 0.5, 0.5)"), "");
    DIVAColor* c = Global("c");
    ASSERT_NE(c, nullptr);
    // setColor has run but no frame has, so the final colour still holds the default white.
    Expect(c->FinalColor(), {1, 1, 1, 1}, "before the update");
    Frame();
    Expect(c->FinalColor(), {2, 0.5f, 0.5f, 1}, "after the update");
    // getAttr answers the stored 2, and stores it clamped.
    EXPECT_EQ(Run("assert(c:getAttr(DIVAColor.ATTR_R_COL) == 2)"), "");
    Expect(c->Color(), {1, 0.5f, 0.5f, 1}, "after getAttr");
    Expect(c->FinalColor(), {2, 0.5f, 0.5f, 1}, "final until the next update");

    // The rows run in order on the same colour, so each want is the state after that row and all
    // rows before it. setAttr clamps 5 to 1 and -3 to 0. moveColor adds 1 to red 0.1 and keeps 1.1
    // unclamped. A zero length applies moves and seeks at once.
    const struct {
        const char* code;
        Rgba want;
    } rows[] = {
        {"c:setAttr(DIVAColor.ATTR_G_COL, 5)", {1, 1, 0.5f, 1}},
        {"c:setAttr(DIVAColor.ATTR_B_COL, -3)", {1, 1, 0, 1}},
        {"c:setAttr(DIVAColor.ATTR_A_COL, 0.25)", {1, 1, 0, 0.25f}},
        {"c:setColor(0.1, 0.2, 0.3)", {0.1f, 0.2f, 0.3f, 1}},
        {"c:moveColor(1, 0, 0, 0, 0)", {1.1f, 0.2f, 0.3f, 1}},
        {"c:seekColor(0.4, 0.3, 0.2, 0.1, 0)", {0.4f, 0.3f, 0.2f, 0.1f}},
        // Without a length the signature check fails: nothing changes.
        {"c:seekColor(1, 1, 1, 1)", {0.4f, 0.3f, 0.2f, 0.1f}},
        {"c:setColor(1, 1)", {0.4f, 0.3f, 0.2f, 0.1f}},
    };
    for (const auto& row : rows) {
        // The capture swallows the messages logged by the two failing rows; those calls still end
        // without a Lua error.
        StdoutCapture capture;
        const std::string error = Run(row.code);
        capture.Finish();
        EXPECT_EQ(error, "") << row.code;
        Expect(c->Color(), row.want, row.code);
    }
    Frame();
    Expect(c->FinalColor(), {0.4f, 0.3f, 0.2f, 0.1f}, "final after the moves");
}

TEST_F(DIVAColorTest, UncheckedThreeValueSeekSetsAlphaToZero)
{
    // With checking off, the missing alpha and length are not refused and alpha ends at 0;
    // checking is switched back on in the same script so the setting does not outlast it.
    ASSERT_EQ(Run("c = DIVAColor.new() DIVALogMgr.setTypeCheckLuaParams(false) c:seekColor(0.5, 0.5, 0.5) "
                  "DIVALogMgr.setTypeCheckLuaParams(true)"),
              "");
    Expect(Global("c")->Color(), {0.5f, 0.5f, 0.5f, 0}, "three values");
}

TEST_F(DIVAColorTest, ParentColourMultipliesAndAddedColourAdds)
{
    // Worked: half grey times red gives (0.5, 0, 0, 1); the added (0.2, 0.2, 0.2, 0) on white
    // gives 1.2 in each colour channel and leaves alpha at 1.
    ASSERT_EQ(Run("parent = DIVAColor.new() parent:setColor(0.5, 0.5, 0.5, 1) "
                  "child = DIVAColor.new() child:setColor(1, 0, 0, 1) child:setParent(parent) "
                  "white = DIVAColor.new() added = DIVAColor.new() added:setColor(0.2, 0.2, 0.2, 0) "
                  "white:setAttrLink(DIVAColor.ADD_COLOR, added, DIVAColor.COLOR_TRAIT)"),
              "");
    DIVAColor* child = Global("child");
    DIVAColor* white = Global("white");
    Frame();
    Expect(child->FinalColor(), {0.5f, 0, 0, 1}, "child of half grey");
    Expect(white->FinalColor(), {1.2f, 1.2f, 1.2f, 1}, "added colour");

    // Only the parent changes: the child follows in the same pass.
    ASSERT_EQ(Run("parent:setColor(1, 1, 1, 0.5)"), "");
    Frame();
    Expect(child->FinalColor(), {1, 0, 0, 0.5f}, "parent changed");

    // A grandchild multiplies the child's final colour.
    ASSERT_EQ(Run("grandchild = DIVAColor.new() grandchild:setColor(0.5, 1, 1, 1) grandchild:setParent(child)"), "");
    Frame();
    Expect(Global("grandchild")->FinalColor(), {0.5f, 0, 0, 0.5f}, "grandchild");

    // No parent, or one without a colour, clears the link.
    for (const char* code : {"child:setParent(nil)", "child:setParent(parent) child:setParent(DIVAScriptNode.new())"}) {
        ASSERT_EQ(Run(code), "");
        Frame();
        Expect(child->FinalColor(), {1, 0, 0, 1}, code);
        // select('#', ...) counts the returned values, so zero means getAttrLink returns nothing
        // at all for the inherit link.
        EXPECT_EQ(Run("assert(select('#', child:getAttrLink(DIVAColor.INHERIT_COLOR)) == 0)"), "") << code;
    }
}

TEST_F(DIVAColorTest, AttributesAndTheirAccess)
{
    StrongRef<DIVAColor> c(new DIVAColor);
    // CHECK reports whether the colour handles an index and with what access: both components
    // shown are read-write, the add and inherit links are not handled, the trait is read-only, and
    // index 7 is outside the class.
    const struct {
        uint32_t index;
        bool handled;
        uint32_t access;
    } rows[] = {
        {DIVAColor::ATTR_R_COL, true, ATTR_READ_WRITE}, {DIVAColor::ATTR_A_COL, true, ATTR_READ_WRITE},
        {DIVAColor::ADD_COLOR, false, 0},               {DIVAColor::INHERIT_COLOR, false, 0},
        {DIVAColor::COLOR_TRAIT, true, ATTR_READ},      {7, false, 0},
    };
    for (const auto& row : rows) {
        AttributeOp op;
        EXPECT_EQ(c->HandleAttrOp(DIVAColor::MakeAttrId(row.index), op, ATTR_OP_CHECK), row.handled) << row.index;
        EXPECT_EQ(op.accessFlags, row.access) << row.index;
    }
    // The trait lends the final colour and no operation writes through it.
    AttributeOp op;
    // GET on the trait yields a pointer equal to FinalColor's own, and the next check compares
    // against that pointer.
    c->HandleAttrOp(DIVAColor::MakeAttrId(DIVAColor::COLOR_TRAIT), op, ATTR_OP_GET);
    EXPECT_EQ(op.GetColorTrait(nullptr), c->FinalColor());
    op.SetFloat(0);
    c->HandleAttrOp(DIVAColor::MakeAttrId(DIVAColor::COLOR_TRAIT), op, ATTR_OP_SET);
    Expect(c->FinalColor(), {1, 1, 1, 1}, "after a Set of the trait");
    // Another class's space is not the colour's.
    AttributeOp other;
    // Index 0 in the space just after DIVAColor's is refused even by CHECK.
    EXPECT_FALSE(c->HandleAttrOp(PackAttrId(DIVAColor::AttrSpace() + 1, 0), other, ATTR_OP_CHECK));
}
