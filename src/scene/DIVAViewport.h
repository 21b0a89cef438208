#pragma once
// A rectangle of the window, how many world units it shows, an offset and a
// rotation; it yields the projection from view space to normalised device
// coordinates. Nothing is cached: matrices come from the current fields.

#include "core/ScriptBinding.h"
#include "util/Matrix4x4.h"

class DIVAViewport : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAViewport)

    DIVAViewport();

    // World-to-pixel scale; a single scale keeps world units square.
    void GetScale(float& sx, float& sy) const;
    float Width() const;
    float Height() const;
    // Rotate, then scale, then offset.
    Matrix4x4 GetProjectionMatrix() const;
    Matrix4x4 GetInvProjectionMatrix() const;
    // Normalised device coordinates to window pixels, y growing downwards.
    Matrix4x4 GetNormToWndMatrix() const;
    // Window pixels to world for the given view matrix; ignores any camera
    // projection, so it is exact for orthographic views only.
    Matrix4x4 GetWndToWorldMatrix(const Matrix4x4& view) const;

    void SetRect(float left, float top, float right, float bottom);
    // A scale of 0 switches that axis's scale off.
    void SetScale(float x, float y);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getRect(lua_State* L);
    static int setOffset(lua_State* L);
    static int setRotation(lua_State* L);
    static int setScale(lua_State* L);
    static int setSize(lua_State* L);

    float xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool xScaleSet = true;
    bool yScaleSet = true;
    float xScale = 1, yScale = 1;
    float offsetX = 0, offsetY = 0;
    float rotation = 0;  // degrees
};
