// Vertex matrices and the CPU transform stages, the window transform,
// viewport and scissor, screen space and the frame-buffer stack.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/QORVProfiler.h"
#include "gfx/DIVAFrameBuffer.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShader.h"
#include "scene/DIVAViewport.h"

namespace {

// Comparing against 2147483648 (2^31, exact in float) before the cast is needed because converting
// an out-of-range float to an int is undefined; -2^31 itself fits, so returning INT32_MIN there
// gives the same result the cast would.
constexpr const char* kProfileSource = "src\\gfx\\DIVAGfxDevice.cpp";

// GL's window y grows upwards from the bottom of the frame.
struct GlBox {
    GLint x, y;
    GLsizei width, height;
};

// Truncation toward zero, saturated at the int range; NaN gives 0.
GLint SaturatingInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return GLint(value);
}

// Takes a box already ordered as {xMin, xMax, yMin, yMax} with y growing downward and flips it
// into GL's bottom-up window space; the GL y is the frame height minus the larger y. Example:
// frame height 600, x 10..110, y 100..250 gives y = 600 - 250 = 350, width = 100.5 truncated to
// 100, height = |500 - 350| + 0.5 = 150.5 truncated to 150. Only the sizes are rounded; x and y
// are truncated.
GlBox ToGlBox(const float sorted[4], uint32_t frameHeight)
{
    float height = float(frameHeight);
    float top = height - sorted[3];
    float bottom = height - sorted[2];
    return {SaturatingInt(sorted[0]), SaturatingInt(top), SaturatingInt(std::fabs(sorted[1] - sorted[0]) + 0.5f),
            SaturatingInt(std::fabs(bottom - top) + 0.5f)};
}

// The rect layout is two pairs, {x0, x1, y0, y1}; each pair is put in ascending order so callers
// may pass corners either way round.
void SortRect(const float rect[4], float sorted[4])
{
    sorted[0] = std::min(rect[0], rect[1]);
    sorted[1] = std::max(rect[0], rect[1]);
    sorted[2] = std::min(rect[2], rect[3]);
    sorted[3] = std::max(rect[2], rect[3]);
}

}  // namespace

// Matrices --------------------------------------------------------------------

void DIVAGfxDevice::StoreVertexMatrix(uint32_t stage, const Matrix4x4& matrix)
{
    // Stages outside the table are ignored without touching the shader.
    if (stage >= MATRIX_STAGE_COUNT)
        return;
    if (!Matrix4x4::CompareBytes(matrix, vertexMatrices[stage])) {
        vertexMatrices[stage] = matrix;
        // Only stages below the CPU stage count feed the CPU matrix. Partial products 0 through
        // stage are the ones that contain this stage, so only they are marked stale; products
        // above it stay reusable.
        if (stage < cpuStageCount) {
            for (uint32_t k = 0; k <= stage; ++k)
                partialValid[k] = false;
            RebuildCpuTransform();
        }
    }
    // Unchanged values cost the program one comparison each.
    if (currentShader)
        currentShader->program.SetMatrixUniforms(vertexMatrices[MATRIX_WORLD], vertexMatrices[MATRIX_VIEW],
                                                 vertexMatrices[MATRIX_PROJECTION]);
}

void DIVAGfxDevice::SetCpuTransformStages(uint32_t count)
{
    // Every partial product runs up to the last CPU stage, so a new count changes the end of each
    // product below it and all of them are marked stale.
    count = std::min<uint32_t>(count, MATRIX_STAGE_COUNT);
    if (count == cpuStageCount)
        return;
    cpuStageCount = count;
    for (uint32_t k = 0; k < count; ++k)
        partialValid[k] = false;
    RebuildCpuTransform();
}

