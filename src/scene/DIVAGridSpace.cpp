/*
 * Maps between world locations, 0-based cell coordinates and row-major cell addresses for a grid
 * of one of four shapes, and exposes that geometry to Lua scripts. LocToCoord divides by the cell
 * size and then resolves the shape, with StaggeredLocToCoord handling diamond and hex rows.
 * GetTileLoc and GetCellRange go the other way, adding the offsets and the half-cell shift of odd
 * staggered rows. Each float-to-cell step in this file passes through ToCell, so results saturate
 * instead of overflowing. The Init methods derive spacing, offsets and tile size from tile
 * dimensions and gutters, then go through SetLayout, which stores every field before calling
 * OnResize.
 */
#include "scene/DIVAGridSpace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Doubles hold every int32 exactly, so these bounds compare without rounding against the floored
// doubles that callers pass in.
constexpr double kCellMin = std::numeric_limits<int32_t>::min();
constexpr double kCellMax = std::numeric_limits<int32_t>::max();

// Tells whether a value can become a cell coordinate without saturating; NaN fails both
// comparisons and so fails the test.
bool FitsCell(double v) { return v >= kCellMin && v <= kCellMax; }

// An integral value as a cell coordinate, saturated; NaN gives 0.
int32_t ToCell(double v)
{
    // Checked first because NaN fails every comparison below and would otherwise reach the cast.
    if (std::isnan(v))
        return 0;
    // Infinities, such as those from a zero cell size, land in these two saturating branches.
    if (v <= kCellMin)
        return std::numeric_limits<int32_t>::min();
    if (v >= kCellMax)
        return std::numeric_limits<int32_t>::max();
    // Only reached strictly inside the int32 range, where the cast is defined.
    return int32_t(v);
}

// Into [0, size - 1]; 0 when size is 0.
int32_t ClampCoord(int32_t v, int32_t size) { return v >= size ? std::max(size - 1, 0) : std::max(v, 0); }

// fmod keeps the sign of its first argument, so a negative odd row gives -1 and still counts as
// odd.
bool IsOddRow(float r) { return std::fmod(r, 2.0f) != 0.0f; }

// Puts a pair in ascending order so callers accept rectangles given with either bound first.
void Order(float& a, float& b)
{
    if (a > b)
        std::swap(a, b);
}

}  // namespace

// Example: GetTilePoint(10, 20, 8, 4, TILE_RIGHT_CENTER) gives (18, 22).
Point2D GetTilePoint(float x, float y, float w, float h, uint32_t position)
{
    switch (position) {
    case DIVAGridSpace::TILE_LEFT_TOP:
        return {x, y};
    case DIVAGridSpace::TILE_RIGHT_TOP:
        return {x + w, y};
    case DIVAGridSpace::TILE_LEFT_BOTTOM:
        return {x, y + h};
    case DIVAGridSpace::TILE_RIGHT_BOTTOM:
        return {x + w, y + h};
    case DIVAGridSpace::TILE_LEFT_CENTER:
        return {x, y + h / 2.0f};
    case DIVAGridSpace::TILE_RIGHT_CENTER:
        return {x + w, y + h / 2.0f};
    case DIVAGridSpace::TILE_TOP_CENTER:
        return {x + w / 2.0f, y};
    case DIVAGridSpace::TILE_BOTTOM_CENTER:
        return {x + w / 2.0f, y + h};
    default:
        return {x + w / 2.0f, y + h / 2.0f};
    }
}

// Registers the type with DIVALuaObject as its base; the geometry starts from the field defaults:
// 1 by 1 cells, no cells, rectangular shape, no repeat.
DIVAGridSpace::DIVAGridSpace()
{
    DeclareTypeRecord<DIVAGridSpace, DIVALuaObject>(this);
}

