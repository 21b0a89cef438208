// The drawing-state cache: setters that skip values already in force, the
// pen, ambient and draw colours, frame clearing and the per-layer reset.

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVAShader.h"
#include "gfx/GpuTexture.h"
#include "scene/DIVAColor.h"
#include "util/Color.h"

namespace {

void EnableCap(uint32_t cap, bool on)
{
    if (on)
        gl.Enable(cap);
    else
        gl.Disable(cap);
}

}  // namespace

void DIVAGfxDevice::SetCullMode(uint32_t mode)
{
    // Each setter returns early when the cached value already matches, and otherwise flushes
    // queued vertices so they draw under the old state before GL changes. Here mode 0 means no
    // culling: the capability is disabled and glCullFace is not called.
    if (mode == cullMode)
        return;
    DrawPendingVertices();
    cullMode = mode;
    EnableCap(GL_CULL_FACE, mode != 0);
    if (mode != 0)
        gl.CullFace(mode);
}

void DIVAGfxDevice::SetDepthFunc(uint32_t function)
{
    if (function == depthFunc)
        return;
    DrawPendingVertices();
    depthFunc = function;
    // A function of 0 turns the depth test off instead of passing 0 to glDepthFunc.
    EnableCap(GL_DEPTH_TEST, function != 0);
    if (function != 0)
        gl.DepthFunc(function);
}

void DIVAGfxDevice::SetDepthMask(bool on)
{
    if (on == depthMask)
        return;
    DrawPendingVertices();
    depthMask = on;
    gl.DepthMask(on ? GL_TRUE : GL_FALSE);
}

void DIVAGfxDevice::SetStencilTest(bool on)
{
    if (on == stencilTest)
        return;
    DrawPendingVertices();
    stencilTest = on;
    EnableCap(GL_STENCIL_TEST, on);
}

void DIVAGfxDevice::SetStencilFunc(uint32_t function, int32_t reference, uint32_t mask)
{
    // The cached call is skipped only when all three arguments match.
    if (function == stencilFunc && reference == stencilRef && mask == stencilFuncMask)
        return;
    DrawPendingVertices();
    stencilFunc = function;
    stencilRef = reference;
    stencilFuncMask = mask;
    gl.StencilFunc(function, reference, mask);
}

void DIVAGfxDevice::SetStencilMask(uint32_t mask)
{
    if (mask == stencilWriteMask)
        return;
    DrawPendingVertices();
    stencilWriteMask = mask;
    gl.StencilMask(mask);
}

void DIVAGfxDevice::SetStencilOp(uint32_t fail, uint32_t depthFail, uint32_t pass)
{
    if (fail == stencilFail && depthFail == stencilDepthFail && pass == stencilPass)
        return;
    DrawPendingVertices();
    stencilFail = fail;
    stencilDepthFail = depthFail;
    stencilPass = pass;
    gl.StencilOp(fail, depthFail, pass);
}

void DIVAGfxDevice::SetPenWidth(float width)
{
    // The comparison is exact on floats, so any difference at all reaches GL.
    if (width == penWidth)
        return;
    DrawPendingVertices();
    penWidth = width;
    gl.LineWidth(width);
}

void DIVAGfxDevice::ApplyBlendFactors(const BlendFactors& factors)
{
    // The call is skipped only when blending is already on with the same factors. With blending
    // off, GL_BLEND is enabled and glBlendFunc is always reissued.
    if (blending && factors == blendFactors)
        return;
    DrawPendingVertices();
    if (!blending) {
        gl.Enable(GL_BLEND);
        blending = true;
    }
    blendFactors = factors;
    gl.BlendFunc(factors.source, factors.destination);
}

void DIVAGfxDevice::DisableBlending()
{
    // The factors stay cached while blending is off. The next ApplyBlendFactors still reissues
    // them, because blending is false.
    if (!blending)
        return;
    DrawPendingVertices();
    gl.Disable(GL_BLEND);
    blending = false;
}

uint32_t DIVAGfxDevice::PackColor(const float color[4])
{
    return DIVAImage::PackColor(color[0], color[1], color[2], color[3]);
}

// No equality check is made here; every store recomputes the draw colour and pushes it to the
// current shader.
void DIVAGfxDevice::StorePenColor(float r, float g, float b, float a)
{
    penColor[0] = r;
    penColor[1] = g;
    penColor[2] = b;
    penColor[3] = a;
    RecomputeDrawColor();
}

void DIVAGfxDevice::StorePenColor32(uint32_t packed)
{
    ColorVector color;
    color.SetFromRGBA32(packed);
    StorePenColor(color.r, color.g, color.b, color.a);
}

void DIVAGfxDevice::ResetPenColor()
{
    // A white pen makes the draw colour equal to the ambient colour.
    StorePenColor(1, 1, 1, 1);
}

void DIVAGfxDevice::StoreAmbientColor(float r, float g, float b, float a)
{
    ambientColor[0] = r;
    ambientColor[1] = g;
    ambientColor[2] = b;
    ambientColor[3] = a;
    RecomputeDrawColor();
}

