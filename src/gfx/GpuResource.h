#pragma once
// An object that owns GL objects. They are created the first time the object
// is activated for drawing, can fail, can be evicted and recreated from the
// source, and are forgotten and recreated after the GL context is replaced.
// Every resource sits in the graphics device's resource list from its
// construction to its destruction.

#include <cstdint>

#include "gfx/BindableState.h"
#include "util/IntrusiveList.h"

class GpuResource : public BindableState {
public:
    static constexpr const char* kTypeName = "GpuResource";

    enum State : uint32_t {
        STATE_READY = 0,
        STATE_FAILED = 1,
        STATE_PENDING = 2,
        STATE_RELEASED = 3,
    };

    GpuResource();
    ~GpuResource() override;
    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;

    void RegisterScriptMethods(LuaStackView& view) override;

    virtual bool CanRecreate() = 0;
    virtual void BindGpuObject() = 0;
    virtual void FreeCpuCopy() = 0;
    virtual void CreateGpuObject() = 0;
    virtual void DeleteGpuObject() = 0;
    virtual void ForgetGpuObject() = 0;
    virtual void ReloadSource() = 0;
    virtual bool HasGpuObject() = 0;

    // Creates the GL object on first use and binds it; false when there is
    // no context or the object cannot be had.
    bool Activate();
    // Creates the GL object of a Pending resource, which becomes Ready when
    // it was had and Failed when not; the caller holds the context.
    void CreateIfPending();
    void ReleaseAll();
    // A loader changed the source: a Failed resource stays so; a Ready one
    // gives up its GL object; then the source is reloaded and the resource
    // waits for its next activation.
    void Invalidate();
    // Drops the GL object when it was not bound within `age` frames and can
    // be recreated; it comes back at the next activation.
    bool TryEvict(uint32_t age);
    // Frames since the last successful activation.
    uint32_t Age() const;

    static int getAge(lua_State* L);
    static int softRelease(lua_State* L);

    State state = STATE_PENDING;
    uint32_t lastBoundFrame = 0;
    ListLink<GpuResource> resourceLink;

protected:
    // The GL object is going: the device stops using it first.
    void DeleteWithDevice();
};

// The render manager's frame counter (0 without one).
uint32_t CurrentRenderFrame();
