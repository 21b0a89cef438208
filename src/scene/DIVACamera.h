#pragma once
// A transform that looks: its world-to-local matrix is a layer's view matrix,
// and with a viewport it gives a perspective or orthographic projection.

#include "scene/DIVATransform.h"

class DIVAViewport;

class DIVACamera : public DIVATransform {
    DIVA_FACTORY_CLASS(DIVACamera)

    DIVACamera();

    // The viewport's rotation, then the camera's projection at the viewport's
    // scale, then the viewport's offset.
    Matrix4x4 GetProjectionMatrix(const DIVAViewport& viewport) const;
    // The camera's rotation without scale or position.
    Matrix4x4 GetBillboardMatrix() const;
    // The distance at which the width fills the field of view.
    float GetFocalLength(float width) const;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getFarPlane(lua_State* L);
    static int getFieldOfView(lua_State* L);
    static int getFocalLength(lua_State* L);
    static int getNearPlane(lua_State* L);
    static int setFarPlane(lua_State* L);
    static int setFieldOfView(lua_State* L);
    static int setNearPlane(lua_State* L);
    static int setOrtho(lua_State* L);

    float fieldOfView = 60.0f;  // degrees, horizontal
    float nearPlane = 1.0f;
    float farPlane = 10000.0f;
    bool ortho = false;
};
