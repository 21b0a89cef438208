// Prop state that scripts cannot read directly: flags, blend factors, the
// attribute value kinds, the members it depends on as a node, and logs.

#include <gtest/gtest.h>

#include <string>

#include "scene/DIVAGfxQuad2D.h"
#include "scene/DIVAProp.h"
#include "sim/NodeUpdateList.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

class DIVAPropTest : public EngineTest {
protected:
    // Reads a global through the Lua stack and pops it, leaving the stack as it was. The global
    // keeps the prop alive; the returned pointer does not.
    DIVAProp* GlobalProp(const char* name)
    {
        lua_getglobal(L(), name);
        LuaStackView view(L());
        DIVAProp* prop = view.GetObject<DIVAProp>(-1);
        lua_pop(L(), 1);
        return prop;
    }

    // True when `source` has a node link into `node`.
    static bool HasNodeLink(DIVANode* node, DIVANode* source)
    {
        // Walks the incoming list. ATTR_NONE as the destination tells a node link apart from one
        // that feeds a single attribute.
        for (AttributeLink* link = node->IncomingLinks(); link; link = link->nextIncoming)
            if (link->source == source && link->destinationAttr == ATTR_NONE)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(DIVAPropTest, NewPropHasThePartsDefaults)
{
    StrongRef<DIVAProp> prop(new DIVAProp);
    EXPECT_EQ(prop->Flags(), 0x12u);
    EXPECT_TRUE(prop->IsShown());
    EXPECT_EQ(prop->Index(), 1u);
    EXPECT_FALSE(prop->HasPriority());
    EXPECT_EQ(prop->ContentMask(), 0xFFFFFFFFu);
    const DIVAProp::DrawState& s = prop->drawState;
    // Culling and depth values start at 0, and the stencil test is off with both masks at 255.
    EXPECT_EQ(s.cullMode, 0u);
    EXPECT_EQ(s.depthFunc, 0u);
    EXPECT_FALSE(s.depthMask);
    EXPECT_FALSE(s.stencilTest);
    EXPECT_EQ(s.stencilFunc, uint32_t(GL_ALWAYS));
    EXPECT_EQ(s.stencilFuncMask, 255u);
    EXPECT_EQ(s.stencilPass, uint32_t(GL_KEEP));
    EXPECT_EQ(s.stencilWriteMask, 255u);
    // The default pair is ONE, ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(s.blend, (BlendFactors{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    // setDeck copies the deck's content mask, or 0 without one.
    auto* deck = new DIVAGfxQuad2D;
    prop->SetDeck(deck);
    EXPECT_EQ(prop->ContentMask(), 1u);
    EXPECT_EQ(deck->StrongCount(), 1u);
    prop->SetDeck(nullptr);
    EXPECT_EQ(prop->ContentMask(), 0u);
}

TEST_F(DIVAPropTest, ScriptSettersOfFlagsAndDrawingState)
{
    ASSERT_EQ(Run("p = DIVAProp.new()"), "");
    DIVAProp* prop = GlobalProp("p");
    ASSERT_NE(prop, nullptr);
    // Traced cases: true gives 0x08. A number adds its bits among the two flags and keeps those
    // already set, so 32 after true gives 0x28. 16 lies outside them and changes nothing. False, 0
    // or no argument clears both.
    const uint32_t billboards = DIVAProp::FLAGS_BILLBOARD | DIVAProp::FLAGS_QUASI_BILLBOARD;
    struct Case {
        const char* call;
        uint32_t billboardBits;
    } billboard[] = {
        {"p:setBillboard(true)", 0x08}, {"p:setBillboard(32)", 0x28}, {"p:setBillboard(16)", 0x28},
        {"p:setBillboard(false)", 0},   {"p:setBillboard(32)", 0x20}, {"p:setBillboard()", 0},
        {"p:setBillboard(8)", 0x08},    {"p:setBillboard(0)", 0},
    };
    for (const Case& c : billboard) {
        ASSERT_EQ(Run(c.call), "");
        EXPECT_EQ(prop->Flags() & billboards, c.billboardBits) << c.call;
    }

    struct Blend {
        const char* call;
        BlendFactors factors;
    } blends[] = {
        {"p:setBlendMode(DIVAProp.BLEND_ADD)", {GL_SRC_ALPHA, GL_ONE}},
        {"p:setBlendMode(7)", {GL_SRC_ALPHA, GL_ONE}},  // an unknown preset leaves them
        {"p:setBlendMode(DIVAProp.BLEND_MULTIPLY)", {GL_DST_COLOR, GL_ZERO}},
        {"p:setBlendMode(DIVAProp.GL_ONE, DIVAProp.GL_ONE)", {GL_ONE, GL_ONE}},
        {"p:setBlendMode()", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {"p:setBlendMode(DIVAProp.GL_ZERO, DIVAProp.GL_SRC_COLOR)", {GL_ZERO, GL_SRC_COLOR}},
        {"p:setBlendMode('x', 1)", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
    };
    // An unknown preset such as 7 keeps the previous pair. No arguments, or a string first
    // argument, restores the default pair. Two factors set the pair directly.
    for (const Blend& b : blends) {
        ASSERT_EQ(Run(b.call), "");
        EXPECT_EQ(prop->drawState.blend, b.factors) << b.call;
    }

    // setDepthMask with no argument turns the mask on. setStencilOp with two ops sets fail and
    // depth-fail and leaves pass at KEEP.
    ASSERT_EQ(Run("p:setCullMode(DIVAProp.CULL_BACK); p:setDepthTest(DIVAProp.DEPTH_TEST_LESS); p:setDepthMask()\n"
                  "p:setStencilTest(true); p:setStencilFunc(DIVAProp.STENCIL_FUNC_LESS, 3, 15)\n"
                  "p:setStencilOp(DIVAProp.STENCIL_OP_ZERO, DIVAProp.STENCIL_OP_INVERT); p:setStencilMask(7)\n"
                  "p:setExpandForSort(true)"),
              "");
    const DIVAProp::DrawState& s = prop->drawState;
    EXPECT_EQ(s.cullMode, uint32_t(GL_BACK));
    EXPECT_EQ(s.depthFunc, uint32_t(GL_LESS));
    EXPECT_TRUE(s.depthMask);
    EXPECT_TRUE(s.stencilTest);
    EXPECT_EQ(s.stencilFunc, uint32_t(GL_LESS));
    EXPECT_EQ(s.stencilRef, 3);
    EXPECT_EQ(s.stencilFuncMask, 15u);
    EXPECT_EQ(s.stencilFail, uint32_t(GL_ZERO));
    EXPECT_EQ(s.stencilDepthFail, uint32_t(GL_INVERT));
    EXPECT_EQ(s.stencilPass, uint32_t(GL_KEEP));
    EXPECT_EQ(s.stencilWriteMask, 7u);
    EXPECT_TRUE(prop->Flags() & DIVAProp::FLAG_EXPAND_FOR_SORT);
    // Without arguments the stencil setters return to their defaults. setGridScale with one number
    // sets x and leaves y at 1.
    ASSERT_EQ(Run("p:setStencilFunc(); p:setStencilOp(); p:setGridScale(3)"), "");
    EXPECT_EQ(s.stencilFunc, uint32_t(GL_ALWAYS));
    EXPECT_EQ(s.stencilFuncMask, 255u);
    EXPECT_EQ(s.stencilFail, uint32_t(GL_KEEP));
    EXPECT_EQ(prop->GridScale()[0], 3.0f);
    EXPECT_EQ(prop->GridScale()[1], 1.0f);
}

TEST_F(DIVAPropTest, BoundsWithFewerThanSixNumbersLogAndDropTheExplicitBox)
{
    ASSERT_EQ(Run("p = DIVAProp.new(); p:setBounds(0, 0, 0, 1, 1, 1)"), "");
    DIVAProp* prop = GlobalProp("p");
    EXPECT_TRUE(prop->Flags() & DIVAProp::FLAG_EXPLICIT_BOUNDS);
    StdoutCapture capture;
    // Four numbers fail the type check at position 6: the message is printed, the script goes on,
    // the explicit-bounds flag is cleared, and the prop, having no deck, has no extent.
    EXPECT_EQ(Run("p:setBounds(0, 0, 1, 1)"), "");
    const std::string text = capture.Finish();
    EXPECT_NE(text.find("Param type mismatch at position 6"), std::string::npos) << text;
    EXPECT_FALSE(prop->Flags() & DIVAProp::FLAG_EXPLICIT_BOUNDS);
    AxisAlignedBox box;
    EXPECT_EQ(prop->MeasureExtent(box), DIVAProp::EXTENT_NONE);
}

TEST_F(DIVAPropTest, AttributesOfThePropSpace)
{
    StrongRef<DIVAProp> prop(new DIVAProp);
    const auto id = [](uint32_t index) { return DIVAProp::MakeAttrId(index); };
    // Frame inheritance, the frame trait and index 7 are not answered in the prop's space: the
    // check fails and leaves the access flags at 0.
    for (uint32_t index : {uint32_t(DIVAProp::INHERIT_FRAME), uint32_t(DIVAProp::FRAME_TRAIT), 7u}) {
        AttributeOp check;
        EXPECT_FALSE(prop->HandleAttrOp(id(index), check, ATTR_OP_CHECK)) << index;
        EXPECT_EQ(check.accessFlags, 0u) << index;
    }
    AttributeOp uniforms;
    EXPECT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_SHADER_UNIFORMS), uniforms, ATTR_OP_CHECK));
    EXPECT_EQ(uniforms.accessFlags, ATTR_READ_WRITE);
    // Other spaces reach the colour and the transform.
    EXPECT_TRUE(prop->CheckAttribute(DIVAColor::MakeAttrId(DIVAColor::ATTR_G_COL)));
    EXPECT_TRUE(prop->CheckAttribute(DIVATransform::MakeAttrId(DIVATransform::ATTR_Y_LOC)));
    EXPECT_TRUE(prop->CheckAttribute(WorldTransformNode::MakeAttrId(WorldTransformNode::TRANSFORM_TRAIT)));

    // The index word as a float: Add goes through the float too.
    prop->SetIndex(3);
    AttributeOp add;
    add.SetFloat(2.5f);
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_INDEX), add, ATTR_OP_ADD));
    EXPECT_EQ(prop->Index(), 5u);
    EXPECT_EQ(add.accessFlags, ATTR_READ_WRITE);

    // Blend factors.
    AttributeOp blend;
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_BLEND_MODE), blend, ATTR_OP_GET));
    EXPECT_EQ(blend.accessFlags, ATTR_READ_WRITE);
    EXPECT_EQ(blend.GetBlendFactors({}), (BlendFactors{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    blend.SetBlendFactors({GL_ZERO, GL_ONE});
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_BLEND_MODE), blend, ATTR_OP_SET));
    EXPECT_EQ(prop->drawState.blend, (BlendFactors{GL_ZERO, GL_ONE}));
    AttributeOp notBlend;
    notBlend.SetFloat(1);
    // A float record still counts as handled, but the pair is left unchanged.
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_BLEND_MODE), notBlend, ATTR_OP_SET));
    EXPECT_EQ(prop->drawState.blend, (BlendFactors{GL_ZERO, GL_ONE})) << "a record of another kind keeps them";

    // The linked shader is held; a Set of another kind keeps it.
    auto* shader = new DIVAShader;
    AttributeOp setShader;
    setShader.SetShader(shader);
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_SHADER), setShader, ATTR_OP_SET));
    EXPECT_EQ(prop->LinkedShader(), shader);
    EXPECT_EQ(shader->StrongCount(), 1u);
    AttributeOp getShader;
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_SHADER), getShader, ATTR_OP_GET));
    EXPECT_EQ(getShader.GetShader(nullptr), shader);
    ASSERT_TRUE(prop->HandleAttrOp(id(DIVAProp::ATTR_SHADER), notBlend, ATTR_OP_SET));
    EXPECT_EQ(prop->LinkedShader(), shader);
    AttributeOp clear;
    clear.SetShader(nullptr);
    // A Set with null clears the link; the call's result is not checked.
    prop->HandleAttrOp(id(DIVAProp::ATTR_SHADER), clear, ATTR_OP_SET);
    EXPECT_EQ(prop->LinkedShader(), nullptr);
}

