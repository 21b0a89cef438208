// The prop's draw path: its drawing state applied through the device's
// cache, then its item drawn by the deck under the prop's world matrix; and
// its bounds outlines in the debug-line styles.

#include "gfx/DIVADebugLines.h"
#include "gfx/DIVADraw.h"
#include "gfx/DIVAGfxDevice.h"
#include "scene/DIVAProp.h"
#include "util/Matrix4x4.h"
#include "util/ViewVolume.h"

// A prop draws only when both visibility bits are set and it holds a deck; the drawing state goes
// first, so the grid and single-item paths both draw under it.
void DIVAProp::Draw(int32_t index)
{
    if (!IsShown() || !deck_)
        return;
    ApplyDrawState();
    // A uniform-set driver may have dropped the deck.
    if (!deck_)
        return;
    if (grid_)
        DrawGrid(index);
    else
        DrawItem();
}

void DIVAProp::ApplyDrawState()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    Deck::GfxDefaults defaults;
    if (deck_)
        deck_->GetGfxDefaults(defaults);
    // The linked shader wins over the prop's own shader, which wins over the deck's default; the
    // texture falls back to the deck's default the same way, and a null choice applies nothing.
    DIVAShader* shader = linkedShader_ ? linkedShader_.Get() : (shader_ ? shader_.Get() : defaults.shader);
    BindableState* texture = texture_ ? texture_.Get() : defaults.texture;
    if (shader)
        shader->ApplyAsState();
    if (texture)
        texture->ApplyAsState();

    const float* color = FinalColor();
    device->StorePenColor(color[0], color[1], color[2], color[3]);
    device->SetCullMode(drawState.cullMode);
    device->SetDepthFunc(drawState.depthFunc);
    device->SetDepthMask(drawState.depthMask);
    device->SetStencilTest(drawState.stencilTest);
    device->SetStencilFunc(drawState.stencilFunc, drawState.stencilRef, drawState.stencilFuncMask);
    device->SetStencilMask(drawState.stencilWriteMask);
    device->SetStencilOp(drawState.stencilFail, drawState.stencilDepthFail, drawState.stencilPass);
    device->ApplyBlendFactors(drawState.blend);
    // The scissor rectangle is mapped with the device's current world-to-window matrix; without
    // one, scissoring is turned off so an earlier draw's clip does not carry over.
    if (scissorRect_) {
        const Rect2D r = scissorRect_->ComputeDeviceRect(device->WorldToWindowMatrix());
        const float rect[4] = {r.xMin, r.xMax, r.yMin, r.yMax};
        device->ApplyScissor(rect);
    } else {
        device->DisableScissor();
    }

    Matrix4x4 uv;
    if (uvTransform_)
        uv.FromAffine3D(uvTransform_->LocalToWorld());
    else
        uv.MakeIdentity();
    device->StoreUVMatrix(uv);

    if (shader && uniforms_) {
        // A driver may drop the prop's last hold on the shader.
        StrongRef<DIVAShader> hold(shader);
        shader->program.ApplyUniformSet(uniforms_.Get());
    }
}

void DIVAProp::StoreWorldMatrix()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    AffineMatrix world = localToWorld_;
    // Only FLAGS_BILLBOARD is tested here; the matrix is then rebuilt by GetBillboardMatrix from
    // local-to-world and the device's billboard matrix.
    if (flags_ & FLAGS_BILLBOARD) {
        AffineMatrix billboard;
        billboard.InitFromMatrix4x4(device->billboardMatrix);
        GetBillboardMatrix(world, billboard);
    }
    Matrix4x4 matrix;
    matrix.FromAffine3D(world);
    device->StoreVertexMatrix(MATRIX_WORLD, matrix);
}

void DIVAProp::DrawItem()
{
    StoreWorldMatrix();
    // Offsets are zero and scales one, so the stored world matrix alone places the item.
    deck_->Draw(index_, remapper_.Get(), 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

GridCellRange DIVAProp::CellRangeOf(const Rect2D& area)
{
    const AxisAlignedBox pad = deck_->GetMaxBounds();
    return grid_->GetCellRange(area, Rect2D{pad.min.x, pad.max.x, pad.min.y, pad.max.y});
}

GridCellRange DIVAProp::VisibleCellRange()
{
    Rect2D view;
    // The view's footprint on the prop's plane is taken through world-to-local; when GetPlaneRect
    // fails the empty range comes back and DrawGrid(-1) draws no cell.
    if (!Registry<DIVAGfxDevice>()->viewVolume.GetPlaneRect(WorldToLocal(), view))
        return {};
    return CellRangeOf(view);
}

// Deck and grid are held for the whole walk: a deck's draw may run script
// code that drops them from the prop and collects garbage.
void DIVAProp::DrawGrid(int32_t index)
{
    const StrongRef<Deck> deck(deck_.Get());
    const StrongRef<DIVAGrid> grid(grid_.Get());
    StoreWorldMatrix();
    if (!grid->HasCells())
        return;
    const float w = grid->TileWidth();
    const float h = grid->TileHeight();
    // Each cell is drawn at its tile centre with the tile size as scale; the tile value comes from
    // tileCell, which in the visible walk is the wrapped coordinate, so a wrapping grid repeats
    // its tiles while positions keep advancing.
    auto drawCell = [&](GridCell cell, GridCell tileCell) {
        const Point2D at = grid->GetTileLoc(cell, DIVAGridSpace::TILE_CENTER);
        deck->Draw(grid->GetTile(tileCell), remapper_.Get(), at.x, at.y, 0.0f, w, h);
    };
    if (index != -1) {
        const GridCell cell = grid->CellAddrToCoord(index);
        drawCell(cell, cell);
        return;
    }
    const GridCellRange range = VisibleCellRange();
    // 64-bit counters: a range may end at the largest cell.
    for (int64_t y = range.min.y; y <= range.max.y; ++y) {
        for (int64_t x = range.min.x; x <= range.max.x; ++x) {
            const GridCell cell{int32_t(x), int32_t(y)};
            drawCell(cell, grid->WrapCoord(cell));
        }
    }
}

void DIVAProp::DrawDebug(int32_t)
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    const DIVADebugLines* lines = Registry<DIVADebugLines>();
    DIVADraw::PrepareLineState();
    Matrix4x4 matrix;
    matrix.FromAffine3D(localToWorld_);
    device->StoreVertexMatrix(MATRIX_WORLD, matrix);
    device->SetCpuTransformStages(3);
    AxisAlignedBox model;
    // The model box is outlined under local-to-world only when its style is enabled and
    // MeasureExtent gives a box; the matrix then goes back to identity because worldBounds_ is
    // already in world space.
    if (lines->ApplyStyle(DIVADebugLines::PROP_MODEL_BOUNDS) && MeasureExtent(model) == EXTENT_BOX)
        DIVADraw::DrawBoxEdges(model);
    matrix.MakeIdentity();
    device->StoreVertexMatrix(MATRIX_WORLD, matrix);
    if (lines->ApplyStyle(DIVADebugLines::PROP_WORLD_BOUNDS))
        DIVADraw::DrawBoxEdges(worldBounds_);
}

bool DIVAProp::IsVisibleInView(const ViewVolume& volume)
{
    AxisAlignedBox box;
    // An unbounded prop always counts as visible and EXTENT_NONE never does; for a box, the test
    // uses the stored world bounds rather than the box just measured.
    switch (MeasureExtent(box)) {
    case EXTENT_UNBOUNDED: return true;
    case EXTENT_BOX: return !volume.CullsBox(worldBounds_);
    default: return false;
    }
}
