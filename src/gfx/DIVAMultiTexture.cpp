/*
 * Adds the script side of a multi texture: reserve sizes the entry list, and setTexture fills one
 * entry from a 1-based script index. Applying it as drawing state passes it to the registered
 * graphics device, and fails when no device is registered.
 */
#include "gfx/DIVAMultiTexture.h"

#include "gfx/DIVAGfxDevice.h"
#include "gfx/GpuTexture.h"

DIVAMultiTexture::DIVAMultiTexture()
{
    DeclareTypeRecord<DIVAMultiTexture, BindableState>(this);
}

bool DIVAMultiTexture::ApplyAsState()
{
    // The registry is checked first, so without a device this returns false instead of looking one
    // up.
    return RegistryHas<DIVAGfxDevice>() && Registry<DIVAGfxDevice>()->UseMultiTexture(this);
}

// Script methods ------------------------------------------------------------------

int DIVAMultiTexture::reserve(lua_State* L)
{
    LuaStackView view(L);
    if (auto* self = ScriptSelf<DIVAMultiTexture>(view, "U"))
        self->Reserve(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAMultiTexture::setTexture(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<DIVAMultiTexture>(view, "UN");
    if (!self)
        return 0;
    const uint32_t index = view.ReadUInt32(2, 1);
    // Script indices are 1-based: with 4 entries, indices 1 to 4 map to slots 0 to 3, and 0 or 5
    // is ignored.
    if (index == 0 || index > self->Count())
        return 0;
    // A new texture made from the argument is taken over by the hold; what
    // resolves to no texture (a multi texture) empties the entry.
    if (BindableState* state = TextureFromLuaArg(view, 3))
        self->SetTexture(index - 1, dynamic_cast<GpuTexture*>(state));
    return 0;
}

void DIVAMultiTexture::RegisterScriptMethods(LuaStackView& view)
{
    BindableState::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserve", &DIVAMultiTexture::reserve},
        {"setTexture", &DIVAMultiTexture::setTexture},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