// Remapper, UV transform and linked shader update before the prop: each is
// held and node-linked while set, and unlinked when replaced.
TEST_F(DIVAPropTest, DependentMembersAreHeldAndNodeLinked)
{
    StrongRef<DIVAProp> prop(new DIVAProp);
    auto* remapper = new DIVADeckRemapper;
    StrongRef<DIVADeckRemapper> keep(remapper);
    // Count taken before the prop sees the remapper, so the prop's holds can be measured against
    // it.
    const uint32_t unheld = remapper->StrongCount();
    prop->SetRemapper(remapper);
    // Setting the same remapper twice must not take a second hold.
    prop->SetRemapper(remapper);
    EXPECT_TRUE(HasNodeLink(prop.Get(), remapper));
    EXPECT_EQ(prop->State(), NodeState::Scheduled);
    // The update list holds scheduled nodes too: run the pass first.
    Registry<NodeUpdateList>()->UpdatePass();
    EXPECT_EQ(remapper->StrongCount(), unheld + 1) << "held once";

    auto* uv = new DIVATransform;
    prop->SetUVTransform(uv);
    EXPECT_TRUE(HasNodeLink(prop.Get(), uv));
    // Clearing unlinks only the remapper; the UV transform's link stays.
    prop->SetRemapper(nullptr);
    EXPECT_FALSE(HasNodeLink(prop.Get(), remapper));
    Registry<NodeUpdateList>()->UpdatePass();
    // After the pass the prop's hold is gone, and only `keep` still holds the remapper.
    EXPECT_EQ(remapper->StrongCount(), unheld);
    EXPECT_TRUE(HasNodeLink(prop.Get(), uv));

    // A remapped index measures the remapped item.
    auto* deck = new DIVAGfxQuad2D;
    deck->pair.quad.SetRect(0, 0, 2, 1);
    prop->SetDeck(deck);
    // Item 1, the prop's default index, is remapped to 0x20000001. The rect from 0 to 2 in x then
    // measures from -2 to 0.
    remapper->Reserve(1);
    remapper->SetRemap(1, 0x20000001);
    prop->SetRemapper(remapper);
    AxisAlignedBox box;
    ASSERT_EQ(prop->MeasureExtent(box), DIVAProp::EXTENT_BOX);
    EXPECT_EQ(box.min.x, -2.0f);
    EXPECT_EQ(box.max.x, 0.0f);
}

