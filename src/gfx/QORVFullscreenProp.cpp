/*
 * Draws a prop as two clip-space triangles, written vertex by vertex into the device's batch under
 * the screen-quad vertex format. The prop's own draw state is applied first, and a hidden prop
 * emits nothing.
 */
#include "gfx/QORVFullscreenProp.h"

#include "gfx/DIVAGfxDevice.h"
#include "gfx/VertexFormatPresets.h"

namespace {

// Two triangles of (x, y, u, v) over clip space, v = 0 at the top.
constexpr float kTriangles[QORVFullscreenProp::kVertices][4] = {
    {-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0},
    {-1, -1, 0, 1}, {1, 1, 1, 0},  {1, -1, 1, 1},
};

}  // namespace

QORVFullscreenProp::QORVFullscreenProp()
{
    DeclareTypeRecord<QORVFullscreenProp, DIVAProp>(this);
}

DIVAProp::Extent QORVFullscreenProp::MeasureExtent(AxisAlignedBox&)
{
    return EXTENT_UNBOUNDED;
}

void QORVFullscreenProp::Draw(int32_t)
{
    if (!IsShown())
        return;
    ApplyDrawState();
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_SCREEN_QUAD),
                            VertexSource::FromMemory(device->Batch()));
    device->BeginPrimitives(GL_TRIANGLES);
    // Each pass of the outer loop brackets one triangle. first is 0 and then 3, so k runs over
    // rows 0 to 2 and then 3 to 5 of the table.
    for (uint32_t first = 0; first < kVertices; first += 3) {
        device->PrimitiveStart();
        for (uint32_t k = first; k < first + 3; ++k)
            device->EmitVertex(kTriangles[k], sizeof kTriangles[k]);
        device->PrimitiveEnd();
    }
}
