#pragma once
// The graphics device singleton: the one place that talks to GL for drawing.
// It caches the GL state it has set and skips setters whose value is already
// in force; vertices go into one CPU batch, drawn by a single glDrawArrays
// whenever a state change makes them incompatible with what follows, when the
// batch is full, and when a variable-length primitive ends.
//
// Invariant: every cached value equals what GL holds, and every texture and
// vertex format the device remembers is alive, and so is the current shader
// (they forget themselves here when they die); the clear-colour node is held.
//
// Files: DIVAGfxDevice.cpp (object, context, resources, grabs, script face),
// _state.cpp (setters, colours, clearing), _batch.cpp (batch, primitives,
// binding), _space.cpp (matrices, viewport, scissor, frame buffers),
// _shaders.cpp (shader binding, uniform upload, hand-offs to the current
// shader).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/EventEmitter.h"
#include "core/ScriptBinding.h"
#include "gfx/BlendFactors.h"
#include "gfx/DIVAVertexFormat.h"
#include "gfx/gles/GlEntryPoints.h"
#include "util/IntrusiveList.h"
#include "util/Matrix4x4.h"
#include "util/ViewVolume.h"

class BindableState;
class DIVAColor;
class DIVAFrameBuffer;
class DIVAImage;
class DIVAMultiTexture;
class DIVAShader;
class GpuResource;
class GpuTexture;

struct PendingGlDelete {
    uint32_t name;
    uint32_t kind;
};

enum GlDeleteKind : uint32_t {
    GL_DELETE_BUFFER = 0,
    GL_DELETE_FRAMEBUFFER = 1,
    GL_DELETE_PROGRAM = 2,
    GL_DELETE_SHADER = 3,
    GL_DELETE_TEXTURE = 4,
    GL_DELETE_RENDERBUFFER = 5,
};

enum VertexMatrixStage : uint32_t {
    MATRIX_WORLD = 0,
    MATRIX_VIEW = 1,
    MATRIX_PROJECTION = 2,
    MATRIX_STAGE_COUNT = 3,
};

class DIVAGfxDevice : public virtual SingletonEventEmitter {
    DIVA_SINGLETON_CLASS(DIVAGfxDevice)

    static constexpr uint32_t kBatchBytes = 0x80000;
    static constexpr uint32_t kUvUnits = 8;
    static constexpr uint32_t kNoPrimitive = 0xFFFFFFFF;
    // Four floats of position, two of UV and the packed colour (preset 1).
    static constexpr uint32_t kQuadVertexBytes = 28;

    // Called on a start-up failure the device cannot draw past. The program
    // installs one that ends the process; without one the device logs and
    // stays without a usable context.
    using FatalErrorHook = void (*)(const char* reason);
    static FatalErrorHook SetFatalErrorHook(FatalErrorHook hook);
    // Logs the reason and calls the hook, when one is installed.
    static void RaiseFatalError(const char* reason);

    DIVAGfxDevice();
    ~DIVAGfxDevice() override;

    void PublishScriptConstants(LuaStackView& view) override;

    // The host's view rectangle: frame size and the view's origin in the window.
    void SetViewRect(int32_t width, int32_t height, int32_t x, int32_t y);

    // State setters: compare, flush, store, GL.
    void SetCullMode(uint32_t mode);
    void SetDepthFunc(uint32_t function);
    void SetDepthMask(bool on);
    void SetStencilTest(bool on);
    void SetStencilFunc(uint32_t function, int32_t reference, uint32_t mask);
    void SetStencilMask(uint32_t mask);
    void SetStencilOp(uint32_t fail, uint32_t depthFail, uint32_t pass);
    void SetPenWidth(float width);
    void ApplyBlendFactors(const BlendFactors& factors);
    // Flushes and turns blending off when it is on.
    void DisableBlending();
    void ResetStateCache();

    void StorePenColor(float r, float g, float b, float a);
    void StorePenColor32(uint32_t packed);
    void ResetPenColor();
    void StoreAmbientColor(float r, float g, float b, float a);
    void RecomputeDrawColor();
    static uint32_t PackColor(const float color[4]);

    // Held while set; its final colour then replaces the packed clear colour.
    void SetClearColorNode(DIVAColor* node);
    DIVAColor* ClearColorNode() const { return clearColorNode_; }
    void ClearFrame();

