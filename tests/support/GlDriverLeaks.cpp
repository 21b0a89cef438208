#include "support/GlDriverLeaks.h"

#include "gfx/gles/GlEntryPoints.h"

// Present only in sanitized builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

decltype(gl.BlitFramebuffer) driverBlit = nullptr;
decltype(gl.DrawArrays) driverDrawArrays = nullptr;
decltype(gl.DrawElements) driverDrawElements = nullptr;
decltype(gl.Clear) driverClear = nullptr;

template <class F, class... A>
void WithoutLeakDetection(F driver, A... args)
{
    if (__lsan_disable)
        __lsan_disable();
    driver(args...);
    if (__lsan_enable)
        __lsan_enable();
}

void Blit(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1,
          GLbitfield mask, GLenum filter)
{
    WithoutLeakDetection(driverBlit, srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

void DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    WithoutLeakDetection(driverDrawArrays, mode, first, count);
}

void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    WithoutLeakDetection(driverDrawElements, mode, count, type, indices);
}

// A scissored clear is drawn like a quad.
void Clear(GLbitfield mask)
{
    WithoutLeakDetection(driverClear, mask);
}

}  // namespace

void IgnoreGlDriverLeaks()
{
    driverBlit = gl.BlitFramebuffer;
    gl.BlitFramebuffer = &Blit;
    driverDrawArrays = gl.DrawArrays;
    gl.DrawArrays = &DrawArrays;
    driverDrawElements = gl.DrawElements;
    gl.DrawElements = &DrawElements;
    driverClear = gl.Clear;
    gl.Clear = &Clear;
}
