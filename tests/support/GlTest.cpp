/*
 * Reads a texture level back by attaching it to a temporary frame buffer and reading that buffer's
 * pixels.
 */
#include "support/GlTest.h"

std::vector<uint32_t> GlTest::ReadTextureLevel(GLuint texture, int level, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> texels(size_t(width) * height);
    GLuint frameBuffer = 0;
    gl.GenFramebuffers(1, &frameBuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    // If the level cannot be attached as a complete frame buffer, the texels stay zero.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    // The window frame buffer is bound again before the temporary one is deleted.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &frameBuffer);
    return texels;
}