// Converts a location by dividing it by the cell size first; the offsets are not subtracted here.
GridCell DIVAGridSpace::LocToCoord(float x, float y) const
{
    // A zero cell size makes these quotients infinite or NaN, which ToCell then saturates or turns
    // into 0.
    const float fx = x / cellWidth_;
    const float fy = y / cellHeight_;
    switch (shape_) {
    case RECT_SHAPE:
        return {ToCell(std::floor(fx)), ToCell(std::floor(fy))};
    case OBLIQUE_SHAPE: {
        const float c = std::floor(fx);
        const float r = std::floor(fy);
        // Each cell is split along its diagonal, and a point whose fractional y exceeds its
        // fractional x belongs to the column to the left. Example: fx 2.3 and fy 0.7 give c 2 and
        // r 0, and 0.7 > 0.3 gives column 1.
        const double column = fy - r > fx - c ? double(c) - 1.0 : double(c);
        return {ToCell(column), ToCell(r)};
    }
    case DIAMOND_SHAPE:
        // The last two arguments set the width of the cell's own span in u, and they differ
        // between the two staggered shapes.
        return StaggeredLocToCoord(fx, fy, 0.0f, 4.0f);
    case HEX_SHAPE:
        return StaggeredLocToCoord(fx, fy, 2.0f, 10.0f);
    // An unknown shape maps every location to cell (0, 0).
    default:
        return {};
    }
}

// A cell's diamond (or hexagon) spans u from a to b and two rows; the corners
// outside it belong to the neighbouring rows, whose columns shift by half.
GridCell DIVAGridSpace::StaggeredLocToCoord(float fx, float fy, float a, float b) const
{
    const float r = std::floor(fy);
    double left = -1.0;
    double right = 0.0;
    // Odd rows sit half a cell to the right, so the location is shifted back and the neighbouring
    // columns become c and c + 1 instead of c - 1 and c.
    if (IsOddRow(r)) {
        fx -= 0.5f;
        left = 0.0;
        right = 1.0;
    }
    const float c = std::floor(fx);
    // u runs from 0 to a + b across the cell, and v runs from -1 to 1 across the row band.
    const float u = (fx - c) * (a + b);
    const float v = (fy - r) * 2.0f - 1.0f;
    double column = c;
    double row = r;
    // Worked example on a diamond grid (a 0, b 4), even row: fx 0.1 and fy 0.1 give c 0, r 0, u
    // 0.4 and v -0.8. Since u < 1 and v < -0.4, the point falls to column -1, row -1.
    if (u < a + 1.0f) {
        if (v < 0.0f && v < a - u) {
            column += left;
            row -= 1.0;
        } else if (v >= 0.0f && v > u - a) {
            column += left;
            row += 1.0;
        }
    } else if (u > b - 1.0f) {
        if (v < 0.0f && v < u - b) {
            column += right;
            row -= 1.0;
        } else if (v >= 0.0f && v > b - u) {
            column += right;
            row += 1.0;
        }
    }
    // The result is neither wrapped nor clamped, so it may lie outside the grid.
    return {ToCell(column), ToCell(row)};
}

GridCell DIVAGridSpace::CellAddrToCoord(int32_t address) const
{
    // Returning early keeps both divisions below away from a zero width or height.
    if (!HasCells())
        return {};
    // Example with width 4 and height 3: address 13 gives row 3 and column 1, and the row then
    // wraps to 0. Address -1 gives row 0 and column -1, because division truncates toward zero.
    const int32_t row = address / width_;
    const int32_t column = address - row * width_;
    // Addresses inside the grid need no wrap of the row.
    return {column, address >= 0 && row < height_ ? row : row % height_};
}

GridCell DIVAGridSpace::WrapCoord(GridCell cell) const
{
    if (!HasCells())
        return {};
    // The C++ remainder takes the sign of the dividend, hence the fix-up that follows. With width
    // 4, x -1 gives -1 and then 3, and x 9 gives 1.
    int32_t x = cell.x % width_;
    int32_t y = cell.y % height_;
    return {x < 0 ? x + width_ : x, y < 0 ? y + height_ : y};
}

