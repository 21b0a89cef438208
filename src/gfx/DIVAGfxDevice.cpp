/*
 * Implements the graphics device singleton: a preallocated CPU vertex batch, setup and teardown
 * for a GL context, deferred deletion of GL names, frame readback into images, and Lua functions
 * for view size, clear settings, pen, lighting and textures. InitForContext reads the version and
 * limits of a new context. Any failure there goes through Fatal, which clears the capability flags
 * and passes the reason to the hook set by SetFatalErrorHook. On success, ReloadResources moves
 * the tracked GpuResources that have not failed back to Pending, and all shaders compile again.
 * Names queued by QueueGlDelete are deleted only by RunPendingDeletes or ReleaseGpuState.
 */
#include "gfx/DIVAGfxDevice.h"

#include <algorithm>
#include <cstring>

#include "data/QORVResourceMgr.h"
#include "gfx/DIVAFrameBuffer.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVAMultiTexture.h"
#include "gfx/DIVAShaderMgr.h"
#include "gfx/DIVATexture.h"
#include "gfx/GpuTexture.h"
#include "gfx/QORVTexture.h"
#include "gfx/gles/QORVGL_GLES.h"
#include "scene/DIVAColor.h"
#include "util/Log.h"

namespace {

// File-wide and null until set; while it is null a fatal error is only logged.
DIVAGfxDevice::FatalErrorHook fatalErrorHook = nullptr;

}  // namespace

DIVAGfxDevice::FatalErrorHook DIVAGfxDevice::SetFatalErrorHook(FatalErrorHook hook)
{
    // Returns the hook it replaces so a caller can put it back.
    FatalErrorHook previous = fatalErrorHook;
    fatalErrorHook = hook;
    return previous;
}

DIVAGfxDevice::DIVAGfxDevice()
    : batch_(new uint8_t[kBatchBytes]), batchCapacity_(kBatchBytes)
{
    DeclareTypeRecord<DIVAGfxDevice, SingletonEventEmitter>(this);
    cpuVertexMatrix.MakeIdentity();
    for (uint32_t k = 0; k < MATRIX_STAGE_COUNT; ++k) {
        partialProducts[k].MakeIdentity();
        vertexMatrices[k].MakeIdentity();
    }
    billboardMatrix.MakeIdentity();
    for (uint32_t unit = 0; unit < kUvUnits; ++unit)
        ResetUvUnit(unit);
}

DIVAGfxDevice::~DIVAGfxDevice()
{
    // GPU state is released before the containers are emptied, so queued deletes still run while a
    // context exists.
    ReleaseGpuState();
    deleteQueue.clear();
    frameBufferStack.clear();
    textureUnits.clear();
    resources.Clear();
}

void DIVAGfxDevice::SetViewRect(int32_t width, int32_t height, int32_t x, int32_t y)
{
    viewWidth = uint32_t(width);
    viewHeight = uint32_t(height);
    viewX = x;
    viewY = y;
}

// GL context --------------------------------------------------------------------

void DIVAGfxDevice::RaiseFatalError(const char* reason)
{
    LogText(nullptr, "%s", reason);
    if (fatalErrorHook)
        fatalErrorHook(reason);
}

void DIVAGfxDevice::Fatal(const char* reason)
{
    // Clearing the flags makes later code see no context, no programmable pipeline and no frame
    // buffers; DIVAFrameBuffer::Init then logs and stays released.
    hasContext = false;
    programmable = false;
    frameBuffersSupported = false;
    RaiseFatalError(reason);
}

