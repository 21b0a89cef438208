// The render manager drawing frames in the headless context: render tables
// of test items, functions, strings and nested tables; counters; frame grabs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVARenderMgr.h"
#include "gfx/RenderItem.h"
#include "support/GlCallRecorder.h"
#include "support/DeviceGlTest.h"
#include "support/StdoutCapture.h"

namespace {

constexpr uint32_t kSize = GlTest::kSurfaceSize;

// What the items and the script's mark() saw in the frame, space-separated.
std::string walkOrder;

void Note(const std::string& what)
{
    walkOrder += walkOrder.empty() ? what : " " + what;
}

int Mark(lua_State* L)
{
    Note(luaL_checkstring(L, 1));
    return 0;
}

// Notes its name when drawn; may paint a band of rows with one colour (raw
// GL, scissored) and emit one quad into the device's batch.
class TestItem : public RenderItem {
    DIVA_FACTORY_CLASS(TestItem)

    TestItem() { DeclareTypeRecord<TestItem, RenderItem>(this); }

    void Render() override
    {
        Note(name);
        if (paint) {
            gl.Enable(GL_SCISSOR_TEST);
            gl.Scissor(0, paintFromY, kSize, kSize - paintFromY);
            gl.ClearColor(paintColor[0], paintColor[1], paintColor[2], paintColor[3]);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            gl.Disable(GL_SCISSOR_TEST);
        }
        if (emitQuad) {
            DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
            device->SetupTriangleDrawing();
            float positions[4][4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
            float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            device->EmitQuad(positions, uvs);
        }
    }

    std::string name;
    bool paint = false;
    int paintFromY = 0;  // GL rows from the bottom
    float paintColor[4] = {};
    bool emitQuad = false;
};

class RenderMgrTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        renderer = Registry<DIVARenderMgr>();
        RegistryGetOrCreate<FactoryClassHolder<TestItem>>()->Publish();
        lua_register(L(), "mark", &Mark);
        for (const char* name : {"a", "b", "c"}) {
            auto* item = new TestItem;
            item->name = name;
            LuaStackView view(L());
            view.PushObject(item);
            lua_setglobal(L(), name);
            items.push_back(item);
        }
        walkOrder.clear();
    }

    // Renders one frame; answers what it printed to the console.
    std::string Frame()
    {
        StdoutCapture capture;
        renderer->RenderFrame();
        return capture.Finish();
    }

    DIVARenderMgr* renderer = nullptr;
    std::vector<TestItem*> items;  // owned by their userdata: globals a, b, c
};

TEST_F(RenderMgrTest, TheTableIsWalkedInOrderDepthFirstUntilAnUnsupportedEntry)
{
    const struct {
        const char* table;
        const char* order;    // over two frames
        const char* printed;  // in the console text of the first frame
    } rows[] = {
        {"{a, 'between', b}", "a b a b", "between\n"},
        {"{a, 5, b}", "a a", ""},
        {"{a, true, b}", "a a", ""},
        {"{{a}, b}", "a b a b", ""},
        {"{a, {b, {}, 7, c}, c}", "a b c a b c", ""},
        {"{a, function() mark('f') end, b}", "a f b a f b", ""},
        // Userdata of another class is skipped; a coroutine ends the table.
        {"{a, DIVAImage.new(), b}", "a b a b", ""},
        {"{DIVAImage.new(), a, coroutine.create(function() end), b}", "a a", ""},
        {"{}", "", ""},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(std::string("DIVARenderMgr.setRenderTable(") + row.table + ")"), "") << row.table;
        walkOrder.clear();
        std::string printed = Frame();
        Frame();
        EXPECT_EQ(walkOrder, row.order) << row.table;
        if (*row.printed) {
            EXPECT_NE(printed.find(row.printed), std::string::npos) << row.table << ": " << printed;
        }
    }
    EXPECT_EQ(Run("assert(DIVARenderMgr.getRenderTable() ~= nil); DIVARenderMgr.setRenderTable(nil);"
                  "assert(DIVARenderMgr.getRenderTable() == nil)"),
              "");
    walkOrder.clear();
    Frame();
    EXPECT_EQ(walkOrder, "");
}

TEST_F(RenderMgrTest, TheWalkSurvivesErrorsAndTablesThatHoldThemselves)
{
    const struct {
        const char* setup;
        const char* order;
    } rows[] = {
        {"t = {a, function() error('boom in the table') end, b}", "a b"},
        {"t = {a, function() mark('f'); local x = nil; return x.y end, b}", "a f b"},
        {"t = {a}; t[2] = t; t[3] = b", "a b"},
        // The inner table leads back to the outer one; its own entries still draw.
        {"inner = {b}; t = {a, inner, c}; inner[2] = t; inner[3] = c", "a b c c"},
        // The same table twice side by side is no cycle.
        {"inner = {b}; t = {inner, a, inner}", "b a b"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(std::string(row.setup) + "; DIVARenderMgr.setRenderTable(t)"), "") << row.setup;
        walkOrder.clear();
        std::string printed = Frame();
        EXPECT_EQ(walkOrder, row.order) << row.setup;
        EXPECT_EQ(lua_gettop(L()), 0) << row.setup;
        if (std::string(row.setup).find("boom") != std::string::npos) {
            EXPECT_NE(printed.find("boom in the table"), std::string::npos) << printed;
        }
    }
}

