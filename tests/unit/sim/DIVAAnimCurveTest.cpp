/*
 * Draws a two-key linear DIVAAnimCurve through a recording GL layer and checks the one line strip
 * it issues, its vertex values, and the refusal of a strip too big for the device's batch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/VertexFormatPresets.h"
#include "sim/DIVAAnimCurve.h"
#include "support/GlCallRecorder.h"
#include "support/DeviceGlTest.h"
#include "support/StdoutCapture.h"
#include "util/EaseCurve.h"

namespace {

class AnimCurveDrawTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        // The drawing state DIVADraw's callers leave: preset 0 over the batch.
        device->UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_COLOR),
                                VertexSource::FromMemory(device->Batch()));
    }
};

TEST_F(AnimCurveDrawTest, LineStripSamplesTheCurveFromZeroToItsLength)
{
    StrongRef<DIVAAnimCurve> curve(new DIVAAnimCurve());
    curve->ReserveKeys(2);
    curve->SetKey(0, 0, 0, EaseType::LINEAR, 1, nullptr);
    curve->SetKey(1, 2, 10, EaseType::LINEAR, 1, nullptr);
    GlCallRecorder recorder;
    // Four segments over the curve's length 2 sample t = 0, 0.5, 1, 1.5, 2, where the linear keys
    // give 0, 2.5, 5, 7.5, 10.
    curve->DrawLineStrip(4);
    std::vector<const GlCallRecorder::Call*> draws = recorder.DrawArraysCalls();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args, (std::vector<double>{GL_LINE_STRIP, 0, 5}));
    const std::vector<std::vector<float>> want = {
        {0, 0, 0, 1}, {0.5f, 2.5f, 0, 1}, {1, 5, 0, 1}, {1.5f, 7.5f, 0, 1}, {2, 10, 0, 1},
    };
    // Attribute 0 holds four floats per vertex: t, the value, 0 and 1.
    EXPECT_EQ(GlCallRecorder::ClientFloats(*draws[0], 0), want);
    // The strip is drawn at once, leaving no vertices queued.
    EXPECT_FALSE(device->verticesPending);

    // A strip longer than the batch is refused whole, under the device's rule.
    recorder.Clear();
    StdoutCapture capture;
    curve->DrawLineStrip(DIVAGfxDevice::kBatchBytes / 20);
    std::string log = capture.Finish();
    EXPECT_EQ(recorder.DrawCalls(), 0u);
    EXPECT_NE(log.find("larger than the vertex batch"), std::string::npos) << log;
    // Nothing of the refused strip stays in the batch.
    EXPECT_EQ(device->BatchBytes(), 0u);
}

}  // namespace
