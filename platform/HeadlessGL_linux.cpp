/*
 * Builds a windowless OpenGL ES 3 context through EGL's Mesa surfaceless platform. Create checks
 * the client extension list for that platform and fetches eglGetPlatformDisplayEXT through
 * eglGetProcAddress. It then initializes the display, picks a pbuffer config, creates the pbuffer
 * and the context, and makes them current. After the display is stored, each failure calls
 * Destroy, which unwinds whatever handles are set. The three handles live in the object as untyped
 * pointers, and Destroy does its work only while display_ is set.
 */
#include "platform/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Formats the failing call together with eglGetError's code in hex: an error value of 12289 prints
// as "eglInitialize failed (EGL error 0x3001)". The 96-byte buffer cuts longer text short.
std::string EglFailure(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, unsigned(eglGetError()));
    return text;
}

// Does a whole-word search in a space-separated list: strstr finds each occurrence, and a match
// counts only when the list start or a space comes before it and a space or the end comes after,
// so "EGL_X" is not found inside "EGL_X_more".
bool HasToken(const char* list, const char* token)
{
    if (!list)
        return false;
    size_t length = std::strlen(token);
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += length) {
        bool starts = p == list || p[-1] == ' ';
        bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

}  // namespace

bool HeadlessGLContext::Create(uint32_t width, uint32_t height, std::string& error)
{
    // Tears down any earlier context first, so Create can be called again without leaking the old
    // one.
    Destroy();
    // Passing EGL_NO_DISPLAY queries the client extensions, which exist before any display does.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasToken(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL offers no surfaceless platform";
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = EglFailure("eglGetPlatformDisplayEXT");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = EglFailure("eglInitialize");
        // display_ is not yet set, so Destroy would return at once; the thread's EGL state is
        // released here instead.
        eglReleaseThread();
        return false;
    }
    // From here on Destroy knows the display and terminates it on every failure path.
    display_ = display;

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Asks for a single matching config; a configCount of 0 means there is no match even when the
    // call succeeds.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        error = "no RGBA8 / depth 24 / stencil 8 pbuffer configuration for OpenGL ES 3";
        Destroy();
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, EGLint(width), EGL_HEIGHT, EGLint(height), EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) {
        error = EglFailure("eglCreatePbufferSurface");
        // The handle is cleared before Destroy so that Destroy sees no surface to destroy.
        surface_ = nullptr;
        Destroy();
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    // The API must be bound before eglCreateContext, which makes a context for the bound API;
    // version 3.0 is requested.
    if (!eglBindAPI(EGL_OPENGL_ES_API) ||
        (context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes)) == EGL_NO_CONTEXT) {
        error = EglFailure("eglCreateContext");
        context_ = nullptr;
        Destroy();
        return false;
    }
    if (!eglMakeCurrent(display, surface_, surface_, context_)) {
        error = EglFailure("eglMakeCurrent");
        Destroy();
        return false;
    }
    return true;
}

// Unbinds everything from the calling thread before destroying the context and surface.
// eglTerminate and eglReleaseThread then drop the display and this thread's EGL state. Because the
// function returns early once display_ is null, a second call does nothing.
void HeadlessGLContext::Destroy()
{
    if (!display_)
        return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_)
        eglDestroyContext(display_, context_);
    if (surface_)
        eglDestroySurface(display_, surface_);
    eglTerminate(display_);
    eglReleaseThread();
    // The chained assignment clears all three handles, so IsCurrent answers false afterwards.
    display_ = surface_ = context_ = nullptr;
}

void* GetGLProcAddress(const char* name)
{
    // The function pointer is cast to void* so that callers need no EGL headers.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace platform
