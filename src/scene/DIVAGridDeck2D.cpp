/*
 * Draws rectangles of grid cells, called brushes, through another deck: each cell's tile word
 * becomes an item of the inner deck, drawn at that cell's tile centre. Items are 1-based and wrap
 * over the brushes, and a brush's cells wrap over the grid through WrapCoord, while positions use
 * the unwrapped cells. Setting a brush, the grid or the inner deck marks the bounds dirty, since
 * ComputeItemBounds reads the grid's cell range for each brush.
 */
#include "scene/DIVAGridDeck2D.h"

#include <algorithm>

namespace {

// Cell arithmetic wraps at 32 bits instead of overflowing.
int32_t WrapToInt32(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

}  // namespace

DIVAGridDeck2D::DIVAGridDeck2D()
{
    DeclareTypeRecord<DIVAGridDeck2D, Deck>(this);
    contentMask = 1;
}

AxisAlignedBox DIVAGridDeck2D::GetAllItemsBounds()
{
    // With no brushes the box stays empty; otherwise items 1 up to the brush count are grown into
    // one box, which covers each brush exactly once.
    if (brushes_.Empty())
        return AxisAlignedBox{};
    AxisAlignedBox all = ComputeItemBounds(1);
    for (uint32_t item = 2; item <= brushes_.Count(); ++item)
        all.Grow(ComputeItemBounds(item));
    return all;
}

AxisAlignedBox DIVAGridDeck2D::ComputeItemBounds(uint32_t item)
{
    if (!grid_ || brushes_.Empty())
        return AxisAlignedBox{};
    const GridBrush& b = WrappedBrush(item);
    // Only the range's width and height are kept; the box starts at the brush offset, not at the
    // cells' position.
    const Rect2D cells = grid_->GetCellRangeRect({b.xMin, b.yMin}, {b.xMax, b.yMax});
    return {{b.xOffset, b.yOffset, 0.0f},
            {b.xOffset + cells.xMax - cells.xMin, b.yOffset + cells.yMax - cells.yMin, 0.0f}};
}

void DIVAGridDeck2D::DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float)
{
    if (brushes_.Empty() || !grid_ || !deck_)
        return;
    // The brush is copied rather than referenced, and the grid, deck, remapper and this deck are
    // held for the whole loop, so the loop keeps its bounds and objects whatever the cells' draws
    // drop.
    const GridBrush brush = WrappedBrush(item);
    const StrongRef<DIVAGridDeck2D> self(this);
    const StrongRef<DIVAGrid> grid(grid_.Get());
    const StrongRef<Deck> deck(deck_.Get());
    const StrongRef<DIVADeckRemapper> remapper(remapper_.Get());
    // Each inner item is drawn at one tile's size scaled by the prop's scale.
    const float sx = grid->TileWidth() * xScale;
    const float sy = grid->TileHeight() * yScale;
    // Subtracts xMin columns of scaled tile width; e.g. xMin 2, tile width 16 and scale 1 move the
    // origin 32 to the left before the offset is added.
    const float ox = x - float(brush.xMin) * sx + brush.xOffset;
    const float oy = y - float(brush.yMin) * sy + brush.yOffset;
    // The 64-bit counters let a maximum of INT32_MAX end the loop instead of overflowing it.
    for (int64_t cy = brush.yMin; cy <= brush.yMax; ++cy) {
        for (int64_t cx = brush.xMin; cx <= brush.xMax; ++cx) {
            const GridCell cell{int32_t(cx), int32_t(cy)};
            // A grid without cells wraps every cell to (0, 0), which has no tile.
            const uint32_t tile = grid->GetTile(grid->WrapCoord(cell));
            const Point2D p = grid->GetTileLoc(cell, DIVAGridSpace::TILE_CENTER);
            deck->Draw(tile, remapper.Get(), ox + p.x * xScale, oy + p.y * yScale, z, sx, sy);
        }
    }
}

void DIVAGridDeck2D::GetGfxDefaults(GfxDefaults& out)
{
    if (deck_)
        deck_->GetGfxDefaults(out);
    if (Shader())
        out.shader = Shader();
    if (Texture())
        out.texture = Texture();
}

bool DIVAGridDeck2D::ReserveBrushes(uint32_t count)
{
    if (!brushes_.InitWithin32Bits(count))
        return false;
    std::fill(brushes_.begin(), brushes_.end(), GridBrush{});
    return true;
}

void DIVAGridDeck2D::SetBrush(uint32_t brush, int32_t x, int32_t y, int32_t width, int32_t height, float xOffset,
                              float yOffset)
{
    // Brushes past the array are ignored, including brush 0 from script, which arrives here as
    // UINT32_MAX.
    if (brush >= brushes_.Count())
        return;
    GridBrush& b = brushes_[brush];
    // The coordinates come in 1-based: x 3 with width 4 gives xMin 2 and xMax 5, and width 0 gives
    // xMax = xMin - 1, an empty brush.
    b.xMin = WrapToInt32(int64_t(x) - 1);
    b.yMin = WrapToInt32(int64_t(y) - 1);
    b.xMax = WrapToInt32(int64_t(b.xMin) + width - 1);
    b.yMax = WrapToInt32(int64_t(b.yMin) + height - 1);
    b.xOffset = xOffset;
    b.yOffset = yOffset;
    MarkBoundsDirty();
}

void DIVAGridDeck2D::SetDeck(Deck* deck)
{
    deck_.Set(deck);
    MarkBoundsDirty();
}

void DIVAGridDeck2D::SetGrid(DIVAGrid* grid)
{
    grid_.Set(grid);
    MarkBoundsDirty();
}

// Script methods ------------------------------------------------------------------

namespace {

using Self = DIVAGridDeck2D;

}  // namespace

int DIVAGridDeck2D::reserveBrushes(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "UN"))
        self->ReserveBrushes(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAGridDeck2D::setBrush(lua_State* L)
{
    LuaStackView view(L);
    // The brush number is 1-based with default 1; width and height default to 0, so a call giving
    // only a brush and a cell empties that brush.
    if (Self* self = ScriptSelf<Self>(view, "UNNNNN"))
        self->SetBrush(view.ReadUInt32(2, 1) - 1, view.ReadInt32(3, 1), view.ReadInt32(4, 1), view.ReadInt32(5, 0),
                       view.ReadInt32(6, 0), view.ReadFloat(7, 0.0f), view.ReadFloat(8, 0.0f));
    return 0;
}

int DIVAGridDeck2D::setDeck(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "U"))
        self->SetDeck(view.GetObject<Deck>(2, false));
    return 0;
}

int DIVAGridDeck2D::setGrid(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "U"))
        self->SetGrid(view.GetObject<DIVAGrid>(2));
    return 0;
}

int DIVAGridDeck2D::setRemapper(lua_State* L)
{
    LuaStackView view(L);
    if (Self* self = ScriptSelf<Self>(view, "U"))
        self->SetRemapper(view.GetObject<DIVADeckRemapper>(2, false));
    return 0;
}

void DIVAGridDeck2D::RegisterScriptMethods(LuaStackView& view)
{
    Deck::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveBrushes", &DIVAGridDeck2D::reserveBrushes},
        {"setBrush", &DIVAGridDeck2D::setBrush},
        {"setDeck", &DIVAGridDeck2D::setDeck},
        {"setGrid", &DIVAGridDeck2D::setGrid},
        {"setRemapper", &DIVAGridDeck2D::setRemapper},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
