// Layer bridges: the node links that tie them to a transform and two layers,
// their checks of the three, and their placement that reaches no matrix.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/DIVALayerBridge.h"
#include "scene/DIVALayer.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

// Records the world x of the transform it watches at each of its updates.
class RecordingBridge : public DIVALayerBridge {
public:
    void OnNodeUpdate() override
    {
        // Records NAN when no transform is watched, then calls the base so the bridge's own update
        // still runs.
        seen.push_back(watched ? watched->WorldLoc().x : NAN);
        DIVALayerBridge::OnNodeUpdate();
    }

    WorldTransformNode* watched = nullptr;
    std::vector<float> seen;
};

// Walks the singly linked incoming list through nextIncoming and counts the links of every kind.
size_t IncomingCount(const DIVANode& node)
{
    size_t n = 0;
    for (const AttributeLink* link = node.IncomingLinks(); link; link = link->nextIncoming)
        ++n;
    return n;
}

// Counts only node links from `from`; other links between the two nodes do not match.
bool HasNodeLink(const DIVANode& from, const DIVANode& to)
{
    for (const AttributeLink* link = to.IncomingLinks(); link; link = link->nextIncoming) {
        if (link->source == &from && link->IsNodeLink())
            return true;
    }
    return false;
}

class LayerBridgeTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The objects live as Lua globals; the raw pointers are read back from those globals so
        // the tests can inspect them.
        ASSERT_EQ(Run("t = DIVATransform.new(); l1 = DIVALayer.new(); l2 = DIVALayer.new()\n"
                      "b = DIVALayerBridge.new()"),
                  "");
        transform = GlobalObject<DIVATransform>("t");
        first = GlobalObject<DIVALayer>("l1");
        second = GlobalObject<DIVALayer>("l2");
        bridge = GlobalObject<DIVALayerBridge>("b");
    }

    DIVATransform* transform = nullptr;
    DIVALayer* first = nullptr;
    DIVALayer* second = nullptr;
    DIVALayerBridge* bridge = nullptr;
};

TEST_F(LayerBridgeTest, MovingTheTransformUpdatesTheBridgeAfterItInTheSamePass)
{
    StrongRef<RecordingBridge> recording(new RecordingBridge);
    recording->watched = transform;
    // Init is called from C++ here, so the recording subclass is the bridge that gets linked.
    recording->Init(transform, first, second);
    RunFramesOneStepEach(clock_, 1);
    EXPECT_EQ(recording->seen, (std::vector<float>{0})) << "init requests an update";
    ASSERT_EQ(Run("t:setLoc(5, 0)"), "");
    RunFramesOneStepEach(clock_, 1);
    // Seeing 5 rather than 0 in the same frame means the bridge updated after the transform had
    // moved.
    EXPECT_EQ(recording->seen, (std::vector<float>{0, 5})) << "after the transform, in its pass";
    ASSERT_EQ(Run("l2:setLoc(1, 0)"), "");
    RunFramesOneStepEach(clock_, 2);
    // Moving the second layer over two frames adds just one entry, and the transform's x is still
    // 5.
    EXPECT_EQ(recording->seen, (std::vector<float>{0, 5, 5})) << "a layer's update schedules it too";
}

TEST_F(LayerBridgeTest, InitLinksEachObjectOnceAndReplacesWhatChanged)
{
    ASSERT_EQ(Run("b:init(t, l1, l2); b:init(t, l1, l2)"), "");
    // The second identical init replaces the links rather than adding more, so there are three,
    // not six.
    EXPECT_EQ(IncomingCount(*bridge), 3u);
    EXPECT_TRUE(HasNodeLink(*transform, *bridge) && HasNodeLink(*first, *bridge) && HasNodeLink(*second, *bridge));
    EXPECT_EQ(bridge->TransformRef().Get(), static_cast<CountedObject*>(transform));

    // Another first layer and another transform (any world transform node).
    ASSERT_EQ(Run("l3 = DIVALayer.new(); p = DIVAProp.new(); b:init(p, l3, l2)"), "");
    // Swapping in l3 and a prop drops the old transform and first-layer links; the unchanged l2
    // link remains.
    EXPECT_EQ(IncomingCount(*bridge), 3u);
    EXPECT_FALSE(HasNodeLink(*transform, *bridge));
    EXPECT_FALSE(HasNodeLink(*first, *bridge));
    EXPECT_TRUE(HasNodeLink(*GlobalObject<DIVALayer>("l3"), *bridge));
    EXPECT_TRUE(HasNodeLink(*GlobalObject<DIVAProp>("p"), *bridge));
}

