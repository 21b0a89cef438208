/*
 * Compiles and links a GLES program from a vertex and a fragment source, each preceded by a fixed
 * prefix, and keeps a CPU copy of every declared uniform as 16 words so values can be set at any
 * time and uploaded later. Every setter goes through StoreWords: an equal value is a no-op;
 * otherwise the device's pending vertices are flushed and the uniform is marked dirty. Uniforms
 * and attributes are declared before Link, which drops declared uniforms the program lacks and
 * marks the rest dirty. UploadUniforms then sends only dirty values. Values are set by kind, such
 * as time and the matrices, or by name, as ApplyUniformSet does.
 */
#include "gfx/ShaderProgram.h"

#include <cstring>
#include <memory>

#include "core/CountedObject.h"
#include "core/GlobalsRegistry.h"
#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/QORVShaderUniforms.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/Log.h"
#include "util/Matrix4x4.h"

namespace {

// Put in front of every source text, vertex and fragment alike.
constexpr const char* kSourcePrefix = "#extension GL_OES_standard_derivatives : enable\nprecision highp float;\n";

constexpr uint32_t kLightDirectionBits[3] = {0x3F3504F3, 0xBF3504F3, 0};

// Words a type's value spans; 0 for types never uploaded.
uint32_t TypeWidth(uint32_t type)
{
    switch (type) {
    case UNIFORM_SAMPLER:
    case UNIFORM_INT:
    case UNIFORM_FLOAT:
        return 1;
    case UNIFORM_VEC2:
        return 2;
    case UNIFORM_VEC3:
        return 3;
    case UNIFORM_VEC4:
        return 4;
    case UNIFORM_MAT4:
        return 16;
    default:
        return 0;
    }
}

// Copies the bits without conversion, so a float survives a round trip through a word unchanged.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

template <size_t N>
void ToWords(const float* values, uint32_t (&words)[N])
{
    std::memcpy(words, values, N * 4);
}

DIVAGfxDevice* Device()
{
    return RegistryHas<DIVAGfxDevice>() ? Registry<DIVAGfxDevice>() : nullptr;
}

// The setter rule: an equal value changes nothing; otherwise the device's
// pending vertices are drawn with the old value before the new one is stored.
bool StoreWords(ShaderUniform& uniform, const uint32_t* words, uint32_t count, bool asFloat)
{
    // A float compares as a number, so 0.0 and -0.0 are equal and a NaN never is; every other type
    // compares bytes, where 0.0 and -0.0 differ.
    bool equal = asFloat ? FromBits(uniform.value[0]) == FromBits(words[0])
                         : std::memcmp(uniform.value, words, count * 4) == 0;
    if (equal)
        return false;
    // Flushing before storing draws queued geometry with the values it was queued under; without a
    // registered device the value is only stored.
    if (DIVAGfxDevice* device = Device()) {
        if (device->verticesPending)
            device->DrawPendingVertices();
        device->uniformsDirty = true;
    }
    uniform.dirty = true;
    std::memcpy(uniform.value, words, count * 4);
    return true;
}

// A GL info log of at least two characters, as message 17.
template <class GetLength, class GetLog>
void LogInfo(uint32_t object, GetLength getLength, GetLog getLog)
{
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // A length under 2 means there is no log, or only its terminating zero.
    if (length < 2)
        return;
    std::unique_ptr<char[]> text(new char[size_t(length)]);
    GLsizei written = 0;
    getLog(object, length, &written, text.get());
    // Forces termination whatever the driver wrote.
    text[size_t(length) - 1] = '\0';
    LogById(nullptr, DIVAShader_ShaderInfoLog_S, text.get());
}

// A shader that fails to compile is logged and deleted: 0.
uint32_t CompileShader(GLenum type, const std::string& source)
{
    GLuint shader = gl.CreateShader(type);
    const char* texts[2] = {kSourcePrefix, source.c_str()};
    // A length of -1 marks the prefix as zero-terminated; the source's length is given, so it
    // needs no terminator. GL reads the two as one text, prefix first.
    const GLint lengths[2] = {-1, GLint(source.size())};
    gl.ShaderSource(shader, 2, texts, lengths);
    gl.CompileShader(shader);
    GLint compiled = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    LogInfo(shader, gl.GetShaderiv, gl.GetShaderInfoLog);
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

// ShaderUniform ------------------------------------------------------------------

ShaderUniform::ShaderUniform(std::string uniformName, uint32_t uniformKind)
    : type(uniformKind & 0xFFFF), kind(uniformKind), name(std::move(uniformName))
{
    // Matrices start as identity: words 0, 5, 10 and 15 are the diagonal of the 4x4.
    if (type == UNIFORM_MAT4) {
        for (int i = 0; i < 4; ++i)
            value[i * 5] = Bits(1.0f);
    } else if (kind == UNIFORM_KIND_DRAW_COLOR) {
        // A draw color starts as four words of 1.0.
        for (int i = 0; i < 4; ++i)
            value[i] = Bits(1.0f);
    } else if (kind == UNIFORM_KIND_LIGHT_DIRECTION) {
        std::memcpy(value, kLightDirectionBits, sizeof kLightDirectionBits);
    }
}

float ShaderUniform::FloatAt(uint32_t word) const
{
    // Any word past the 16 held reads as 0.
    return word < 16 ? FromBits(value[word]) : 0.0f;
}

int32_t ShaderUniform::IntAt(uint32_t word) const
{
    return word < 16 ? int32_t(value[word]) : 0;
}

void ShaderUniform::Upload()
{
    if (!dirty)
        return;
    // Cleared before the GL calls; Upload on a clean uniform sends nothing.
    dirty = false;
    float floats[16];
    // A float view of the stored words, so GL gets exactly the bits that were set.
    std::memcpy(floats, value, sizeof floats);
    switch (type) {
    case UNIFORM_SAMPLER:
        // Computed in unsigned words: a value of 0 wraps instead of overflowing.
        gl.Uniform1i(location, GLint(value[0] - 1));
        break;
    case UNIFORM_INT:
        gl.Uniform1i(location, IntAt(0));
        break;
    case UNIFORM_FLOAT:
        gl.Uniform1f(location, FloatAt(0));
        break;
    case UNIFORM_VEC2:
        gl.Uniform2fv(location, 1, floats);
        break;
    case UNIFORM_VEC3:
        gl.Uniform3fv(location, 1, floats);
        break;
    case UNIFORM_VEC4:
        gl.Uniform4fv(location, 1, floats);
        break;
    case UNIFORM_MAT4:
        // Rows go to GL as rows; programs multiply with the vector on the left.
        gl.UniformMatrix4fv(location, 1, GL_TRUE, floats);
        break;
    default:
        break;
    }
}

// Declaration ---------------------------------------------------------------------

ShaderProgram::~ShaderProgram()
{
    Release();
}

// New sources take effect only at the next Link.
void ShaderProgram::SetSources(std::string vertex, std::string fragment)
{
    vertexSource = std::move(vertex);
    fragmentSource = std::move(fragment);
}

void ShaderProgram::AddAttribute(const char* name, uint32_t index)
{
    attributes.push_back({index, name});
}

void ShaderProgram::AddLayoutAttributes(uint32_t layout)
{
    for (const ShaderAttribute& attribute : ShaderLayoutAttributes(layout))
        AddAttribute(attribute.name, attribute.index);
}

ShaderUniform& ShaderProgram::Declare(const char* name, uint32_t kind)
{
    // The new uniform gets its location only at the next Link, which also drops it if the program
    // has no active uniform of that name.
    uniforms.emplace_back(name, kind);
    uniformsDirty = true;
    return uniforms.back();
}

void ShaderProgram::DeclareUniform(const char* name, uint32_t kind)
{
    Declare(name, kind);
}

void ShaderProgram::DeclareUniformInt(const char* name, uint32_t kind, int32_t value)
{
    uint32_t word = uint32_t(value);
    // A value equal to the words the constructor left keeps the uniform clean; Link marks every
    // kept uniform dirty anyway.
    StoreWords(Declare(name, kind), &word, 1, false);
}

void ShaderProgram::DeclareUniformSampler(const char* name, uint32_t unit)
{
    // Samplers store unit + 1 and Upload subtracts the 1 again, so unit 0 is stored as 1.
    DeclareUniformInt(name, UNIFORM_SAMPLER, int32_t(unit + 1));
}

void ShaderProgram::DeclareUniformFloat(const char* name, float value)
{
    uint32_t word = Bits(value);
    StoreWords(Declare(name, UNIFORM_FLOAT), &word, 1, true);
}

void ShaderProgram::DeclareUniformVec2(const char* name, const float (&value)[2])
{
    uint32_t words[2];
    ToWords(value, words);
    StoreWords(Declare(name, UNIFORM_VEC2), words, 2, false);
}

void ShaderProgram::DeclareUniformVec3(const char* name, const float (&value)[3])
{
    uint32_t words[3];
    ToWords(value, words);
    StoreWords(Declare(name, UNIFORM_VEC3), words, 3, false);
}

void ShaderProgram::DeclareUniformVec4(const char* name, uint32_t kind, const float (&value)[4])
{
    uint32_t words[4];
    ToWords(value, words);
    StoreWords(Declare(name, kind), words, 4, false);
}

// Setting values ------------------------------------------------------------------

void ShaderProgram::SetKindWords(uint32_t kind, const uint32_t* words, uint32_t count, bool asFloat)
{
    // Unlike SetByName, this sets every uniform of the kind, not only the first.
    for (ShaderUniform& uniform : uniforms) {
        if (uniform.kind != kind)
            continue;
        StoreWords(uniform, words, count, asFloat);
        // Stays dirty once any uniform has changed; an unchanged value never clears it.
        uniformsDirty = uniformsDirty || uniform.dirty;
    }
}

void ShaderProgram::SetUniformByKind(uint32_t kind, const float* values)
{
    uint32_t type = kind & 0xFFFF;
    uint32_t count = TypeWidth(type);
    // Only count words are read from values; a type with width 0 sets nothing.
    if (count == 0)
        return;
    uint32_t words[16];
    std::memcpy(words, values, count * 4);
    // Only UNIFORM_FLOAT uses the numeric compare; vectors and matrices compare bytes.
    SetKindWords(kind, words, count, type == UNIFORM_FLOAT);
}

void ShaderProgram::SetTime(float seconds)
{
    SetUniformByKind(UNIFORM_KIND_TIME, &seconds);
}

void ShaderProgram::SetLightDirection(const float (&direction)[3])
{
    SetUniformByKind(UNIFORM_KIND_LIGHT_DIRECTION, direction);
}

void ShaderProgram::SetMatrixUniforms(const Matrix4x4& world, const Matrix4x4& view, const Matrix4x4& projection)
{
    // MultiplyInto(a, b) applies b first.
    Matrix4x4 worldView, viewProjection, worldViewProjection;
    Matrix4x4::MultiplyInto(view, world, worldView);
    Matrix4x4::MultiplyInto(projection, view, viewProjection);
    // worldViewProjection is projection times (view times world), with world applied first.
    Matrix4x4::MultiplyInto(projection, worldView, worldViewProjection);
    const Matrix4x4* bySemantic[] = {&world, &view, &projection, &worldView, &viewProjection, &worldViewProjection};
    // Relies on the semantics from SEMANTIC_WORLD to SEMANTIC_WORLD_VIEW_PROJECTION being
    // consecutive and in bySemantic's order.
    for (uint32_t semantic = SEMANTIC_WORLD; semantic <= SEMANTIC_WORLD_VIEW_PROJECTION; ++semantic)
        SetUniformByKind(UniformKind(semantic, UNIFORM_MAT4), bySemantic[semantic - SEMANTIC_WORLD]->m);
}

void ShaderProgram::SetByName(const char* name, const uint32_t* words, uint32_t count, bool asFloat)
{
    for (ShaderUniform& uniform : uniforms) {
        // Only the first uniform of the name is set; a name the program lacks, or one Link
        // dropped, is ignored.
        if (uniform.name != name)
            continue;
        // count words are copied whatever the uniform's own type is.
        StoreWords(uniform, words, count, asFloat);
        uniformsDirty = uniformsDirty || uniform.dirty;
        return;
    }
}

void ShaderProgram::SetIntByName(const char* name, int32_t value)
{
    uint32_t word = uint32_t(value);
    SetByName(name, &word, 1, false);
}

void ShaderProgram::SetFloatByName(const char* name, float value)
{
    uint32_t word = Bits(value);
    SetByName(name, &word, 1, true);
}

void ShaderProgram::SetVec2ByName(const char* name, const float (&value)[2])
{
    uint32_t words[2];
    ToWords(value, words);
    SetByName(name, words, 2, false);
}

void ShaderProgram::SetVec3ByName(const char* name, const float (&value)[3])
{
    uint32_t words[3];
    ToWords(value, words);
    SetByName(name, words, 3, false);
}

void ShaderProgram::SetVec4ByName(const char* name, const float (&value)[4])
{
    uint32_t words[4];
    ToWords(value, words);
    SetByName(name, words, 4, false);
}

void ShaderProgram::SetMat4ByName(const char* name, const Matrix4x4& value)
{
    uint32_t words[16];
    ToWords(value.m, words);
    SetByName(name, words, 16, false);
}

void ShaderProgram::ApplyUniformSet(QORVShaderUniforms* set)
{
    if (!set)
        return;
    // Held across the driver, which is a script call, so the set stays alive while its lists are
    // read.
    StrongRef<QORVShaderUniforms> hold(set);
    // Runs before the lists are read, so what the driver sets now is applied in this same call.
    set->CallDriver();
    // A name found in two lists keeps the words of the list applied last, in this order: ints,
    // floats, vec2s, vec3s, vec4s, mat4s, samplers.
    for (const auto& entry : set->ints.Entries())
        SetIntByName(entry.name.c_str(), entry.value);
    for (const auto& entry : set->floats.Entries())
        SetFloatByName(entry.name.c_str(), entry.value);
    for (const auto& entry : set->vec2s.Entries())
        SetVec2ByName(entry.name.c_str(), entry.value.v);
    for (const auto& entry : set->vec3s.Entries())
        SetVec3ByName(entry.name.c_str(), entry.value.v);
    for (const auto& entry : set->vec4s.Entries())
        SetVec4ByName(entry.name.c_str(), entry.value.v);
    for (const auto& entry : set->mat4s.Entries())
        SetMat4ByName(entry.name.c_str(), entry.value);
    // The stored value is the texture unit + 1, as a sampler's always is.
    for (const auto& entry : set->samplers.Entries())
        SetIntByName(entry.name.c_str(), entry.value);
}

const ShaderUniform* ShaderProgram::FindUniform(const char* name) const
{
    for (const ShaderUniform& uniform : uniforms) {
        if (uniform.name == name)
            return &uniform;
    }
    return nullptr;
}

// GL objects -----------------------------------------------------------------------

bool ShaderProgram::Link()
{
    // Both stages are compiled even when the first fails, so the logs of both appear.
    vertexShader = CompileShader(GL_VERTEX_SHADER, vertexSource);
    fragmentShader = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    program = gl.CreateProgram();
    if (vertexShader)
        gl.AttachShader(program, vertexShader);
    if (fragmentShader)
        gl.AttachShader(program, fragmentShader);
    // Bindings take effect at link time, so attributes added after Link need another Link.
    for (const AttributeBinding& binding : attributes)
        gl.BindAttribLocation(program, binding.index, binding.name.c_str());
    gl.LinkProgram(program);
    // Logged whether or not the link succeeded.
    LogInfo(program, gl.GetProgramiv, gl.GetProgramInfoLog);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    // A failed stage fails the program even if GL linked it; Release deletes whatever names were
    // made.
    if (!linked || !vertexShader || !fragmentShader) {
        Release();
        return false;
    }

    // Locations are reset so a uniform the new program lacks ends at -1 and is dropped below.
    for (ShaderUniform& uniform : uniforms)
        uniform.location = -1;
    GLint active = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    for (GLint i = 0; i < active; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        // A name longer than 255 characters comes back cut short and then matches no declared
        // uniform.
        gl.GetActiveUniform(program, GLuint(i), 255, &length, &size, &type, name);
        ShaderUniform* declared = nullptr;
        for (ShaderUniform& uniform : uniforms) {
            if (uniform.name == name) {
                declared = &uniform;
                break;
            }
        }
        if (declared)
            declared->location = gl.GetUniformLocation(program, name);
        else
            ConsolePrint("\tIgnored uniform \"%s\"\n", name);
    }
    // Declared uniforms with no location are erased, so later sets of that name do nothing until
    // it is declared again.
    for (auto it = uniforms.begin(); it != uniforms.end();) {
        if (it->location != -1) {
            ++it;
            continue;
        }
        ConsolePrint("\tFailed to bind uniform \"%s\"\n", it->name.c_str());
        it = uniforms.erase(it);
    }
    // A new program holds GL's defaults: every kept value goes up again.
    for (ShaderUniform& uniform : uniforms)
        uniform.dirty = true;
    uniformsDirty = true;
    return true;
}

void ShaderProgram::UploadUniforms()
{
    // gl.Uniform calls write to the program in use, so this program must be current; the
    // per-uniform dirty flags limit what is sent.
    if (!uniformsDirty)
        return;
    uniformsDirty = false;
    for (ShaderUniform& uniform : uniforms)
        uniform.Upload();
}

void ShaderProgram::Release()
{
    // Without a loaded GL table the names went with their context.
    if (gl.DeleteProgram) {
        if (vertexShader)
            gl.DeleteShader(vertexShader);
        if (fragmentShader)
            gl.DeleteShader(fragmentShader);
        if (program)
            gl.DeleteProgram(program);
    }
    // Names are zeroed either way, so a later Release deletes nothing a second time.
    Forget();
}

void ShaderProgram::Forget()
{
    // Drops the names without deleting them.
    vertexShader = 0;
    fragmentShader = 0;
    program = 0;
}
