/*
 * Builds the GLSL source of each built-in program from tables. Each program id pairs a
 * declaration, carrying its vertex layout and uniform list, with a vertex program id.
 * BuiltinVertexText generates the attribute, VS_INPUT and VS_OUTPUT glue from the layout and the
 * vertex program's outputs, then appends that program's text. BuiltinFragmentText turns the same
 * outputs into PS_INPUT varyings and appends the common block, the fragment's non-null blocks and
 * its text. Both stages derive their "vary_" varyings from one outputs list, so their names match.
 * Out-of-range ids and layouts fall back to entry 0.
 */
#include "gfx/BuiltinShaders.h"

#include <iterator>

#include "gfx/BuiltinShaders_texts.h"
#include "gfx/ShaderProgram.h"

using namespace builtin_glsl;

namespace {

// ---- Vertex layouts: attribute index, name and GLSL type; the field of
// VS_INPUT is the name without "attr_".

constexpr ShaderAttribute kLayout0[] = {{0, "attr_position", "vec4"}, {1, "attr_color", "vec4"}};
constexpr ShaderAttribute kLayout1[] = {{0, "attr_position", "vec4"}, {1, "attr_uv", "vec2"}, {2, "attr_color", "vec4"}};
constexpr ShaderAttribute kLayout2[] = {{0, "attr_position", "vec4"},
                                        {1, "attr_normal", "vec3"},
                                        {2, "attr_uv", "vec2"},
                                        {3, "attr_colorm", "vec4"},
                                        {4, "attr_colora", "vec4"}};
// Layout 3 adds a lone float attribute, which becomes the VS_INPUT field f.
constexpr ShaderAttribute kLayout3[] = {{0, "attr_position", "vec4"}, {1, "attr_uv", "vec2"},
                                        {2, "attr_color", "vec4"},    {3, "attr_f", "float"},
                                        {4, "attr_colorm", "vec4"},   {5, "attr_colora", "vec4"}};
constexpr ShaderAttribute kLayout4[] = {{0, "attr_position", "vec2"}, {1, "attr_uv", "vec2"}};
// Layout 5 carries two positions whose fields are position0 and position1, so its VS_INPUT has no
// field named position.
constexpr ShaderAttribute kLayout5[] = {{0, "attr_position0", "vec3"}, {1, "attr_position1", "vec3"}, {2, "attr_uv", "vec2"}};
constexpr ShaderAttribute kLayout6[] = {{0, "attr_position", "vec4"},   {1, "attr_color", "vec4"},
                                        {2, "attr_fillInfo", "vec4"},   {3, "attr_fillType", "vec4"},
                                        {4, "attr_filterType", "vec4"}, {5, "attr_filterInfo", "vec4"}};

// A layout number indexes this array, so layout 3 means kLayout3. ShaderLayoutAttributes falls
// back to kLayout0 past the end.
constexpr std::span<const ShaderAttribute> kLayouts[] = {kLayout0, kLayout1, kLayout2, kLayout3,
                                                         kLayout4, kLayout5, kLayout6};

// The number of characters BuiltinVertexText skips in each attribute name to get its field name.
constexpr size_t kAttrPrefixLength = 5;  // "attr_"

// ---- Uniform declarations.

constexpr BuiltinUniform Sampler(const char* name, int32_t unit)
{
    // The integer value holds unit + 1, so Sampler("samplerCC1", 2) stores 3.
    return {name, UNIFORM_SAMPLER, UniformInit::Int, unit + 1, {}};
}
constexpr BuiltinUniform Declared(const char* name, uint32_t kind)
{
    // Carries no value of its own; the uniform is recorded with its kind and the Creation
    // initialisation mode.
    return {name, kind, UniformInit::Creation, 0, {}};
}
constexpr BuiltinUniform Int(const char* name, int32_t value)
{
    return {name, UNIFORM_INT, UniformInit::Int, value, {}};
}
constexpr BuiltinUniform Float(const char* name, float value)
{
    return {name, UNIFORM_FLOAT, UniformInit::Float, 0, {value}};
}
constexpr BuiltinUniform Vec2(const char* name, float x, float y)
{
    return {name, UNIFORM_VEC2, UniformInit::Vec2, 0, {x, y}};
}
constexpr BuiltinUniform Vec3(const char* name, float x, float y, float z)
{
    return {name, UNIFORM_VEC3, UniformInit::Vec3, 0, {x, y, z}};
}
// Unlike the other vector helpers, Vec4 takes the kind, so a viewport-kind uniform can carry a
// vec4 default of ones.
constexpr BuiltinUniform Vec4(const char* name, uint32_t kind, float x, float y, float z, float w)
{
    return {name, kind, UniformInit::Vec4, 0, {x, y, z, w}};
}

constexpr BuiltinUniform kSampler0Only[] = {Sampler("sampler0", 0)};
constexpr BuiltinUniform kYuvUniforms[] = {Sampler("samplerY", 0), Sampler("samplerU", 1), Sampler("samplerV", 2)};
constexpr BuiltinUniform kMeshUniforms[] = {Sampler("sampler0", 0), Declared("transform", UNIFORM_KIND_VIEW_PROJECTION),
                                            Declared("uvtransform", UNIFORM_KIND_UV_MATRIX_0), Declared("ucolor", UNIFORM_KIND_DRAW_COLOR)};
// The wall table mixes declared-only kinds with defaults: Opacity 1, Type 1, and samplers on units
// 0 and 1.
constexpr BuiltinUniform kWallUniforms[] = {
    Declared("W", UNIFORM_KIND_WORLD),          Declared("VP", UNIFORM_KIND_VIEW_PROJECTION),   Declared("SUV", UNIFORM_KIND_SHADOW_TRANSFORM),
    Declared("uvtransform", UNIFORM_KIND_UV_MATRIX_0), Declared("ucolor", UNIFORM_KIND_DRAW_COLOR), Declared("lightDir", UNIFORM_KIND_LIGHT_DIRECTION),
    Float("Opacity", 1.0f),         Sampler("sampler", 0),             Sampler("shadow", 1),
    Declared("Modulate", UNIFORM_VEC4),    Declared("Luminance", UNIFORM_FLOAT),     Int("Type", 1),
    Declared("Focus", UNIFORM_KIND_FOCUS)};
constexpr BuiltinUniform kFloorUniforms[] = {Declared("VP", UNIFORM_KIND_VIEW_PROJECTION), Sampler("sampler0", 0),
                                             Declared("SUV", UNIFORM_KIND_SHADOW_TRANSFORM)};
constexpr BuiltinUniform kFloorShadowUniforms[] = {
    Declared("VP", UNIFORM_KIND_VIEW_PROJECTION), Declared("SUV", UNIFORM_KIND_SHADOW_TRANSFORM), Sampler("sfloor", 0),
    Sampler("sshadow", 1),           Sampler("slosFull", 2),            Sampler("slosPartial", 3),
    Sampler("slosFullCover", 4),     Sampler("slosPartialCover", 5),    Declared("time", UNIFORM_KIND_TIME),
    Vec3("ELOSC", 60.0f / 255.0f, 95.0f / 255.0f, 100.0f / 255.0f)};
// Shared by the sound-ring and scan programs, which differ in layout and vertex program.
constexpr BuiltinUniform kRingUniforms[] = {Declared("WVP", UNIFORM_KIND_WORLD_VIEW_PROJECTION), Vec4("params", UNIFORM_VEC4, 0, 0, 0, 0),
                                            Declared("color", UNIFORM_VEC4)};
constexpr BuiltinUniform kPixelateUniforms[] = {Sampler("sampler0", 0), Vec2("Size", 0, 0)};
constexpr BuiltinUniform kWorldMapUniforms[] = {Sampler("sampler0", 0), Declared("colorFrom", UNIFORM_VEC3),
                                                Declared("colorTo", UNIFORM_VEC3), Float("darken", 1.0f)};
constexpr BuiltinUniform kModelUniforms[] = {Sampler("sampler0", 0), Declared("VP", UNIFORM_KIND_VIEW_PROJECTION),
                                             Float("Opacity", 1.0f)};
constexpr BuiltinUniform kModelFloorUniforms[] = {
    Sampler("sampler0", 0),           Sampler("sshadow", 1),         Sampler("slosFull", 2),
    Sampler("slosPartial", 3),        Sampler("slosFullCover", 4),   Sampler("slosPartialCover", 5),
    Declared("VP", UNIFORM_KIND_VIEW_PROJECTION),  Vec3("LV", 0, 0, 0),           Vec3("P0", 0, 0, 0),
    Declared("SUV", UNIFORM_KIND_SHADOW_TRANSFORM), Declared("time", UNIFORM_KIND_TIME)};
constexpr BuiltinUniform kModelShadowLitUniforms[] = {
    Sampler("sampler0", 0),           Sampler("sshadow", 1),     Float("Opacity", 1.0f),
    Declared("VP", UNIFORM_KIND_VIEW_PROJECTION),  Vec3("LV", 0, 0, 0),       Vec3("P0", 0, 0, 0),
    Declared("SUV", UNIFORM_KIND_SHADOW_TRANSFORM), Vec3("FocusRegion", 0, 0, 0), Vec4("FocusA", UNIFORM_VEC4, 1, 1, 1, 1),
    Vec4("FocusB", UNIFORM_VEC4, 1, 1, 1, 1)};
constexpr BuiltinUniform kModelHiliteUniforms[] = {Sampler("sampler0", 0), Declared("VP", UNIFORM_KIND_VIEW_PROJECTION)};
constexpr BuiltinUniform kVectorUniforms[] = {Sampler("s_fill", 0)};
constexpr BuiltinUniform kLightUniforms[] = {Declared("transform", UNIFORM_KIND_WORLD_VIEW_PROJECTION),
                                             Declared("ucolor", UNIFORM_KIND_DRAW_COLOR)};
constexpr BuiltinUniform kShutterUniforms[] = {Sampler("sampler0", 0), Declared("ease", UNIFORM_FLOAT),
                                               Declared("shutter_distance", UNIFORM_FLOAT)};
// viewport starts as all ones and Size as 2 by 2, whereas the scene pixelate table starts Size at
// 0, 0.
constexpr BuiltinUniform kPostPixelateUniforms[] = {Sampler("sampler0", 0), Vec4("viewport", UNIFORM_KIND_VIEWPORT, 1, 1, 1, 1),
                                                    Vec2("Size", 2, 2)};
constexpr BuiltinUniform kPassThroughEaseUniforms[] = {Sampler("sampler0", 0), Float("ease", 0)};
// The two CC samplers sit on units 2 and 3 as in the overlay variant; unit 1 has no sampler here.
constexpr BuiltinUniform kColorCubeUniforms[] = {Sampler("samplerDiffuse", 0), Sampler("samplerCC1", 2),
                                                 Sampler("samplerCC2", 3), Float("cc_lerp", 0)};
constexpr BuiltinUniform kColorCubeOverlayUniforms[] = {Sampler("samplerDiffuse", 0), Sampler("samplerOverlay", 1),
                                                        Sampler("samplerCC1", 2), Sampler("samplerCC2", 3),
                                                        Float("cc_lerp", 0)};
constexpr BuiltinUniform kAsciiUniforms[] = {Sampler("sampler0", 0), Sampler("sampler1", 1),
                                             Vec4("viewport", UNIFORM_KIND_VIEWPORT, 1, 1, 1, 1), Declared("ease", UNIFORM_FLOAT)};
constexpr BuiltinUniform kDaltonizeUniforms[] = {Sampler("sampler0", 0), Declared("simulation", UNIFORM_MAT4),
                                                 Declared("correction", UNIFORM_MAT4)};
constexpr BuiltinUniform kDesaturationUniforms[] = {Sampler("sampler0", 0), Float("desat_ease", 0)};
constexpr BuiltinUniform kFuzzUniforms[] = {Sampler("sampler0", 0), Declared("ease", UNIFORM_FLOAT), Declared("time", UNIFORM_KIND_TIME)};
constexpr BuiltinUniform kDaltonizeFuzzUniforms[] = {Sampler("sampler0", 0), Declared("simulation", UNIFORM_MAT4),
                                                     Declared("correction", UNIFORM_MAT4), Declared("ease", UNIFORM_FLOAT),
                                                     Declared("time", UNIFORM_KIND_TIME)};
constexpr BuiltinUniform kDaltonizeAsciiUniforms[] = {
    Sampler("sampler0", 0),           Sampler("sampler1", 1),   Declared("simulation", UNIFORM_MAT4), Declared("correction", UNIFORM_MAT4),
    Vec4("viewport", UNIFORM_KIND_VIEWPORT, 1, 1, 1, 1), Declared("ease", UNIFORM_FLOAT)};
constexpr BuiltinUniform kTwoSamplers[] = {Sampler("sampler0", 0), Sampler("sampler1", 1)};
// Shared by the downsample pass and the three Gaussian passes.
constexpr BuiltinUniform UNIFORM_KIND_VIEWPORTUniforms[] = {Sampler("sampler0", 0), Vec4("viewport", UNIFORM_KIND_VIEWPORT, 1, 1, 1, 1)};
constexpr BuiltinUniform kBloomMergeUniforms[] = {Sampler("sampler0", 0), Sampler("sampler1", 1),
                                                  Float("bloom_ease", 0)};
constexpr BuiltinUniform kBloomMergeDesaturationUniforms[] = {Sampler("sampler0", 0), Sampler("sampler1", 1),
                                                              Float("bloom_ease", 0), Float("desat_ease", 0)};

// ---- The programs, by id.

struct BuiltinProgram {
    // The declaration that BuiltinShader returns; its layout selects the vertex attributes.
    BuiltinShaderDecl decl;
    // Selects the kVertexPrograms entry whose outputs both stages turn into varyings.
    VertexProgramId vertex;
};

// Indexed by BuiltinShaderId, so entries must stay in id order. Ids from kFirstPostProcessId on
// take their fragment from kPostFragments.
constexpr BuiltinProgram kPrograms[BUILTIN_SHADER_COUNT] = {
    {{"DECK2D_SHADER", "DECK2D_SHADER", 1, kSampler0Only}, VS_PASS_THROUGH},
    {{"DECK2D_TEX_ONLY_SHADER", "DECK2D_TEX_ONLY_SHADER", 1, kSampler0Only}, VS_PASS_THROUGH},
    {{"DECK2D_YUV_SHADER", "DECK2D_YUV_SHADER", 1, kYuvUniforms}, VS_PASS_THROUGH},
    {{"FONT_SHADER", "FONT_SHADER", 1, kSampler0Only}, VS_PASS_THROUGH},
    {{"FONT_SHADER_SDF", nullptr, 1, kSampler0Only}, VS_PASS_THROUGH},
    {{"LINE_SHADER", "LINE_SHADER", 0, {}}, VS_COLOR_PASS_THROUGH},
    {{"MESH_SHADER", "MESH_SHADER", 1, kMeshUniforms}, VS_MESH},
    {{"WALL_SHADER", "WALL_SHADER", 2, kWallUniforms}, VS_WALL},
    {{"FLOOR_SHADER", "FLOOR_SHADER", 1, kFloorUniforms}, VS_FLOOR},
    {{"FLOOR_SHADOW_SHADER", "FLOOR_SHADOW_SHADER", 1, kFloorShadowUniforms}, VS_FLOOR},
    {{"SOUNDRING_SHADER", "SOUNDRING_SHADER", 4, kRingUniforms}, VS_RING},
    {{"SCAN_SHADER", "SCAN_SHADER", 5, kRingUniforms}, VS_SCAN},
    {{"DESATURATION_SHADER", "DESATURATION_SHADER", 1, kSampler0Only}, VS_PASS_THROUGH},
    {{"PIXELATE_SHADER", "PIXELATE_SHADER", 1, kPixelateUniforms}, VS_PASS_THROUGH},
    {{"FLAT_SHADER", "FLAT_SHADER", 1, kSampler0Only}, VS_PASS_THROUGH},
    {{"WORLD_MAP_SHADER", "WORLD_MAP_SHADER", 1, kWorldMapUniforms}, VS_PASS_THROUGH},
    {{"QORV_MODEL_SHADER", nullptr, 3, kModelUniforms}, VS_MODEL},
    {{"QORV_MODEL_FLOOR_SHADER", nullptr, 3, kModelFloorUniforms}, VS_MODEL_SHADOW},
    {{"QORV_MODEL_FOW_SHADER", nullptr, 3, kModelUniforms}, VS_MODEL},
    {{"QORV_MODEL_OVERLAY_SHADER", nullptr, 3, kModelUniforms}, VS_MODEL},
    {{"QORV_MODEL_SHADOWLIT_SHADER", nullptr, 3, kModelShadowLitUniforms}, VS_MODEL_SHADOW},
    {{"QORV_MODEL_DESATURATION_SHADER", nullptr, 3, kModelUniforms}, VS_MODEL},
    {{"QORV_MODEL_HILITE_SHADER", nullptr, 3, kModelHiliteUniforms}, VS_MODEL},
    {{"QORV_ANIMX_SHADER", "QORV_ANIMX_SHADER", 6, kVectorUniforms}, VS_VECTOR},
    {{"QORV_LIGHT_SHADER", "QORV_LIGHT_SHADER", 0, kLightUniforms}, VS_LIGHT},
    {{"QORV_SHUTTER", "QORV_SHUTTER", 1, kShutterUniforms}, VS_PASS_THROUGH},
    {{"QORV_SHADOWMAP_SHADER", nullptr, 0, {}}, VS_COLOR_PASS_THROUGH},
    {{"QORV_POST_PROCESS_PIXELATE", nullptr, 4, kPostPixelateUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_PASS_THROUGH", "QORV_POST_PROCESS_PASS_THROUGH", 4, kSampler0Only}, VS_POST},
    {{"QORV_POST_PROCESS_PASS_THROUGH_EASE", "QORV_POST_PROCESS_PASS_THROUGH_EASE", 4, kPassThroughEaseUniforms},
     VS_POST},
    {{"QORV_POST_PROCESS_COLOR_CUBE", nullptr, 4, kColorCubeUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_COLOR_CUBE_OVERLAY", nullptr, 4, kColorCubeOverlayUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_ASCII", "QORV_ASCII", 4, kAsciiUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_DALTONIZE", "QORV_DALTONIZE", 4, kDaltonizeUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_DESATURATION", "QORV_DESATURATION", 4, kDesaturationUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_FUZZ", "QORV_FUZZ", 4, kFuzzUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_DALTONIZE_FUZZ", "QORV_DALTONIZE_FUZZ", 4, kDaltonizeFuzzUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_DALTONIZE_ASCII", "QORV_DALTONIZE_ASCII", 4, kDaltonizeAsciiUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_OVERLAY", nullptr, 4, kTwoSamplers}, VS_POST},
    {{"QORV_POST_PROCESS_DOWNSAMPLE", nullptr, 4, UNIFORM_KIND_VIEWPORTUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_GAUSSIAN_VERTICAL", nullptr, 4, UNIFORM_KIND_VIEWPORTUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_GAUSSIAN_HORIZONTAL", nullptr, 4, UNIFORM_KIND_VIEWPORTUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_GAUSSIAN_DUAL", nullptr, 4, UNIFORM_KIND_VIEWPORTUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_BLOOM_MERGE", nullptr, 4, kBloomMergeUniforms}, VS_POST},
    {{"QORV_POST_PROCESS_BLOOM_MERGE_DESATURATION", nullptr, 4, kBloomMergeDesaturationUniforms}, VS_POST},
};

// ---- Composing the texts.

// "struct NAME { vec4 position; vec2 uv; ... };" with `position` only where given.
void AppendStruct(std::string& text, const char* name, const char* position, std::span<const Field> fields)
{
    // For example, AppendStruct(text, "VS_OUTPUT", " vec4 position;", {vec2 uv}) gives "struct
    // VS_OUTPUT { vec4 position; vec2 uv; };" and a newline.
    text += "struct ";
    text += name;
    text += " {";
    if (position)
        text += position;
    for (const Field& field : fields)
        text += std::string(" ") + field.type + ' ' + field.name + ';';
    text += " };\n";
}

// "attribute vec4 attr_position; ..." or "varying vec2 vary_uv; ...".
void AppendGlobals(std::string& text, const char* qualifier, const char* prefix, std::span<const Field> fields)
{
    // Each field becomes qualifier, type and prefixed name, for example "attribute vec2 attr_uv;
    // ". The line ends with one newline even when there are no fields.
    for (const Field& field : fields)
        text += std::string(qualifier) + ' ' + field.type + ' ' + prefix + field.name + "; ";
    text += '\n';
}

// "TYPE function() { TYPE v; v.uv = prefix_uv; ... return v; }".
void AppendReader(std::string& text, const char* type, const char* function, const char* prefix,
                  std::span<const Field> fields)
{
    // For VS_INPUT with position and uv this yields "VS_INPUT VSInput() { VS_INPUT v; v.position =
    // attr_position; v.uv = attr_uv; return v; }".
    text += std::string(type) + ' ' + function + "() { " + type + " v;";
    for (const Field& field : fields)
        text += std::string(" v.") + field.name + " = " + prefix + field.name + ';';
    text += " return v; }\n";
}

uint32_t ValidId(BuiltinShaderId id)
{
    // Out-of-range ids map to 0, the first program, so a bad id never indexes past kPrograms.
    return id < BUILTIN_SHADER_COUNT ? uint32_t(id) : 0u;
}

const BuiltinProgram& Program(BuiltinShaderId id)
{
    return kPrograms[ValidId(id)];
}

}  // namespace

const BuiltinShaderDecl& BuiltinShader(BuiltinShaderId id)
{
    return Program(id).decl;
}

// For example, layout 4 gives vec2 position and vec2 uv, while layout 9 is past the end and gives
// kLayout0.
std::span<const ShaderAttribute> ShaderLayoutAttributes(uint32_t layout)
{
    return kLayouts[layout < std::size(kLayouts) ? layout : 0];
}

std::string BuiltinVertexText(BuiltinShaderId id)
{
    const BuiltinProgram& program = Program(id);
    const VertexProgram& vertex = kVertexPrograms[program.vertex];
    // Eight slots cover the longest layout, which has six attributes.
    Field inputs[8];
    size_t count = 0;
    for (const ShaderAttribute& attribute : ShaderLayoutAttributes(program.decl.layout))
        inputs[count++] = {attribute.glslType, attribute.name + kAttrPrefixLength};
    std::span<const Field> input(inputs, count);

    std::string text;
    // The output order is the VS_INPUT struct, the attribute declarations, the VSInput reader, the
    // VS_OUTPUT struct, the varying declarations, then VSOutput and main.
    AppendStruct(text, "VS_INPUT", nullptr, input);
    AppendGlobals(text, "attribute", "attr_", input);
    AppendReader(text, "VS_INPUT", "VSInput", "attr_", input);
    // VS_OUTPUT always starts with vec4 position, which VSOutput writes to gl_Position; only the
    // listed outputs become varyings.
    AppendStruct(text, "VS_OUTPUT", " vec4 position;", vertex.outputs);
    AppendGlobals(text, "varying", "vary_", vertex.outputs);
    text += "void VSOutput( VS_OUTPUT _output ) { gl_Position = _output.position;";
    for (const Field& field : vertex.outputs)
        text += std::string(" vary_") + field.name + " = _output." + field.name + ';';
    text += " }\n";
    // qorv_main is only declared here; the vertex text appended last must define it.
    text += "VS_OUTPUT qorv_main( VS_INPUT );\n";
    text += "void main( void ) { VSOutput( qorv_main( VSInput() ) ); }\n";
    text += vertex.text;
    return text;
}

std::string BuiltinFragmentText(BuiltinShaderId id)
{
    uint32_t index = ValidId(id);
    // The fragment inputs are the same outputs list the vertex text turned into vary_ varyings, so
    // names and types agree across the two stages.
    std::span<const Field> inputs = kVertexPrograms[kPrograms[index].vertex].outputs;
    // Ids below kFirstPostProcessId use kSceneFragments at the same index. Later ids index
    // kPostFragments from zero, so kFirstPostProcessId + 2 reads kPostFragments[2].
    const FragmentProgram& fragment =
        index < kFirstPostProcessId ? kSceneFragments[index] : kPostFragments[index - kFirstPostProcessId];

    std::string text;
    AppendStruct(text, "PS_INPUT", nullptr, inputs);
    AppendGlobals(text, "varying", "vary_", inputs);
    AppendReader(text, "PS_INPUT", "PSInput", "vary_", inputs);
    text += "vec4  qorv_main( PS_INPUT );\n";
    // The value qorv_main returns becomes the first colour output.
    text += "void main() { gl_FragData[0] = qorv_main( PSInput() ); }\n";
    // The common block precedes the fragment's own blocks and text, so both can use what it
    // declares.
    text += kCommonBlock;
    // Empty block slots are null and are skipped.
    for (const char* block : fragment.blocks)
        if (block)
            text += block;
    // The fragment text comes last and must define the qorv_main declared above.
    text += fragment.text;
    return text;
}
