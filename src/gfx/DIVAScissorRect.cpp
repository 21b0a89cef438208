/*
 * Projects a scissor rectangle to window coordinates, clips it by its chain of parent rectangles,
 * and exposes the rectangle and its parent to scripts. ProjectOwnRect maps the four local corners
 * through the node's local-to-world transform and the caller's world-to-window matrix, then
 * applies the perspective divide. ComputeDeviceRect gathers the parent chain and clamps each
 * projection into the one above it, starting from the root. SetParentRect keeps that chain
 * acyclic, which is what lets the walk end.
 */
#include "gfx/DIVAScissorRect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A rectangle can serve as a clamp bound only when all four edges are finite; NaN and infinities
// both fail.
bool IsFinite(const Rect2D& r)
{
    return std::isfinite(r.xMin) && std::isfinite(r.xMax) && std::isfinite(r.yMin) && std::isfinite(r.yMax);
}

}  // namespace

DIVAScissorRect::DIVAScissorRect()
{
    DeclareTypeRecord<DIVAScissorRect, DIVATransform>(this);
}

Rect2D DIVAScissorRect::ProjectOwnRect(const Matrix4x4& worldToWindow) const
{
    Matrix4x4 localToWorld;
    localToWorld.FromAffine3D(LocalToWorld());
    Matrix4x4 toWindow;
    // The full transform is worldToWindow * localToWorld, so a corner is placed first in the world
    // and then in the window.
    Matrix4x4::MultiplyInto(worldToWindow, localToWorld, toWindow);
    // The corners go round the rectangle as homogeneous points with z 0 and w 1. Since min and max
    // are taken afterwards, an unsorted rect_ still yields xMin <= xMax; with an identity
    // transform, xMin 10 and xMax 2 come out as 2 and 10.
    float corners[4][4] = {
        {rect_.xMin, rect_.yMin, 0.0f, 1.0f},
        {rect_.xMin, rect_.yMax, 0.0f, 1.0f},
        {rect_.xMax, rect_.yMax, 0.0f, 1.0f},
        {rect_.xMax, rect_.yMin, 0.0f, 1.0f},
    };
    toWindow.TransformVec4(corners);
    Rect2D out;
    for (int i = 0; i < 4; ++i) {
        // This is the perspective divide: a corner of (4, 6, 0, 2) lands at (2, 3), and a w of 0
        // gives an infinity or NaN that is caught just below.
        const float x = corners[i][0] / corners[i][3];
        const float y = corners[i][1] / corners[i][3];
        // min and max would drop a NaN depending on the operand order.
        if (!std::isfinite(x) || !std::isfinite(y))
            return Rect2D{kNaN, kNaN, kNaN, kNaN};
        // The first corner seeds all four bounds, and each later corner can only widen them.
        out.xMin = i == 0 ? x : std::min(out.xMin, x);
        out.xMax = i == 0 ? x : std::max(out.xMax, x);
        out.yMin = i == 0 ? y : std::min(out.yMin, y);
        out.yMax = i == 0 ? y : std::max(out.yMax, y);
    }
    return out;
}

// The recursion through the parents, unrolled: from the root down, each
// rectangle is clamped into its parent's result.
Rect2D DIVAScissorRect::ComputeDeviceRect(const Matrix4x4& worldToWindow) const
{
    // The chain runs from this rectangle up to the root and ends because SetParentRect refuses any
    // parent that would close a loop.
    std::vector<const DIVAScissorRect*> chain;
    for (const DIVAScissorRect* r = this; r; r = r->parent_.Get())
        chain.push_back(r);
    // chain.back() is the root, which nothing clamps; chain is never empty because it starts with
    // this.
    Rect2D result = chain.back()->ProjectOwnRect(worldToWindow);
    // The walk goes back down towards this rectangle, chain.front(), which is projected last. With
    // root R and child C, C's projection is clamped into R's.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        const Rect2D parent = result;
        result = (*it)->ProjectOwnRect(worldToWindow);
        // Any non-finite step ends the walk with the all-NaN rectangle instead of clamping.
        if (!IsFinite(parent) || !IsFinite(result))
            return Rect2D{kNaN, kNaN, kNaN, kNaN};
        result.ClampInto(parent);
    }
    return result;
}

bool DIVAScissorRect::SetParentRect(DIVAScissorRect* parent)
{
    // This climbs from the proposed parent to its root; meeting this rectangle means the parent is
    // this one or lies below it. A null parent skips the loop and detaches the rectangle.
    for (const DIVAScissorRect* r = parent; r; r = r->parent_.Get()) {
        if (r == this)
            return false;
    }
    parent_.Set(parent);
    return true;
}

// Script methods ------------------------------------------------------------------

int DIVAScissorRect::getRect(lua_State* L)
{
    LuaStackView view(L);
    DIVAScissorRect* self = ScriptSelf<DIVAScissorRect>(view, "U");
    // When ScriptSelf yields no object, nothing is pushed and the call returns no values.
    if (!self)
        return 0;
    const Rect2D& r = self->rect_;
    // The values are pushed as x0, y0, x1, y1, the order setRect takes, so getRect's results can
    // be passed straight back.
    for (float v : {r.xMin, r.yMin, r.xMax, r.yMax})
        view.PushFloat(v);
    return 4;
}

int DIVAScissorRect::setRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAScissorRect* self = ScriptSelf<DIVAScissorRect>(view, "U"))
        self->SetRect(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                      view.ReadFloat(5, 0.0f));
    return 0;
}

int DIVAScissorRect::setScissorRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAScissorRect* self = ScriptSelf<DIVAScissorRect>(view, "U"))
        self->SetParentRect(view.GetObject<DIVAScissorRect>(2));
    return 0;
}

void DIVAScissorRect::RegisterScriptMethods(LuaStackView& view)
{
    // The transform's methods go in first, then these three are added to the same table on top of
    // the stack.
    DIVATransform::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getRect", &DIVAScissorRect::getRect},
        {"setRect", &DIVAScissorRect::setRect},
        {"setScissorRect", &DIVAScissorRect::setScissorRect},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