int64_t DIVAGridSpace::WrappedCellAddr(GridCell cell) const
{
    const GridCell wrapped = WrapCoord(cell);
    // Widened to 64 bits before multiplying; since the coordinates are wrapped, the result stays
    // below width times height.
    return int64_t(wrapped.x) + int64_t(wrapped.y) * width_;
}

// Used by GetCellRange on axes that do not repeat.
GridCell DIVAGridSpace::ClampCellX(GridCell cell) const
{
    cell.x = ClampCoord(cell.x, width_);
    return cell;
}

GridCell DIVAGridSpace::ClampCellY(GridCell cell) const
{
    cell.y = ClampCoord(cell.y, height_);
    return cell;
}

Point2D DIVAGridSpace::GetTileLoc(GridCell cell, uint32_t position) const
{
    // The offsets and the odd-row stagger shift are added here, so the tile's minimum corner is in
    // world space. GetTilePoint then picks the named point within the tile's size, not the cell's.
    const float x = float(cell.x) * cellWidth_ + xOffset_ + RowShift(cell.y);
    const float y = float(cell.y) * cellHeight_ + yOffset_;
    return GetTilePoint(x, y, tileWidth_, tileHeight_, position);
}

Rect2D DIVAGridSpace::GetFrame() const
{
    // The frame starts at the origin and ignores the offsets. Staggered shapes add half a cell on
    // the right for the shifted rows, and half a cell above and below.
    Rect2D frame{0.0f, float(width_) * cellWidth_, 0.0f, float(height_) * cellHeight_};
    if (IsStaggered()) {
        frame.xMax += cellWidth_ / 2.0f;
        frame.yMin = -cellHeight_ / 2.0f;
        frame.yMax += cellHeight_ / 2.0f;
    }
    return frame;
}

GridCellRange DIVAGridSpace::GetCellRange(const Rect2D& world, const Rect2D& pad) const
{
    if (!HasCells())
        return {};
    // Moved into grid space by removing the same offsets that GetTileLoc adds.
    Rect2D w{world.xMin - xOffset_, world.xMax - xOffset_, world.yMin - yOffset_, world.yMax - yOffset_};
    Order(w.xMin, w.xMax);
    Order(w.yMin, w.yMax);
    Rect2D p = pad;
    Order(p.xMin, p.xMax);
    Order(p.yMin, p.yMax);

    // The pad, measured in cells, widens the span. With pad x from -0.5 to 0.5 the pad terms
    // vanish, so world x from 10 to 30 with cell width 4 gives columns floor(2.5) = 2 to
    // floor(7.5) = 7.
    double minX = std::floor(w.xMin / cellWidth_ - (2.0f * p.xMax - 1.0f));
    double minY = std::floor(w.yMin / cellHeight_ - (2.0f * p.yMax - 1.0f));
    double maxX = std::floor(w.xMax / cellWidth_ - (2.0f * p.xMin + 1.0f));
    double maxY = std::floor(w.yMax / cellHeight_ - (2.0f * p.yMin + 1.0f));
    // Staggered rows reach half a cell into the neighbouring rows, and shifted rows reach right
    // into the next column, so one more row is taken on each side and one more column on the left.
    // Oblique tiles are about two cells wide, so their left neighbour is taken too.
    if (IsStaggered()) {
        minX -= 1.0;
        minY -= 1.0;
        maxY += 1.0;
    } else if (shape_ == OBLIQUE_SHAPE) {
        minX -= 1.0;
    }
    // Non-finite bounds come from a zero cell size or infinite input; an empty range is returned
    // instead of a saturated one.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return {};
    // A repeating axis is walked as it stands: it must fit the cell type.
    const bool repeatX = (repeat_ & REPEAT_X) != 0;
    const bool repeatY = (repeat_ & REPEAT_Y) != 0;
    if ((repeatX && (!FitsCell(minX) || !FitsCell(maxX))) || (repeatY && (!FitsCell(minY) || !FitsCell(maxY))))
        return {};

    // On axes that do not repeat, a saturated bound is pulled into the grid by the clamps below;
    // repeating axes keep their raw span for the caller to wrap.
    GridCellRange range{{ToCell(minX), ToCell(minY)}, {ToCell(maxX), ToCell(maxY)}};
    if (!repeatX) {
        range.min = ClampCellX(range.min);
        range.max = ClampCellX(range.max);
    }
    if (!repeatY) {
        range.min = ClampCellY(range.min);
        range.max = ClampCellY(range.max);
    }
    return range;
}

