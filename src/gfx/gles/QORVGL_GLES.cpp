/*
 * Keeps every texture and render target in one of two slot tables and answers handles that pack a
 * kind in the top byte and a slot index in the low 24 bits. Create calls take a slot only after
 * making their GL objects, so an early return leaves the tables as they were. Destroy calls delete
 * the objects, zero the slot and pull the allocation hint back so the index is reused. Sampler
 * settings are kept per slot as codes with dirty bits and reach GL in BindWithSampler at the next
 * bind. EndContext acts only after a successful InitForContext and frees every slot at once.
 */
#include "gfx/gles/QORVGL_GLES.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "util/Log.h"
#include "gfx/gles/GlEntryPoints.h"

namespace {

// Source name that CheckGlError logs beside the line number.
constexpr const char* kSourceFile = "QORVGL_GLES.cpp";
// The low 24 bits of a handle hold the slot index; the top byte holds the kind.
constexpr uint32_t kIndexMask = 0xFFFFFF;

// Shared by colour textures, multisampled colour renderbuffers and resolve renderbuffers.
constexpr GLenum kColorStorage = GL_RGBA8;
// The context offers no 32-bit depth renderbuffer: the D32 format gets 24 bits.
constexpr GLenum kDepthStorage = GL_DEPTH_COMPONENT24;
constexpr GLenum kDepthStencilStorage = GL_DEPTH24_STENCIL8;
constexpr GLenum kLuminance8 = 0x8040;
constexpr GLenum kCompressedDxt1 = 0x83F1;
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;

// Example: DXT1, DXT3 and DXT5 (34 to 36) have this bit; RGBA8 (17) and LUMINANCE8 (21) do not.
constexpr uint32_t kCompressedBit = 0x20;

// A slot's vector index is the low part of its handle; each hint is where the next free-slot scan
// starts.
struct HandleTables {
    std::vector<RenderTargetSlot> renderTargets;
    uint32_t renderTargetHint = 0;
    std::vector<TextureSlot> textures;
    uint32_t textureHint = 0;
    // True only between a successful InitForContext and EndContext.
    bool hasContext = false;
    // Copy of GL_EXTENSIONS, so HasExtension needs no GL call.
    std::string extensions;

    // At process exit the objects are released only while their context lives.
    ~HandleTables() { QORVGL_GLES::EndContext(); }
};

HandleTables tables;

void CheckGlError(int line)
{
    // glGetError returns and clears one recorded error, so each check logs at most one.
    GLenum error = gl.GetError();
    if (error != GL_NO_ERROR)
        LogText(nullptr, "glError = %d; %s:%d", int(error), kSourceFile, line);
}

// The first free slot from the hint on, or a new one at the end.
template <class Slot>
uint32_t AllocateSlot(std::vector<Slot>& table, uint32_t& hint)
{
    // Example: slots 0 to 2 in use with hint 3 gives a new slot 3 and hint 4; after slot 1 is
    // destroyed the hint drops to 1, so the next call reuses 1 and sets the hint to 2.
    uint32_t index = hint;
    while (index < table.size() && table[index].inUse)
        ++index;
    // Grows one slot at a time; the new slot is zero-valued, sampler included.
    if (index >= table.size())
        table.resize(table.size() + 1, Slot{});
    table[index].inUse = true;
    hint = index + 1;
    return index;
}

template <class Slot>
Slot* SlotOf(std::vector<Slot>& table, GlesHandle handle, uint32_t kind)
{
    // Example: 0x02000003 names texture slot 3; handle 0 has kind 0 and matches neither table.
    uint32_t index = handle & kIndexMask;
    if ((handle >> 24) != kind || index >= table.size())
        return nullptr;
    return &table[index];
}

GLenum StorageFormat(uint32_t format)
{
    // Unknown formats give 0.
    switch (format) {
    case TEXTURE_FMT_RGBA8: return kColorStorage;
    case TEXTURE_FMT_LUMINANCE8: return kLuminance8;
    case TEXTURE_FMT_DXT1: return kCompressedDxt1;
    case TEXTURE_FMT_DXT3: return kCompressedDxt3;
    case TEXTURE_FMT_DXT5: return kCompressedDxt5;
    default: return 0;
    }
}

// Compressed formats pass their own compressed format, which is what glCompressedTexSubImage2D
// takes.
GLenum UploadFormat(uint32_t format)
{
    switch (format) {
    case TEXTURE_FMT_RGBA8: return GL_RGBA;
    case TEXTURE_FMT_LUMINANCE8: return GL_LUMINANCE;
    default: return StorageFormat(format);
    }
}

// Only the two depth formats get a depth renderbuffer; RTF_R8G8B8A8 and unknown formats give 0 and
// no depth attachment.
GLenum DepthStorageOf(uint32_t renderTargetFormat)
{
    switch (renderTargetFormat) {
    case RTF_R8G8B8A8_D32: return kDepthStorage;
    case RTF_R8G8B8A8_D24_S8: return kDepthStencilStorage;
    default: return 0;
    }
}

// Wrap codes 1 and 2; any other code gives 0.
GLint WrapToGL(uint32_t code)
{
    switch (code) {
    case 1: return GL_REPEAT;
    case 2: return GL_CLAMP_TO_EDGE;
    default: return 0;
    }
}

// Codes 1 and 2 only; the mipmap codes belong to MinFilterToGL.
GLint MagFilterToGL(uint32_t code)
{
    switch (code) {
    case 1: return GL_NEAREST;
    case 2: return GL_LINEAR;
    default: return 0;
    }
}

// samples 0 makes single-sampled storage; the renderbuffer stays bound.
GLuint NewRenderbuffer(uint32_t samples, GLenum storage, uint32_t width, uint32_t height)
{
    GLuint name = 0;
    gl.GenRenderbuffers(1, &name);
    gl.BindRenderbuffer(GL_RENDERBUFFER, name);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), storage, GLsizei(width), GLsizei(height));
    return name;
}

