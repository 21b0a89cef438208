#pragma once
// A rectangle placed in the scene like any transform, that props draw
// clipped to: projected to the window when a prop draws, and clamped into
// the window rectangle of its parent scissor rectangle, if any.
//
// Invariant: the parents form a chain without cycles (a parent that would
// close one is refused), so every projection ends.

#include "core/RetainedRef.h"
#include "scene/DIVATransform.h"
#include "util/Matrix4x4.h"
#include "util/Rect2D.h"

class DIVAScissorRect : public DIVATransform {
    DIVA_FACTORY_CLASS(DIVAScissorRect)

    DIVAScissorRect();

    // The window rectangle (x0 <= x1, y0 <= y1) of the rectangle's projection
    // through local to world, then `worldToWindow`, with the perspective
    // divide. A corner that projects to no finite point makes every value NaN,
    // and so does such a parent.
    Rect2D ComputeDeviceRect(const Matrix4x4& worldToWindow) const;

    // Stored as given, unsorted.
    void SetRect(float x0, float y0, float x1, float y1) { rect_ = Rect2D{x0, x1, y0, y1}; }
    const Rect2D& GetRect() const { return rect_; }
    // Holds the new parent and releases the old one; false, changing nothing,
    // when the parent is this rectangle or one of its descendants.
    bool SetParentRect(DIVAScissorRect* parent);
    DIVAScissorRect* ParentRect() const { return parent_.Get(); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getRect(lua_State* L);
    static int setRect(lua_State* L);
    static int setScissorRect(lua_State* L);

private:
    // This rectangle's own projection, without its parents.
    Rect2D ProjectOwnRect(const Matrix4x4& worldToWindow) const;

    Rect2D rect_;
    RetainedRef<DIVAScissorRect> parent_{*this};
};