void DIVAGfxDevice::InitForContext()
{
    hasContext = true;
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    // A version string that cannot be parsed gives major 0 and is fatal; 2 or more marks the
    // pipeline programmable.
    uint32_t major = QORVGL_GLES::ParseMajorVersion(version);
    programmable = major >= 2;
    // Set before the checks; a later Fatal clears it again.
    frameBuffersSupported = true;
    if (major == 0) {
        Fatal("Failure to parse the OpenGL version!");
        return;
    }
    GLint units = 0;
    // A major version of 1 skips the query and is fatal, as is a reported unit count of 0 or less.
    if (major != 1)
        gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    if (major == 1 || units <= 0) {
        Fatal("Failure to query maxTextureUnits!");
        return;
    }
    // One empty slot per texture unit; getMaxTextureUnits reports this count.
    textureUnits.assign(uint32_t(units), nullptr);
    boundUnits = 0;
    GLint value = 0;
    // value is reset before each query, so a query that writes nothing leaves 0 rather than the
    // previous limit.
    gl.GetIntegerv(GL_MAX_SAMPLES, &value);
    maxSamples = value;
    value = 0;
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &value);
    maxRenderbufferSize = value;
    // Names still queued belonged to the earlier context.
    deleteQueue.clear();
    // No program is in use in a new context: binding the shader that was
    // current in the old one must activate it again.
    currentShader = nullptr;
    // Resources are reset before the shaders compile again.
    ReloadResources();
    Registry<DIVAShaderMgr>()->CompileAll();
}

void DIVAGfxDevice::ReloadResources()
{
    // First pass: a Ready resource's GL object belonged to the old context, so it is forgotten
    // rather than deleted. That resource, and any Pending one, becomes Released.
    for (ListLink<GpuResource>* link = resources.first; link; link = link->next) {
        GpuResource* resource = link->object;
        if (resource->state == GpuResource::STATE_READY) {
            resource->ForgetGpuObject();
            resource->state = GpuResource::STATE_RELEASED;
        } else if (resource->state == GpuResource::STATE_PENDING) {
            resource->state = GpuResource::STATE_RELEASED;
        }
    }
    // Second pass: every resource except a Failed one reloads its source and becomes Pending, so
    // it is built again; a Failed one stays Failed.
    for (ListLink<GpuResource>* link = resources.first; link; link = link->next) {
        GpuResource* resource = link->object;
        if (resource->state == GpuResource::STATE_FAILED)
            continue;
        resource->ReloadSource();
        resource->state = GpuResource::STATE_PENDING;
    }
}

// kind must be one of the GL_DELETE_ values; RunPendingDeletes ignores any other.
void DIVAGfxDevice::QueueGlDelete(uint32_t name, uint32_t kind)
{
    deleteQueue.push_back({name, kind});
}

void DIVAGfxDevice::RunPendingDeletes()
{
    for (const PendingGlDelete& entry : deleteQueue) {
        GLuint name = entry.name;
        switch (entry.kind) {
        case GL_DELETE_BUFFER:
            gl.DeleteBuffers(1, &name);
            break;
        case GL_DELETE_FRAMEBUFFER:
            gl.DeleteFramebuffers(1, &name);
            break;
        case GL_DELETE_PROGRAM:
            gl.DeleteProgram(name);
            break;
        case GL_DELETE_SHADER:
            gl.DeleteShader(name);
            break;
        case GL_DELETE_TEXTURE:
            gl.DeleteTextures(1, &name);
            break;
        case GL_DELETE_RENDERBUFFER:
            gl.DeleteRenderbuffers(1, &name);
            break;
        default:
            break;
        }
    }
    // The queue is emptied after the pass, so each queued name is deleted once.
    deleteQueue.clear();
}

void DIVAGfxDevice::ReleaseGpuState()
{
    // Without a loaded GL table the names went with their context.
    if (hasContext && gl.DeleteBuffers)
        RunPendingDeletes();
    deleteQueue.clear();
    // After this the batch has no storage and a capacity of 0.
    batch_.reset();
    batchCapacity_ = 0;
    batchBytes_ = 0;
    SetClearColorNode(nullptr);
}

// Frame grab ----------------------------------------------------------------------

void DIVAGfxDevice::ReadFrameIntoImage(DIVAImage& image)
{
    ReadPixelsIntoImage(image, viewWidth, viewHeight);
}

