#include "scene/DIVAViewport.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

DIVAViewport::DIVAViewport()
{
    DeclareTypeRecord<DIVAViewport, DIVALuaObject>(this);
}

void DIVAViewport::GetScale(float& sx, float& sy) const
{
    float w = std::fabs(xMax - xMin);
    float h = std::fabs(yMax - yMin);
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

Matrix4x4 DIVAViewport::GetProjectionMatrix() const
{
    float sx, sy;
    GetScale(sx, sy);
    float w = std::fabs(xMax - xMin);
    float h = std::fabs(yMax - yMin);
    Matrix4x4 rotate = Matrix4x4::MakeRotationZ(rotation * -kDegreesToRadians);
    Matrix4x4 scale;
    scale.m[0] = 2.0f / w * sx;
    scale.m[5] = 2.0f / h * sy;
    scale.m[10] = -1.0f;
    scale.m[15] = 1.0f;
    Matrix4x4 translate;
    translate.MakeTranslation2D(offsetX, offsetY);
    // MultiplyInto(a, b) applies b first.
    Matrix4x4 projection;
    Matrix4x4::MultiplyInto(scale, rotate, projection);
    Matrix4x4::MultiplyInto(translate, projection, projection);
    return projection;
}
