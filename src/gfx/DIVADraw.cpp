/*
 * Draws debug lines, outlines and fills by writing vertices straight into the graphics device's
 * batch, for C++ callers and for the Lua functions registered at the end. Each shape opens a
 * primitive with BeginPrimitives, emits every vertex as its position followed by the current draw
 * colour, and closes it with PrimitiveEnd. The Lua functions only read their arguments, with zero
 * or small defaults, and forward to the static drawers. Batch space is checked up front for
 * ellipses and animation curves, and vertex by vertex for point lists. Rays are clipped in
 * normalised device coordinates and mapped back before drawing.
 */
#include "gfx/DIVADraw.h"

#include <cmath>

#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/VertexFormatPresets.h"
#include "sim/DIVAAnimCurve.h"
#include "util/Matrix4x4.h"

namespace {

DIVAGfxDevice* Device() { return Registry<DIVAGfxDevice>(); }

void EmitVertex(DIVAGfxDevice& device, float x, float y, float z)
{
    device.EmitVertexPosition(x, y, z);
    device.EmitDrawColor();
}

void DrawEllipse(uint32_t type, uint32_t steps, float x, float y, float xRadius, float yRadius)
{
    DIVAGfxDevice& device = *Device();
    // Refuses the whole ellipse when steps vertices of kVertexBytes each would not fit, so no
    // partial loop or fan is ever begun.
    if (!device.AcceptsPrimitive(steps, DIVADraw::kVertexBytes))
        return;
    // The steps divide 6.2831855 radians evenly; with steps 4 each step is about 1.5708.
    const float step = 6.2831855f / float(steps);
    device.BeginPrimitives(type);
    for (uint32_t i = 0; i < steps; ++i) {
        // Starting at angle 3.1415927 puts the first point at (x, y - yRadius). With steps 4 the
        // next points are (x - xRadius, y), (x, y + yRadius) and (x + xRadius, y).
        const float angle = 3.1415927f + float(i) * step;
        EmitVertex(device, x + xRadius * std::sin(angle), y + yRadius * std::cos(angle), 0.0f);
    }
    device.PrimitiveEnd();
}

// A number, or a string that converts to one; anything else is 0.
float PointValue(lua_State* L, int index) { return float(lua_tonumber(L, index)); }

// The points (x, y) of the clipped line in normalised device coordinates;
// false when the line misses the square -1 .. 1.
bool ClipLineToView(float px, float py, float dx, float dy, float out[2][2])
{
    auto inside = [](float v) { return v >= -1.0f && v <= 1.0f; };
    // A zero direction defines no line, so nothing is drawn.
    if (dx == 0.0f && dy == 0.0f)
        return false;
    // A horizontal line crosses the whole view when its y lies inside the square; the vertical
    // case below mirrors it.
    if (dy == 0.0f) {
        if (!inside(py))
            return false;
        out[0][0] = -1.0f, out[0][1] = py, out[1][0] = 1.0f, out[1][1] = py;
        return true;
    }
    if (dx == 0.0f) {
        if (!inside(px))
            return false;
        out[0][0] = px, out[0][1] = -1.0f, out[1][0] = px, out[1][1] = 1.0f;
        return true;
    }
    // Otherwise the line is intersected with the edges x = -1 and x = 1, then y = -1 and y = 1,
    // and the first two hits inside the square are kept. For point (0, 0.5) and direction (1, 1):
    // x = -1 gives y = -0.5, a hit; x = 1 gives y = 1.5, a miss; y = -1 gives x = -1.5, a miss; y
    // = 1 gives x = 0.5, the second hit.
    int found = 0;
    for (float edge : {-1.0f, 1.0f}) {
        const float y = py + (edge - px) * dy / dx;
        if (found < 2 && inside(y))
            out[found][0] = edge, out[found][1] = y, ++found;
    }
    for (float edge : {-1.0f, 1.0f}) {
        const float x = px + (edge - py) * dx / dy;
        if (found < 2 && inside(x))
            out[found][0] = x, out[found][1] = edge, ++found;
    }
    // Fewer than two hits means the line passes outside the square.
    return found == 2;
}

using EllipseDraw = void (*)(uint32_t steps, float x, float y, float xRadius, float yRadius);

// A circle's arguments are x, y, radius and steps; an ellipse's x, y, the
// two radii and steps. Steps default to 64.
int DrawEllipseArgs(lua_State* L, bool circle, EllipseDraw draw)
{
    LuaStackView view(L);
    const float xRadius = view.ReadFloat(3, 0.0f);
    const float yRadius = circle ? xRadius : view.ReadFloat(4, 0.0f);
    draw(view.ReadUInt32(circle ? 4 : 5, 64), view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), xRadius, yRadius);
    return 0;
}

}  // namespace

