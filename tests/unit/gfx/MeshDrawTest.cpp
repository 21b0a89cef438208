// Meshes drawn for real in the headless context: script meshes from the
// render table, checked by their GL draw calls and read back as pixels, and
// model meshes from mapped "QMe1" files written into the device's batch.
// The frame is 16 x 16 pixels and view and projection are the identity, so
// world positions are clip positions: x = -1 is the left edge.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAMesh.h"
#include "gfx/QORVMesh.h"
#include "gfx/VertexFormatPresets.h"
#include "scene/DIVAProp.h"
#include "support/BoxExpect.h"
#include "support/GlCallRecorder.h"
#include "support/MeshFixtures.h"
#include "support/SceneDrawTest.h"
#include "support/TempDir.h"
#include "util/ByteOrder.h"
#include "util/MMapStream.h"

namespace {

// A 28-byte vertex format over attributes 0 to 2 (position, UV, colour) and a
// writer of white vertices at z = 0.
constexpr const char* kPrelude =
    "fmt = DIVAVertexFormat.new()\n"
    "fmt:declareCoord(1, DIVAVertexFormat.GL_FLOAT, 4)\n"
    "fmt:declareUV(2, DIVAVertexFormat.GL_FLOAT, 2)\n"
    "fmt:declareColor(3, DIVAVertexFormat.GL_UNSIGNED_BYTE)\n"
    "function vertices(vb, ...)\n"
    "  local xy = { ... }\n"
    "  for i = 1, #xy, 2 do vb:writeFloat(xy[i], xy[i + 1], 0, 1, 0, 0); vb:writeColor32() end\n"
    "end\n"
    "function buffer(...)\n"
    "  local vb = DIVAVertexBuffer.new(); vb:setFormat(fmt); vb:reserveVerts(select('#', ...) / 2)\n"
    "  vertices(vb, ...); vb:bless(); return vb\n"
    "end\n"
    "function indices(...)\n"
    "  local ib = DIVAIndexBuffer.new(); ib:reserve(select('#', ...))\n"
    "  for i, v in ipairs({ ... }) do ib:setIndex(i, v) end\n"
    "  return ib\n"
    "end\n"
    "mesh = DIVAMesh.new(); mesh:setTexture(white)\n"
    "p = DIVAProp.new()\n"
    "DIVARenderMgr.setRenderTable({ p })\n";

// Each test starts with three solid textures as Lua globals. They are set before the prelude
// because the prelude's mesh takes `white`.
class MeshDrawTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        SetGlobalObject("white", new SolidTexture(0xFFFFFFFF));
        SetGlobalObject("red", new SolidTexture(0xFF0000FF));
        SetGlobalObject("green", new SolidTexture(0xFF00FF00));
        ASSERT_EQ(Run(kPrelude), "");
    }

    // The prop's extent, measured into a zeroed box.
    AxisAlignedBox PropBounds()
    {
        AxisAlignedBox box{};
        GlobalObject<DIVAProp>("p")->MeasureExtent(box);
        return box;
    }
};

}  // namespace