    // Binding. Textures answer whether they are usable for drawing.
    bool UseTexture(GpuTexture* texture);
    bool UseTextureArray(GpuTexture* const* textures, uint32_t count);
    // The entries up to the first empty one on units 0, 1, ...; the other
    // units are unbound.
    bool UseMultiTexture(const DIVAMultiTexture* multi);
    bool UnbindTextures();
    void StoreUVMatrix(const Matrix4x4& matrix);
    void UseVertexFormat(const DIVAVertexFormat* format, const VertexSource& source);
    void SetupTriangleDrawing();
    // A resource about to lose its GL object, or to die: vertices drawn with
    // it are flushed first and neither a texture unit nor the current shader
    // keeps it.
    void ReleaseBinding(const GpuResource* resource);
    // A vertex format that is going away.
    void ForgetVertexFormat(const DIVAVertexFormat* format);
    // A GL vertex buffer about to be deleted: GL may hand its name out again,
    // so a format bound over it must be bound anew.
    void ForgetVertexBuffer(uint32_t buffer);

    // The vertex batch.
    void BeginPrimitives(uint32_t primitiveType);
    void PrimitiveStart();
    void PrimitiveEnd();
    void EmitQuad(float positions[4][4], float uvs[4][2]);
    void EmitQuadFromRects(const float corners[4][2], float uvs[4][2]);
    void EmitQuadScaled(const float corners[4][2], float uvs[4][2], float xOffset, float yOffset, float z,
                        float xScale, float yScale);
    void EmitQuadScaledUV(const float corners[4][2], float uvs[4][2], float xOffset, float yOffset, float z,
                          float xScale, float yScale, float uOffset, float vOffset, float uScale, float vScale);
    void EmitVertexPosition(float x, float y, float z);
    // A whole vertex of the current format as it stands, without the CPU transform.
    void EmitVertex(const void* bytes, uint32_t count);
    void EmitDrawColor();
    // Raw vertex words in the layout of the bound format, each after the
    // upload of changed uniforms.
    void EmitVertexWords(const uint32_t* words, uint32_t count);
    // Whether a variable-length primitive of `vertices` vertices of `stride`
    // bytes fits the batch; one that does not is refused (logged) before any
    // of it is written.
    bool AcceptsPrimitive(uint64_t vertices, uint32_t stride);
    bool DrawPendingVertices();
    // Uploads the current shader's changed uniforms before the next vertex.
    void UploadDirtyUniforms();

    // Shaders. Binding pushes every semantic uniform but the draw colour,
    // which a program receives only while it is current.
    void UseShader(DIVAShader* shader);
    void UseBuiltinShader(uint32_t id);
    void SetLightDirection(const float (&direction)[3]);
    void SetShadowTransform(const float (&transform)[4]);

    // Matrices.
    void StoreVertexMatrix(uint32_t stage, const Matrix4x4& matrix);
    void SetCpuTransformStages(uint32_t count);
    void RebuildCpuTransform();
    Matrix4x4 ClipToWindowMatrix() const;
    Matrix4x4 WorldToWindowMatrix() const;
    void UpdateViewFrustum();
    void UseScreenSpace();

    // Rectangles are x0, x1, y0, y1 in window pixels, y growing downwards.
    void ApplyViewport(const float rect[4]);
    void ResetViewport();
    void ApplyScissor(const float rect[4]);
    void DisableScissor();

    void PushFrameBuffer(DIVAFrameBuffer* frameBuffer);
    void SetFrameBuffer(DIVAFrameBuffer* frameBuffer);
    void PopFrameBuffer();

    // GL context and resources.
    void InitForContext();
    void ReloadResources();
    void AddResource(ListLink<GpuResource>* link) { resources.PushBack(link); }
    void RemoveResource(ListLink<GpuResource>* link) { resources.Remove(link); }
    void QueueGlDelete(uint32_t name, uint32_t kind);
    void RunPendingDeletes();
    void ReleaseGpuState();
    void ReadFrameIntoImage(DIVAImage& image);
    // The bottom-left width x height pixels of the frame buffer bound for
    // reading, top row first.
    void ReadPixelsIntoImage(DIVAImage& image, uint32_t width, uint32_t height);

    // Script class functions.
    static int getMaxTextureUnits(lua_State* L);
    static int getViewSize(lua_State* L);
    static int isProgrammable(lua_State* L);
    static int setClearColor(lua_State* L);
    static int setClearDepth(lua_State* L);
    static int setClearStencil(lua_State* L);
    static int setListener(lua_State* L);
    static int setPenColor(lua_State* L);
    static int setPenWidth(lua_State* L);
    static int setPointSize(lua_State* L);
    static int setLightDirection(lua_State* L);
    static int setShadowTransform(lua_State* L);
    static int affirmTexture(lua_State* L);
    static int getMaxSampleCount(lua_State* L);