// The stagger shift counts twice in a cell's maximum x.
Rect2D DIVAGridSpace::GetCellRangeRect(GridCell a, GridCell b) const
{
    // Each cell's rect is in grid space, without the offsets.
    auto cellRect = [this](GridCell c) {
        const float s = RowShift(c.y);
        const float x = float(c.x) * cellWidth_;
        const float y = float(c.y) * cellHeight_;
        return Rect2D{x + s, x + 2.0f * s + cellWidth_, y, y + cellHeight_};
    };
    Rect2D rect = cellRect(a);
    const Rect2D other = cellRect(b);
    // Takes the union of the two cells' rects, so a and b may be given in either order.
    rect.xMin = std::min(rect.xMin, other.xMin);
    rect.xMax = std::max(rect.xMax, other.xMax);
    rect.yMin = std::min(rect.yMin, other.yMin);
    rect.yMax = std::max(rect.yMax, other.yMax);
    // Applies the same staggered padding as GetFrame.
    if (IsStaggered()) {
        rect.xMax += cellWidth_ / 2.0f;
        rect.yMin -= cellHeight_ / 2.0f;
        rect.yMax += cellHeight_ / 2.0f;
    }
    return rect;
}

void DIVAGridSpace::SetDimensions(int32_t width, int32_t height)
{
    // Negative sizes become 0, which HasCells treats as a grid with no cells.
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
}

void DIVAGridSpace::SetLayout(int32_t width, int32_t height, float cellWidth, float cellHeight, float xOffset,
                              float yOffset, float tileWidth, float tileHeight, uint32_t shape)
{
    // Every field is stored before OnResize, so an override sees the complete new layout.
    SetDimensions(width, height);
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    xOffset_ = xOffset;
    yOffset_ = yOffset;
    tileWidth_ = tileWidth;
    tileHeight_ = tileHeight;
    shape_ = shape;
    OnResize();
}

void DIVAGridSpace::SetSize(int32_t width, int32_t height, float cellWidth, float cellHeight, float xOffset,
                            float yOffset, float tileWidth, float tileHeight)
{
    // Keeps the current shape.
    SetLayout(width, height, cellWidth, cellHeight, xOffset, yOffset, tileWidth, tileHeight, shape_);
}

void DIVAGridSpace::InitRectGrid(int32_t width, int32_t height, float tileWidth, float tileHeight, float xGutter,
                                 float yGutter)
{
    // Cells are as large as tiles and the gutter is split evenly on both sides. Example: tile
    // width 32 with gutter 2 gives x offset 1 and a drawn tile 30 wide.
    SetLayout(width, height, tileWidth, tileHeight, xGutter / 2.0f, yGutter / 2.0f, tileWidth - xGutter,
              tileHeight - yGutter, RECT_SHAPE);
}

void DIVAGridSpace::InitObliqueGrid(int32_t width, int32_t height, float tileWidth, float tileHeight, float xGutter,
                                    float yGutter)
{
    // The drawn tile is twice the cell width less the gutter, so it reaches across the next
    // column.
    SetLayout(width, height, tileWidth, tileHeight, xGutter / 2.0f, yGutter / 2.0f, 2.0f * tileWidth - xGutter,
              tileHeight - yGutter, OBLIQUE_SHAPE);
}

