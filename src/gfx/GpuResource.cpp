/*
 * Drives a resource's GL object through its states. It is Pending until Activate creates it, then
 * Ready or Failed; it returns to Pending after eviction or invalidation, and becomes Released
 * after ReleaseAll. Subclasses supply the GL work.
 */
#include "gfx/GpuResource.h"

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVARenderMgr.h"
#include "util/Log.h"

uint32_t CurrentRenderFrame()
{
    DIVARenderMgr* renderer = RegistryHas<DIVARenderMgr>() ? Registry<DIVARenderMgr>() : nullptr;
    return renderer ? renderer->frameCounter : 0;
}

namespace {

DIVAGfxDevice* Device()
{
    return RegistryHas<DIVAGfxDevice>() ? Registry<DIVAGfxDevice>() : nullptr;
}

}  // namespace

GpuResource::GpuResource()
{
    DeclareTypeRecord<GpuResource, BindableState>(this);
    resourceLink.object = this;
    if (DIVAGfxDevice* device = Device())
        device->AddResource(&resourceLink);
}

GpuResource::~GpuResource()
{
    if (DIVAGfxDevice* device = Device())
        device->RemoveResource(&resourceLink);
    // The link is unlinked even when there is no device, so it never outlives the resource.
    resourceLink.Unlink();
}

bool GpuResource::Activate()
{
    DIVAGfxDevice* device = Device();
    if (!device || !device->hasContext) {
        LogById(nullptr, DIVAGfxResource_MissingDevice);
        return false;
    }
    CreateIfPending();
    // Failed and Released resources never bind, because CreateIfPending leaves them as they were.
    if (state != STATE_READY)
        return false;
    BindGpuObject();
    // Only a successful bind resets the age that TryEvict and getAge measure.
    lastBoundFrame = CurrentRenderFrame();
    return true;
}

void GpuResource::CreateIfPending()
{
    if (state != STATE_PENDING)
        return;
    CreateGpuObject();
    state = HasGpuObject() ? STATE_READY : STATE_FAILED;
}

void GpuResource::DeleteWithDevice()
{
    if (DIVAGfxDevice* device = Device()) {
        // The device drops its binding before the object is deleted; without a device nothing is
        // deleted, though callers still forget the object.
        device->ReleaseBinding(this);
        DeleteGpuObject();
    }
}

void GpuResource::ReleaseAll()
{
    DeleteWithDevice();
    ForgetGpuObject();
    FreeCpuCopy();
    // Released is left only through Invalidate, which reloads the source and returns the resource
    // to Pending.
    state = STATE_RELEASED;
}

void GpuResource::Invalidate()
{
    if (state == STATE_FAILED)
        return;
    if (state == STATE_READY) {
        DeleteWithDevice();
        ForgetGpuObject();
    }
    ReloadSource();
    state = STATE_PENDING;
}

bool GpuResource::TryEvict(uint32_t age)
{
    if (state != STATE_READY)
        return false;
    // Frames are unsigned. At frame 100 with an age of 30, a resource last bound at 80 stays (70 <
    // 80) and one bound at 60 is evicted. An age of 0 evicts any Ready resource that can be
    // recreated.
    if (CurrentRenderFrame() - age < lastBoundFrame || !CanRecreate())
        return false;
    DeleteWithDevice();
    ForgetGpuObject();
    ReloadSource();
    state = STATE_PENDING;
    return true;
}

uint32_t GpuResource::Age() const
{
    return CurrentRenderFrame() - lastBoundFrame;
}

int GpuResource::getAge(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<GpuResource>(view, "U");
    if (!self)
        return 0;
    view.PushUInt(self->Age());
    return 1;
}

int GpuResource::softRelease(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<GpuResource>(view, "U");
    if (!self)
        return 0;
    lua_pushboolean(L, self->TryEvict(view.ReadUInt32(2, 0)));
    return 1;
}

void GpuResource::RegisterScriptMethods(LuaStackView& view)
{
    DIVALuaObject::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getAge", &GpuResource::getAge},
        {"softRelease", &GpuResource::softRelease},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
