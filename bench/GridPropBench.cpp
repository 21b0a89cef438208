// A prop drawing a tile map through a tile deck (32 x 32-pixel tiles from one
// 256 x 128 sheet) in a 1024 x 768 headless frame while the camera pans:
// rectangular and diamond grids of 64², 512² and 4096² cells, and a repeating
// 512² grid zoomed out by 1, 2 and 4. One iteration is one frame.
//
// "walk" frames replace glDrawArrays with a counter, so that their time is
// the cell walk and the vertex writing alone; "gl" frames draw for real and
// wait for GL to finish. Counters per frame: cells visited, quads written
// and draw calls. The time should follow the visible cells, not the grid's
// size, and the draw calls the batch's capacity.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "HeadlessBench.h"
#include "gfx/GpuTexture.h"
#include "scene/DIVAGrid.h"
#include "scene/DIVAProp.h"
#include "scene/DIVATileDeck2D.h"
#include "util/Matrix4x4.h"

namespace {

constexpr uint32_t kFrameWidth = 1024;
constexpr uint32_t kFrameHeight = 768;
constexpr uint32_t kSheetColumns = 8;
constexpr uint32_t kSheetRows = 4;
constexpr uint32_t kTilePixels = 32;

// Tiles of one colour each, row by row.
class SheetTexture : public GpuTexture {
public:
    bool CanRecreate() override { return true; }
    void CreateGpuObject() override
    {
        uint32_t width = kSheetColumns * kTilePixels, height = kSheetRows * kTilePixels;
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = 0xFF000000u | ((x / kTilePixels) * 0x1F) |
                                                 ((y / kTilePixels) * 0x3F00) | ((x + y) & 0xFF) << 16;
        const void* data = pixels.data();
        const uint32_t bytes = uint32_t(pixels.size() * 4);
        handle = QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 1, &width, &height, &data, &bytes);
    }
    void ReloadSource() override {}
};

// An engine over a headless GL context of the frame's size, and the prop
// drawing the tile map.
struct Scene {
    bool Start(std::string& error)
    {
        if (!engine.Start(kFrameWidth, kFrameHeight, error))
            return false;
        device = Registry<DIVAGfxDevice>();
        Matrix4x4 projection;
        projection.MakeIdentity();
        projection.m[0] = 2.0f / float(kFrameWidth);
        projection.m[5] = 2.0f / float(kFrameHeight);
        device->StoreVertexMatrix(MATRIX_PROJECTION, projection);

        deck = StrongRef<DIVATileDeck2D>(new DIVATileDeck2D);
        deck->SetSize(kSheetColumns, kSheetRows, 1.0f / kSheetColumns, 1.0f / kSheetRows, 0.0f, 0.0f,
                      1.0f / kSheetColumns, 1.0f / kSheetRows);
        deck->SetTexture(new SheetTexture);
        grid = StrongRef<DIVAGrid>(new DIVAGrid);
        prop = StrongRef<DIVAProp>(new DIVAProp);
        prop->SetDeck(deck.Get());
        prop->SetGrid(grid.Get());
        return true;
    }
    ~Scene()
    {
        prop.Reset();
        grid.Reset();
        deck.Reset();
        if (device) {
            device->DrawPendingVertices();
            device->UnbindTextures();
            device->UseShader(nullptr);
        }
    }

    // Every cell a random tile of the sheet.
    void FillGrid(int32_t side, bool diamond, bool repeat)
    {
        if (diamond)
            grid->InitDiamondGrid(side, side, float(kTilePixels), float(kTilePixels), 0.0f, 0.0f);
        else
            grid->InitRectGrid(side, side, float(kTilePixels), float(kTilePixels), 0.0f, 0.0f);
        grid->SetRepeat(repeat, repeat);
        std::mt19937 random(17);
        std::uniform_int_distribution<uint32_t> tile(1, kSheetColumns * kSheetRows);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                grid->SetTile({x, y}, tile(random));
        prop->BringUpToDate();
    }

