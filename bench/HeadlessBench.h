#pragma once
// What the frame benchmarks share: an engine context over a headless GL
// context, its graphics device started for a frame of the context's size,
// and a wait for the frame GL is drawing.

#include <cstdint>
#include <string>

#include "core/GlobalsRegistry.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/gles/GlEntryPoints.h"
#include "gfx/gles/QORVGL_GLES.h"
#include "platform/HeadlessGL.h"
#include "rez/REZ.h"

// Reading a pixel back waits until the frame is drawn.
inline void WaitForFrame()
{
    uint8_t pixel[4];
    gl.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// The engine context goes first, while its GL objects can still be deleted.
class HeadlessEngine {
public:
    HeadlessEngine() = default;
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    bool Start(int width, int height, std::string& error)
    {
        contextId_ = NewEngineContext();
        if (!gl_.Create(uint32_t(width), uint32_t(height), error))
            return false;
        if (!LoadGlEntryPoints(&platform::GetGLProcAddress) || !QORVGL_GLES::InitForContext()) {
            error = "the GL layer cannot start";
            return false;
        }
        Registry<DIVAGfxDevice>()->InitForContext();
        SetGfxViewRect(width, height, 0, 0);
        return true;
    }
    ~HeadlessEngine()
    {
        DeleteEngineContext(contextId_);
        QORVGL_GLES::EndContext();
        ClearGlEntryPoints();
    }

private:
    platform::HeadlessGLContext gl_;
    int contextId_ = 0;
};
