#pragma once
// The quad records of the quad, tile and patch decks and what they share:
// the rect-to-quad mapping, transforming corners, bounds, and emitting a
// quad into the graphics device's batch.
//
// A rectangle's corners go top left, top right, bottom right, bottom left
// with y growing upwards: 0 = (xMin, yMax), 1 = (xMax, yMax), 2 = (xMax, yMin),
// 3 = (xMin, yMin).

#include "core/DIVALogMgr.h"
#include "core/ScriptBinding.h"
#include "util/AffineMatrix.h"
#include "util/AxisAlignedBox.h"

struct Quad2D {
    float points[4][2] = {};

    void Set(const float (&values)[8]);
    // Corners 0-3 = (x0, y1), (x1, y1), (x1, y0), (x0, y0); nothing is ordered.
    void SetRect(float x0, float y0, float x1, float y1);
    // (x, y) becomes (x m0 + y m3 + m9, x m1 + y m4 + m10).
    void Transform(const AffineMatrix& m);
    void GrowBox(AxisAlignedBox& box) const;
    // The smallest box holding the corners, z from 0 to 0.
    AxisAlignedBox Bounds() const;
};

// Corner positions in model space and the texture coordinates of the same corners.
struct QuadPair {
    Quad2D quad;
    Quad2D uv;

    // A unit square centred on the origin showing the whole texture upright.
    static QuadPair Default();
};

// Binds the quad vertex layout and triangles, with world, view and
// projection applied on the CPU.
void PrepareQuadDrawing();
// Corner k goes to (x_k xScale + x, y_k yScale + y, z). The stored UVs are
// left alone (the device transforms what it is given in place).
void EmitQuad(const Quad2D& quad, const Quad2D& uv, float x, float y, float z, float xScale, float yScale);

// The script arguments of the quad setters: eight numbers (four corners) or
// four (a rectangle) from `first` on.
Quad2D ReadQuadArgs(LuaStackView& view, int first);
Quad2D ReadRectArgs(LuaStackView& view, int first);
// The local-to-world matrix of the DIVATransform at `index`, brought up to
// date first; null (having logged a wrong class) when there is none.
const AffineMatrix* ReadTransformArg(LuaStackView& view, int index);

// The script setters of the quad decks. `setQuad` and friends address one of
// `count` entries by the 1-based index in argument 2, followed by eight
// numbers (a quad) or four (a rectangle); a missing entry logs "nothing
// reserved" or the out-of-range message and changes nothing.
template <class T>
int SetIndexedQuad(lua_State* L, const char* signature, uint32_t (T::*count)() const,
                   void (T::*set)(uint32_t, const Quad2D&), bool rect)
{
    LuaStackView view(L);
    T* self = ScriptSelf<T>(view, signature);
    if (!self)
        return 0;
    const uint32_t entry = view.ReadUInt32(2, 1) - 1;
    if (VerifyIndexInRange(entry, (self->*count)(), L))
        (self->*set)(entry, rect ? ReadRectArgs(view, 3) : ReadQuadArgs(view, 3));
    return 0;
}

// `transform` and `transformUV`: the DIVATransform in argument 2 applied by `apply`.
template <class T>
int ApplyTransformArg(lua_State* L, void (T::*apply)(const AffineMatrix&))
{
    LuaStackView view(L);
    T* self = ScriptSelf<T>(view, "UU");
    if (const AffineMatrix* m = self ? ReadTransformArg(view, 2) : nullptr)
        (self->*apply)(*m);
    return 0;
}