// Each case builds a fresh mesh, draws one frame and compares the single draw call. The
// expectation is 0 for glDrawArrays followed by mode, first and count, or 1 for glDrawElements
// followed by mode, count, index type and byte offset. An empty expectation means no draw at all.
TEST_F(MeshDrawTest, ADrawIsOneGlCallOverTheUploadedDataOnly)
{
    struct Case {
        const char* script;
        std::vector<double> draw;  // name and arguments; empty: no draw
    } cases[] = {
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setPrimType(DIVAMesh.GL_TRIANGLE_FAN)",
         {0, GL_TRIANGLE_FAN, 0, 4}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setIndexBuffer(indices(1,2,3, 1,3,4))\n"
         "mesh:setPrimType(DIVAMesh.GL_TRIANGLES); mesh:setElementOffset(3); mesh:setElementCount(3)",
         {1, GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 6}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,0, 0,1, 1,1)); mesh:setElementCount(3)", {0, GL_POINTS, 0, 3}},
        {"mesh:setElementCount(3)", {}},
        // Written after the bless: not uploaded, not drawn.
        {"local vb = buffer(0,0, 1,0, 1,1, 0,1); vb:reserveVerts(100)\n"
         "for i = 1, 100 do vertices(vb, 0, 0) end; mesh:setVertexBuffer(vb)",
         {0, GL_POINTS, 0, 4}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setIndexBuffer(indices(1,2,5))", {}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setIndexBuffer(indices(1,2,4))",
         {1, GL_POINTS, 3, GL_UNSIGNED_SHORT, 0}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setElementOffset(-2); mesh:setElementCount(4)",
         {0, GL_POINTS, 0, 2}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setElementOffset(3)", {0, GL_POINTS, 3, 1}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setElementOffset(4)", {}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setElementCount(-1)", {}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setElementOffset(1); mesh:setElementCount(2^31 - 2)",
         {0, GL_POINTS, 1, 3}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setIndexBuffer(indices(1,2,3, 1,3,4))\n"
         "mesh:setElementOffset(4); mesh:setElementCount(10)",
         {1, GL_POINTS, 2, GL_UNSIGNED_SHORT, 8}},
        {"mesh:setVertexBuffer(buffer(0,0, 1,0, 1,1, 0,1)); mesh:setIndexBuffer(DIVAIndexBuffer.new())", {}},
        {"local vb = DIVAVertexBuffer.new(); vb:setFormat(fmt); vb:reserveVerts(1); vertices(vb, 0, 0)\n"
         "mesh:setVertexBuffer(vb)",
         {}},
        {"local vb = buffer(0,0, 1,0); vb:setFormat(); mesh:setVertexBuffer(vb)", {}},
    };
    // Worked cases: indices are numbered from 1, so 5 over four vertices draws nothing. An element
    // offset of 3 with unsigned short indices is a byte offset of 6. Offset -2 with count 4 leaves
    // first 0 and count 2. Offset 4 of six indices with count 10 clips to 2 at byte 8. A count of
    // 2^31 − 2 from offset 1 clips to the 3 remaining vertices. The default primitive is
    // GL_POINTS.
    for (const Case& c : cases) {
        // A new mesh each time, so no setting from an earlier case carries over.
        ASSERT_EQ(Run(std::string("mesh = DIVAMesh.new(); p:setDeck(mesh)\n") + c.script), "") << c.script;
        GlCallRecorder recorder;
        Frame();
        std::vector<double> draw;
        for (const GlCallRecorder::Call& call : recorder.Calls()) {
            if (call.name != "glDrawArrays" && call.name != "glDrawElements")
                continue;
            // A second draw in one frame fails the case.
            EXPECT_TRUE(draw.empty()) << c.script << ": a second draw";
            draw = call.args;
            // The prefix is 1 for glDrawElements and 0 for glDrawArrays, matching the
            // expectations.
            draw.insert(draw.begin(), call.name == "glDrawElements" ? 1 : 0);
        }
        EXPECT_EQ(draw, c.draw) << c.script;
    }
}

// Without indices, the bounds cover only the range that is drawn.
TEST_F(MeshDrawTest, BoundsFollowTheDrawnVerticesOrAllWrittenOnesWhenIndexed)
{
    ASSERT_EQ(Run("mesh:setVertexBuffer(buffer(0,0, 1,0, 1,2, -3,-1, 5,5, 6,6)); mesh:setElementCount(3)\n"
                  "p:setDeck(mesh)"),
              "");
    // Vertices (0,0), (1,0) and (1,2) give x from 0 to 1 and y from 0 to 2.
    ExpectBox(PropBounds(), {0, 0, 0, 1, 2, 0}, "the three counted vertices");
    // From offset 2, the count of 10 clips to the four written vertices left: (1,2), (-3,-1),
    // (5,5) and (6,6).
    ASSERT_EQ(Run("mesh:setElementOffset(2); mesh:setElementCount(10)"), "");
    ExpectBox(PropBounds(), {-3, -1, 0, 6, 6, 0}, "from the third vertex to the last written");

    ASSERT_EQ(Run("mesh = DIVAMesh.new(); p:setDeck(mesh)"), "");
    ExpectBox(PropBounds(), {0, 0, 0, 0, 0, 0}, "no vertex buffer: the zero box");

    // Away from the origin: the zero box would be culled, the vertices are not.
    ASSERT_EQ(Run("mesh = DIVAMesh.new(); mesh:setVertexBuffer(buffer(2.5,2.5, 3.5,2.5, 3,3.5))\n"
                  "mesh:setIndexBuffer(indices(1, 2, 3)); mesh:setElementCount(1); p:setDeck(mesh)"),
              "");
    // With an index buffer, the element count of 1 does not narrow the box, and all three written
    // vertices count.
    ExpectBox(PropBounds(), {2.5f, 2.5f, 0, 3.5f, 3.5f, 0}, "indexed: every written vertex");
    Matrix4x4 view;
    // Moving the view by (-3, -3) brings the vertices near 3 into the clip range around the
    // origin, while a zero box at the origin moves to -3, outside -1 to 1.
    view.MakeTranslation2D(-3, -3);
    device->StoreVertexMatrix(MATRIX_VIEW, view);
    device->UpdateViewFrustum();
    EXPECT_TRUE(GlobalObject<DIVAProp>("p")->IsVisibleInView(device->viewVolume));
    ASSERT_EQ(Run("p:setDeck(DIVAMesh.new())"), "");
    EXPECT_FALSE(GlobalObject<DIVAProp>("p")->IsVisibleInView(device->viewVolume)) << "the zero box is out of view";
}