// Partial product k is stage k x ... x the last CPU stage, so a change to one
// stage recomputes only the products that contain it.
void DIVAGfxDevice::RebuildCpuTransform()
{
    uint32_t n = cpuStageCount;
    if (n == 0) {
        cpuVertexMatrix.MakeIdentity();
        needsCpuTransform = false;
        return;
    }
    Matrix4x4 accumulated;
    accumulated.MakeIdentity();
    // Valid products always form a run at the top, because invalidation clears a prefix 0..k. The
    // walk finds the highest stale stage and resumes from the product just above it. Example:
    // three stages with stage 1 changed: product 2 is reused, then products 1 and 0 are rebuilt.
    // When nothing is stale the walk ends at -1, the loop is skipped and product 0 is reused.
    int32_t stage = int32_t(n) - 1;
    if (partialValid[stage]) {
        while (stage >= 0 && partialValid[stage])
            --stage;
        accumulated = partialProducts[stage + 1];
    }
    for (; stage >= 0; --stage) {
        // Multiplying on the right applies the lower stage's matrix before the product of the
        // stages above it.
        Matrix4x4::MultiplyInto(accumulated, vertexMatrices[stage], accumulated);
        partialProducts[stage] = accumulated;
        partialValid[stage] = true;
    }
    cpuVertexMatrix = partialProducts[0];
    // An identity result lets drawing skip the CPU transform.
    needsCpuTransform = !cpuVertexMatrix.CheckIdentity();
}

// Maps clip space onto viewportRect, taking rect[0] and rect[2] as the origin, with y flipped.
// m[12] and m[13] hold the translation. Example: viewport {0, 800, 0, 600}: h = 400, v = 300, so
// clip x -1..1 becomes 0..800 and clip y 1..-1 becomes 0..600.
Matrix4x4 DIVAGfxDevice::ClipToWindowMatrix() const
{
    float h = std::fabs(viewportRect[1] - viewportRect[0]) / 2.0f;
    float v = std::fabs(viewportRect[3] - viewportRect[2]) / 2.0f;
    Matrix4x4 matrix;
    matrix.MakeIdentity();
    matrix.m[0] = h;
    matrix.m[5] = -v;
    matrix.m[12] = viewportRect[0] + h;
    matrix.m[13] = viewportRect[2] + v;
    return matrix;
}

// MultiplyInto(a, b) applies b first.
Matrix4x4 DIVAGfxDevice::WorldToWindowMatrix() const
{
    Matrix4x4 result;
    Matrix4x4::MultiplyInto(vertexMatrices[MATRIX_PROJECTION], vertexMatrices[MATRIX_VIEW], result);
    // The world matrix is left out, so the result takes world-space points to window coordinates.
    Matrix4x4::MultiplyInto(ClipToWindowMatrix(), result, result);
    return result;
}

void DIVAGfxDevice::UpdateViewFrustum()
{
    Matrix4x4 viewProjection;
    Matrix4x4::MultiplyInto(vertexMatrices[MATRIX_PROJECTION], vertexMatrices[MATRIX_VIEW], viewProjection);
    Matrix4x4 inverse;
    // Inverting projection x view takes clip-space points back to world space; the view volume is
    // built from that inverse.
    inverse.InvertFrom(viewProjection);
    viewVolume.InitFromMatrix(inverse);
}

void DIVAGfxDevice::UseScreenSpace()
{
    float rect[4] = {float(viewX), float(viewWidth), float(viewY), float(viewHeight)};
    DIVAViewport viewport;
    viewport.xMin = rect[0];
    viewport.xMax = rect[1];
    viewport.yMin = rect[2];
    viewport.yMax = rect[3];
    viewport.xScale = float(viewWidth);
    viewport.yScale = -float(viewHeight);
    viewport.offsetX = -1.0f;
    viewport.offsetY = 1.0f;
    ApplyViewport(rect);
    ApplyScissor(rect);

    vertexMatrices[MATRIX_WORLD].MakeIdentity();
    vertexMatrices[MATRIX_VIEW].MakeIdentity();
    for (uint32_t unit = 0; unit < kUvUnits; ++unit)
        ResetUvUnit(unit);
    cpuVertexMatrix.MakeIdentity();
    needsCpuTransform = false;
    billboardMatrix.MakeIdentity();
    // The count is set directly, with no rebuild. A later nonzero count through
    // SetCpuTransformStages marks every product below it stale, so old products are not reused.
    cpuStageCount = 0;
    // The projection is stored directly rather than through StoreVertexMatrix, so the current
    // shader's matrix uniforms are not updated here.
    vertexMatrices[MATRIX_PROJECTION] = viewport.GetProjectionMatrix();
}

// Viewport and scissor ----------------------------------------------------------

void DIVAGfxDevice::ApplyViewport(const float rect[4])
{
    float sorted[4];
    SortRect(rect, sorted);
    GlBox box = ToGlBox(sorted, viewHeight);
    gl.Viewport(box.x, box.y, box.width, box.height);
    // GL receives the sorted box, but viewportRect keeps the rect as passed; ClipToWindowMatrix
    // reads it later. No flush happens here and unchanged values are not skipped.
    std::copy(rect, rect + 4, viewportRect);
}

