/*
 * Keeps one headless GL context and the window's size in file-scope state, and starts the GL layer
 * and the graphics device on it. Open creates the context, loads the GL entry points and starts
 * the GLES layer; only when all of that succeeds does it mark the window started and set up the
 * device and view. On any failure it undoes what it had made. WriteFramePng reads the default
 * framebuffer back into an image, and Close tears things down in the reverse order of Open.
 */
#include "HeadlessWindow.h"

#include <cstdio>

#include "core/GlobalsRegistry.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/gles/GlEntryPoints.h"
#include "gfx/gles/QORVGL_GLES.h"
#include "platform/HeadlessGL.h"
#include "rez/REZ.h"

namespace headless_window {

namespace {

platform::HeadlessGLContext context;
bool started = false;
int32_t width = 0;
int32_t height = 0;

// Sizes beyond this are refused rather than asked of the driver.
constexpr int32_t kMaxSide = 16384;

// Sides of zero or less, or above kMaxSide, take the fallback: 0 gives 1024 for the width, 20000
// gives the fallback too, and 800 stays 800.
int32_t SideOrDefault(int32_t side, int32_t fallback) { return side > 0 && side <= kMaxSide ? side : fallback; }

}  // namespace

void Open(const char* title, const DisplaySettings* settings)
{
    if (started)
        return;
    const int32_t w = SideOrDefault(settings ? settings->width : 0, kDefaultWidth);
    const int32_t h = SideOrDefault(settings ? settings->height : 0, kDefaultHeight);
    std::string error;
    if (!context.Create(uint32_t(w), uint32_t(h), error)) {
        std::fprintf(stderr, "corvanta: no window for \"%s\": %s\n", title ? title : "", error.c_str());
        return;
    }
    const char* missing = nullptr;
    // When loading fails, `missing` may name an entry point; it stays null otherwise, and the
    // message then leaves the name out.
    if (!LoadGlEntryPoints(&platform::GetGLProcAddress, &missing) || !QORVGL_GLES::InitForContext()) {
        std::fprintf(stderr, "corvanta: the GL layer cannot start%s%s\n", missing ? ": missing " : "",
                     missing ? missing : "");
        ClearGlEntryPoints();
        context.Destroy();
        return;
    }
    // Set only after every step has succeeded, so a failed Open leaves `started` false and a later
    // call tries again.
    started = true;
    width = w;
    height = h;
    Registry<DIVAGfxDevice>()->InitForContext();
    SetGfxViewRect(w, h, 0, 0);
}

bool IsOpen() { return started; }
int32_t Width() { return width; }
int32_t Height() { return height; }

bool WriteFramePng(const char* path, std::string& error)
{
    if (!started) {
        error = "no window was opened";
        return false;
    }
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    // Pending vertices are drawn first so that the readback includes them; framebuffer 0 is the
    // default one that holds the frame.
    device->DrawPendingVertices();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    StrongRef<DIVAImage> image(new DIVAImage);
    device->ReadPixelsIntoImage(*image.Get(), uint32_t(width), uint32_t(height));
    // An image without a bitmap means the readback produced nothing of the frame's size.
    if (!image->Bitmap()) {
        error = "no image of the frame's size";
        return false;
    }
    if (!image->WritePngFile(path)) {
        error = "the file could not be written";
        return false;
    }
    return true;
}

void Close()
{
    if (!started)
        return;
    // Cleared first, so a second Close returns at once.
    started = false;
    QORVGL_GLES::EndContext();
    ClearGlEntryPoints();
    context.Destroy();
}

}  // namespace headless_window