void DIVAGfxDevice::ReadPixelsIntoImage(DIVAImage& image, uint32_t width, uint32_t height)
{
    // Computed in 64 bits; 1920 by 1080 gives 8294400 bytes.
    uint64_t frameBytes = uint64_t(width) * height * 4;
    // The pixels are read straight into the image only when its bitmap alone,
    // without the palette, is exactly their size.
    bool reuse = image.Bitmap() && image.GetRowSize() * image.Height() == frameBytes;
    // Otherwise the image becomes a true-colour image of their size.
    if (!reuse && !image.Init(width, height, COLOR_FMT_RGBA_8888))
        return;
    uint8_t* pixels = image.MutableBitmap();
    if (!pixels)
        return;
    // Pack alignment 1 keeps rows tightly packed at width * 4 bytes, the rowBytes that the flip
    // below assumes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL reads bottom row first; the image's first row is the top of the picture.
    size_t rowBytes = size_t(width) * 4;
    // Swaps row r with row height - 1 - r. With height 5, rows 0 and 4 swap, rows 1 and 3 swap,
    // and row 2 stays.
    for (uint32_t row = 0; row < height / 2; ++row)
        std::swap_ranges(pixels + row * rowBytes, pixels + (row + 1) * rowBytes, pixels + (height - 1 - row) * rowBytes);
}

// Script class functions ------------------------------------------------------------

BindableState* TextureFromLuaArg(LuaStackView& view, int index)
{
    // Tried in order: an existing GpuTexture, a DIVAMultiTexture, and a QORVTexture found by name
    // when a resource manager exists. Last comes a new DIVATexture built from the argument, which
    // is deleted again if that fails, giving null.
    if (GpuTexture* texture = view.GetObject<GpuTexture>(index, false))
        return texture;
    if (DIVAMultiTexture* multi = view.GetObject<DIVAMultiTexture>(index, false))
        return multi;
    if (lua_type(view.State(), index) == LUA_TSTRING && RegistryHas<QORVResourceMgr>()) {
        QORVResource* resource = Registry<QORVResourceMgr>()->FindResource(lua_tostring(view.State(), index));
        if (auto* texture = dynamic_cast<QORVTexture*>(resource))
            return texture;
    }
    auto* texture = new DIVATexture;
    if (texture->InitFromArgument(view, index))
        return texture;
    delete texture;
    return nullptr;
}

namespace {

DIVAGfxDevice* Device()
{
    return Registry<DIVAGfxDevice>();
}

}  // namespace

int DIVAGfxDevice::getMaxTextureUnits(lua_State* L)
{
    LuaStackView view(L);
    // Reports the slots created by InitForContext.
    view.PushUInt(uint32_t(Device()->textureUnits.size()));
    return 1;
}

int DIVAGfxDevice::getViewSize(lua_State* L)
{
    LuaStackView view(L);
    view.PushUInt(Device()->viewWidth);
    view.PushUInt(Device()->viewHeight);
    // Returns width then height.
    return 2;
}

int DIVAGfxDevice::isProgrammable(lua_State* L)
{
    lua_pushboolean(L, Device()->programmable);
    return 1;
}

int DIVAGfxDevice::setClearColor(lua_State* L)
{
    LuaStackView view(L);
    DIVAGfxDevice* device = Device();
    // A DIVAColor node in argument 1 takes precedence and turns colour clearing on; numbers drop
    // any node.
    if (auto* node = view.GetObject<DIVAColor>(1, false)) {
        device->SetClearColorNode(node);
        device->clearFlags |= GL_COLOR_BUFFER_BIT;
        return 0;
    }
    device->SetClearColorNode(nullptr);
    device->clearFlags &= ~uint32_t(GL_COLOR_BUFFER_BIT);
    // No argument turns colour clearing off. Otherwise missing components are 0 except alpha,
    // which is 1, so setClearColor(0.2) clears to (0.2, 0, 0, 1).
    if (view.Top() >= 1) {
        float color[4] = {view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f),
                          view.ReadFloat(4, 1.0f)};
        device->clearColor = PackColor(color);
        device->clearFlags |= GL_COLOR_BUFFER_BIT;
    }
    return 0;
}