// One level, no mipmaps; the texture stays bound to GL_TEXTURE_2D.
GLuint NewColorTexture(uint32_t width, uint32_t height)
{
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexStorage2D(GL_TEXTURE_2D, 1, kColorStorage, GLsizei(width), GLsizei(height));
    return name;
}

// Binds the texture, then sends the sampler values that changed since the
// last bind, in the order wrap S, wrap T, min filter, mag filter.
void BindWithSampler(GLuint texture, SamplerState& sampler)
{
    gl.BindTexture(GL_TEXTURE_2D, texture);
    if (sampler.dirty & SAMPLER_DIRTY_WRAP_S)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapToGL(sampler.wrapS));
    if (sampler.dirty & SAMPLER_DIRTY_WRAP_T)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapToGL(sampler.wrapT));
    if (sampler.dirty & SAMPLER_DIRTY_MIN_FILTER)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(QORVGL_GLES::MinFilterToGL(sampler.minFilter)));
    if (sampler.dirty & SAMPLER_DIRTY_MAG_FILTER)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, MagFilterToGL(sampler.magFilter));
    // With every bit cleared, an unchanged sampler costs no GL call at the next bind.
    sampler.dirty = 0;
}

void ChangeSampler(SamplerState& sampler, uint32_t wrapS, uint32_t wrapT, uint32_t minFilter, uint32_t magFilter)
{
    // Only a field whose code differs gets its bit, so repeating the same settings marks nothing.
    auto change = [&sampler](uint32_t& field, uint32_t value, uint32_t bit) {
        if (field != value) {
            field = value;
            sampler.dirty |= bit;
        }
    };
    change(sampler.wrapS, wrapS, SAMPLER_DIRTY_WRAP_S);
    change(sampler.wrapT, wrapT, SAMPLER_DIRTY_WRAP_T);
    change(sampler.minFilter, minFilter, SAMPLER_DIRTY_MIN_FILTER);
    change(sampler.magFilter, magFilter, SAMPLER_DIRTY_MAG_FILTER);
}

}  // namespace

// Frame buffers go before the textures and renderbuffers attached to them; zero names are skipped,
// and zeroing clears inUse so AllocateSlot can hand the slot out again.
void RenderTargetSlot::Release()
{
    if (resolveFrameBuffer)
        gl.DeleteFramebuffers(1, &resolveFrameBuffer);
    if (frameBuffer)
        gl.DeleteFramebuffers(1, &frameBuffer);
    if (colorTexture)
        gl.DeleteTextures(1, &colorTexture);
    if (resolveRenderbuffer)
        gl.DeleteRenderbuffers(1, &resolveRenderbuffer);
    if (colorRenderbuffer)
        gl.DeleteRenderbuffers(1, &colorRenderbuffer);
    if (depthRenderbuffer)
        gl.DeleteRenderbuffers(1, &depthRenderbuffer);
    *this = RenderTargetSlot{};
}

