/*
 * Fills, transforms and bounds four-corner quads, reads them from script arguments, and hands them
 * to the registered graphics device. Set and SetRect write the corner array that Transform,
 * GrowBox, Bounds and EmitQuad read. PrepareQuadDrawing configures the same device that EmitQuad
 * then submits corners to.
 */
#include "scene/Quad2D.h"

#include <algorithm>

#include "gfx/DIVAGfxDevice.h"
#include "scene/DIVATransform.h"

// Values come as x, y pairs in corner order: corner k takes values 2k and 2k + 1.
void Quad2D::Set(const float (&values)[8])
{
    for (int k = 0; k < 4; ++k) {
        points[k][0] = values[2 * k];
        points[k][1] = values[2 * k + 1];
    }
}

void Quad2D::SetRect(float x0, float y0, float x1, float y1)
{
    // Example: SetRect(0, 0, 2, 1) gives corners (0, 1), (2, 1), (2, 0), (0, 0).
    Set({x0, y1, x1, y1, x1, y0, x0, y0});
}

void Quad2D::Transform(const AffineMatrix& matrix)
{
    const float* m = matrix.m;
    for (auto& p : points) {
        const float x = p[0], y = p[1];
        // m[0], m[1] is the x axis, m[3], m[4] the y axis and m[9], m[10] the translation; the z
        // terms are dropped because corners have no z.
        p[0] = x * m[0] + y * m[3] + m[9];
        p[1] = x * m[1] + y * m[4] + m[10];
    }
}

// Only x and y are widened; the box's z range is left as it was.
void Quad2D::GrowBox(AxisAlignedBox& box) const
{
    for (const auto& p : points) {
        box.min.x = std::min(box.min.x, p[0]);
        box.max.x = std::max(box.max.x, p[0]);
        box.min.y = std::min(box.min.y, p[1]);
        box.max.y = std::max(box.max.y, p[1]);
    }
}

AxisAlignedBox Quad2D::Bounds() const
{
    AxisAlignedBox box;
    // Seeding from corner 0 instead of an empty box keeps the result exact, and it fixes z at 0.
    box.min = box.max = Vec3{points[0][0], points[0][1], 0.0f};
    GrowBox(box);
    return box;
}

QuadPair QuadPair::Default()
{
    QuadPair pair;
    pair.quad.Set({-0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f});
    // The first texture coordinate (0, 0) sits on the top-left corner, so v grows downwards while
    // y grows upwards.
    pair.uv.Set({0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f});
    return pair;
}

void PrepareQuadDrawing()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->SetupTriangleDrawing();
    device->SetCpuTransformStages(3);
}

void EmitQuad(const Quad2D& quad, const Quad2D& uv, float x, float y, float z, float xScale, float yScale)
{
    float uvs[4][2];
    // The device gets a writable copy, so the caller's uv quad is never altered.
    std::copy(&uv.points[0][0], &uv.points[0][0] + 8, &uvs[0][0]);
    Registry<DIVAGfxDevice>()->EmitQuadScaled(quad.points, uvs, x, y, z, xScale, yScale);
}

Quad2D ReadQuadArgs(LuaStackView& view, int first)
{
    float values[8];
    // An argument that is missing reads as 0.
    for (int i = 0; i < 8; ++i)
        values[i] = view.ReadFloat(first + i, 0.0f);
    Quad2D quad;
    quad.Set(values);
    return quad;
}

Quad2D ReadRectArgs(LuaStackView& view, int first)
{
    Quad2D quad;
    quad.SetRect(view.ReadFloat(first, 0.0f), view.ReadFloat(first + 1, 0.0f), view.ReadFloat(first + 2, 0.0f),
                 view.ReadFloat(first + 3, 0.0f));
    return quad;
}

const AffineMatrix* ReadTransformArg(LuaStackView& view, int index)
{
    DIVATransform* transform = view.GetObject<DIVATransform>(index);
    if (!transform)
        return nullptr;
    // Both update calls run before the matrix's address is taken, so the caller reads a current
    // matrix; the pointer lives inside the transform object.
    transform->RequestUpdate();
    transform->ForceUpdate();
    return &transform->LocalToWorld();
}
