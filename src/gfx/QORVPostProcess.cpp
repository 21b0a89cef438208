#include "gfx/QORVPostProcess.h"

#include <iterator>

#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShader.h"
#include "gfx/DIVAShaderMgr.h"
#include "gfx/gles/QORVGL_GLES.h"
#include "scene/Deck.h"
#include "util/Log.h"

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
static_assert(std::size(kEffectPrograms) == QORVPostProcess::EFFECT_COUNT);

// (x, y, u, v) of a triangle strip over clip space, v = 0 at the bottom.
constexpr float kStrip[QORVPostProcess::kStripVertices][4] = {
    {-1, -1, 0, 0},
    {-1, 1, 0, 1},
    {1, -1, 1, 0},
    {1, 1, 1, 1},
};
static_assert(sizeof kStrip == QORVPostProcess::kStripVertices * QORVPostProcess::kStripVertexBytes);

}  // namespace

QORVPostProcess::QORVPostProcess()
{
    DeclareTypeRecord<QORVPostProcess, RenderItem>(this);
}

QORVPostProcess::~QORVPostProcess()
{
    // Without a context the name died with it.
    if (stripBuffer_ != 0 && QORVGL_GLES::HasContext())
        gl.DeleteBuffers(1, &stripBuffer_);
}

int32_t QORVPostProcess::ProgramForEffect(int32_t effect)
{
    if (effect < 0 || effect >= EFFECT_COUNT)
        return -1;
    return int32_t(kEffectPrograms[effect]);
}

void QORVPostProcess::BuildStrip()
{
    auto* format = new DIVAVertexFormat;
    format->DeclareAttribute(0, GL_FLOAT, 2, VERTEX_USE_COORD, false);
    format->DeclareAttribute(1, GL_FLOAT, 2, VERTEX_USE_UV, false);
    stripFormat_.Set(format);

    GLint previous = 0;
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    gl.GenBuffers(1, &stripBuffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, stripBuffer_);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof kStrip, kStrip, GL_STATIC_DRAW);
    gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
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
    if (!device->hasContext)
        return;
    if (!stripFormat_)
        BuildStrip();
    int32_t program = ProgramForEffect(effect_);
    if (program < 0)
        return;

    DIVAShader* shader = Registry<DIVAShaderMgr>()->GetShader(uint32_t(program));
    device->UseShader(shader);
    if (shader->program.uniformsDirty)
        shader->program.UploadUniforms();
    if (texture_)
        texture_->ApplyAsState();
    device->StorePenColor32(0);
    TurnOffFrameState();
    if (stripBuffer_ != 0)
        device->UseVertexFormat(stripFormat_.Get(), VertexSource::FromBuffer(stripBuffer_));
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, kStripVertices);
}

// Script methods ------------------------------------------------------------------

int QORVPostProcess::setEffect(lua_State* L)
{
    LuaStackView view(L);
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
    return ReturnTexture(view, self->Texture());
}

int QORVPostProcess::getUniforms(lua_State* L)
{
    LuaStackView view(L);
    if (ScriptSelf<QORVPostProcess>(view, "U"))
        LogText(L, "getUniforms: uniform sets are not available yet");
    return 0;
}

void QORVPostProcess::PublishScriptConstants(LuaStackView& view)
{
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
    luaL_register(view.State(), nullptr, methods);
}
