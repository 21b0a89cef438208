/*
 * Builds the matrices a camera transform hands to rendering: a projection from its lens fields and
 * a viewport, a rotation-only billboard from its world matrix, and a focal length for a given
 * width. The lens fields are plain members that the script getters and setters reach through
 * member pointers. Each setter falls back to the same default its field starts with when the
 * script gives no number, so a bare call restores that default.
 */
#include "scene/DIVACamera.h"

#include <cmath>

#include "scene/DIVAViewport.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

DIVACamera::DIVACamera()
{
    DeclareTypeRecord<DIVACamera, DIVATransform>(this);
}

Matrix4x4 DIVACamera::GetProjectionMatrix(const DIVAViewport& viewport) const
{
    float sx, sy;
    viewport.GetScale(sx, sy);
    float w = viewport.Width();
    float h = viewport.Height();
    Matrix4x4 lens;
    if (ortho) {
        // The ortho lens scales by 2 over the viewport size times the viewport scale, so w = 400
        // with sx = 1 gives an x factor of 0.005.
        lens.InitOrthographic(2.0f / w * sx, 2.0f / h * sy, nearPlane, farPlane);
    } else {
        // c is the cotangent of half the field of view: 60 degrees gives 1 / tan(30°) ≈ 1.732.
        float c = 1.0f / std::tan(fieldOfView * kDegreesToRadians * 0.5f);
        // The field of view is horizontal, so y gets c times the aspect w / h; for 800 x 600 that
        // is 1.732 * 1.333 ≈ 2.309.
        lens.InitPerspective(c * sx, c * (w / h) * sy, nearPlane, farPlane);
    }
    // The viewport's rotation in degrees becomes a z rotation of the opposite sign.
    Matrix4x4 rotate = Matrix4x4::MakeRotationZ(viewport.rotation * -kDegreesToRadians);
    Matrix4x4 offset;
    offset.MakeTranslation2D(viewport.offsetX, viewport.offsetY);
    // MultiplyInto(a, b) applies b first.
    Matrix4x4 projection;
    Matrix4x4::MultiplyInto(lens, rotate, projection);
    // The offset is applied after the lens and rotation, so it shifts the result in projected
    // space, not in world units.
    Matrix4x4::MultiplyInto(offset, projection, projection);
    return projection;
}

Matrix4x4 DIVACamera::GetBillboardMatrix() const
{
    Matrix4x4 billboard;
    billboard.FromAffine3D(LocalToWorld());
    // Divides each of the first three rows by its own length, which strips any scale from the
    // world matrix.
    for (int row = 0; row < 3; ++row) {
        float* axis = &billboard.m[row * 4];
        float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (int c = 0; c < 3; ++c)
            axis[c] /= length;
    }
    // Clears the translation entries, leaving only the rotation.
    billboard.m[12] = billboard.m[13] = billboard.m[14] = 0.0f;
    return billboard;
}

float DIVACamera::GetFocalLength(float width) const
{
    // Half the width over tan of half the field of view: width 100 at 60 degrees gives 50 / 0.577
    // ≈ 86.6.
    return width * 0.5f / std::tan(fieldOfView * kDegreesToRadians * 0.5f);
}

namespace {

// Resolves the script's first argument as this camera after checking the argument signature;
// callers treat null as no result.
DIVACamera* Self(LuaStackView& view, const char* signature = "U") { return ScriptSelf<DIVACamera>(view, signature); }

// Shared getter: pushes one float field and answers one result, or nothing when the receiver is
// not a camera.
int PushNumber(lua_State* L, float DIVACamera::*field)
{
    LuaStackView view(L);
    DIVACamera* self = Self(view);
    if (!self)
        return 0;
    view.PushFloat(self->*field);
    return 1;
}

// Shared setter: argument 2, or def when it is absent, goes into the field.
int StoreNumber(lua_State* L, float DIVACamera::*field, float def)
{
    LuaStackView view(L);
    if (DIVACamera* self = Self(view))
        self->*field = view.ReadFloat(2, def);
    return 0;
}

}  // namespace

int DIVACamera::getFarPlane(lua_State* L) { return PushNumber(L, &DIVACamera::farPlane); }
int DIVACamera::getFieldOfView(lua_State* L) { return PushNumber(L, &DIVACamera::fieldOfView); }

int DIVACamera::getFocalLength(lua_State* L)
{
    LuaStackView view(L);
    // The signature asks for a number after the receiver; the width read still defaults to 0.
    DIVACamera* self = Self(view, "UN");
    if (!self)
        return 0;
    view.PushFloat(self->GetFocalLength(view.ReadFloat(2, 0.0f)));
    return 1;
}

int DIVACamera::getNearPlane(lua_State* L) { return PushNumber(L, &DIVACamera::nearPlane); }
int DIVACamera::setFarPlane(lua_State* L) { return StoreNumber(L, &DIVACamera::farPlane, 10000.0f); }
int DIVACamera::setFieldOfView(lua_State* L) { return StoreNumber(L, &DIVACamera::fieldOfView, 60.0f); }
int DIVACamera::setNearPlane(lua_State* L) { return StoreNumber(L, &DIVACamera::nearPlane, 1.0f); }

int DIVACamera::setOrtho(lua_State* L)
{
    LuaStackView view(L);
    // A call without argument 2 turns ortho on.
    if (DIVACamera* self = Self(view))
        self->ortho = view.ReadBool(2, true);
    return 0;
}

void DIVACamera::RegisterScriptMethods(LuaStackView& view)
{
    // Registers the transform's methods first, then adds the camera's own into the same table.
    DIVATransform::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getFarPlane", &DIVACamera::getFarPlane},
        {"getFieldOfView", &DIVACamera::getFieldOfView},
        {"getFocalLength", &DIVACamera::getFocalLength},
        {"getNearPlane", &DIVACamera::getNearPlane},
        {"setFarPlane", &DIVACamera::setFarPlane},
        {"setFieldOfView", &DIVACamera::setFieldOfView},
        {"setNearPlane", &DIVACamera::setNearPlane},
        {"setOrtho", &DIVACamera::setOrtho},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
