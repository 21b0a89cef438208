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
    // Rotate, then scale, then offset.
    Matrix4x4 GetProjectionMatrix() const;

    float xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool xScaleSet = true;
    bool yScaleSet = true;
    float xScale = 1, yScale = 1;
    float offsetX = 0, offsetY = 0;
    float rotation = 0;  // degrees
};
