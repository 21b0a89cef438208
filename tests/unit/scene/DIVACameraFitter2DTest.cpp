// Camera fitters as native code sees them: what setBounds logs, and the
// references a fitter holds on its anchors, camera and viewport.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene/DIVACameraFitter2D.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

class CameraFitterTest : public EngineTest {};

// Before each row a valid four-number call sets fitMode to 15. After the failing call it is 7, so
// the mismatch clears the bit worth 8, keeps the lower three, and raises no Lua error.
TEST_F(CameraFitterTest, SetBoundsWithoutFourNumbersLogsTheMismatchAndSwitchesTheBoundsOff)
{
    ASSERT_EQ(Run("f = DIVACameraFitter2D.new()"), "");
    auto* fitter = GlobalObject<DIVACameraFitter2D>("f");
    // Positions in the logged message count the receiver f as 1: the missing fourth number of
    // setBounds(0, 0, 8) is position 5, and the string '0' is position 3.
    const struct {
        const char* call;
        const char* logged;
    } rows[] = {
        {"f:setBounds(0, 0, 8)", "Param type mismatch at position 5: expected a 'number' but got a 'nil'"},
        {"f:setBounds(0, '0', 8, 9)", "Param type mismatch at position 3: expected a 'number' but got a 'string'"},
        {"f:setBounds()", "Param type mismatch at position 2: expected a 'number' but got a 'nil'"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run("f:setBounds(1, 2, 3, 4)"), "");
        EXPECT_EQ(fitter->fitMode, 15u);
        // The capture spans only the failing call, so the searched text belongs to that call
        // alone; find accepts any other output around the message.
        StdoutCapture capture;
        ASSERT_EQ(Run(row.call), "");
        const std::string out = capture.Finish();
        EXPECT_NE(out.find(row.logged), std::string::npos) << row.call << "\n" << out;
        EXPECT_EQ(fitter->fitMode, 7u) << row.call;
    }
}

TEST_F(CameraFitterTest, AnchorsCameraAndViewportAreHeldOnceAndReleased)
{
    ASSERT_EQ(Run("f = DIVACameraFitter2D.new(); a = DIVACameraAnchor2D.new(); b = DIVACameraAnchor2D.new()\n"
                  "camera = DIVATransform.new(); vp = DIVAViewport.new()"),
              "");
    auto* fitter = GlobalObject<DIVACameraFitter2D>("f");
    CountedObject* objects[] = {GlobalObject<DIVACameraAnchor2D>("a"), GlobalObject<DIVACameraAnchor2D>("b"),
                                GlobalObject<DIVATransform>("camera"), GlobalObject<DIVAViewport>("vp")};
    // Baseline strong counts before the fitter holds anything, so each later check measures only
    // the fitter's own references.
    uint32_t counts[4];
    for (int i = 0; i < 4; ++i)
        counts[i] = objects[i]->StrongCount();
    // An object whose index is listed in held must have exactly one reference more than its
    // baseline, and every other object exactly its baseline; so inserting a twice must not add a
    // second reference.
    auto expectHeld = [&](const char* what, std::initializer_list<int> held) {
        for (int i = 0; i < 4; ++i) {
            const bool isHeld = std::find(held.begin(), held.end(), i) != held.end();
            EXPECT_EQ(objects[i]->StrongCount(), counts[i] + (isHeld ? 1 : 0)) << what << ", object " << i;
        }
    };

    ASSERT_EQ(Run("f:insertAnchor(a); f:insertAnchor(a); f:insertAnchor(b); f:setCamera(camera); f:setViewport(vp)"),
              "");
    EXPECT_EQ(fitter->AnchorCount(), 2u);
    expectHeld("inserted", {0, 1, 2, 3});
    // Removing a twice, and inserting the fitter itself, which is no anchor, leave one anchor and
    // no Lua error.
    ASSERT_EQ(Run("f:removeAnchor(a); f:removeAnchor(a); f:insertAnchor(f)"), "");
    EXPECT_EQ(fitter->AnchorCount(), 1u);
    expectHeld("removed", {1, 2, 3});
    ASSERT_EQ(Run("f:clearAnchors()"), "");
    EXPECT_EQ(fitter->AnchorCount(), 0u);
    EXPECT_EQ(fitter->Camera(), nullptr);
    EXPECT_EQ(fitter->Viewport(), nullptr);
    expectHeld("cleared", {});

    // A fitter that dies lets go of everything it held.
    ASSERT_EQ(Run("f:insertAnchor(a); f:setCamera(camera); f = nil"), "");
    expectHeld("before collection", {0, 2});
    ASSERT_EQ(Run("collectgarbage(); collectgarbage()"), "");
    expectHeld("collected", {});
}

}  // namespace
