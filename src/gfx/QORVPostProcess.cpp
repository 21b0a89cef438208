/*
 * Draws a full-screen pass. Render maps the current effect to a built-in program through a table
 * indexed by effect value. It applies the pass's uniform set and texture, turns off per-frame
 * state and draws a four-vertex strip from a GL buffer that the first render with a context
 * builds. Script methods set the effect and texture and hand out the uniform set, which is created
 * lazily and held by the pass.
 */
#include "gfx/QORVPostProcess.h"

#include <iterator>

#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShader.h"
#include "gfx/DIVAShaderMgr.h"
#include "gfx/VertexFormatPresets.h"
#include "scene/Deck.h"

namespace {

// By effect value.
constexpr BuiltinShaderId kEffectPrograms[] = {
    QORV_POST_PROCESS_PASS_THROUGH,
    QORV_POST_PROCESS_COLOR_CUBE,
    QORV_POST_PROCESS_COLOR_CUBE_OVERLAY,
    QORV_POST_PROCESS_ASCII,
    QORV_POST_PROCESS_DALTONIZE,
    QORV_POST_PROCESS_DESATURATION,
    QORV_POST_PROCESS_FUZZ,
    QORV_POST_PROCESS_DALTONIZE_FUZZ,
    QORV_POST_PROCESS_DALTONIZE_ASCII,
    QORV_POST_PROCESS_OVERLAY,
    QORV_POST_PROCESS_PIXELATE,
    QORV_POST_PROCESS_DOWNSAMPLE,
    QORV_POST_PROCESS_GAUSSIAN_VERTICAL,
    QORV_POST_PROCESS_GAUSSIAN_HORIZONTAL,
    QORV_POST_PROCESS_GAUSSIAN_DUAL,
    QORV_POST_PROCESS_BLOOM_MERGE,
    QORV_POST_PROCESS_BLOOM_MERGE_DESATURATION,
};
// The table must follow the enum's order because an effect value indexes it directly. A new effect
// needs its program at the same position.
static_assert(std::size(kEffectPrograms) == QORVPostProcess::EFFECT_COUNT);

// (x, y, u, v) of a triangle strip over clip space, v = 0 at the bottom.
constexpr float kStrip[QORVPostProcess::kStripVertices][4] = {
    {-1, -1, 0, 0},
    {-1, 1, 0, 1},
    {1, -1, 1, 0},
    {1, 1, 1, 1},
};
// Ties the table to the size that Reserve and Write are given: 4 vertices of 16 bytes make 64
// bytes.
static_assert(sizeof kStrip == QORVPostProcess::kStripVertices * QORVPostProcess::kStripVertexBytes);

}  // namespace

QORVPostProcess::QORVPostProcess()
{
    DeclareTypeRecord<QORVPostProcess, RenderItem>(this);
}

QORVPostProcess::~QORVPostProcess() = default;

int32_t QORVPostProcess::ProgramForEffect(int32_t effect)
{
    // Checked before indexing, because SetEffect and scripts may store any value. A return of -1
    // makes Render stop before touching the shader.
    if (effect < 0 || effect >= EFFECT_COUNT)
        return -1;
    return int32_t(kEffectPrograms[effect]);
}

QORVShaderUniforms* QORVPostProcess::Uniforms()
{
    // Render reads uniforms_ without calling this, so a pass whose set was never requested hands a
    // null set to ApplyUniformSet.
    if (!uniforms_)
        uniforms_.Set(new QORVShaderUniforms);
    return uniforms_.Get();
}

void QORVPostProcess::BuildStrip()
{
    auto* strip = new DIVAVertexBuffer;
    strip_.Set(strip);
    strip->Reserve(sizeof kStrip);
    strip->Write(kStrip, sizeof kStrip);
    strip->Bless();
}

void QORVPostProcess::TurnOffFrameState()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->SetCullMode(0);
    device->SetDepthFunc(0);
    device->SetDepthMask(false);
    device->DisableBlending();
    device->DisableScissor();
}