DIVADraw::DIVADraw()
{
    DeclareTypeRecord<DIVADraw, DIVALuaObject>(this);
}

void DIVADraw::PrepareLineState()
{
    DIVAGfxDevice& device = *Device();
    device.UnbindTextures();
    device.UseBuiltinShader(LINE_SHADER);
    device.UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_COLOR),
                           VertexSource::FromMemory(device.Batch()));
}

void DIVADraw::DrawLine3D(const Vec3& a, const Vec3& b)
{
    DIVAGfxDevice& device = *Device();
    device.BeginPrimitives(GL_LINES);
    EmitVertex(device, a.x, a.y, a.z);
    EmitVertex(device, b.x, b.y, b.z);
    device.PrimitiveEnd();
}

void DIVADraw::DrawBoxEdges(const AxisAlignedBox& box)
{
    const Vec3& lo = box.min;
    const Vec3& hi = box.max;
    // The four edges along each axis, from the corners of the face at its minimum.
    const Vec3 corners[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
    };
    // Corners 0 to 3 lie on the min-z face and 4 to 7 repeat them on the max-z face. The first
    // eight pairs therefore close those two faces, and the last four join corner k to corner k +
    // 4.
    static const int kEdges[12][2] = {
        {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
    };
    for (const auto& edge : kEdges)
        DrawLine3D(corners[edge[0]], corners[edge[1]]);
}

void DIVADraw::DrawRectOutline(float x0, float y0, float x1, float y1)
{
    DIVAGfxDevice& device = *Device();
    device.BeginPrimitives(GL_LINE_LOOP);
    EmitVertex(device, x0, y0, 0.0f);
    EmitVertex(device, x1, y0, 0.0f);
    EmitVertex(device, x1, y1, 0.0f);
    EmitVertex(device, x0, y1, 0.0f);
    device.PrimitiveEnd();
}

void DIVADraw::FillRect(float x0, float y0, float x1, float y1)
{
    DIVAGfxDevice& device = *Device();
    // A strip takes the corners in zigzag order, the y0 pair then the y1 pair, so its two
    // triangles share the diagonal from (x1, y0) to (x0, y1).
    device.BeginPrimitives(GL_TRIANGLE_STRIP);
    EmitVertex(device, x0, y0, 0.0f);
    EmitVertex(device, x1, y0, 0.0f);
    EmitVertex(device, x0, y1, 0.0f);
    EmitVertex(device, x1, y1, 0.0f);
    device.PrimitiveEnd();
}

void DIVADraw::DrawEllipseOutline(uint32_t steps, float x, float y, float xRadius, float yRadius)
{
    DrawEllipse(GL_LINE_LOOP, steps, x, y, xRadius, yRadius);
}

void DIVADraw::FillEllipse(uint32_t steps, float x, float y, float xRadius, float yRadius)
{
    DrawEllipse(GL_TRIANGLE_FAN, steps, x, y, xRadius, yRadius);
}

void DIVADraw::DrawRay(float x, float y, float dx, float dy)
{
    DIVAGfxDevice& device = *Device();
    Matrix4x4 toView;
    // toView takes world x, y to normalised device coordinates. fromView is its inverse and brings
    // the clipped ends back.
    Matrix4x4::MultiplyInto(device.vertexMatrices[MATRIX_PROJECTION], device.vertexMatrices[MATRIX_VIEW], toView);
    Matrix4x4 fromView;
    fromView.InvertFrom(toView);
    const float* m = toView.m;
    float ends[2][2];
    // Only the x and y rows are used, with z taken as 0. The point gets the translation terms
    // m[12] and m[13] and the direction does not, since a shift leaves a direction unchanged.
    if (!ClipLineToView(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], dx * m[0] + dy * m[4],
                        dx * m[1] + dy * m[5], ends))
        return;
    // Both clipped ends lie on the edge of the view square, so the drawn segment spans the whole
    // visible part of the line.
    const float* n = fromView.m;
    Vec3 points[2];
    for (int k = 0; k < 2; ++k)
        points[k] = {ends[k][0] * n[0] + ends[k][1] * n[4] + n[12], ends[k][0] * n[1] + ends[k][1] * n[5] + n[13],
                     0.0f};
    DrawLine3D(points[0], points[1]);
}

