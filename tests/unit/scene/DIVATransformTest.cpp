/*
 * Checks DIVATransform's attribute interface, driving HandleAttrOp with CHECK, GET, SET and ADD on
 * AttributeOp records for the quaternion rotation, the translation and the world-transform trait,
 * then reading the effects back through the getters. It also checks how a billboard matrix is
 * combined with the transform's own axes and position. Finally it runs the script-side timed move
 * and seek calls on a transform and a colour, and confirms that each returns an active ease driver
 * while the fields stay unchanged until a driver runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/DIVAColor.h"
#include "scene/DIVATransform.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

class DIVATransformTest : public EngineTest {};

void ExpectVec3(const Vec3& v, Vec3 want, const char* what)
{
    // A small tolerance absorbs the float error of converting rotations to and from quaternions.
    EXPECT_NEAR(v.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST_F(DIVATransformTest, TransformRotationAsAQuaternion)
{
    StrongRef<DIVATransform> t(new DIVATransform);
    t->SetRot({10, 20, 30});
    const AttrId quat = DIVATransform::MakeAttrId(DIVATransform::ATTR_ROTATE_QUAT);

    AttributeOp op;
    // CHECK reports access flags only. The record is cleared before it is reused for GET.
    ASSERT_TRUE(t->HandleAttrOp(quat, op, ATTR_OP_CHECK));
    EXPECT_EQ(op.accessFlags, ATTR_READ_WRITE);
    op.Clear();
    ASSERT_TRUE(t->HandleAttrOp(quat, op, ATTR_OP_GET));
    ASSERT_EQ(op.valueType, AttributeOp::QuaternionType());
    ExpectVec3(t->GetRot(), {10, 20, 30}, "Get leaves the rotation");
    // The read quaternion is kept so that it can be written back after the rotation is zeroed.
    const Quaternion q = op.GetQuaternion({});

    // Adding the zero quaternion keeps the orientation.
    AttributeOp zero;
    zero.SetQuaternion(Quaternion{0, 0, 0, 0});
    ASSERT_TRUE(t->HandleAttrOp(quat, zero, ATTR_OP_ADD));
    ExpectVec3(t->GetRot(), {10, 20, 30}, "Add of zero");

    // Set takes the record's quaternion; a record without one changes nothing.
    t->SetRot({0, 0, 0});
    AttributeOp none;
    none.SetFloat(5);
    // A record holding a float is still accepted, since the call returns true, but it leaves the
    // rotation untouched.
    ASSERT_TRUE(t->HandleAttrOp(quat, none, ATTR_OP_SET));
    ExpectVec3(t->GetRot(), {0, 0, 0}, "Set without a quaternion");
    AttributeOp set;
    set.SetQuaternion(q);
    ASSERT_TRUE(t->HandleAttrOp(quat, set, ATTR_OP_SET));
    ExpectVec3(t->GetRot(), {10, 20, 30}, "Set of the read quaternion");
}

TEST_F(DIVATransformTest, TransformLocationAsAVector)
{
    StrongRef<DIVATransform> t(new DIVATransform);
    t->SetLoc({1, 2, 3});
    const AttrId translate = DIVATransform::MakeAttrId(DIVATransform::ATTR_TRANSLATE);
    AttributeOp op;
    ASSERT_TRUE(t->HandleAttrOp(translate, op, ATTR_OP_GET));
    ExpectVec3(op.GetVec3({}), {1, 2, 3}, "Get");
    op.SetVec3({1, 1, 1});
    // ADD sums the vectors: (1, 2, 3) plus (1, 1, 1) gives (2, 3, 4).
    t->HandleAttrOp(translate, op, ATTR_OP_ADD);
    ExpectVec3(t->GetLoc(), {2, 3, 4}, "Add");
    op.SetVec3({-1, 0, 5});
    t->HandleAttrOp(translate, op, ATTR_OP_SET);
    ExpectVec3(t->GetLoc(), {-1, 0, 5}, "Set");
    EXPECT_EQ(op.accessFlags, ATTR_READ_WRITE);

    // The inherit ids and indices past them answer nothing.
    for (uint32_t index : {uint32_t(DIVATransform::INHERIT_LOC), uint32_t(DIVATransform::INHERIT_TRANSFORM), 16u}) {
        AttributeOp check;
        EXPECT_FALSE(t->HandleAttrOp(DIVATransform::MakeAttrId(index), check, ATTR_OP_CHECK)) << index;
        EXPECT_EQ(check.accessFlags, 0u) << index;
    }
    // The transform trait lends the local-to-world matrix.
    AttributeOp trait;
    ASSERT_TRUE(t->HandleAttrOp(WorldTransformNode::MakeAttrId(WorldTransformNode::TRANSFORM_TRAIT), trait,
                                ATTR_OP_GET));
    // The pointer must equal the address of LocalToWorld itself, and the trait is read-only.
    EXPECT_EQ(trait.GetMatrixTrait(nullptr), &t->LocalToWorld());
    EXPECT_EQ(trait.accessFlags, ATTR_READ);
}

TEST_F(DIVATransformTest, TransformBillboardMatrixTurnsTheAxesAndKeepsTheTranslation)
{
    StrongRef<DIVATransform> t(new DIVATransform);
    t->SetLoc({5, 6, 7});
    t->SetScl({2, 1, 1});
    // The matrix must be brought up to date first, so the scale (2, 1, 1) and the location are in
    // it before billboarding.
    t->UpdateLocalToWorld();
    AffineMatrix billboard;
    // The billboard matrix is a 90-degree turn about z with a translation of 100. The turn maps
    // the scaled x axis (2, 0, 0) to (0, 2, 0) and the y axis to (-1, 0, 0), while its translation
    // is ignored in favour of the transform's own (5, 6, 7).
    billboard.ScaleRotateTranslate({1, 1, 1}, {0, 0, 1.5707964f}, {100, 100, 100});
    AffineMatrix out;
    t->GetBillboardMatrix(out, billboard);
    ExpectVec3(Vec3{out.m[0], out.m[1], out.m[2]}, {0, 2, 0}, "x axis");
    ExpectVec3(Vec3{out.m[3], out.m[4], out.m[5]}, {-1, 0, 0}, "y axis");
    ExpectVec3(out.GetTranslation(), {5, 6, 7}, "translation");
}

// A length above 0 returns a started ease driver and logs nothing; the fields
// move only as the driver runs.
TEST_F(DIVATransformTest, TimedMovesReturnStartedDrivers)
{
    ASSERT_EQ(Run("t = DIVATransform.new() c = DIVAColor.new()"), "");
    const char* calls[] = {
        "t:move(1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5)",
        "t:moveLoc(1, 1, 1, 1)",
        "t:movePiv(1, 1, 1, 1, 3)",
        "t:moveRot(1, 1, 1, 2)",
        "t:moveScl(1, 1, 1, 1)",
        "t:seek(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)",
        "t:seekLoc(1, 1, 1, 1)",
        "t:seekPiv(1, 1, 1, 1)",
        "t:seekRot(1, 1, 1, 1)",
        "t:seekScl(2, 2, 2, 1)",
        "c:moveColor(-1, -1, -1, -1, 1)",
        "c:seekColor(0, 0, 0, 0, 1)",
    };
    for (const char* call : calls) {
        StdoutCapture capture;
        // The checks are Lua asserts, so a failure comes back as a non-empty error string from
        // Run.
        const std::string error = Run(std::string("local d = ") + call +
                                      " assert(d:getClassName() == 'DIVAEaseDriver' and d:isActive())");
        EXPECT_EQ(error, "") << call;
        EXPECT_EQ(capture.Finish(), "") << call;
    }
    // No driver has been stepped yet, so location, pivot and rotation are still 0 and scale is
    // still 1.
    EXPECT_EQ(Run("local function all(v, ...) for i = 1, select('#', ...) do assert(select(i, ...) == v) end end "
                  "all(0, t:getLoc()) all(0, t:getPiv()) all(0, t:getRot()) all(1, t:getScl())"),
              "");
    // The global is popped once its pointer has been read. The colour must still be all 1, despite
    // moveColor's negative targets.
    lua_getglobal(L(), "c");
    LuaStackView view(L());
    DIVAColor* color = view.GetObject<DIVAColor>(-1);
    lua_pop(L(), 1);
    ASSERT_NE(color, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(color->Color()[i], 1.0f) << i;
}
