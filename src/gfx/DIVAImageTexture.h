#pragma once
// An image that is also a texture. Scripts draw into the image and then mark
// what changed with `invalidate`; the next bind rebuilds the whole GL
// texture from the image. Changing the image alone does not show.

#include <cstdint>

#include "gfx/DIVAImage.h"
#include "gfx/GpuTexture.h"
#include "gfx/IntRect.h"

class DIVAImageTexture : public GpuTexture, public DIVAImage {
    DIVA_FACTORY_CLASS(DIVAImageTexture)

    enum DirtyState : uint32_t {
        DIRTY_NONE = 0,    // the GL texture shows the image
        DIRTY_ALL = 1,
        DIRTY_REGION = 2,  // dirtyRegion holds the union of the invalidated rectangles
    };

    DIVAImageTexture();
    ~DIVAImageTexture() override;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    bool CanRecreate() override { return true; }
    void FreeCpuCopy() override;
    void CreateGpuObject() override;
    bool HasGpuObject() override { return handle != 0 && dirtyState == DIRTY_NONE; }
    void ReloadSource() override {}

    void InvalidateAll();
    // The rectangle is ordered and clamped into the image first; the texture
    // goes back to Pending even when nothing of it is left.
    void InvalidateRect(IntRect rect);

    static int invalidate(lua_State* L);

    uint32_t dirtyState = DIRTY_ALL;
    IntRect dirtyRegion;
};