namespace QORVGL_GLES {

// Example: "OpenGL ES 3.2 Mesa" is lowercased, the text after "opengl es" is " 3.2 mesa", dropping
// through its first blank leaves "3.2 mesa", and the leading '3' gives 3. A text without the
// prefix, such as "4.6.0", is read from its start; null or a non-digit start gives 0.
uint32_t ParseMajorVersion(const char* versionText)
{
    std::string text = versionText ? versionText : "";
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::string kPrefix = "opengl es";
    size_t at = text.find(kPrefix);
    if (at != std::string::npos) {
        text = text.substr(at + kPrefix.size());
        size_t blank = text.find(' ');
        if (blank != std::string::npos)
            text = text.substr(blank + 1);
    }
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return 0;
    return uint32_t(text[0] - '0');
}

bool InitForContext()
{
    // Cleared first, so a failed check leaves HasContext false and later EndContext calls do
    // nothing.
    tables.hasContext = false;
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    // A null GL_VERSION parses as 0 and fails here too.
    if (ParseMajorVersion(version) < 3) {
        LogText(nullptr, "OpenGL ES 3.0 is required; the context offers \"%s\"", version ? version : "");
        return false;
    }
    const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    tables.extensions = extensions ? extensions : "";
    tables.hasContext = true;
    return true;
}

void EndContext()
{
    if (!tables.hasContext)
        return;
    // The vectors keep their length; with the hints at 0, later creates reuse indices from 0, so a
    // stale handle may name a new object.
    for (RenderTargetSlot& slot : tables.renderTargets)
        slot.Release();
    for (TextureSlot& slot : tables.textures) {
        if (slot.texture)
            gl.DeleteTextures(1, &slot.texture);
        slot = TextureSlot{};
    }
    tables.renderTargetHint = tables.textureHint = 0;
    tables.hasContext = false;
}

bool HasContext()
{
    return tables.hasContext;
}

bool HasExtension(const char* name)
{
    const std::string& list = tables.extensions;
    size_t length = std::strlen(name);
    // Every occurrence is tried, since a name can also sit inside a longer token. Example:
    // "GL_EXT_a" in "GL_EXT_ab GL_EXT_a" fails at 0 (next char 'b') and matches at 10.
    for (size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) {
        bool starts = at == 0 || list[at - 1] == ' ';
        bool ends = at + length == list.size() || list[at + length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

GlesHandle CreateRenderTarget(uint32_t format, uint32_t width, uint32_t height, uint32_t samples)
{
    RenderTargetSlot made{};
    // Formats 1 to 3 all carry colour; any other format gets no attachment, fails the completeness
    // check and returns 0.
    bool hasColor = format >= RTF_R8G8B8A8 && format <= RTF_R8G8B8A8_D24_S8;
    bool multisampled = samples >= 2;
    GLenum depthStorage = DepthStorageOf(format);

    gl.GenFramebuffers(1, &made.frameBuffer);
    // Returns before any slot is taken.
    if (made.frameBuffer == 0)
        return 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, made.frameBuffer);
    // Multisampled colour lives in a renderbuffer and is read only after a resolve into the colour
    // texture.
    if (hasColor && multisampled) {
        made.colorRenderbuffer = NewRenderbuffer(samples, kColorStorage, width, height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.colorRenderbuffer);
    } else if (hasColor) {
        made.colorTexture = NewColorTexture(width, height);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.colorTexture, 0);
    }
    // With two or more samples the depth renderbuffer takes the colour renderbuffer's count, since
    // GL requires equal sample counts for a complete frame buffer.
    if (depthStorage) {
        // A single-sampled colour texture needs single-sampled depth beside it.
        made.depthRenderbuffer = NewRenderbuffer(multisampled ? samples : 0, depthStorage, width, height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made.depthRenderbuffer);
        // D24_S8 storage serves both depth and stencil, so the same renderbuffer is attached
        // twice.
        if (format == RTF_R8G8B8A8_D24_S8)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       made.depthRenderbuffer);
    }
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // The resolve frame buffer is built only once the multisampled one checks complete.
    if (complete && multisampled) {
        gl.GenFramebuffers(1, &made.resolveFrameBuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, made.resolveFrameBuffer);
        made.resolveRenderbuffer = NewRenderbuffer(0, kColorStorage, width, height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.resolveRenderbuffer);
        // The texture replaces the resolve renderbuffer at attachment 0, so the blit of
        // ResolveRenderTarget lands in the texture that BindTexture samples.
        made.colorTexture = NewColorTexture(width, height);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.colorTexture, 0);
        // A resolveFrameBuffer of 0 means glGenFramebuffers gave no name.
        complete = made.resolveFrameBuffer != 0 &&
                   gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        // Deletes only what was made; nothing has reached a table.
        made.Release();
        return 0;
    }
    // Errors past the completeness checks are logged but do not stop the create.
    CheckGlError(__LINE__);

