#pragma once
// An OpenGL ES 3 context that draws without a window: EGL on Mesa's
// surfaceless platform, asked for by name so that DISPLAY is never consulted,
// with an RGBA8 / depth 24 / stencil 8 pbuffer as frame buffer 0. Failures
// answer false with a reason for the log; no EGL type leaks out.

#include <cstdint>
#include <string>

namespace platform {

class HeadlessGLContext {
public:
    HeadlessGLContext() = default;
    ~HeadlessGLContext() { Destroy(); }
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    // Creates the display, pbuffer and context and makes them current on the
    // calling thread. On failure everything made so far is torn down again.
    bool Create(uint32_t width, uint32_t height, std::string& error);
    // Releases the context and terminates the display, so that nothing of the
    // driver outlives it.
    void Destroy();
    bool IsCurrent() const { return context_ != nullptr; }

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

// The address of a GL ES or EGL function, or null. The system's EGL library
// exports no extension functions; they are reached only through this.
void* GetGLProcAddress(const char* name);

}  // namespace platform