// Rows are half a tile apart.
void DIVAGridSpace::InitDiamondGrid(int32_t width, int32_t height, float tileWidth, float tileHeight, float xGutter,
                                    float yGutter)
{
    // The quarter-tile y offset pulls tiles up. Example: tile height 32 with no gutter gives cell
    // height 16 and y offset -8.
    SetLayout(width, height, tileWidth, tileHeight / 2.0f, xGutter / 2.0f, yGutter / 2.0f - tileHeight / 4.0f,
              tileWidth - xGutter, tileHeight - yGutter, DIAMOND_SHAPE);
}

// A hexagon of radius r is 2r wide and sqrt(3) r high; a row's columns are 3r apart.
void DIVAGridSpace::InitHexGrid(int32_t width, int32_t height, float radius, float xGutter, float yGutter)
{
    // With d half the radius, e equals the hexagon height given above, so rows are half of it
    // apart and columns are 6d, that is 3r, apart. The x offset adds d, and the tile is 4d, that
    // is 2r, wide less the gutter.
    const float d = radius / 2.0f;
    const float e = d * 3.4641016f;
    SetLayout(width, height, 6.0f * d, e / 2.0f, xGutter / 2.0f + d, yGutter / 2.0f - e / 4.0f, 4.0f * d - xGutter,
              e - yGutter, HEX_SHAPE);
}

void DIVAGridSpace::ReadSerialized(LuaStackView& view, DIVADeserializer*)
{
    // Each field defaults to its current value, so a missing key leaves that field unchanged.
    xOffset_ = view.ReadFloatField("mXOff", xOffset_);
    yOffset_ = view.ReadFloatField("mYOff", yOffset_);
    cellWidth_ = view.ReadFloatField("mCellWidth", cellWidth_);
    cellHeight_ = view.ReadFloatField("mCellHeight", cellHeight_);
    tileWidth_ = view.ReadFloatField("mTileWidth", tileWidth_);
    tileHeight_ = view.ReadFloatField("mTileHeight", tileHeight_);
    // Goes through SetDimensions, so a negative stored size still becomes 0.
    SetDimensions(view.ReadInt32Field("mWidth", width_), view.ReadInt32Field("mHeight", height_));
    // The shape is taken as stored, without checking it against the known shapes.
    shape_ = view.ReadUInt32Field("mShape", shape_);
    repeat_ = view.ReadUInt32Field("mRepeat", repeat_);
}

void DIVAGridSpace::WriteSerialized(LuaStackView& view, DIVASerializer*)
{
    // Writes the same keys that ReadSerialized reads, so a written table reads back into the same
    // fields.
    view.WriteFieldFloat("mXOff", xOffset_);
    view.WriteFieldFloat("mYOff", yOffset_);
    view.WriteFieldFloat("mCellWidth", cellWidth_);
    view.WriteFieldFloat("mCellHeight", cellHeight_);
    view.WriteFieldFloat("mTileWidth", tileWidth_);
    view.WriteFieldFloat("mTileHeight", tileHeight_);
    view.WriteFieldInt("mWidth", width_);
    view.WriteFieldInt("mHeight", height_);
    view.WriteFieldUnsigned("mShape", shape_);
    view.WriteFieldUnsigned("mRepeat", repeat_);
}

// Script methods ------------------------------------------------------------------

GridCell DIVAGridSpace::ReadScriptCell(LuaStackView& view, int first)
{
    // Computed in double, so the minimum int32 less 1 saturates instead of overflowing. A missing
    // argument reads as 1 and becomes 0.
    return {ToCell(double(view.ReadInt32(first, 1)) - 1.0), ToCell(double(view.ReadInt32(first + 1, 1)) - 1.0)};
}