    // The slot is taken only now, so every failure above leaves the tables as they were.
    uint32_t index = AllocateSlot(tables.renderTargets, tables.renderTargetHint);
    made.width = width;
    made.height = height;
    made.samples = samples;
    made.inUse = true;
    tables.renderTargets[index] = made;
    // Example: slot 5 gives 0x01000005; the kind in the top byte keeps every handle nonzero.
    return GLES_KIND_RENDER_TARGET << 24 | index;
}

void BindRenderTarget(GlesHandle handle)
{
    // 0 binds the default frame buffer; a handle of another kind or past the table changes nothing
    // and checks no error.
    if (handle == 0) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (RenderTargetSlot* slot = SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET)) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, slot->frameBuffer);
    } else {
        return;
    }
    CheckGlError(__LINE__);
}

void ResolveRenderTarget(GlesHandle handle)
{
    RenderTargetSlot* slot = SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET);
    // Single-sampled targets draw straight into their colour texture, so there is nothing to
    // resolve.
    if (!slot || slot->samples < 2)
        return;
    GLint width = GLint(slot->width), height = GLint(slot->height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, slot->frameBuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, slot->resolveFrameBuffer);
    // Leaves the resolve frame buffer bound for drawing and the multisampled one for reading, so
    // the next draw into a target needs BindRenderTarget first.
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    CheckGlError(__LINE__);
}

void BindRenderTargetForReading(GlesHandle handle)
{
    RenderTargetSlot* slot = SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET);
    if (!slot)
        return;
    // A no-op for single-sampled targets.
    ResolveRenderTarget(handle);
    // Multisampled targets are read from the resolve frame buffer, whose attachment 0 is the
    // resolved texture.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, slot->samples < 2 ? slot->frameBuffer : slot->resolveFrameBuffer);
    CheckGlError(__LINE__);
}

void DestroyRenderTarget(GlesHandle handle)
{
    RenderTargetSlot* slot = SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET);
    if (!slot)
        return;
    slot->Release();
    // Pulls the hint back so the next create finds the freed index.
    tables.renderTargetHint = std::min(tables.renderTargetHint, handle & kIndexMask);
}

GlesHandle CreateTexture(uint32_t format, uint32_t levelCount, const uint32_t* widths, const uint32_t* heights,
                         const void* const* data, const uint32_t* byteSizes)
{
    // Compressed formats are checked against the s3tc extension before any GL object is made.
    bool compressed = (format & kCompressedBit) != 0;
    // Returns before widths and heights are read.
    if (levelCount == 0)
        return 0;
    if (compressed && !HasExtension("GL_EXT_texture_compression_s3tc")) {
        LogText(nullptr, "Texture format %u needs GL_EXT_texture_compression_s3tc, which the context lacks", format);
        return 0;
    }
    GLenum storage = StorageFormat(format);
    GLenum upload = UploadFormat(format);
    GLuint name = 0;
    gl.GenTextures(1, &name);
    if (name == 0)
        return 0;
    gl.BindTexture(GL_TEXTURE_2D, name);
    // GL sizes the lower levels from level 0 by halving, so widths and heights past index 0 must
    // match those sizes.
    gl.TexStorage2D(GL_TEXTURE_2D, GLsizei(levelCount), storage, GLsizei(widths[0]), GLsizei(heights[0]));
    // Without data or sizes the levels stay unfilled.
    if (data && byteSizes) {
        for (uint32_t level = 0; level < levelCount; ++level) {
            // Compressed levels pass their byte size; uncompressed ones are read as unsigned bytes
            // at the current unpack alignment.
            if (compressed)
                gl.CompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(widths[level]),
                                           GLsizei(heights[level]), upload, GLsizei(byteSizes[level]), data[level]);
            else
                gl.TexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(widths[level]), GLsizei(heights[level]),
                                 upload, GL_UNSIGNED_BYTE, data[level]);
        }
    }
    CheckGlError(__LINE__);

    // The slot's sampler is all zero codes with no dirty bits, so no glTexParameteri runs until
    // SetSamplerState changes a code.
    uint32_t index = AllocateSlot(tables.textures, tables.textureHint);
    TextureSlot& slot = tables.textures[index];
    slot.texture = name;
    slot.uploadFormat = upload;
    slot.format = format;
    return GLES_KIND_TEXTURE << 24 | index;
}