    // The camera at (x, y), seeing `zoom` times the frame's pixels.
    void PlaceCamera(float x, float y, float zoom)
    {
        Matrix4x4 view;
        view.MakeIdentity();
        view.m[0] = view.m[5] = 1.0f / zoom;
        view.m[12] = -x / zoom;
        view.m[13] = -y / zoom;
        device->StoreVertexMatrix(MATRIX_VIEW, view);
        device->UpdateViewFrustum();
    }

    void DrawFrame()
    {
        device->ClearFrame();
        device->ResetStateCache();
        prop->Draw(-1);
        device->DrawPendingVertices();
    }

    HeadlessEngine engine;
    DIVAGfxDevice* device = nullptr;
    StrongRef<DIVATileDeck2D> deck;
    StrongRef<DIVAGrid> grid;
    StrongRef<DIVAProp> prop;
};

uint64_t quadsWritten = 0;
uint64_t drawsCounted = 0;
decltype(gl.DrawArrays) realDrawArrays = nullptr;

void GL_APIENTRY CountDrawArrays(GLenum, GLint, GLsizei count)
{
    quadsWritten += uint64_t(count) / 6;
    ++drawsCounted;
}

void GL_APIENTRY CountAndDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    CountDrawArrays(mode, first, count);
    realDrawArrays(mode, first, count);
}

// Arguments: grid side, diamond (0/1), repeat (0/1), zoom, real GL (0/1).
void BM_GridPropFrame(benchmark::State& state)
{
    Scene scene;
    std::string error;
    if (!scene.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int32_t side = int32_t(state.range(0));
    const bool diamond = state.range(1) != 0;
    const float zoom = float(state.range(3));
    const bool realGl = state.range(4) != 0;
    scene.FillGrid(side, diamond, state.range(2) != 0);

    realDrawArrays = gl.DrawArrays;
    gl.DrawArrays = realGl ? &CountAndDrawArrays : &CountDrawArrays;
    quadsWritten = drawsCounted = 0;
    uint64_t cells = 0, frames = 0;
    // Pans diagonally from the grid's middle, 8 pixels a frame, back every 64 frames.
    const float centreX = float(side) * float(kTilePixels) * 0.5f;
    const float centreY = centreX * (diamond ? 0.5f : 1.0f);
    for (auto _ : state) {
        const float t = float(frames % 64) * 8.0f;
        scene.PlaceCamera(centreX + t, centreY + t * 0.5f, zoom);
        const GridCellRange range = scene.prop->VisibleCellRange();
        if (!range.IsEmpty())
            cells += uint64_t(int64_t(range.max.x) - range.min.x + 1) * uint64_t(int64_t(range.max.y) - range.min.y + 1);
        scene.DrawFrame();
        if (realGl)
            WaitForFrame();
        ++frames;
    }
    gl.DrawArrays = realDrawArrays;
    const double perFrame = frames ? 1.0 / double(frames) : 0.0;
    state.counters["cells"] = double(cells) * perFrame;
    state.counters["quads"] = double(quadsWritten) * perFrame;
    state.counters["draws"] = double(drawsCounted) * perFrame;
    state.counters["batch_quads"] = double(DIVAGfxDevice::kBatchBytes / (6 * DIVAGfxDevice::kQuadVertexBytes));
    state.SetLabel(std::string(diamond ? "diamond" : "rect") + (state.range(2) ? " repeat" : "") +
                   (realGl ? " gl" : " walk"));
}

void GridArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t gl : {0, 1}) {
        for (int64_t diamond : {0, 1})
            for (int64_t side : {64, 512, 4096})
                b->Args({side, diamond, 0, 1, gl});
        for (int64_t zoom : {1, 2, 4})
            b->Args({512, 0, 1, zoom, gl});
    }
}

}  // namespace

BENCHMARK(BM_GridPropFrame)->Apply(GridArgs)->Unit(benchmark::kMillisecond)->ArgNames({"side", "diamond", "repeat", "zoom", "gl"});