int DIVAGfxDevice::setClearDepth(lua_State* L)
{
    LuaStackView view(L);
    DIVAGfxDevice* device = Device();
    // A missing flag counts as false and turns depth clearing off.
    if (view.ReadBool(1, false))
        device->clearFlags |= GL_DEPTH_BUFFER_BIT;
    else
        device->clearFlags &= ~uint32_t(GL_DEPTH_BUFFER_BIT);
    return 0;
}

int DIVAGfxDevice::setClearStencil(lua_State* L)
{
    LuaStackView view(L);
    DIVAGfxDevice* device = Device();
    // With no argument, stencil clearing is off and the value is reset to 0.
    device->clearFlags &= ~uint32_t(GL_STENCIL_BUFFER_BIT);
    device->clearStencil = 0;
    if (view.Top() >= 1) {
        device->clearStencil = view.ReadInt32(1, 0);
        device->clearFlags |= GL_STENCIL_BUFFER_BIT;
    }
    return 0;
}

int DIVAGfxDevice::setListener(lua_State* L)
{
    LuaStackView view(L);
    Device()->StoreListenerFromScript(view);
    return 0;
}

int DIVAGfxDevice::setPenColor(lua_State* L)
{
    LuaStackView view(L);
    Device()->StorePenColor(view.ReadFloat(1, 1.0f), view.ReadFloat(2, 1.0f), view.ReadFloat(3, 1.0f),
                            view.ReadFloat(4, 1.0f));
    return 0;
}

int DIVAGfxDevice::setPenWidth(lua_State* L)
{
    LuaStackView view(L);
    Device()->SetPenWidth(view.ReadFloat(1, 1.0f));
    return 0;
}

int DIVAGfxDevice::setPointSize(lua_State* L)
{
    LuaStackView view(L);
    view.ReadFloat(1, 1.0f);
    return 0;
}

int DIVAGfxDevice::setLightDirection(lua_State* L)
{
    LuaStackView view(L);
    float direction[3] = {view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f)};
    Device()->SetLightDirection(direction);
    return 0;
}

int DIVAGfxDevice::setShadowTransform(lua_State* L)
{
    LuaStackView view(L);
    float transform[4] = {view.ReadFloat(1, 0.0f), view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f),
                          view.ReadFloat(4, 0.0f)};
    Device()->SetShadowTransform(transform);
    return 0;
}

int DIVAGfxDevice::affirmTexture(lua_State* L)
{
    LuaStackView view(L);
    // Accepts every form TextureFromLuaArg accepts and pushes what it returns.
    view.PushObject(TextureFromLuaArg(view, 1));
    return 1;
}

int DIVAGfxDevice::getMaxSampleCount(lua_State* L)
{
    LuaStackView view(L);
    // Pushed as a Lua number; it holds what the last InitForContext read.
    lua_pushnumber(L, Device()->maxSamples);
    return 1;
}

void DIVAGfxDevice::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"getMaxTextureUnits", &DIVAGfxDevice::getMaxTextureUnits},
        {"getViewSize", &DIVAGfxDevice::getViewSize},
        {"isProgrammable", &DIVAGfxDevice::isProgrammable},
        {"setClearColor", &DIVAGfxDevice::setClearColor},
        {"setClearDepth", &DIVAGfxDevice::setClearDepth},
        {"setClearStencil", &DIVAGfxDevice::setClearStencil},
        {"setListener", &DIVAGfxDevice::setListener},
        {"setPenColor", &DIVAGfxDevice::setPenColor},
        {"setPenWidth", &DIVAGfxDevice::setPenWidth},
        {"setPointSize", &DIVAGfxDevice::setPointSize},
        {"setLightDirection", &DIVAGfxDevice::setLightDirection},
        {"setShadowTransform", &DIVAGfxDevice::setShadowTransform},
        {"affirmTexture", &DIVAGfxDevice::affirmTexture},
        {"getMaxSampleCount", &DIVAGfxDevice::getMaxSampleCount},
        {nullptr, nullptr},
    };
    // With a null library name, luaL_register adds the functions to the table on top of the stack.
    luaL_register(view.State(), nullptr, functions);
}
