#include "support/GlTest.h"

// Present only in sanitized builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

decltype(gl.BlitFramebuffer) driverBlit = nullptr;
decltype(gl.DrawArrays) driverDrawArrays = nullptr;
decltype(gl.Clear) driverClear = nullptr;

void BlitWithoutLeakDetection(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                              GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)
{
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

std::vector<uint32_t> GlTest::ReadTextureLevel(GLuint texture, int level, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> texels(size_t(width) * height);
    GLuint frameBuffer = 0;
    gl.GenFramebuffers(1, &frameBuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &frameBuffer);
    return texels;
}

void GlTest::IgnoreDriverLeaks()
{
    driverBlit = gl.BlitFramebuffer;
    gl.BlitFramebuffer = &BlitWithoutLeakDetection;
    driverDrawArrays = gl.DrawArrays;
    gl.DrawArrays = &DrawArraysWithoutLeakDetection;
    driverClear = gl.Clear;
    gl.Clear = &ClearWithoutLeakDetection;
}
