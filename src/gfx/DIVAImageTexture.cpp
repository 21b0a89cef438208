/*
 * Ties the image to the GPU texture through dirtyState. CreateGpuObject builds the GL object from
 * the image's pixels and marks it clean. The invalidate calls, from C++ or scripts, mark it dirty
 * again and then call Invalidate.
 */
#include "gfx/DIVAImageTexture.h"

DIVAImageTexture::DIVAImageTexture()
{
    DeclareTypeRecord<DIVAImageTexture, GpuTexture, DIVAImage>(this);
}

DIVAImageTexture::~DIVAImageTexture()
{
    ReleaseAll();
}

void DIVAImageTexture::FreeCpuCopy()
{
    // After this CreateGpuObject returns early, because the image has no pixels left.
    GpuTexture::FreeCpuCopy();
    Clear();
}

void DIVAImageTexture::CreateGpuObject()
{
    // Without pixels the texture stays dirty and its activation fails.
    if (!Bitmap())
        return;
    // An existing handle is kept; only a missing one is built from the image.
    if (handle == 0)
        CreateFromImage(*this);
    dirtyState = DIRTY_NONE;
}

void DIVAImageTexture::InvalidateAll()
{
    dirtyState = DIRTY_ALL;
    Invalidate();
}

void DIVAImageTexture::InvalidateRect(IntRect rect)
{
    if (dirtyState == DIRTY_ALL)
        return;
    rect.Order();
    const IntRect image{0, int32_t(Width()), 0, int32_t(Height())};
    image.Clamp(rect);
    // The first rectangle replaces any stale region; later ones widen it to the bounding box, so
    // {0,10,0,10} then {20,30,5,8} give {0,30,0,10}.
    if (dirtyState == DIRTY_NONE) {
        dirtyRegion = rect;
    } else {
        dirtyRegion.xMin = std::min(dirtyRegion.xMin, rect.xMin);
        dirtyRegion.xMax = std::max(dirtyRegion.xMax, rect.xMax);
        dirtyRegion.yMin = std::min(dirtyRegion.yMin, rect.yMin);
        dirtyRegion.yMax = std::max(dirtyRegion.yMax, rect.yMax);
    }
    dirtyState = DIRTY_REGION;
    Invalidate();
}

// Script methods ------------------------------------------------------------------

int DIVAImageTexture::invalidate(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<DIVAImageTexture>(view, "U");
    if (!self)
        return 0;
    // No arguments beyond self invalidates the whole image.
    if (view.Top() < 2) {
        self->InvalidateAll();
        return 0;
    }
    // Scripts pass xMin, yMin, xMax, yMax, but IntRect takes xMin, xMax, yMin, yMax, hence stack
    // slots 2, 4, 3, 5. A missing argument reads 0.
    self->InvalidateRect({view.ReadInt32(2, 0), view.ReadInt32(4, 0), view.ReadInt32(3, 0), view.ReadInt32(5, 0)});
    return 0;
}

void DIVAImageTexture::PublishScriptConstants(LuaStackView& view)
{
    GpuTexture::PublishScriptConstants(view);
    DIVAImage::PublishScriptConstants(view);
}

void DIVAImageTexture::RegisterScriptMethods(LuaStackView& view)
{
    GpuTexture::RegisterScriptMethods(view);
    DIVAImage::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"invalidate", &DIVAImageTexture::invalidate},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