namespace {

int PushCell(lua_State* L, GridCell cell)
{
    // Adding 1 in double keeps the largest int32 coordinate from overflowing.
    lua_pushnumber(L, double(cell.x) + 1.0);
    lua_pushnumber(L, double(cell.y) + 1.0);
    return 2;
}

int PushPair(lua_State* L, float a, float b)
{
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    return 2;
}

// The 1-based address of the wrapped cell; 1 on a grid without cells.
int PushWrappedAddr(lua_State* L, const DIVAGridSpace& grid, GridCell cell)
{
    lua_pushnumber(L, double(grid.WrappedCellAddr(cell)) + 1.0);
    return 1;
}

// Width and height arrive as unsigned numbers and are kept as signed ones.
int32_t ReadDimension(LuaStackView& view, int index) { return int32_t(view.ReadUInt32(index, 0)); }

using InitGrid = void (DIVAGridSpace::*)(int32_t, int32_t, float, float, float, float);

// Shared body of the three six-argument Init script methods; the tile size defaults to 1 and the
// gutters to 0.
int InitFromScript(lua_State* L, InitGrid init)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    // Without a valid self nothing changes, and no value is returned to the script.
    if (self)
        (self->*init)(ReadDimension(view, 2), ReadDimension(view, 3), view.ReadFloat(4, 1.0f),
                      view.ReadFloat(5, 1.0f), view.ReadFloat(6, 0.0f), view.ReadFloat(7, 0.0f));
    return 0;
}

}  // namespace

int DIVAGridSpace::cellAddrToCoord(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UN");
    if (!self)
        return 0;
    // The unsigned subtraction turns a script address of 0 into -1 after the cast, and 1 into 0.
    return PushCell(L, self->CellAddrToCoord(int32_t(view.ReadUInt32(2, 1) - 1u)));
}

int DIVAGridSpace::getCellAddr(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    if (!self)
        return 0;
    // Coordinates outside the grid are wrapped, so a grid with cells always answers with an
    // address inside it.
    return PushWrappedAddr(L, *self, ReadScriptCell(view, 2));
}

int DIVAGridSpace::getCellSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "U");
    return self ? PushPair(L, self->cellWidth_, self->cellHeight_) : 0;
}

int DIVAGridSpace::getOffset(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "U");
    return self ? PushPair(L, self->xOffset_, self->yOffset_) : 0;
}

int DIVAGridSpace::getSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "U");
    if (!self)
        return 0;
    view.PushInt(self->width_);
    view.PushInt(self->height_);
    return 2;
}

int DIVAGridSpace::getTileLoc(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    if (!self)
        return 0;
    // The position argument defaults to TILE_CENTER.
    const Point2D p = self->GetTileLoc(ReadScriptCell(view, 2), view.ReadUInt32(4, TILE_CENTER));
    return PushPair(L, p.x, p.y);
}

int DIVAGridSpace::getTileSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "U");
    return self ? PushPair(L, self->tileWidth_, self->tileHeight_) : 0;
}

int DIVAGridSpace::initDiamondGrid(lua_State* L) { return InitFromScript(L, &DIVAGridSpace::InitDiamondGrid); }

int DIVAGridSpace::initHexGrid(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    // Reads five arguments: the radius defaults to 1 and both gutters to 0.
    if (self)
        self->InitHexGrid(ReadDimension(view, 2), ReadDimension(view, 3), view.ReadFloat(4, 1.0f),
                          view.ReadFloat(5, 0.0f), view.ReadFloat(6, 0.0f));
    return 0;
}

int DIVAGridSpace::initObliqueGrid(lua_State* L) { return InitFromScript(L, &DIVAGridSpace::InitObliqueGrid); }

int DIVAGridSpace::initRectGrid(lua_State* L) { return InitFromScript(L, &DIVAGridSpace::InitRectGrid); }

int DIVAGridSpace::locToCellAddr(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    if (!self)
        return 0;
    // The cell is wrapped before its address is taken.
    return PushWrappedAddr(L, *self, self->LocToCoord(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f)));
}

int DIVAGridSpace::locToCoord(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    if (!self)
        return 0;
    return PushCell(L, self->LocToCoord(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f)));
}

int DIVAGridSpace::setRepeat(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "U");
    if (self) {
        // With one argument, the y setting copies x; with no arguments, both axes repeat.
        const bool x = view.ReadBool(2, true);
        self->SetRepeat(x, view.ReadBool(3, x));
    }
    return 0;
}