void DIVADraw::DrawPointList(LuaStackView& view, uint32_t primitiveType)
{
    DIVAGfxDevice& device = *Device();
    lua_State* L = view.State();
    const int top = view.Top();
    device.BeginPrimitives(primitiveType);
    // Stops writing once the batch refused a vertex: the primitive is then
    // dropped whole at its end.
    auto vertex = [&](float x, float y) {
        const uint32_t before = device.BatchBytes();
        EmitVertex(device, x, y, 0.0f);
        return device.BatchBytes() != before;
    };
    // Without a trailing table the arguments are read as x, y pairs. An odd last argument is
    // dropped, so five arguments give two points, and the loop stops at the first refused vertex.
    if (top == 0 || lua_type(L, top) != LUA_TTABLE) {
        for (int k = 1; k + 1 <= top && vertex(PointValue(L, k), PointValue(L, k + 1)); k += 2) {
        }
    } else if (lua_type(L, 1) == LUA_TTABLE) {
        bool haveX = false, fits = true;
        float x = 0.0f;
        // lua_next walks argument 1 in its own order and leaves the key and the value on the
        // stack. Popping only the value keeps the key for the next step.
        lua_pushnil(L);
        while (lua_next(L, 1) != 0) {
            const float value = PointValue(L, -1);
            lua_pop(L, 1);
            if (!haveX)
                x = value;
            else if (fits)
                fits = vertex(x, value);
            // Values alternate as x and y, so a table with an odd count leaves its last value
            // unused.
            haveX = !haveX;
        }
    }
    device.PrimitiveEnd();
}

// Script class functions ----------------------------------------------------------

int DIVADraw::drawAnimCurve(lua_State* L)
{
    LuaStackView view(L);
    // A first argument that is not an animation curve gives null, and nothing is drawn.
    DIVAAnimCurve* curve = view.GetObject<DIVAAnimCurve>(1);
    const uint32_t resolution = view.ReadUInt32(2, 1);
    // The strip has resolution + 1 points: a longer one is refused before
    // any is computed.
    if (curve && Device()->AcceptsPrimitive(uint64_t(resolution) + 1, kVertexBytes))
        curve->DrawLineStrip(resolution);
    return 0;
}

int DIVADraw::drawBoxOutline(lua_State* L)
{
    LuaStackView view(L);
    AxisAlignedBox box;
    box.min = {view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f)};
    // Each maximum defaults to the minimum on its axis, so three arguments outline a box collapsed
    // to one point.
    box.max = {view.ReadFloat(4, box.min.x), view.ReadFloat(5, box.min.y), view.ReadFloat(6, box.min.z)};
    DrawBoxEdges(box);
    return 0;
}

int DIVADraw::drawCircle(lua_State* L) { return DrawEllipseArgs(L, true, &DrawEllipseOutline); }

int DIVADraw::drawEllipse(lua_State* L) { return DrawEllipseArgs(L, false, &DrawEllipseOutline); }

int DIVADraw::drawLine(lua_State* L)
{
    LuaStackView view(L);
    DrawPointList(view, GL_LINE_STRIP);
    return 0;
}

int DIVADraw::drawPoints(lua_State* L)
{
    LuaStackView view(L);
    DrawPointList(view, GL_POINTS);
    return 0;
}

int DIVADraw::drawRay(lua_State* L)
{
    LuaStackView view(L);
    DrawRay(view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f));
    return 0;
}

int DIVADraw::drawRect(lua_State* L)
{
    LuaStackView view(L);
    DrawRectOutline(view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f),
                    view.ReadFloat(4, 0.0f));
    return 0;
}

int DIVADraw::fillCircle(lua_State* L) { return DrawEllipseArgs(L, true, &FillEllipse); }

int DIVADraw::fillEllipse(lua_State* L) { return DrawEllipseArgs(L, false, &FillEllipse); }

int DIVADraw::fillFan(lua_State* L)
{
    LuaStackView view(L);
    DrawPointList(view, GL_TRIANGLE_FAN);
    return 0;
}

int DIVADraw::fillRect(lua_State* L)
{
    LuaStackView view(L);
    FillRect(view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f));
    return 0;
}

void DIVADraw::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"drawAnimCurve", &DIVADraw::drawAnimCurve},
        {"drawBoxOutline", &DIVADraw::drawBoxOutline},
        {"drawCircle", &DIVADraw::drawCircle},
        {"drawEllipse", &DIVADraw::drawEllipse},
        {"drawLine", &DIVADraw::drawLine},
        {"drawPoints", &DIVADraw::drawPoints},
        {"drawRay", &DIVADraw::drawRay},
        {"drawRect", &DIVADraw::drawRect},
        {"fillCircle", &DIVADraw::fillCircle},
        {"fillEllipse", &DIVADraw::fillEllipse},
        {"fillFan", &DIVADraw::fillFan},
        {"fillRect", &DIVADraw::fillRect},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register adds the functions to the table on top of the stack.
    luaL_register(view.State(), nullptr, functions);
}
