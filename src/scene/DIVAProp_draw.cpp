// The prop's draw path: its drawing state applied through the device's
// cache, then its item drawn by the deck under the prop's world matrix; and
// its bounds outlines in the debug-line styles.

#include "gfx/DIVADebugLines.h"
#include "gfx/DIVADraw.h"
#include "gfx/DIVAGfxDevice.h"
#include "scene/DIVAProp.h"
#include "util/Matrix4x4.h"
#include "util/ViewVolume.h"

void DIVAProp::Draw(int32_t)
{
    if (!IsShown() || !deck_)
        return;
    ApplyDrawState();
    DrawItem();
}

void DIVAProp::ApplyDrawState()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    Deck::GfxDefaults defaults;
    if (deck_)
        deck_->GetGfxDefaults(defaults);
    DIVAShader* shader = linkedShader_ ? linkedShader_.Get() : (shader_ ? shader_.Get() : defaults.shader);
    BindableState* texture = texture_ ? texture_.Get() : defaults.texture;
    if (shader)
        shader->ApplyAsState();
    if (texture)
        texture->ApplyAsState();

    const float* color = FinalColor();
    device->StorePenColor(color[0], color[1], color[2], color[3]);
    device->SetCullMode(drawState.cullMode);
    device->SetDepthFunc(drawState.depthFunc);
    device->SetDepthMask(drawState.depthMask);
    device->SetStencilTest(drawState.stencilTest);
    device->SetStencilFunc(drawState.stencilFunc, drawState.stencilRef, drawState.stencilFuncMask);
    device->SetStencilMask(drawState.stencilWriteMask);
    device->SetStencilOp(drawState.stencilFail, drawState.stencilDepthFail, drawState.stencilPass);
    device->ApplyBlendFactors(drawState.blend);
    device->DisableScissor();

    Matrix4x4 uv;
    if (uvTransform_)
        uv.FromAffine3D(uvTransform_->LocalToWorld());
    else
        uv.MakeIdentity();
    device->StoreUVMatrix(uv);
}

void DIVAProp::StoreWorldMatrix()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    AffineMatrix world = localToWorld_;
    if (flags_ & FLAGS_BILLBOARD) {
        AffineMatrix billboard;
        billboard.InitFromMatrix4x4(device->billboardMatrix);
        GetBillboardMatrix(world, billboard);
    }
    Matrix4x4 matrix;
    matrix.FromAffine3D(world);
    device->StoreVertexMatrix(MATRIX_WORLD, matrix);
}

void DIVAProp::DrawItem()
{
    StoreWorldMatrix();
    deck_->Draw(index_, remapper_.Get(), 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

void DIVAProp::DrawDebug(int32_t)
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    const DIVADebugLines* lines = Registry<DIVADebugLines>();
    DIVADraw::PrepareLineState();
    Matrix4x4 matrix;
    matrix.FromAffine3D(localToWorld_);
    device->StoreVertexMatrix(MATRIX_WORLD, matrix);
    device->SetCpuTransformStages(3);
    AxisAlignedBox model;
    if (lines->ApplyStyle(DIVADebugLines::PROP_MODEL_BOUNDS) && MeasureExtent(model) == EXTENT_BOX)
        DIVADraw::DrawBoxEdges(model);
    matrix.MakeIdentity();
    device->StoreVertexMatrix(MATRIX_WORLD, matrix);
    if (lines->ApplyStyle(DIVADebugLines::PROP_WORLD_BOUNDS))
        DIVADraw::DrawBoxEdges(worldBounds_);
}

bool DIVAProp::IsVisibleInView(const ViewVolume& volume)
{
    AxisAlignedBox box;
    switch (MeasureExtent(box)) {
    case EXTENT_UNBOUNDED: return true;
    case EXTENT_BOX: return !volume.CullsBox(worldBounds_);
    default: return false;
    }
}