// Positions from (-1,-1) to (0,0) cover pixels 0 to 7 on both axes of the 16-pixel frame.
TEST_F(MeshDrawTest, TheMeshProgramDrawsWorldPositionsWithTheDecksTexture)
{
    // The lower-left quarter of the frame.
    ASSERT_EQ(Run("mesh:setVertexBuffer(buffer(-1,-1, 0,-1, -1,0, 0,0))\n"
                  "mesh:setPrimType(DIVAMesh.GL_TRIANGLE_STRIP); p:setDeck(mesh)"),
              "");
    Frame();
    ExpectPixels("placed", {{{1, 1}, kWhite}, {{6, 6}, kWhite}, {{9, 9}, kBlack}, {{1, 9}, kBlack}, {{9, 1}, kBlack}});
    ASSERT_EQ(Run("p:setLoc(0.5, 0.5); p:setScl(2, 2)"), "");
    Frame();
    ExpectPixels("the prop moved", {{{1, 1}, kWhite}, {{6, 6}, kWhite}, {{9, 9}, kBlack}});
    // A texture on the deck wins over the prop's; with none on the deck, the prop's texture is
    // used.
    ASSERT_EQ(Run("p:setTexture(red); mesh:setTexture(green)"), "");
    Frame();
    ExpectPixels("the deck's texture", {{{3, 3}, kGreen}});
    ASSERT_EQ(Run("mesh:setTexture(nil)"), "");
    Frame();
    ExpectPixels("the prop's texture", {{{3, 3}, kRed}});
}

// Triangle 1, 2, 3 covers the lower-right half, where pixel (14, 1) lies; triangle 1, 3, 4 covers
// the upper-left half, with pixel (1, 14).
TEST_F(MeshDrawTest, IndicesReachTheScreenOnlyAtTheFirstDrawAfterAReserve)
{
    // A full-frame square; the first triangle is its lower-right half.
    ASSERT_EQ(Run("mesh:setVertexBuffer(buffer(-1,-1, 1,-1, 1,1, -1,1)); mesh:setPrimType(DIVAMesh.GL_TRIANGLES)\n"
                  "ib = indices(1, 2, 3); mesh:setIndexBuffer(ib); p:setDeck(mesh)"),
              "");
    Frame();
    ExpectPixels("lower right", {{{14, 1}, kWhite}, {{1, 14}, kBlack}});
    // Indices changed after the upload, without a reserve, leave the drawn triangle as it was.
    ASSERT_EQ(Run("ib:setIndex(2, 3); ib:setIndex(3, 4)"), "");
    Frame();
    ExpectPixels("set after the upload", {{{14, 1}, kWhite}, {{1, 14}, kBlack}});
    // reserve(3) makes the next draw upload the indices again, so the new triangle shows.
    ASSERT_EQ(Run("ib:reserve(3); ib:setIndex(1, 1); ib:setIndex(2, 3); ib:setIndex(3, 4)"), "");
    Frame();
    ExpectPixels("after a reserve", {{{14, 1}, kBlack}, {{1, 14}, kWhite}});
}

TEST_F(MeshDrawTest, AnIndexedMeshAwayFromItsPropsOriginStaysInItsLayer)
{
    // The layer shows world units 12 to 28 on both axes, one unit a pixel; the
    // prop's origin lies outside, the mesh's vertices (17 to 23) inside.
    ASSERT_EQ(Run("viewport = DIVAViewport.new(); viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
                  "camera = DIVACamera.new(); camera:setOrtho(); camera:setLoc(20, 20, 100)\n"
                  "layer = DIVALayer.new(); layer:setViewport(viewport); layer:setCamera(camera)\n"
                  "mesh:setVertexBuffer(buffer(17,17, 23,17, 23,23, 17,23)); mesh:setPrimType(DIVAMesh.GL_TRIANGLES)\n"
                  "mesh:setIndexBuffer(indices(1,2,3, 1,3,4)); p:setDeck(mesh)\n"
                  "layer:insertProp(p); DIVARenderMgr.setRenderTable({ layer })"),
              "");
    // With 16 units over 16 pixels, world 17 to 23 maps to pixels 5 to 11. So (8,8) and (6,10)
    // fall inside the square, and (2,2) and (13,13) fall outside it.
    Frame();
    ExpectPixels("in the layer", {{{8, 8}, kWhite}, {{6, 10}, kWhite}, {{2, 2}, kBlack}, {{13, 13}, kBlack}});
}

// Model meshes --------------------------------------------------------------------

namespace {

// Writes the bytes to a temporary file and maps all of it as one view; if Open fails the stream
// stays closed, which the test asserts. Members are destroyed in reverse order, so the stream goes
// before the folder.
struct MappedMesh {
    TempDir folder;
    MMapStream stream;

