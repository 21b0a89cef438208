#pragma once
// The engine's GL entry points: one table of function pointers, filled from
// the context's loader once a context is current. Every GL call of the engine
// goes through `gl`, so that a test can wrap the table and still draw.

#include <GLES3/gl3.h>

// Every entry, by its name without the "gl" prefix.
#define GL_ENTRY_POINTS(X)                                                                                   \
    X(ActiveTexture) X(AttachShader) X(BindAttribLocation) X(BindBuffer) X(BindFramebuffer)                  \
    X(BindRenderbuffer) X(BindTexture) X(BlendEquation) X(BlendFunc) X(BlendFuncSeparate) X(BlitFramebuffer) \
    X(BufferData) X(BufferSubData) X(CheckFramebufferStatus) X(Clear) X(ClearColor) X(ClearDepthf)           \
    X(ClearStencil) X(ColorMask) X(CompileShader) X(CompressedTexSubImage2D) X(CreateProgram)               \
    X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram)                     \
    X(DeleteRenderbuffers) X(DeleteShader) X(DeleteTextures) X(DepthFunc) X(DepthMask) X(Disable)           \
    X(DisableVertexAttribArray) X(DrawArrays) X(DrawElements) X(Enable) X(EnableVertexAttribArray)          \
    X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(FrontFace) X(GenBuffers) X(GenFramebuffers)        \
    X(GenRenderbuffers) X(GenTextures) X(GetActiveUniform) X(GetAttribLocation) X(GetError) X(GetIntegerv)  \
    X(GetProgramInfoLog) X(GetProgramiv) X(GetShaderInfoLog) X(GetShaderiv) X(GetString)                    \
    X(GetUniformLocation) X(LineWidth) X(LinkProgram) X(PixelStorei) X(ReadPixels)                          \
    X(RenderbufferStorageMultisample) X(Scissor) X(ShaderSource) X(StencilFunc) X(StencilMask)             \
    X(StencilOp) X(TexParameteri) X(TexStorage2D) X(TexSubImage2D) X(Uniform1f) X(Uniform1fv) X(Uniform1i)  \
    X(Uniform1iv) X(Uniform2fv) X(Uniform3fv) X(Uniform4fv) X(UniformMatrix3fv) X(UniformMatrix4fv)         \
    X(UseProgram) X(VertexAttribPointer) X(Viewport)

struct GlEntryPoints {
#define GL_ENTRY_MEMBER(name) decltype(&::gl##name) name = nullptr;
    GL_ENTRY_POINTS(GL_ENTRY_MEMBER)
#undef GL_ENTRY_MEMBER
};

extern GlEntryPoints gl;

using GlProcLoader = void* (*)(const char* name);

// Fills `gl` through the loader of the current context. When an entry is
// missing the table is left empty, its name goes to `missing` and the answer
// is false.
bool LoadGlEntryPoints(GlProcLoader loader, const char** missing = nullptr);
void ClearGlEntryPoints();
