#pragma once
// A drawing state that binds a list of textures on consecutive texture
// units: the entries from the first up to the first empty one. Each entry is
// held while it is set.

#include "core/HeldObjectArray.h"
#include "gfx/BindableState.h"

class GpuTexture;

class DIVAMultiTexture : public BindableState {
    DIVA_FACTORY_CLASS(DIVAMultiTexture)

    DIVAMultiTexture();

    bool ApplyAsState() override;

    // Releases every entry, then gives the list `count` empty entries; a
    // count whose bytes do not fit in 32 bits leaves it empty.
    bool Reserve(uint32_t count) { return textures_.ResizeWithin32Bits(count); }
    // Nothing when `index` is out of range; null empties the entry.
    void SetTexture(uint32_t index, GpuTexture* texture) { textures_.Hold(index, texture); }

    uint32_t Count() const { return textures_.Count(); }
    GpuTexture* Texture(uint32_t index) const { return textures_.Get(index); }
    GpuTexture* const* Textures() const { return textures_.Data(); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserve(lua_State* L);
    static int setTexture(lua_State* L);

private:
    HeldObjectArray<GpuTexture> textures_{*this};
};