int DIVAGridSpace::setShape(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "U");
    if (self)
        self->SetShape(view.ReadUInt32(2, RECT_SHAPE));
    return 0;
}

int DIVAGridSpace::setSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    if (!self)
        return 0;
    // Read first so that the tile size can default to the cell size.
    const float cellWidth = view.ReadFloat(4, 1.0f);
    const float cellHeight = view.ReadFloat(5, 1.0f);
    self->SetSize(ReadDimension(view, 2), ReadDimension(view, 3), cellWidth, cellHeight, view.ReadFloat(6, 0.0f),
                  view.ReadFloat(7, 0.0f), view.ReadFloat(8, cellWidth), view.ReadFloat(9, cellHeight));
    return 0;
}

int DIVAGridSpace::wrapCoord(lua_State* L)
{
    LuaStackView view(L);
    DIVAGridSpace* self = ScriptSelf<DIVAGridSpace>(view, "UNN");
    if (!self)
        return 0;
    return PushCell(L, self->WrapCoord(ReadScriptCell(view, 2)));
}

void DIVAGridSpace::PublishScriptConstants(LuaStackView& view)
{
    // Exposes the shape, tile position and tile flag values to scripts under the same names.
    PublishConstants(view, {
                               {"TILE_X_FLIP", TILE_X_FLIP},
                               {"TILE_Y_FLIP", TILE_Y_FLIP},
                               {"TILE_XY_FLIP", TILE_XY_FLIP},
                               {"TILE_HIDE", TILE_HIDE},
                               {"TILE_LEFT_TOP", TILE_LEFT_TOP},
                               {"TILE_RIGHT_TOP", TILE_RIGHT_TOP},
                               {"TILE_LEFT_BOTTOM", TILE_LEFT_BOTTOM},
                               {"TILE_RIGHT_BOTTOM", TILE_RIGHT_BOTTOM},
                               {"TILE_LEFT_CENTER", TILE_LEFT_CENTER},
                               {"TILE_RIGHT_CENTER", TILE_RIGHT_CENTER},
                               {"TILE_TOP_CENTER", TILE_TOP_CENTER},
                               {"TILE_BOTTOM_CENTER", TILE_BOTTOM_CENTER},
                               {"TILE_CENTER", TILE_CENTER},
                               {"RECT_SHAPE", RECT_SHAPE},
                               {"DIAMOND_SHAPE", DIAMOND_SHAPE},
                               {"OBLIQUE_SHAPE", OBLIQUE_SHAPE},
                               {"HEX_SHAPE", HEX_SHAPE},
                           });
}

void DIVAGridSpace::RegisterScriptMethods(LuaStackView& view)
{
    // Static so the table outlives this call; the null pair marks its end.
    static const luaL_Reg methods[] = {
        {"cellAddrToCoord", &DIVAGridSpace::cellAddrToCoord},
        {"getCellAddr", &DIVAGridSpace::getCellAddr},
        {"getCellSize", &DIVAGridSpace::getCellSize},
        {"getOffset", &DIVAGridSpace::getOffset},
        {"getSize", &DIVAGridSpace::getSize},
        {"getTileLoc", &DIVAGridSpace::getTileLoc},
        {"getTileSize", &DIVAGridSpace::getTileSize},
        {"initDiamondGrid", &DIVAGridSpace::initDiamondGrid},
        {"initHexGrid", &DIVAGridSpace::initHexGrid},
        {"initObliqueGrid", &DIVAGridSpace::initObliqueGrid},
        {"initRectGrid", &DIVAGridSpace::initRectGrid},
        {"locToCellAddr", &DIVAGridSpace::locToCellAddr},
        {"locToCoord", &DIVAGridSpace::locToCoord},
        {"setRepeat", &DIVAGridSpace::setRepeat},
        {"setShape", &DIVAGridSpace::setShape},
        {"setSize", &DIVAGridSpace::setSize},
        {"wrapCoord", &DIVAGridSpace::wrapCoord},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register adds the functions to the table on top of the stack.
    luaL_register(view.State(), nullptr, methods);
}