// Replaces level 0 only, from (0, 0) over width by height.
void UpdateTexture(GlesHandle handle, uint32_t width, uint32_t height, const void* data, uint32_t byteSize)
{
    TextureSlot* slot = SlotOf(tables.textures, handle, GLES_KIND_TEXTURE);
    if (!slot)
        return;
    gl.BindTexture(GL_TEXTURE_2D, slot->texture);
    // byteSize is used only for compressed data.
    if (slot->format & kCompressedBit)
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), slot->uploadFormat,
                                   GLsizei(byteSize), data);
    else {
        // Rows are tightly packed: GL's default of 4 would read past the
        // rows of a 1-byte format whose width is not a multiple of 4.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The alignment of 1 stays set after this call and applies to every later upload too.
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), slot->uploadFormat,
                         GL_UNSIGNED_BYTE, data);
    }
    CheckGlError(__LINE__);
}

void DestroyTexture(GlesHandle handle)
{
    TextureSlot* slot = SlotOf(tables.textures, handle, GLES_KIND_TEXTURE);
    if (!slot)
        return;
    if (slot->texture)
        gl.DeleteTextures(1, &slot->texture);
    *slot = TextureSlot{};
    // As in DestroyRenderTarget, the freed index becomes the next scan start.
    tables.textureHint = std::min(tables.textureHint, handle & kIndexMask);
}

void BindTexture(GlesHandle handle)
{
    // 0 unbinds GL_TEXTURE_2D.
    if (handle == 0) {
        gl.BindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    // The kind in the handle keeps the two tables apart, so equal indices never collide. A target
    // binds its colorTexture, which for a multisampled target holds the last resolve.
    if (RenderTargetSlot* target = SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET))
        BindWithSampler(target->colorTexture, target->sampler);
    else if (TextureSlot* texture = SlotOf(tables.textures, handle, GLES_KIND_TEXTURE))
        BindWithSampler(texture->texture, texture->sampler);
    else
        return;
    CheckGlError(__LINE__);
}

void SetSamplerState(GlesHandle handle, uint32_t wrapS, uint32_t wrapT, uint32_t minFilter, uint32_t magFilter)
{
    // Only records the codes; GL sees them at the next BindTexture of this handle. Unknown handles
    // are ignored.
    if (RenderTargetSlot* target = SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET))
        ChangeSampler(target->sampler, wrapS, wrapT, minFilter, magFilter);
    else if (TextureSlot* texture = SlotOf(tables.textures, handle, GLES_KIND_TEXTURE))
        ChangeSampler(texture->sampler, wrapS, wrapT, minFilter, magFilter);
}

// Codes 3 to 6 choose mipmap filters; 0 and codes past 6 give 0. BindWithSampler uses it for the
// min filter.
uint32_t MinFilterToGL(uint32_t code)
{
    switch (code) {
    case 1: return GL_NEAREST;
    case 2: return GL_LINEAR;
    case 3: return GL_NEAREST_MIPMAP_NEAREST;
    case 4: return GL_NEAREST_MIPMAP_LINEAR;
    case 5: return GL_LINEAR_MIPMAP_NEAREST;
    case 6: return GL_LINEAR_MIPMAP_LINEAR;
    default: return 0;
    }
}

// The pointer points into the vector, so a create that grows the table leaves it dangling.
const RenderTargetSlot* FindRenderTarget(GlesHandle handle)
{
    return SlotOf(tables.renderTargets, handle, GLES_KIND_RENDER_TARGET);
}

const TextureSlot* FindTexture(GlesHandle handle)
{
    return SlotOf(tables.textures, handle, GLES_KIND_TEXTURE);
}

}  // namespace QORVGL_GLES
