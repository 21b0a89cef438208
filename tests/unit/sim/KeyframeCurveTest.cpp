/*
 * Tests keyframe curves of scalars, vectors and rotations. CurveTest::Scalar builds each scalar
 * curve the same way: it reserves the key slots, sets every key with its time, value, ease and
 * weight, then sets the wrap mode. The fixture holds a reference to every curve it builds, so the
 * raw pointers the tests use stay valid until the test ends. The tests cover how FindSpan,
 * WrapTime and the static FindKeyIndex map times onto keys, how ValueAtTime blends ease shapes by
 * weight, curves with no keys or with keys at one time, ReserveKeys limits, and the error text
 * that Lua setKey logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CountedObject.h"
#include "sim/DIVAAnimCurve.h"
#include "sim/DIVAAnimCurveQuat.h"
#include "sim/DIVAAnimCurveVec.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"
#include "util/EaseCurve.h"

namespace {

using namespace EaseType;

// A key as the tables write it: ease and weight default to linear and 1, so most rows give only a
// time and a value.
struct Key {
    float time;
    float value;
    uint32_t ease = LINEAR;
    float weight = 1.0f;
};

class CurveTest : public EngineTest {
public:
    // SetKey writes into slots that ReserveKeys made, so the keys must be reserved first; a failed
    // step flags the test but the curve is still returned.
    DIVAAnimCurve* Scalar(const std::vector<Key>& keys, uint32_t wrap = KeyframeCurve::CLAMP)
    {
        // The StrongRef in curves_ owns the new curve, and the pointer returned below relies on
        // it.
        curves_.emplace_back(new DIVAAnimCurve());
        DIVAAnimCurve* curve = curves_.back().Get();
        EXPECT_TRUE(curve->ReserveKeys(uint32_t(keys.size())));
        for (uint32_t i = 0; i < keys.size(); ++i)
            EXPECT_TRUE(curve->SetKey(i, keys[i].time, keys[i].value, keys[i].ease, keys[i].weight, nullptr));
        curve->SetWrapMode(wrap);
        return curve;
    }

    std::vector<StrongRef<DIVAAnimCurve>> curves_;
};

std::string Describe(const CurveSpan& span)
{
    return "(key " + std::to_string(span.keyIndex) + ", fraction " + std::to_string(span.fraction) + ", cycle " +
           std::to_string(span.cycle) + ")";
}

// Keys at 0, 1 and 2 span a length of 2. Wrap takes 2.5 to 0.5, which is key 0 at fraction 0.5.
// Mirror reflects 2.5 off the end to 1.5, which is key 1 at 0.5. Append keeps 0.5 but counts cycle
// 1, and takes -0.5 to 1.5 in cycle -1.
TEST_F(CurveTest, FindSpanMapsTimesOntoTheKeysByWrapMode)
{
    const std::vector<Key> three = {{0, 0}, {1, 0}, {2, 0}};
    const std::vector<Key> unit = {{0, 0}, {1, 0}};
    const std::vector<Key> uneven = {{0.1f, 0}, {0.3f, 0}, {0.7f, 0}};
    const struct {
        const char* name;
        // A reference to the named vectors above, which outlive the rows.
        const std::vector<Key>& keys;
        uint32_t wrap;
        float time;
        CurveSpan want;
    } rows[] = {
        {"wrap 2.5 wraps to 0.5", three, KeyframeCurve::WRAP, 2.5f, {0, 0.5f, 0}},
        {"clamp 2.5 finds the last key", three, KeyframeCurve::CLAMP, 2.5f, {2, 0, 0}},
        {"clamp below finds the first key", three, KeyframeCurve::CLAMP, -3, {0, 0, 0}},
        {"mirror 2.5 maps to 1.5", three, KeyframeCurve::MIRROR, 2.5f, {1, 0.5f, 0}},
        {"append 2.5 maps to 0.5 in cycle 1", three, KeyframeCurve::APPEND, 2.5f, {0, 0.5f, 1}},
        {"append -0.5 is in cycle -1", three, KeyframeCurve::APPEND, -0.5f, {1, 0.5f, -1}},
        {"mirror -0.5: cycle -1 is odd", unit, KeyframeCurve::MIRROR, -0.5f, {0, 0.5f, 0}},
        {"wrap mode 5 gives the first key", three, 5, 1.5f, {0, 0, 0}},
        {"a key's own time finds it", three, KeyframeCurve::CLAMP, 1, {1, 0, 0}},
        {"so does the last key's", three, KeyframeCurve::CLAMP, 2, {2, 0, 0}},
        {"a wrapped time within 1e-5 is the time itself", uneven, KeyframeCurve::CLAMP, 0.3f, {1, 0, 0}},
        {"mirror far away keeps its parity", unit, KeyframeCurve::MIRROR, 1e30f, {0, 0, 0}},
        {"and so below", unit, KeyframeCurve::MIRROR, -1e30f, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds a fresh curve with its own wrap mode.
        CurveSpan span = Scalar(row.keys, row.wrap)->FindSpan(row.time);
        EXPECT_EQ(span.keyIndex, row.want.keyIndex) << Describe(span);
        EXPECT_FLOAT_EQ(span.fraction, row.want.fraction) << Describe(span);
        EXPECT_EQ(span.cycle, row.want.cycle) << Describe(span);
    }
}

// A time just past the last key is within 1e-5 of its clamped time, so it is
// kept; the search then finds no key and takes the one at that end.
TEST_F(CurveTest, WrappedTimesNearTheEndsStayOnTheKeys)
{
    // Keys at 0, 1 and 2 with values 1, 2 and 3, clamped by default.
    DIVAAnimCurve* curve = Scalar({{0, 1}, {1, 2}, {2, 3}});
    // Starts at -1 so the check below shows that WrapTime wrote 0.
    float cycle = -1;
    // Comes back unchanged rather than clamped to 2, because it lies within 1e-5 of the end.
    EXPECT_EQ(curve->WrapTime(2.000005f, cycle), 2.000005f);
    EXPECT_EQ(cycle, 0);
    EXPECT_EQ(curve->WrapTime(1.999995f, cycle), 1.999995f);
    EXPECT_EQ(curve->FindSpan(2.000005f).keyIndex, 2);
    EXPECT_EQ(curve->ValueAtTime(2.000005f), 3);
    EXPECT_EQ(curve->FindSpan(-0.000005f).keyIndex, 0);
    EXPECT_EQ(curve->ValueAtTime(-0.000005f), 1);
}

TEST_F(CurveTest, FindKeyIndexFindsTheKeyAtOrBeforeTheTime)
{
    // Five keys one apart, at 0 to 4. A row's count limits how many of them the search sees.
    const CurveKey keys[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const struct {
        uint32_t count;
        float time;
        int32_t want;
    } rows[] = {
        {5, -0.5f, -1}, {5, 0, 0}, {5, 0.5f, 0}, {5, 1, 1}, {5, 2.5f, 2}, {5, 3, 3}, {5, 3.999f, 3},
        {5, 4, 4}, {5, 4.5f, -1}, {1, 0, 0}, {1, 0.5f, -1}, {2, 1, 1}, {2, 0.5f, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KeyframeCurve::FindKeyIndex(keys, row.count, row.time), row.want)
            << row.count << " keys, time " << row.time;
}

TEST_F(CurveTest, ScalarSpansBlendTheEaseShapeByTheWeight)
{
    const struct {
        const char* name;
        std::vector<Key> keys;
        uint32_t wrap;
        float time;
        float want;
    } rows[] = {
        {"linear", {{0, 0, LINEAR}, {1, 10}}, KeyframeCurve::CLAMP, 0.25f, 2.5f},
        {"ease out, weight 1", {{0, 0, EASE_OUT, 1}, {1, 10}}, KeyframeCurve::CLAMP, 0.25f, 0.0390625f},
        {"ease out, weight 0", {{0, 0, EASE_OUT, 0}, {1, 10}}, KeyframeCurve::CLAMP, 0.25f, 2.5f},
        {"ease out, weight 0.5", {{0, 0, EASE_OUT, 0.5f}, {1, 10}}, KeyframeCurve::CLAMP, 0.25f, 1.26953125f},
        {"flat holds", {{0, 4, FLAT}, {1, 10}}, KeyframeCurve::CLAMP, 0.999f, 4},
        {"flat gives the next value at its time", {{0, 4, FLAT}, {1, 10}}, KeyframeCurve::CLAMP, 1, 10},
        {"ease type 11, weight 1, holds", {{0, 4, 11, 1}, {1, 10}}, KeyframeCurve::CLAMP, 0.5f, 4},
        {"ease type 11, weight 0.5", {{0, 4, 11, 0.5f}, {1, 10}}, KeyframeCurve::CLAMP, 0.5f, 5.5f},
        {"append climbs by the rise", {{0, 0}, {1, 10}}, KeyframeCurve::APPEND, 2.5f, 25},
        {"append below the keys", {{0, 0}, {1, 10}}, KeyframeCurve::APPEND, -0.5f, -5},
        {"smooth is the default shape", {{0, 0, SMOOTH}, {1, 10}}, KeyframeCurve::CLAMP, 0.25f, 0.3125f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(Scalar(row.keys, row.wrap)->ValueAtTime(row.time), row.want) << row.name;
}

// Curves without keys, with one key, or with keys sharing one time: every
// wrap mode gives a defined value, never a NaN.
TEST_F(CurveTest, DegenerateCurvesNeverReadMissingKeysOrComputeNaN)
{
    // With no keys, the span index is -1 and the value, length and delta are all 0.
    DIVAAnimCurve* empty = Scalar({});
    EXPECT_EQ(empty->FindSpan(1).keyIndex, -1);
    EXPECT_EQ(empty->ValueAtTime(1), 0);
    EXPECT_EQ(empty->GetLength(), 0);
    AttributeOp op;
    empty->GetDeltaBetween(0, 1, op);
    EXPECT_EQ(op.GetFloat(-1), 0);

    // Every time maps to the first key's time; the search finds a key there.
    const struct {
        // Every key sits at time 2. With three keys the search lands on the middle one, index 1,
        // with value 9.
        std::vector<Key> keys;
        int32_t key;
        float value;
    } shapes[] = {
        {{{2, 7}}, 0, 7},
        {{{2, 7}, {2, 9}}, 0, 7},
        {{{2, 7}, {2, 9}, {2, 11}}, 1, 9},
    };
    for (const auto& shape : shapes) {
        // Wrap modes 0 to 3, and 5, the out-of-range value that FindSpan treats as the first key.
        for (uint32_t wrap : {0u, 1u, 2u, 3u, 5u}) {
            DIVAAnimCurve* curve = Scalar(shape.keys, wrap);
            // Covers both infinite-like extremes, INFINITY itself, and a time just past the keys.
            for (float time : {-1e30f, -1.0f, 2.0f, 2.000001f, 3.5f, 1e30f, INFINITY}) {
                SCOPED_TRACE(std::to_string(shape.keys.size()) + " keys, wrap " + std::to_string(wrap) + ", time " +
                             std::to_string(time));
                float cycle = -1;
                EXPECT_EQ(curve->WrapTime(time, cycle), 2);
                EXPECT_EQ(cycle, 0);
                CurveSpan span = curve->FindSpan(time);
                EXPECT_EQ(span.keyIndex, shape.key);
                EXPECT_EQ(span.fraction, 0);
                EXPECT_EQ(curve->ValueAtTime(time), shape.value);
            }
        }
    }
}

// Reserving again on a curve that has keys replaces them with zeroed keys, so the value at 0 drops
// from 5 to 0.
TEST_F(CurveTest, ReserveKeysZeroesAndRefusesSizesBeyond32Bits)
{
    DIVAAnimCurve* scalar = Scalar({{0, 5}, {1, 6}});
    EXPECT_TRUE(scalar->ReserveKeys(3));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scalar->Key(i).time, 0);
        EXPECT_EQ(scalar->Key(i).easeType, 0u);
        EXPECT_EQ(scalar->Key(i).weight, 0);
    }
    EXPECT_EQ(scalar->ValueAtTime(0), 0);

    StrongRef<DIVAAnimCurveQuat> rotation(new DIVAAnimCurveQuat());
    ASSERT_TRUE(rotation->ReserveKeys(2));
    // A reserved but unset rotation key is all zeros, not an identity rotation.
    Quaternion zero = rotation->ValueAtTime(0);
    EXPECT_EQ(zero.w, 0);
    // 2^31 keys take more than 2^32 bytes; 2^28 keys fit, their rotations do not.
    for (uint32_t count : {0x80000000u, 0x10000000u}) {
        EXPECT_FALSE(rotation->ReserveKeys(count)) << count;
        EXPECT_EQ(rotation->KeyCount(), 0u);
        AttributeOp op;
        rotation->GetValueAt(op, rotation->FindSpan(0));
        EXPECT_EQ(op.GetQuaternion(Quaternion{}).w, 0);
    }
}

// Linear at 0.25 from (0, 10, -4) to (2, 20, 4) gives (0.5, 12.5, -2). With append, 1.5 is cycle
// 1: the rise (2, 10, 8) added to the value at 0.5, which is (1, 15, 0), gives (3, 25, 8). The
// delta from time 0 is therefore (3, 15, 12).
TEST_F(CurveTest, VectorAndRotationCurvesInterpolateTheirKinds)
{
    StrongRef<DIVAAnimCurveVec> vec(new DIVAAnimCurveVec());
    vec->ReserveKeys(2);
    vec->SetKey(0, 0, Vec3{0, 10, -4}, LINEAR, 1, nullptr);
    vec->SetKey(1, 1, Vec3{2, 20, 4}, LINEAR, 1, nullptr);
    Vec3 v = vec->ValueAtTime(0.25f);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 12.5f);
    EXPECT_FLOAT_EQ(v.z, -2);
    vec->SetWrapMode(KeyframeCurve::APPEND);
    v = vec->ValueAtTime(1.5f);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, 25);
    EXPECT_FLOAT_EQ(v.z, 8);
    AttributeOp delta;
    vec->GetDeltaBetween(0, 1.5f, delta);
    Vec3 d = delta.GetVec3(Vec3{});
    EXPECT_FLOAT_EQ(d.x, 3);
    EXPECT_FLOAT_EQ(d.y, 15);
    EXPECT_FLOAT_EQ(d.z, 12);

    // 350 degrees is the long way round from 0: halfway is 175, not -5.
    StrongRef<DIVAAnimCurveQuat> rotation(new DIVAAnimCurveQuat());
    rotation->ReserveKeys(2);
    Quaternion a, b;
    a.FromEulerDegrees(0, 0, 0);
    b.FromEulerDegrees(350, 0, 0);
    rotation->SetKey(0, 0, a, LINEAR, 1, nullptr);
    rotation->SetKey(1, 1, b, LINEAR, 1, nullptr);
    float x, y, z;
    rotation->ValueAtTime(0.5f).ToEulerDegrees(x, y, z);
    EXPECT_NEAR(x, 175, 0.01);
    EXPECT_NEAR(y, 0, 0.01);
    EXPECT_NEAR(z, 0, 0.01);
}

// Lua indices start at 1, so reserving two keys allows 1 and 2. Errors go to stdout as log text,
// not as script errors, which is why Run still returns an empty string.
TEST_F(CurveTest, SetKeyLogsBadIndicesFromOne)
{
    ASSERT_EQ(Run(R"(
        curve = DIVAAnimCurve.new()
        empty = DIVAAnimCurve.new()
        curve:reserveKeys(2)
    )"), "");
    const struct {
        const char* code;
        const char* logged;
    } rows[] = {
        {"curve:setKey(0, 0, 1)", "Index 0 is out of acceptable range [1, 2]"},
        {"curve:setKey(3, 0, 1)", "Index 3 is out of acceptable range [1, 2]"},
        {"empty:setKey(1, 0, 1)", "Nothing reserved"},
        {"DIVAAnimCurveVec.new():setKey(1, 0, 1, 2, 3)", "Nothing reserved"},
    };
    for (const auto& row : rows) {
        StdoutCapture capture;
        ASSERT_EQ(Run(row.code), "");
        std::string log = capture.Finish();
        EXPECT_NE(log.find(row.logged), std::string::npos) << row.code << ": " << log;
    }
    // Failed setKey calls leave the reserved keys zeroed, so the value and the length stay 0.
    ASSERT_EQ(Run("assert(curve:getValueAtTime(0) == 0 and curve:getLength() == 0)"), "");
}

}  // namespace
