/*
 * Builds the viewport's matrices on demand from its rectangle, scale, offset and rotation fields,
 * and binds five script methods that only store new values in those fields. GetScale feeds both
 * projection directions, so they always agree on the world-to-pixel ratio. The window-to-world
 * matrix chains the inverse of the normalised-to-window mapping, the inverse projection and the
 * inverse of the caller's view matrix. A setter's change is seen by the next matrix request.
 */
#include "scene/DIVAViewport.h"

#include <cmath>

namespace {

// Multiplies degrees into radians (pi / 180).
constexpr float kDegreesToRadians = 0.017453292f;

Matrix4x4 Translation(float x, float y)
{
    Matrix4x4 translate;
    translate.MakeTranslation2D(x, y);
    return translate;
}

Matrix4x4 Scaling(float x, float y, float z)
{
    Matrix4x4 scale;
    scale.m[0] = x;
    scale.m[5] = y;
    scale.m[10] = z;
    scale.m[15] = 1.0f;
    return scale;
}

}  // namespace

DIVAViewport::DIVAViewport()
{
    DeclareTypeRecord<DIVAViewport, DIVALuaObject>(this);
}

// With both axes set, each axis gets its own pixels-per-unit ratio. With one set, that ratio
// serves both axes. Example: an 800 x 600 rectangle with only xScale 400 gives sx = sy = 800 / 400
// = 2 pixels per world unit. With neither set, both are 1.
void DIVAViewport::GetScale(float& sx, float& sy) const
{
    float w = Width();
    float h = Height();
    if (xScaleSet && yScaleSet) {
        sx = w / xScale;
        sy = h / yScale;
    } else if (xScaleSet) {
        sx = sy = w / xScale;
    } else if (yScaleSet) {
        sx = sy = h / yScale;
    } else {
        sx = sy = 1.0f;
    }
}

// fabs keeps the size positive when a rectangle is given with right below left or bottom above
// top.
float DIVAViewport::Width() const { return std::fabs(xMax - xMin); }
float DIVAViewport::Height() const { return std::fabs(yMax - yMin); }

Matrix4x4 DIVAViewport::GetProjectionMatrix() const
{
    float sx, sy;
    GetScale(sx, sy);
    // The rotation is negated here and left positive in the inverse, so the two cancel.
    Matrix4x4 rotate = Matrix4x4::MakeRotationZ(rotation * -kDegreesToRadians);
    // The z factor of -1 flips depth. Example: width 800 and sx 2 give an x factor of 2 / 800 * 2
    // = 0.005, so world x 200 lands at 1.0, the right edge.
    Matrix4x4 scale = Scaling(2.0f / Width() * sx, 2.0f / Height() * sy, -1.0f);
    // Because the offset comes last, it is measured in normalised units, not world units.
    return rotate.Then(scale).Then(Translation(offsetX, offsetY));
}

Matrix4x4 DIVAViewport::GetInvProjectionMatrix() const
{
    float sx, sy;
    GetScale(sx, sy);
    // Each factor is the reciprocal of the projection's, and -1 is its own inverse. The steps run
    // in reverse: the offset is removed first, then the scale, then the rotation is undone.
    Matrix4x4 scale = Scaling(1.0f / (2.0f / Width() * sx), 1.0f / (2.0f / Height() * sy), -1.0f);
    Matrix4x4 rotate = Matrix4x4::MakeRotationZ(rotation * kDegreesToRadians);
    return Translation(-offsetX, -offsetY).Then(scale).Then(rotate);
}

Matrix4x4 DIVAViewport::GetNormToWndMatrix() const
{
    // Maps -1..1 onto the rectangle. The negative y factor sends normalised y = 1 to yMin, the top
    // row.
    float hw = Width() / 2.0f;
    float hh = Height() / 2.0f;
    return Scaling(hw, -hh, 1.0f).Then(Translation(xMin + hw, yMin + hh));
}

Matrix4x4 DIVAViewport::GetWndToWorldMatrix(const Matrix4x4& view) const
{
    float hw = Width() / 2.0f;
    float hh = Height() / 2.0f;
    // Undoes the normalised-to-window mapping. Example: for the rectangle 0, 0, 800, 600, pixel
    // (400, 300) becomes (0, 0).
    Matrix4x4 toNorm = Translation(-hw - xMin, -hh - yMin).Then(Scaling(1.0f / hw, -1.0f / hh, 1.0f));
    Matrix4x4 viewToWorld;
    // The view matrix is inverted so that the chain ends in world space.
    viewToWorld.InvertFrom(view);
    return toNorm.Then(GetInvProjectionMatrix()).Then(viewToWorld);
}

void DIVAViewport::SetRect(float left, float top, float right, float bottom)
{
    xMin = left;
    yMin = top;
    xMax = right;
    yMax = bottom;
}

void DIVAViewport::SetScale(float x, float y)
{
    xScale = x;
    // A zero turns that axis's scale off, so GetScale falls back to the other axis or to 1.
    xScaleSet = x != 0.0f;
    yScale = y;
    yScaleSet = y != 0.0f;
}

namespace {

DIVAViewport* Self(LuaStackView& view, const char* signature) { return ScriptSelf<DIVAViewport>(view, signature); }

// setScale and setSize check their arguments whether or not checking is on.
DIVAViewport* CheckedSelf(LuaStackView& view)
{
    // On a failed type check the method gets null and does nothing.
    if (!view.VerifyArgTypes(1, "UNN"))
        return nullptr;
    return view.GetObject<DIVAViewport>(1);
}

}  // namespace

int DIVAViewport::getRect(lua_State* L)
{
    LuaStackView view(L);
    DIVAViewport* self = Self(view, "U");
    if (!self)
        return 0;
    // Returns four results: left, top, right, bottom.
    for (float v : {self->xMin, self->yMin, self->xMax, self->yMax})
        view.PushFloat(v);
    return 4;
}

int DIVAViewport::setOffset(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAViewport* self = Self(view, "UNN")) {
        self->offsetX = view.ReadFloat(2, 0.0f);
        self->offsetY = view.ReadFloat(3, 0.0f);
    }
    return 0;
}

int DIVAViewport::setRotation(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAViewport* self = Self(view, "U"))
        self->rotation = view.ReadFloat(2, 0.0f);
    return 0;
}

int DIVAViewport::setScale(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAViewport* self = CheckedSelf(view))
        self->SetScale(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f));
    return 0;
}

int DIVAViewport::setSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAViewport* self = CheckedSelf(view);
    if (!self)
        return 0;
    // Four numbers give the whole rectangle. With only two, they are the width and height from the
    // origin: setSize(800, 600) gives the rectangle 0, 0, 800, 600.
    if (view.HasType(4, LUA_TNUMBER) && view.HasType(5, LUA_TNUMBER))
        self->SetRect(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                      view.ReadFloat(5, 0.0f));
    else
        self->SetRect(0.0f, 0.0f, view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f));
    return 0;
}

void DIVAViewport::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"getRect", &DIVAViewport::getRect},
        {"setOffset", &DIVAViewport::setOffset},
        {"setRotation", &DIVAViewport::setRotation},
        {"setScale", &DIVAViewport::setScale},
        {"setSize", &DIVAViewport::setSize},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register adds the functions to the table on top of the Lua
    // stack.
    luaL_register(view.State(), nullptr, methods);
}
