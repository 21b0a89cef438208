#pragma once
// 16-bit vertex indices that become a GL element buffer through the resource
// life cycle. Indices are uploaded once, at the first activation after a
// reserve; later setIndex calls reach GL only after the next reserve (or a
// recreation of the GL object from the indices still held).

#include <cstdint>

#include "gfx/GpuResource.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/DynArray.h"

class DIVAIndexBuffer : public GpuResource {
    DIVA_FACTORY_CLASS(DIVAIndexBuffer)

    DIVAIndexBuffer();
    ~DIVAIndexBuffer() override;

    bool ApplyAsState() override { return Activate(); }
    bool CanRecreate() override { return true; }
    void BindGpuObject() override;
    void FreeCpuCopy() override { indices_.Clear(); }
    void CreateGpuObject() override;
    void DeleteGpuObject() override;
    void ForgetGpuObject() override { glBuffer_ = 0; }
    void ReloadSource() override {}
    bool HasGpuObject() override { return glBuffer_ != 0; }

    // `count` zeroed indices, uploaded at the next activation; a refused
    // count (NaN, negative, bytes past 32 bits) leaves none.
    void Reserve(double count);
    // 1-based position and vertex number; positions outside 1 to count do
    // nothing. The vertex number keeps its low 16 bits.
    void SetIndex(double position, double vertex);

    uint32_t Count() const { return count_; }
    // Null once the CPU copy is freed.
    const uint16_t* Indices() const { return indices_.Empty() ? nullptr : indices_.Data(); }
    // The largest index of the last upload.
    uint32_t UploadedMaxIndex() const { return uploadedMax_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int release(lua_State* L);
    static int reserve(lua_State* L);
    static int setIndex(lua_State* L);

private:
    DynArray<uint16_t> indices_;
    uint32_t count_ = 0;
    uint32_t glBuffer_ = 0;
    uint32_t uploadedMax_ = 0;
};
