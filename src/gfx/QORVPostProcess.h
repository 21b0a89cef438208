#pragma once
// A render item that draws one full-screen strip with a built-in
// post-process program, reading its texture (usually the render target the
// scene went into) and the values of its own uniform set. It draws into
// whatever frame buffer is current, with culling, depth, blending and
// scissoring off.
//
// The strip's texture coordinates put v = 0 at the bottom of the frame, as
// render-target textures store their rows.

#include <cstdint>

#include "core/RetainedRef.h"
#include "gfx/BindableState.h"
#include "gfx/DIVAVertexBuffer.h"
#include "gfx/QORVShaderUniforms.h"
#include "gfx/RenderItem.h"

class QORVPostProcess : public RenderItem {
    DIVA_FACTORY_CLASS(QORVPostProcess)

    enum Effect : int32_t {
        PASS_THROUGH,
        COLOR_CUBE,
        COLOR_CUBE_OVERLAY,
        ASCII,
        DALTONIZE,
        DESATURATION,
        FUZZ,
        DALTONIZE_FUZZ,
        DALTONIZE_ASCII,
        OVERLAY,
        PIXELATE,
        DOWNSAMPLE,
        GAUSSIAN_VERTICAL,
        GAUSSIAN_HORIZONTAL,
        GAUSSIAN_DUAL,
        BLOOM_MERGE,
        BLOOM_MERGE_DESATURATION,
        EFFECT_COUNT,
    };

    static constexpr uint32_t kStripVertices = 4;
    // x, y, u, v as floats.
    static constexpr uint32_t kStripVertexBytes = 16;

    QORVPostProcess();
    ~QORVPostProcess() override;

    void Render() override;

    // The built-in program an effect draws with, or -1 outside the table.
    static int32_t ProgramForEffect(int32_t effect);
    // Any value is kept; one outside the table makes the pass draw nothing.
    void SetEffect(int32_t effect) { effect_ = effect; }
    int32_t GetEffect() const { return effect_; }
    // A texture or multi-texture, or null.
    void SetTexture(BindableState* texture) { texture_.Set(texture); }
    BindableState* Texture() const { return texture_.Get(); }
    // The pass's uniform set, made on first use and applied at every render.
    QORVShaderUniforms* Uniforms();
    // Made and uploaded by the first render.
    DIVAVertexBuffer* Strip() const { return strip_.Get(); }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setEffect(lua_State* L);
    static int setTexture(lua_State* L);
    static int getUniforms(lua_State* L);

private:
    void BuildStrip();
    // Culling, depth test, depth writes, blending and scissoring off, each
    // through the device's cache.
    static void TurnOffFrameState();

    // A new pass draws unchanged copies until an effect is chosen.
    int32_t effect_ = PASS_THROUGH;
    RetainedRef<BindableState> texture_{*this};
    RetainedRef<DIVAVertexBuffer> strip_{*this};
    RetainedRef<QORVShaderUniforms> uniforms_{*this};
};
