#pragma once
// The GL layer under textures and render targets. It owns their GL objects in
// two process-wide tables and hands out handles instead of GL names. Sampler
// changes are only recorded and marked dirty; they reach GL by glTexParameteri
// the next time the texture is bound. Main thread only (the context's thread).
//
// The layer requires an OpenGL ES 3.0 context and uses its core immutable
// texture storage, multisampled renderbuffers and frame-buffer blits.

#include <cstdint>

// kind << 24 | slot index; 0 means no object.
using GlesHandle = uint32_t;

enum GlesHandleKind : uint32_t {
    GLES_KIND_RENDER_TARGET = 1,
    GLES_KIND_TEXTURE = 2,
};

// A format is compressed when bit 5 of its code is set.
enum TextureFormat : uint32_t {
    TEXTURE_FMT_RGBA8 = 17,
    TEXTURE_FMT_LUMINANCE8 = 21,
    TEXTURE_FMT_DXT1 = 34,
    TEXTURE_FMT_DXT3 = 35,
    TEXTURE_FMT_DXT5 = 36,
};

enum RenderTargetFormat : uint32_t {
    RTF_R8G8B8A8 = 1,
    RTF_R8G8B8A8_D32 = 2,
    RTF_R8G8B8A8_D24_S8 = 3,
};

// Dirty bits of a slot's sampler state.
enum : uint32_t {
    SAMPLER_DIRTY_WRAP_S = 1,
    SAMPLER_DIRTY_WRAP_T = 2,
    SAMPLER_DIRTY_MAG_FILTER = 4,
    SAMPLER_DIRTY_MIN_FILTER = 8,
};

struct SamplerState {
    uint32_t wrapS, wrapT, magFilter, minFilter;  // sampler codes, not GL enums
    uint32_t dirty;
};

struct RenderTargetSlot {
    uint32_t resolveFrameBuffer;    // multisampled targets: receives the resolved colour
    uint32_t resolveRenderbuffer;   // multisampled targets: first attachment of the resolve frame buffer
    uint32_t colorTexture;          // what the target's contents are drawn from
    uint32_t frameBuffer;           // what is drawn into
    uint32_t colorRenderbuffer;     // multisampled targets: the multisampled colour storage
    uint32_t depthRenderbuffer;     // 0 for colour-only targets
    uint32_t width, height;
    uint32_t samples;
    SamplerState sampler;
    bool inUse;

    // Deletes every GL object the slot names and zeroes the slot.
    void Release();
};

struct TextureSlot {
    uint32_t texture;
    uint32_t uploadFormat;  // GL format of sub-image data (or the compressed format)
    uint32_t format;        // TextureFormat
    SamplerState sampler;
    bool inUse;
};

namespace QORVGL_GLES {

// Checks the current context: below OpenGL ES 3.0 logs the reason and
// answers false. Reads the extension string. Needs `gl` filled.
bool InitForContext();
// Deletes every object of the tables while the context is still current;
// the slots are free afterwards and handles into them are stale.
void EndContext();
bool HasContext();
// The major version of a GL_VERSION text: "OpenGL ES 3.2 Mesa" gives 3.
uint32_t ParseMajorVersion(const char* versionText);
// Whether the extension string of the context names `name` as a whole token.
bool HasExtension(const char* name);

GlesHandle CreateRenderTarget(uint32_t format, uint32_t width, uint32_t height, uint32_t samples);
void BindRenderTarget(GlesHandle handle);
void ResolveRenderTarget(GlesHandle handle);
// Resolves a multisampled target and binds the frame buffer that holds its
// finished picture for reading.
void BindRenderTargetForReading(GlesHandle handle);
void DestroyRenderTarget(GlesHandle handle);

GlesHandle CreateTexture(uint32_t format, uint32_t levelCount, const uint32_t* widths, const uint32_t* heights,
                         const void* const* data, const uint32_t* byteSizes);
void UpdateTexture(GlesHandle handle, uint32_t width, uint32_t height, const void* data, uint32_t byteSize);
void DestroyTexture(GlesHandle handle);
void BindTexture(GlesHandle handle);
void SetSamplerState(GlesHandle handle, uint32_t wrapS, uint32_t wrapT, uint32_t minFilter, uint32_t magFilter);
uint32_t MinFilterToGL(uint32_t code);

// The slot a handle names, or null for another kind or an index past the table.
// Valid until the next create call.
const RenderTargetSlot* FindRenderTarget(GlesHandle handle);
const TextureSlot* FindTexture(GlesHandle handle);

}  // namespace QORVGL_GLES
