/*
 * Checks the DIVAEaseType script constants against the curve numbers, and EaseCurveValue's output
 * for every shape at seven times, compared exactly as floats.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/EngineFixture.h"
#include "util/EaseCurve.h"

namespace {

using namespace EaseType;

class EaseTypeScriptTest : public EngineTest {};

TEST_F(EaseTypeScriptTest, ConstantsAreTheCurveNumbers)
{
    ASSERT_EQ(Run(R"(
        local names = { "EASE_IN", "EASE_OUT", "FLAT", "LINEAR", "SHARP_EASE_IN", "SHARP_EASE_OUT",
                        "SHARP_SMOOTH", "SMOOTH", "SOFT_EASE_IN", "SOFT_EASE_OUT", "SOFT_SMOOTH" }
        for value, name in ipairs(names) do
            assert(DIVAEaseType[name] == value - 1, name)
        end
        assert(DIVAEaseType.getClassName() == "DIVAEaseType")
    )"), "");
}

// Every shape at the quarter points and on both sides of 0..1, in floats;
// the quarter points keep every power exact.
TEST(EaseType, EveryShapeAtQuarterPointsAndOutside)
{
    const float times[] = {-1, 0, 0.25f, 0.5f, 0.75f, 1, 2};
    const struct {
        uint32_t type;
        // One expected value per entry of times.
        float want[7];
    } rows[] = {
        {EASE_IN, {-15, 0, 0.68359375f, 0.9375f, 0.99609375f, 1, 0}},
        {EASE_OUT, {1, 0, 0.00390625f, 0.0625f, 0.31640625f, 1, 16}},
        {FLAT, {0, 0, 0, 0, 0, 1, 1}},
        {LINEAR, {-1, 0, 0.25f, 0.5f, 0.75f, 1, 2}},
        {SHARP_EASE_IN, {-255, 0, 0.8998870849609375f, 0.99609375f, 0.9999847412109375f, 1, 0}},
        {SHARP_EASE_OUT, {1, 0, 0.000244140625f, 0.015625f, 0.177978515625f, 1, 64}},
        {SHARP_SMOOTH, {32, 0, 0.0078125f, 0.5f, 0.9921875f, 1, -31}},
        {SMOOTH, {8, 0, 0.03125f, 0.5f, 0.96875f, 1, -7}},
        {SOFT_EASE_IN, {-3, 0, 0.4375f, 0.75f, 0.9375f, 1, 0}},
        {SOFT_EASE_OUT, {1, 0, 0.0625f, 0.25f, 0.5625f, 1, 4}},
        {SOFT_SMOOTH, {2, 0, 0.125f, 0.5f, 0.875f, 1, -1}},
    };
    // Values outside 0..1 are not clamped: LINEAR gives -1 and 2, and EASE_OUT follows t to the
    // fourth power, 1 at -1, 0.00390625 at 0.25 and 16 at 2.
    for (const auto& row : rows)
        for (size_t i = 0; i < std::size(times); ++i)
            EXPECT_EQ(EaseCurveValue(row.type, times[i]), row.want[i]) << "type " << row.type << " t " << times[i];
}

}  // namespace