    // Drawing state cache.
    uint32_t cullMode = 0;
    uint32_t depthFunc = 0;
    bool depthMask = true;
    bool stencilTest = false;
    uint32_t stencilFunc = GL_ALWAYS;
    int32_t stencilRef = 0;
    uint32_t stencilFuncMask = 0xFF;
    uint32_t stencilFail = GL_KEEP;
    uint32_t stencilDepthFail = GL_KEEP;
    uint32_t stencilPass = GL_KEEP;
    uint32_t stencilWriteMask = 0xFF;
    BlendFactors blendFactors;
    bool blending = false;

    uint32_t clearFlags = GL_COLOR_BUFFER_BIT;
    uint32_t clearColor = 0xFF000000;
    int32_t clearStencil = 0;
    float clearDepth = 1.0f;

    // CPU transform: positions written into the batch are multiplied by the
    // product of the first cpuStageCount vertex matrices.
    bool needsCpuTransform = false;
    Matrix4x4 cpuVertexMatrix;
    bool partialValid[MATRIX_STAGE_COUNT] = {};
    Matrix4x4 partialProducts[MATRIX_STAGE_COUNT];
    uint32_t cpuStageCount = 0;
    Matrix4x4 vertexMatrices[MATRIX_STAGE_COUNT];
    Matrix4x4 billboardMatrix;

    struct UvUnit {
        bool needsTransform = false;
        Matrix4x4 textureMatrix;
        Matrix4x4 userMatrix;
        Matrix4x4 unitMatrix;

        // (u, v) through unitMatrix when the unit has a transform.
        void TransformUv(float& u, float& v) const
        {
            if (!needsTransform)
                return;
            const float* m = unitMatrix.m;
            const float tu = u * m[0] + v * m[4] + m[12];
            v = u * m[1] + v * m[5] + m[13];
            u = tu;
        }
    };
    UvUnit uvUnits[kUvUnits];

    uint32_t drawCalls = 0;
    bool hasContext = false;
    bool frameBuffersSupported = false;
    bool programmable = false;
    uint32_t maxPrimitives = 0;
    float ambientColor[4] = {1, 1, 1, 1};
    float penColor[4] = {1, 1, 1, 1};
    float drawColor[4] = {1, 1, 1, 1};
    uint32_t packedDrawColor = 0xFFFFFFFF;
    float penWidth = 1.0f;
    uint32_t primitiveCount = 0;
    uint32_t verticesPerPrimitive = 0;
    uint32_t primitiveEnd = 0;
    uint32_t primitiveType = kNoPrimitive;
    IntrusiveList<GpuResource> resources;
    float scissorRect[4] = {};
    DIVAShader* currentShader = nullptr;
    std::vector<GpuTexture*> textureUnits;
    uint32_t boundUnits = 0;
    uint32_t gpuMemory = 0;
    int32_t maxRenderbufferSize = 0;
    int32_t maxSamples = 0;
    float lightDirection[3] = {};
    const DIVAVertexFormat* currentFormat = nullptr;
    VertexSource currentSource;
    float viewportRect[4] = {};
    // Frame size and origin of the view in the window.
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    int32_t viewX = 0;
    int32_t viewY = 0;
    float shadowTransform[4] = {};
    float cameraVector[3] = {};
    ViewVolume viewVolume;
    std::vector<DIVAFrameBuffer*> frameBufferStack;
    std::vector<PendingGlDelete> deleteQueue;
    bool verticesPending = false;
    bool uniformsDirty = false;

    const uint8_t* Batch() const { return batch_.get(); }
    uint32_t BatchBytes() const { return batchBytes_; }
    uint32_t BatchCapacity() const { return batchCapacity_; }

private:
    // Appends to the batch; a write that would pass its end is dropped and
    // spoils the primitive being written.
    void EmitBytes(const void* bytes, uint32_t count);
    void EmitQuadVertex(const float position[4], const float uv[2]);
    void ResetUvUnit(uint32_t unit);
    void UnbindUnitsFrom(uint32_t first);
    void StoreTextureUvMatrix(uint32_t unit, const GpuTexture* texture);
    void RecomputeUnitMatrix(uint32_t unit);
    void ResetBatch();
    // The unit's UV matrix to the current shader; units 4 and up have none.
    void HandUvMatrixToShader(uint32_t unit);
    void BindWindowFrameBuffer();
    void Fatal(const char* reason);

    std::unique_ptr<uint8_t[]> batch_;
    uint32_t batchCapacity_ = 0;
    uint32_t batchBytes_ = 0;
    bool primitiveSpoiled_ = false;
    DIVAColor* clearColorNode_ = nullptr;
};

// The texture a script argument denotes: a texture or multi texture as it is,
// the loaded package texture a string names, else a new file texture loaded
// from the argument (a path, image, data buffer or open stream), or null. The
// caller takes the new texture over.
BindableState* TextureFromLuaArg(LuaStackView& view, int index);