    explicit MappedMesh(const Bytes& bytes)
    {
        folder.WriteFile("mesh.bin", std::string(bytes.begin(), bytes.end()));
        if (stream.Open((folder / "mesh.bin").c_str()))
            stream.SetupViews({{0, stream.GetLength()}});
    }
};

}  // namespace

// For every fixture, Load's result must match the fixture. Meshes that load are activated with the
// mesh preset format and asked to write triangles into the batch. The batch must then hold six
// 40-byte vertices (240 bytes) when the fixture is drawable, and nothing otherwise.
TEST_F(MeshDrawTest, ModelMeshDataWriteTheirTrianglesIntoTheBatchOrNothing)
{
    // colorm and colora go in as the multiply and add colours and color as the vertex colour, each
    // as four floats from 0 to 1; the 0.75 argument is stored per vertex too.
    const float colorm[4] = {1, 0.5f, 0, 1}, colora[4] = {0, 0, 0, 0}, color[4] = {0.25f, 1, 1, 1};
    for (NamedMeshData& fixture : MeshFixtureSet()) {
        StrongRef<QORVMesh> mesh(new QORVMesh);
        {
            MappedMesh mapped(fixture.bytes);
            ASSERT_TRUE(mapped.stream.IsOpen()) << fixture.name;
            EXPECT_EQ(mesh->Load(mapped.stream), fixture.loads) << fixture.name;
        }
        if (!fixture.loads)
            continue;
        // The file's own stream is gone: the mesh keeps the mapping.
        ASSERT_TRUE(mesh->Activate()) << fixture.name;
        EXPECT_EQ(device->currentFormat, Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_MESH));
        device->SetCpuTransformStages(0);
        mesh->DrawTriangles(0.75f, colorm, colora, color);
        EXPECT_EQ(mesh->Drawable(), fixture.drawable) << fixture.name;
        EXPECT_EQ(device->BatchBytes(), fixture.drawable ? 240u : 0u) << fixture.name;
        if (fixture.drawable) {
            // The fourth vertex is vertex 0 again: (-0.5, -0.5), UV (0, 0).
            const uint8_t* v = device->Batch() + 3 * 40;
            EXPECT_EQ(LoadLEFloat(v), -0.5f);
            EXPECT_EQ(LoadLEFloat(v + 4), -0.5f);
            // The coordinate's fourth component is 1.
            EXPECT_EQ(LoadLEFloat(v + 12), 1.0f);
            // The 16 bytes from offset 24 follow the mesh preset's 4-byte attributes at 24, 28, 32
            // and 36.
            const uint8_t tail[16] = {63, 255, 255, 255, 0, 0, 0x40, 0x3F, 255, 127, 0, 255, 0, 0, 0, 0};
            EXPECT_EQ(std::memcmp(v + 24, tail, 16), 0) << "colour, f, colour multiply, colour add";
            // Vertex 2 has UV (1, 1), read at offsets 16 and 20.
            const uint8_t* third = device->Batch() + 2 * 40;
            EXPECT_EQ(LoadLEFloat(third + 16), 1.0f) << "u of vertex 2";
            EXPECT_EQ(LoadLEFloat(third + 20), 1.0f) << "v of vertex 2";
        }
        // Flushes the batch so the next fixture starts from an empty one.
        device->DrawPendingVertices();
    }
}

// The device's UV matrix, a translation by (0.25, 0.5), is applied to each written UV: vertex 0's
// (0, 0) becomes (0.25, 0.5), and vertex 1's u of 1 becomes 1.25.
TEST_F(MeshDrawTest, ModelMeshUvsFollowUnitZerosMatrix)
{
    StrongRef<QORVMesh> mesh(new QORVMesh);
    MappedMesh mapped(TwoTriangleMesh());
    ASSERT_TRUE(mesh->Load(mapped.stream));
    ASSERT_TRUE(mesh->Activate());
    Matrix4x4 uv;
    uv.MakeTranslation2D(0.25f, 0.5f);
    device->StoreUVMatrix(uv);
    const float white[4] = {1, 1, 1, 1};
    mesh->DrawTriangles(0, white, white, white);
    EXPECT_EQ(LoadLEFloat(device->Batch() + 16), 0.25f);
    EXPECT_EQ(LoadLEFloat(device->Batch() + 20), 0.5f);
    EXPECT_EQ(LoadLEFloat(device->Batch() + 40 + 16), 1.25f);
    device->DrawPendingVertices();
    // From Lua, QORVMesh exposes getAge and softRelease but no load.
    EXPECT_EQ(Run("local m = QORVMesh.new(); assert(m.getAge and m.softRelease and m.load == nil)"), "");
}
