#include "HeadlessWindow.h"

#include <cstdio>
#include <cstring>
#include <vector>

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
    if (!LoadGlEntryPoints(&platform::GetGLProcAddress, &missing) || !QORVGL_GLES::InitForContext()) {
        std::fprintf(stderr, "corvanta: the GL layer cannot start%s%s\n", missing ? ": missing " : "",
                     missing ? missing : "");
        ClearGlEntryPoints();
        context.Destroy();
        return;
    }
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
    Registry<DIVAGfxDevice>()->DrawPendingVertices();
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * size_t(height));
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    StrongRef<DIVAImage> image(new DIVAImage);
    if (!image->Init(uint32_t(width), uint32_t(height), COLOR_FMT_RGBA_8888)) {
        error = "no image of the frame's size";
        return false;
    }
    // GL's first row is the bottom one.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(image->MutableBitmap() + image->GetRowSize() * uint64_t(y),
                    pixels.data() + rowBytes * size_t(height - 1 - y), rowBytes);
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
    started = false;
    QORVGL_GLES::EndContext();
    ClearGlEntryPoints();
    context.Destroy();
}

}  // namespace headless_window