TEST_F(LayerBridgeTest, InitWithAnObjectOfAnotherClassLogsABadCastAndChangesNothing)
{
    ASSERT_EQ(Run("vp = DIVAViewport.new()"), "");
    // Positions count the bridge itself as 1, so the transform argument is position 2.
    const struct {
        const char* call;
        const char* logged;
    } rows[] = {
        {"b:init(vp, l1, l2)", "Bad cast at position 2: unexpected 'DIVAViewport'"},
        {"b:init(t, t, l2)", "Bad cast at position 3: unexpected 'DIVATransform'"},
        {"b:init(t, l1, vp)", "Bad cast at position 4: unexpected 'DIVAViewport'"},
    };
    for (const auto& row : rows) {
        StdoutCapture capture;
        ASSERT_EQ(Run(row.call), "");
        const std::string out = capture.Finish();
        EXPECT_NE(out.find(row.logged), std::string::npos) << row.call << "\n" << out;
        // Even the arguments of the right class leave no link, so a bad cast rejects the whole
        // call.
        EXPECT_EQ(IncomingCount(*bridge), 0u) << row.call;
        EXPECT_FALSE(bridge->TransformRef().IsValid()) << row.call;
    }
}

// The references are read through their count blocks: a reference dropped by
// the check lets go of its block.
TEST_F(LayerBridgeTest, ACollectedTransformIsDroppedByTheNextUpdateWhichStopsBeforeTheLayers)
{
    ASSERT_EQ(Run("b:init(t, l1, l2)"), "");
    RunFramesOneStepEach(clock_, 1);
    // The weak probes keep the count blocks of t and l1 reachable after the objects are gone.
    WeakObjectRef transformProbe(transform), firstProbe(first);
    RefCountBlock* transformBlock = transform->PeekRefCountBlock();
    RefCountBlock* firstBlock = first->PeekRefCountBlock();

    // Two collection passes are run so that both objects are collected before the checks.
    ASSERT_EQ(Run("t = nil; l1 = nil; collectgarbage(); collectgarbage()"), "");
    ASSERT_EQ(transformBlock->owner, nullptr) << "the transform was collected";
    ASSERT_EQ(firstBlock->owner, nullptr) << "the first layer was collected";
    // The probe and the bridge.
    EXPECT_EQ(transformBlock->holders, 2u);
    EXPECT_EQ(firstBlock->holders, 2u);

    bridge->RequestUpdate();
    RunFramesOneStepEach(clock_, 1);
    // The next update drops the bridge's hold on the transform's block, leaving only the probe's.
    EXPECT_EQ(transformBlock->holders, 1u) << "the bridge dropped the transform";
    // The update stops at the dead transform, so the first layer's block keeps its two holders.
    EXPECT_EQ(firstBlock->holders, 2u) << "and did not look at the layers";
    EXPECT_TRUE(bridge->SecondLayerRef().IsValid());
}

TEST_F(LayerBridgeTest, TheBridgesOwnPlacementReachesItsAttributesButNotItsWorldMatrix)
{
    // The bridge's own location and scale are set after init, and one frame runs before the
    // checks.
    ASSERT_EQ(Run("b:init(t, l1, l2); b:setLoc(3, 4); b:setScl(2, 2)"), "");
    RunFramesOneStepEach(clock_, 1);
    // The attributes report 3, 4, yet the world location stays at the origin and the world scale
    // at 1.
    ASSERT_EQ(Run("local x, y = b:getLoc(); assert(x == 3 and y == 4)\n"
                  "assert(b:getAttr(DIVATransform.ATTR_X_LOC) == 3)\n"
                  "local wx, wy = b:getWorldLoc(); assert(wx == 0 and wy == 0, 'world ' .. wx .. ', ' .. wy)\n"
                  "assert(b:getWorldScl() == 1)"),
              "");
}

}  // namespace