TEST_F(RenderMgrTest, ANonTableIsRefusedWithOneLogLine)
{
    ASSERT_EQ(Run("DIVARenderMgr.setRenderTable({a})"), "");
    StdoutCapture capture;
    ASSERT_EQ(Run("DIVARenderMgr.setRenderTable(42)"), "");
    std::string log = capture.Finish();
    EXPECT_NE(log.find("must be a table, not a number"), std::string::npos) << log;
    walkOrder.clear();
    Frame();
    EXPECT_EQ(walkOrder, "a");  // the earlier table is kept
}

TEST_F(RenderMgrTest, CountersDescribeTheLastFrame)
{
    items[0]->emitQuad = true;
    const uint32_t before = renderer->frameCounter;
    ASSERT_EQ(Run("DIVARenderMgr.setRenderTable({})"), "");
    Frame();
    EXPECT_EQ(Run("assert(DIVARenderMgr.getPerformanceDrawCount() == 0)"), "");
    ASSERT_EQ(Run("DIVARenderMgr.setRenderTable({a})"), "");
    const double start = clock_.Now();
    Frame();
    const double elapsed = clock_.Now() - start;
    EXPECT_EQ(renderer->drawCount, 1u);
    EXPECT_EQ(renderer->frameCounter, before + 2);
    // The fake clock moves a tick per read: the frame spans the reads inside it.
    EXPECT_GT(renderer->frameTime, 0.0);
    EXPECT_LE(renderer->frameTime, elapsed);
    lua_State* state = L();
    ASSERT_EQ(luaL_dostring(state, "return DIVARenderMgr.getPerformanceDrawCount(), "
                                   "DIVARenderMgr.getPerformanceTimings()"),
              0);
    EXPECT_EQ(lua_tonumber(state, -2), 1.0);
    EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), renderer->frameTime * 1000.0);
    lua_settop(state, 0);
}

TEST_F(RenderMgrTest, AFrameStartsWithDepthWritesOffAndClearsDepth)
{
    device->SetDepthMask(true);
    device->clearFlags = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    GlCallRecorder recorder;
    Frame();
    EXPECT_FALSE(device->depthMask);
    // The mask is opened just for the clear and closed again.
    std::vector<double> masks;
    for (const auto& call : recorder.Calls())
        if (call.name == "glDepthMask")
            masks.push_back(call.args[0]);
    EXPECT_EQ(masks, (std::vector<double>{0, 1, 0}));
    recorder.Clear();
    device->SetDepthMask(true);  // the cache follows GL, so this reaches it
    EXPECT_EQ(recorder.Count("glDepthMask"), 1u);
}

TEST_F(RenderMgrTest, GrabNextFrameFillsTheImageTopRowFirstAndCallsBackOnce)
{
    // Blue frame, with item a painting the upper half red.
    device->clearColor = 0xFFFF0000;
    items[0]->paint = true;
    items[0]->paintFromY = kSize / 2;
    const float red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, items[0]->paintColor);
    ASSERT_EQ(Run("calls = 0; image = DIVAImage.new(); DIVARenderMgr.setRenderTable({a});"
                  "DIVARenderMgr.grabNextFrame(image, function() calls = calls + 1 end)"),
              "");
    // Only the image keeps it alive until the grab.
    ASSERT_EQ(Run("local keep = image; image = nil; collectgarbage(); collectgarbage(); image = keep"), "");
    Frame();
    Frame();
    ASSERT_EQ(Run("assert(calls == 1, calls)"), "");
    lua_getglobal(L(), "image");
    DIVAImage* image = LuaStackView(L()).GetObject<DIVAImage>(-1);
    lua_pop(L(), 1);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), kSize);
    EXPECT_EQ(image->GetColor(0, 0), 0xFF0000FFu);          // top: red
    EXPECT_EQ(image->GetColor(0, kSize - 1), 0xFFFF0000u);  // bottom: blue
    EXPECT_FALSE(renderer->grab.Requested());

    // A grab without an image reads nothing and still calls back; the
    // callback may ask for the next grab.
    ASSERT_EQ(Run("calls = 0; DIVARenderMgr.grabNextFrame(nil, function() calls = calls + 1;"
                  " if calls == 1 then DIVARenderMgr.grabNextFrame(nil, nil) end end)"),
              "");
    GlCallRecorder recorder;
    Frame();
    EXPECT_EQ(recorder.Count("glReadPixels"), 0u);
    EXPECT_TRUE(renderer->grab.Requested());
    Frame();  // the second request has no callback
    EXPECT_FALSE(renderer->grab.Requested());
    EXPECT_EQ(Run("assert(calls == 1, calls)"), "");
}

TEST_F(RenderMgrTest, AHeldGrabImageSurvivesItsScriptAndAnErroringCallbackIsContained)
{
    ASSERT_EQ(Run("DIVARenderMgr.grabNextFrame(DIVAImage.new(), function() error('grab callback failed') end)"), "");
    ASSERT_EQ(Run("collectgarbage(); collectgarbage()"), "");
    std::string printed = Frame();
    EXPECT_NE(printed.find("grab callback failed"), std::string::npos) << printed;
    EXPECT_EQ(lua_gettop(L()), 0);
    // A userdata of another class is refused with the bad-cast message.
    StdoutCapture capture;
    ASSERT_EQ(Run("DIVARenderMgr.grabNextFrame(a, nil)"), "");
    EXPECT_NE(capture.Finish().find("TestItem"), std::string::npos);
}

}  // namespace
