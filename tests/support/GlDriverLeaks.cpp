/*
 * Replaces the blit, draw-arrays and clear entries of gl with wrappers that call the saved driver
 * entries with leak detection paused. The leak sanitizer's functions are weak references, so
 * without it they are null and the wrappers just forward.
 */
#include "support/GlDriverLeaks.h"

#include "gfx/gles/GlEntryPoints.h"

// Present only in sanitized builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// The saved driver entries, null until IgnoreGlDriverLeaks runs.
decltype(gl.BlitFramebuffer) driverBlit = nullptr;
decltype(gl.DrawArrays) driverDrawArrays = nullptr;
decltype(gl.Clear) driverClear = nullptr;

void BlitWithoutLeakDetection(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                              GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)
{
    // Only the driver call is bracketed, so only allocations made inside it go unreported.
    if (__lsan_disable)
        __lsan_disable();
    driverBlit(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
    if (__lsan_enable)
        __lsan_enable();
}

void DrawArraysWithoutLeakDetection(GLenum mode, GLint first, GLsizei count)
{
    if (__lsan_disable)
        __lsan_disable();
    driverDrawArrays(mode, first, count);
    if (__lsan_enable)
        __lsan_enable();
}

// A scissored clear is drawn like a quad.
void ClearWithoutLeakDetection(GLbitfield mask)
{
    if (__lsan_disable)
        __lsan_disable();
    driverClear(mask);
    if (__lsan_enable)
        __lsan_enable();
}

}  // namespace

void IgnoreGlDriverLeaks()
{
    // Each entry is saved before it is overwritten, since the wrapper calls the saved value.
    driverBlit = gl.BlitFramebuffer;
    gl.BlitFramebuffer = &BlitWithoutLeakDetection;
    driverDrawArrays = gl.DrawArrays;
    gl.DrawArrays = &DrawArraysWithoutLeakDetection;
    driverClear = gl.Clear;
    gl.Clear = &ClearWithoutLeakDetection;
}