void DIVAGfxDevice::ResetViewport()
{
    float rect[4] = {float(viewX), float(viewX) + float(viewWidth), float(viewY), float(viewY) + float(viewHeight)};
    ApplyViewport(rect);
}

// A box with a value that is not finite (a projection through the eye's
// plane) clips everything away.
void DIVAGfxDevice::ApplyScissor(const float rect[4])
{
    // A zero box becomes a zero-size scissor, which rejects every fragment.
    float sorted[4] = {};
    if (std::all_of(rect, rect + 4, [](float v) { return std::isfinite(v); }))
        SortRect(rect, sorted);
    // The comparison is against the sorted box stored last time. An early return here also skips
    // the enable below.
    if (std::equal(sorted, sorted + 4, scissorRect))
        return;
    // Queued vertices were built for the old box and must be drawn before it changes.
    DrawPendingVertices();
    GlBox box = ToGlBox(sorted, viewHeight);
    gl.Scissor(box.x, box.y, box.width, box.height);
    std::copy(sorted, sorted + 4, scissorRect);
    gl.Enable(GL_SCISSOR_TEST);
}

void DIVAGfxDevice::DisableScissor()
{
    // Setting the full view first keeps scissorRect equal to the box GL holds before the test is
    // turned off.
    float rect[4] = {float(viewX), float(viewX) + float(viewWidth), float(viewY), float(viewY) + float(viewHeight)};
    ApplyScissor(rect);
    gl.Disable(GL_SCISSOR_TEST);
}

// Frame buffers -------------------------------------------------------------------

void DIVAGfxDevice::PushFrameBuffer(DIVAFrameBuffer* frameBuffer)
{
    frameBufferStack.push_back(frameBuffer);
    SetFrameBuffer(frameBuffer);
}

void DIVAGfxDevice::BindWindowFrameBuffer()
{
    // Without frame-buffer support nothing is bound. Binding name 0 selects GL's default window
    // frame buffer.
    if (!frameBuffersSupported)
        return;
    ProfileScope scope(Registry<QORVProfiler>(), "DIVAGfxDevice::SetFrameBuffer:glBindFramebuffer", kProfileSource,
                       __LINE__);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void DIVAGfxDevice::SetFrameBuffer(DIVAFrameBuffer* frameBuffer)
{
    // Flushing first sends queued vertices into the target that was bound when they were written.
    DrawPendingVertices();
    if (!frameBuffer) {
        BindWindowFrameBuffer();
        return;
    }
    ProfileScope scope(Registry<QORVProfiler>(), "DIVAGfxDevice::SetFrameBuffer:BindAsFrameBuffer", kProfileSource,
                       __LINE__);
    frameBuffer->CreateIfPending();
    // A buffer that could not be had is neither bound nor cleared: its clear
    // would land on whatever is bound.
    if (frameBuffer->state != GpuResource::STATE_READY)
        return;
    QORVGL_GLES::BindRenderTarget(frameBuffer->handle);
    // This path also runs when PopFrameBuffer rebinds an earlier buffer, so a buffer's clear flags
    // take effect on every bind. The depth clear value is not set here; GL keeps whatever value it
    // last had.
    uint32_t flags = frameBuffer->clearFlags;
    if (flags == 0)
        return;
    if (flags & GL_COLOR_BUFFER_BIT) {
        const float* c = frameBuffer->clearColor;
        gl.ClearColor(c[0], c[1], c[2], c[3]);
    }
    if (flags & GL_STENCIL_BUFFER_BIT)
        gl.ClearStencil(frameBuffer->clearStencil);
    gl.Clear(flags);
}

void DIVAGfxDevice::PopFrameBuffer()
{
    if (!frameBufferStack.empty()) {
        // The top target is resolved before it is removed. Popping an empty stack resolves nothing
        // and falls through to the window.
        QORVGL_GLES::ResolveRenderTarget(frameBufferStack.back()->handle);
        frameBufferStack.pop_back();
    }
    if (!frameBufferStack.empty()) {
        SetFrameBuffer(frameBufferStack.back());
        return;
    }
    // BindWindowFrameBuffer does not flush by itself, so the flush comes first.
    DrawPendingVertices();
    BindWindowFrameBuffer();
}