TEST_F(DIVAPropTest, WorldBoundsAreStoredOrderedAndTheQueryFrameFollowsTheProp)
{
    StrongRef<DIVAProp> prop(new DIVAProp);
    // Corners given swapped are stored per axis as min and max: x 3 and 1 become 1..3, and z 5 and
    // -5 become -5..5.
    prop->SetWorldBounds(AxisAlignedBox{{3, -1, 5}, {1, 2, -5}});
    const AxisAlignedBox& world = prop->GetWorldBounds();
    EXPECT_EQ(world.min.x, 1.0f);
    EXPECT_EQ(world.max.x, 3.0f);
    EXPECT_EQ(world.min.z, -5.0f);
    EXPECT_EQ(world.max.z, 5.0f);

    // A prop without bounds is measured as the zero box at its location.
    prop->SetLoc({4, 5, 0});
    // With no deck and no explicit bounds, the box collapses onto the location 4, 5.
    prop->BringUpToDate();
    EXPECT_EQ(prop->GetWorldBounds().min.x, 4.0f);
    EXPECT_EQ(prop->GetWorldBounds().max.y, 5.0f);

    QueryFrame frame;
    frame.baseRect = Rect2D{4, 6, 5, 7};
    prop->PrepareQueryFrame(frame);
    EXPECT_EQ(frame.currentTransform, nullptr) << "without a deck, nothing";
    prop->SetDeck(new DIVAGfxQuad2D);
    // With a deck, the frame takes the prop as its transform, and the matrix holds the x location
    // 4 at m[9].
    prop->PrepareQueryFrame(frame);
    EXPECT_EQ(frame.currentTransform, prop.Get());
    EXPECT_EQ(frame.currentMatrix.m[9], 4.0f);
    EXPECT_EQ(frame.currentRect.xMin, 0.0f);
    EXPECT_EQ(frame.currentRect.xMax, 2.0f);
    EXPECT_EQ(frame.currentRect.yMax, 2.0f);
}
