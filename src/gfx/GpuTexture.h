#pragma once
// The base of every texture the device draws with: one handle of the GL
// layer, created the first time the device binds the texture, plus the size,
// the sampler codes and the bytes the texture counts in the device's GPU
// memory counter. Sampler codes are recorded here and reach GL only when the
// GL layer next binds the handle. Concrete texture classes publish the
// constants and script methods below as their own.

#include <cstdint>
#include <string>

#include "gfx/GpuResource.h"
#include "gfx/gles/QORVGL_GLES.h"

class DIVAImage;
struct Matrix4x4;

class GpuTexture : public GpuResource {
public:
    static constexpr const char* kTypeName = "GpuTexture";

    // Sampler codes: wrap 1 repeat, 2 clamp to edge; filters 1 nearest,
    // 2 linear, 3 to 6 the mipmap minifications.
    static constexpr uint32_t WRAP_REPEAT = 1;
    static constexpr uint32_t WRAP_CLAMP = 2;
    static constexpr uint32_t FILTER_NEAREST = 1;
    static constexpr uint32_t FILTER_LINEAR = 2;

    GpuTexture();
    ~GpuTexture() override;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    bool ApplyAsState() override;
    bool CanRecreate() override { return false; }
    void BindGpuObject() override { QORVGL_GLES::BindTexture(handle); }
    void FreeCpuCopy() override { width = height = 0; }
    // Gives back the counted bytes (message 18) and destroys the GL texture.
    void DeleteGpuObject() override;
    void ForgetGpuObject() override { handle = 0; }
    bool HasGpuObject() override { return handle != 0; }
    // Whether drawing with `other` needs no rebind after this one.
    virtual bool SharesTextureWith(const GpuTexture* other) const { return other == this; }
    // The resource whose GL object drawing with this texture uses.
    virtual const GpuResource* GlObjectOwner() const { return this; }
    // The transform from the texture's own UVs into its GL texture's.
    virtual void GetUVMatrix(Matrix4x4& matrix) const;

    void SetDebugName(const char* name) { debugName = name ? name : ""; }
    void SetFilter(uint32_t min, uint32_t mag);
    void SetWrap(uint32_t wrap);

    // One RGBA 8888 level from the image; images in other formats are
    // converted first. Counts the uploaded bytes (message 18).
    void CreateFromImage(const DIVAImage& image);
    // The levels of an in-memory "QTX2" container; a container whose level
    // table or level data do not fit its bytes, or that has more than
    // kMaxContainerLevels levels, is refused. Size and counted bytes stay.
    void CreateFromContainer(const uint8_t* bytes, uint32_t byteCount);

    static constexpr uint32_t kContainerHeaderBytes = 24;
    static constexpr uint32_t kMaxContainerLevels = 20;

    static int getSize(lua_State* L);
    static int release(lua_State* L);
    static int setFilter(lua_State* L);
    static int setWrap(lua_State* L);

    std::string debugName;
    GlesHandle handle = 0;
    uint32_t format = 0;  // TextureFormat of empty and package textures
    uint32_t wrap = WRAP_CLAMP;
    uint32_t magFilter = FILTER_NEAREST;
    uint32_t minFilter = FILTER_LINEAR;
    uint32_t width = 0;
    uint32_t height = 0;
    // What the current GL object added to the device's counter.
    uint32_t byteSize = 0;

protected:
    // Adds (`added`) or gives back byteSize in the device's counter and logs
    // message 18.
    void CountGpuMemory(bool added);

private:
    // The sampler record of the handle in the GL layer, or null.
    const SamplerState* HandleSampler() const;
};
