#pragma once
// A headless GL context made current, the engine's entry points loaded from
// it with the driver's leaking calls wrapped (GlDriverLeaks.h), and the GL
// layer started. End undoes all of it, in reverse; it is also safe when the
// start failed part way or End already ran. Programs using this link
// GlDriverLeaks.cpp.

#include <cstdint>
#include <string>

#include "gfx/gles/GlEntryPoints.h"
#include "gfx/gles/QORVGL_GLES.h"
#include "platform/HeadlessGL.h"
#include "support/GlDriverLeaks.h"

class HeadlessGl {
public:
    HeadlessGl() = default;
    ~HeadlessGl() { End(); }
    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

    // "" once started, else the reason.
    std::string Start(uint32_t width, uint32_t height)
    {
        std::string error;
        if (!context.Create(width, height, error))
            return error;
        const char* missing = nullptr;
        if (!LoadGlEntryPoints(&platform::GetGLProcAddress, &missing))
            return std::string("no ") + (missing ? missing : "entry point");
        IgnoreGlDriverLeaks();
        if (!QORVGL_GLES::InitForContext())
            return "the GL layer did not start";
        return "";
    }

    void End()
    {
        QORVGL_GLES::EndContext();
        ClearGlEntryPoints();
        context.Destroy();
    }

    platform::HeadlessGLContext context;
};