// Every vertex carries its colour, so a colour change never flushes here;
// the draw-colour uniform of a current shader flushes by its own rule.
void DIVAGfxDevice::RecomputeDrawColor()
{
    // The draw colour is the pen colour multiplied by the ambient colour, one channel at a time.
    // Example: pen (1, 0.5, 1, 1) and ambient (0.5, 0.5, 0.5, 1) give (0.5, 0.25, 0.5, 1), which
    // packs to channel bytes 127, 63, 127, 255, because PackComponent truncates 127.5 and 63.75.
    for (int i = 0; i < 4; ++i)
        drawColor[i] = penColor[i] * ambientColor[i];
    packedDrawColor = PackColor(drawColor);
    if (currentShader)
        currentShader->program.SetUniformByKind(UNIFORM_KIND_DRAW_COLOR, drawColor);
}

void DIVAGfxDevice::SetClearColorNode(DIVAColor* node)
{
    if (node == clearColorNode_)
        return;
    // The new node is held before the old one is released, and the field is switched before the
    // release, so the field never names a released object.
    HoldObject(node);
    DIVAColor* old = clearColorNode_;
    clearColorNode_ = node;
    ReleaseHeldObject(old);
}

void DIVAGfxDevice::ClearFrame()
{
    // drawCalls counts from zero for each frame.
    drawCalls = 0;
    ResetViewport();
    // The frame clear covers the whole view, whatever box the last frame left.
    DisableScissor();
    if (clearFlags & GL_COLOR_BUFFER_BIT) {
        // A clear-colour node takes precedence over the packed clearColor value.
        if (clearColorNode_) {
            const float* c = clearColorNode_->FinalColor();
            gl.ClearColor(c[0], c[1], c[2], c[3]);
        } else {
            ColorVector color;
            color.SetFromRGBA32(clearColor);
            gl.ClearColor(color.r, color.g, color.b, color.a);
        }
    }
    bool restoreDepthMask = false;
    if (clearFlags & GL_DEPTH_BUFFER_BIT) {
        gl.ClearDepthf(clearDepth);
        // glClear honours the depth mask: open it just for the clear.
        if (!depthMask) {
            gl.DepthMask(GL_TRUE);
            restoreDepthMask = true;
        }
    }
    // Only the depth mask is opened for the clear; the stencil write mask in force still applies
    // to the stencil clear.
    if (clearFlags & GL_STENCIL_BUFFER_BIT)
        gl.ClearStencil(clearStencil);
    if (clearFlags != 0)
        gl.Clear(clearFlags);
    if (restoreDepthMask)
        gl.DepthMask(GL_FALSE);
}

void DIVAGfxDevice::ResetStateCache()
{
    // Vertices written before the reset still belong to the frame.
    DrawPendingVertices();
    // Every UV unit is reset, but GL texture bindings are cleared only for units that textureUnits
    // holds.
    for (uint32_t unit = 0; unit < kUvUnits; ++unit) {
        ResetUvUnit(unit);
        if (unit < textureUnits.size()) {
            textureUnits[unit] = nullptr;
            gl.ActiveTexture(GL_TEXTURE0 + unit);
            QORVGL_GLES::BindTexture(0);
        }
    }
    boundUnits = 0;

    gl.Disable(GL_BLEND);
    blending = false;
    gl.Disable(GL_CULL_FACE);
    cullMode = 0;
    gl.Disable(GL_DEPTH_TEST);
    depthFunc = 0;
    // The stencil test is left on, but with GL_ALWAYS and GL_KEEP it passes every fragment and
    // never changes stencil values.
    gl.Enable(GL_STENCIL_TEST);
    stencilTest = true;
    gl.StencilFunc(GL_ALWAYS, 0, 0xFF);
    stencilFunc = GL_ALWAYS;
    stencilRef = 0;
    stencilFuncMask = 0xFF;
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    stencilFail = stencilDepthFail = stencilPass = GL_KEEP;
    gl.StencilMask(0xFF);
    stencilWriteMask = 0xFF;
    // Each GL call in this reset is paired with its cache field, so the setters' early returns
    // match GL afterwards.
    gl.DepthMask(GL_FALSE);
    depthMask = false;

    // The vertex format is unbound only on programmable pipelines, but the cached format and
    // source are cleared in both cases.
    if (currentFormat) {
        if (programmable)
            currentFormat->Unbind();
        currentFormat = nullptr;
        currentSource = VertexSource{};
    }
    currentShader = nullptr;
    penWidth = 1.0f;
    gl.LineWidth(1.0f);

    // The box goes to GL unflipped, while scissorRect gets the full view in the sorted {x0, x1,
    // y0, y1} form that ApplyScissor compares against. The scissor test's enable state is not
    // changed here.
    gl.Scissor(viewX, viewY, GLsizei(viewWidth), GLsizei(viewHeight));
    scissorRect[0] = float(viewX);
    scissorRect[1] = float(viewX) + float(viewWidth);
    scissorRect[2] = float(viewY);
    scissorRect[3] = float(viewY) + float(viewHeight);
}
