#pragma once
// Lines, points, outlines and fills written straight into the device's batch
// in the current draw colour, with the matrices, shader and format the caller
// left set (PrepareLineState sets the usual ones). Each vertex is a position
// through the CPU transform and the packed colour: vertex preset 0.
//
// Segments accumulate in one GL_LINES batch; every loop, strip, fan and point
// list is drawn by a call of its own. One longer than the batch is refused.

#include <cstdint>

#include "core/ScriptBinding.h"
#include "util/AxisAlignedBox.h"
#include "util/Vec3.h"

class DIVADraw : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVADraw)

    // Position (four floats) and packed colour.
    static constexpr uint32_t kVertexBytes = 20;

    DIVADraw();

    // No texture, the line program (when programmable), preset 0 over the batch.
    static void PrepareLineState();
    static void DrawLine3D(const Vec3& a, const Vec3& b);
    static void DrawBoxEdges(const AxisAlignedBox& box);
    static void DrawRectOutline(float x0, float y0, float x1, float y1);
    static void FillRect(float x0, float y0, float x1, float y1);
    // `steps` points from (x, y - yRadius) round the ellipse.
    static void DrawEllipseOutline(uint32_t steps, float x, float y, float xRadius, float yRadius);
    static void FillEllipse(uint32_t steps, float x, float y, float xRadius, float yRadius);
    // The line through the point along the direction, clipped to the view.
    static void DrawRay(float x, float y, float dx, float dy);
    // Points of the script arguments as x, y pairs, or of the table that is
    // argument 1 when the last argument is a table; values that are not
    // numbers count as 0.
    static void DrawPointList(LuaStackView& view, uint32_t primitiveType);

    void PublishScriptConstants(LuaStackView& view) override;

    static int drawAnimCurve(lua_State* L);
    static int drawBoxOutline(lua_State* L);
    static int drawCircle(lua_State* L);
    static int drawEllipse(lua_State* L);
    static int drawLine(lua_State* L);
    static int drawPoints(lua_State* L);
    static int drawRay(lua_State* L);
    static int drawRect(lua_State* L);
    static int fillCircle(lua_State* L);
    static int fillEllipse(lua_State* L);
    static int fillFan(lua_State* L);
    static int fillRect(lua_State* L);
};