void QORVPostProcess::Render()
{
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    // Without a context nothing is built or drawn, so the strip is made by the first render that
    // has one.
    if (!device->hasContext)
        return;
    if (!strip_)
        BuildStrip();
    int32_t program = ProgramForEffect(effect_);
    if (program < 0)
        return;

    DIVAShader* shader = Registry<DIVAShaderMgr>()->GetShader(uint32_t(program));
    device->UseShader(shader);
    shader->program.ApplyUniformSet(uniforms_.Get());
    shader->program.UploadUniforms();
    // A pass with no texture leaves the device's texture state as it was.
    if (texture_)
        texture_->ApplyAsState();
    device->StorePenColor32(0);
    TurnOffFrameState();
    // A buffer with GL name 0 ends the render here, after the shader, uniforms and frame state
    // have already been changed.
    if (strip_->GlBuffer() == 0)
        return;
    device->UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_SCREEN_QUAD),
                            VertexSource::FromBuffer(strip_->GlBuffer()));
    // The four strip vertices form two triangles that cover clip space from -1 to 1.
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, kStripVertices);
}

// Script methods ------------------------------------------------------------------

int QORVPostProcess::setEffect(lua_State* L)
{
    LuaStackView view(L);
    // A missing argument 2 reads as PASS_THROUGH. Any number is stored, whether or not it is in
    // range.
    if (auto* self = ScriptSelf<QORVPostProcess>(view, "UN"))
        self->SetEffect(view.ReadInt32(2, PASS_THROUGH));
    return 0;
}

int QORVPostProcess::setTexture(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<QORVPostProcess>(view, "U");
    if (!self)
        return 0;
    self->SetTexture(TextureFromLuaArg(view, 2));
    // Answers with what the pass now holds, read back through Texture().
    return ReturnTexture(view, self->Texture());
}

int QORVPostProcess::getUniforms(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<QORVPostProcess>(view, "U");
    if (!self)
        return 0;
    // The first request creates the set, so every script that asks gets the one set that the pass
    // applies at each render.
    view.PushObject(self->Uniforms());
    return 1;
}

void QORVPostProcess::PublishScriptConstants(LuaStackView& view)
{
    // Each name maps to its enum value, which is also that effect's index in the program table.
    PublishConstants(view, {
                               {"PASS_THROUGH", PASS_THROUGH},
                               {"COLOR_CUBE", COLOR_CUBE},
                               {"COLOR_CUBE_OVERLAY", COLOR_CUBE_OVERLAY},
                               {"ASCII", ASCII},
                               {"DALTONIZE", DALTONIZE},
                               {"DESATURATION", DESATURATION},
                               {"FUZZ", FUZZ},
                               {"DALTONIZE_FUZZ", DALTONIZE_FUZZ},
                               {"DALTONIZE_ASCII", DALTONIZE_ASCII},
                               {"OVERLAY", OVERLAY},
                               {"PIXELATE", PIXELATE},
                               {"DOWNSAMPLE", DOWNSAMPLE},
                               {"GAUSSIAN_VERTICAL", GAUSSIAN_VERTICAL},
                               {"GAUSSIAN_HORIZONTAL", GAUSSIAN_HORIZONTAL},
                               {"GAUSSIAN_DUAL", GAUSSIAN_DUAL},
                               {"BLOOM_MERGE", BLOOM_MERGE},
                               {"BLOOM_MERGE_DESATURATION", BLOOM_MERGE_DESATURATION},
                           });
}

void QORVPostProcess::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"setEffect", &QORVPostProcess::setEffect},
        {"setTexture", &QORVPostProcess::setTexture},
        {"getUniforms", &QORVPostProcess::getUniforms},
        {nullptr, nullptr},
    };
    // A null name makes luaL_register put the methods into the table already on top of the stack.
    luaL_register(view.State(), nullptr, methods);
}
