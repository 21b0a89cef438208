// The vertex batch and its flush, primitive bookkeeping, quad writers and the
// binding of textures and vertex formats.

#include <cstring>

#include "core/GlobalsRegistry.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAMultiTexture.h"
#include "gfx/DIVAShader.h"
#include "gfx/GpuTexture.h"
#include "gfx/VertexFormatPresets.h"
#include "util/Log.h"

namespace {

void LogOversizedPrimitive()
{
    LogText(nullptr, "DIVAGfxDevice: a primitive larger than the vertex batch was not drawn");
}

}  // namespace

// Clears the counters without drawing, so whatever is in the batch is dropped, and clears the
// spoiled flag so the next primitive starts clean.
void DIVAGfxDevice::ResetBatch()
{
    verticesPending = false;
    batchBytes_ = 0;
    primitiveEnd = 0;
    primitiveCount = 0;
    primitiveSpoiled_ = false;
}

// Fixed-size types draw verticesPerPrimitive × primitiveCount vertices, so bytes of an unfinished
// primitive are dropped by ResetBatch: 5 finished triangles draw 15 vertices. Variable-length
// types draw every whole vertex written: 280 bytes at stride 28 draw 10. With no format, or a
// stride of 0, the batch is dropped undrawn.
bool DIVAGfxDevice::DrawPendingVertices()
{
    if (currentFormat && currentFormat->Stride() != 0) {
        uint32_t count = verticesPerPrimitive != 0 ? verticesPerPrimitive * primitiveCount
                                                   : batchBytes_ / currentFormat->Stride();
        if (count != 0) {
            gl.DrawArrays(primitiveType, 0, GLsizei(count));
            ++drawCalls;
        }
    }
    ResetBatch();
    return true;
}

// One glDrawArrays draws one type, so a type change draws what the old type left first. Lines take
// 2 vertices and triangles 3; every other type gets 0 and counts as variable-length.
void DIVAGfxDevice::BeginPrimitives(uint32_t type)
{
    if (type != primitiveType) {
        DrawPendingVertices();
        primitiveType = type;
        verticesPerPrimitive = type == GL_LINES ? 2 : type == GL_TRIANGLES ? 3 : 0;
    }
    PrimitiveStart();
}

// For fixed-size types, records how many whole primitives fit and where this one must end. A
// stride of 28 gives 84-byte triangles, and 524288 / 84 keeps 6241 of them. Variable-length types
// and a missing format leave both values as they were.
void DIVAGfxDevice::PrimitiveStart()
{
    if (verticesPerPrimitive == 0 || !currentFormat)
        return;
    uint32_t primitiveBytes = currentFormat->Stride() * verticesPerPrimitive;
    if (primitiveBytes == 0)
        return;
    maxPrimitives = batchCapacity_ / primitiveBytes;
    primitiveEnd = batchBytes_ + primitiveBytes;
}

void DIVAGfxDevice::PrimitiveEnd()
{
    if (primitiveSpoiled_) {
        // Part of the primitive did not fit: it is refused whole. Fixed-size
        // primitives flush before the batch fills, so only a variable-length
        // one longer than the batch gets here, and it is alone in it.
        LogOversizedPrimitive();
        ResetBatch();
        return;
    }
    // Snaps the byte count to exactly one primitive past where it started, whatever was written.
    if (verticesPerPrimitive != 0)
        batchBytes_ = primitiveEnd;
    ++primitiveCount;
    // A variable-length primitive is drawn at once; fixed-size ones are drawn when the batch holds
    // maxPrimitives, which leaves room for the next PrimitiveStart.
    if (verticesPerPrimitive == 0 || primitiveCount >= maxPrimitives)
        DrawPendingVertices();
}

// Divides instead of multiplying, so a huge vertex count cannot overflow: at stride 28 the batch
// holds 18724 vertices and 18725 are refused. A stride of 0 is always accepted.
bool DIVAGfxDevice::AcceptsPrimitive(uint64_t vertices, uint32_t stride)
{
    if (stride == 0 || vertices <= batchCapacity_ / stride)
        return true;
    LogOversizedPrimitive();
    return false;
}

void DIVAGfxDevice::EmitBytes(const void* bytes, uint32_t count)
{
    // The sum is taken in 64 bits so it cannot wrap. A write that does not fit copies nothing at
    // all.
    if (uint64_t(batchBytes_) + count > batchCapacity_) {
        primitiveSpoiled_ = true;
        return;
    }
    std::memcpy(batch_.get() + batchBytes_, bytes, count);
    batchBytes_ += count;
}

// Position (16 bytes), UV (8) and packed colour (4) make the 28-byte layout of the preset that
// SetupTriangleDrawing binds.
void DIVAGfxDevice::EmitQuadVertex(const float position[4], const float uv[2])
{
    if (uniformsDirty)
        UploadDirtyUniforms();
    EmitBytes(position, 16);
    EmitBytes(uv, 8);
    EmitBytes(&packedDrawColor, 4);
    verticesPending = true;
}

void DIVAGfxDevice::EmitQuad(float positions[4][4], float uvs[4][2])
{
    // The CPU transform and unit 0's UV transform change the caller's arrays in place.
    if (needsCpuTransform)
        cpuVertexMatrix.TransformVec4(positions);
    for (int k = 0; k < 4; ++k)
        uvUnits[0].TransformUv(uvs[k][0], uvs[k][1]);
    // Two triangles sharing the 0–2 diagonal, both wound 0, 3, 2, 1. Each is its own primitive, so
    // the batch can be drawn between them when full.
    static const int kTriangles[2][3] = {{0, 3, 2}, {0, 2, 1}};
    for (const auto& triangle : kTriangles) {
        PrimitiveStart();
        for (int k : triangle)
            EmitQuadVertex(positions[k], uvs[k]);
        PrimitiveEnd();
    }
}

void DIVAGfxDevice::EmitQuadFromRects(const float corners[4][2], float uvs[4][2])
{
    EmitQuadScaled(corners, uvs, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

void DIVAGfxDevice::EmitQuadScaled(const float corners[4][2], float uvs[4][2], float xOffset, float yOffset,
                                   float z, float xScale, float yScale)
{
    float positions[4][4];
    for (int k = 0; k < 4; ++k) {
        // Scale, then offset: corner x 2 with xScale 10 and xOffset 5 gives 25.
        positions[k][0] = corners[k][0] * xScale + xOffset;
        positions[k][1] = corners[k][1] * yScale + yOffset;
        positions[k][2] = z;
        positions[k][3] = 1.0f;
    }
    EmitQuad(positions, uvs);
}

void DIVAGfxDevice::EmitQuadScaledUV(const float corners[4][2], float uvs[4][2], float xOffset, float yOffset,
                                     float z, float xScale, float yScale, float uOffset, float vOffset,
                                     float uScale, float vScale)
{
    for (int k = 0; k < 4; ++k) {
        // Changes the caller's UVs: u 0.5 with uScale 0.25 and uOffset 0.5 gives 0.625.
        uvs[k][0] = uvs[k][0] * uScale + uOffset;
        uvs[k][1] = uvs[k][1] * vScale + vOffset;
    }
    EmitQuadScaled(corners, uvs, xOffset, yOffset, z, xScale, yScale);
}

void DIVAGfxDevice::EmitVertexPosition(float x, float y, float z)
{
    if (uniformsDirty)
        UploadDirtyUniforms();
    // Shaped for the four-vector transform; only the first row is written to the batch.
    float position[4][4] = {{x, y, z, 1.0f}};
    if (needsCpuTransform)
        cpuVertexMatrix.TransformVec4(position);
    // Only the 16 position bytes go in; the rest of the vertex comes from other writers such as
    // EmitDrawColor.
    EmitBytes(position[0], 16);
    verticesPending = true;
}

void DIVAGfxDevice::EmitVertex(const void* bytes, uint32_t count)
{
    if (uniformsDirty)
        UploadDirtyUniforms();
    EmitBytes(bytes, count);
    verticesPending = true;
}

void DIVAGfxDevice::EmitDrawColor()
{
    if (uniformsDirty)
        UploadDirtyUniforms();
    // Does not mark vertices pending itself.
    EmitBytes(&packedDrawColor, 4);
}

void DIVAGfxDevice::EmitVertexWords(const uint32_t* words, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (uniformsDirty)
            UploadDirtyUniforms();
        EmitBytes(&words[i], 4);
    }
}

void DIVAGfxDevice::UseVertexFormat(const DIVAVertexFormat* format, const VertexSource& source)
{
    // An unchanged format over the same source keeps the binding and the pending vertices.
    if (format == currentFormat && source.isBuffer == currentSource.isBuffer &&
        source.buffer == currentSource.buffer && source.address == currentSource.address)
        return;
    // Pending vertices are laid out for the old format, so they are drawn before it is unbound.
    DrawPendingVertices();
    if (currentFormat)
        currentFormat->Unbind();
    currentSource = VertexSource{};
    currentFormat = format;
    // Without programmable shaders the format is recorded but not bound.
    if (format && programmable)
        format->Bind(source);
    currentSource = source;
}

void DIVAGfxDevice::ForgetVertexFormat(const DIVAVertexFormat* format)
{
    if (format != currentFormat)
        return;
    // Vertices are drawn only while a context exists, and they are dropped either way, since no
    // format is left to describe them.
    if (hasContext)
        DrawPendingVertices();
    ResetBatch();
    currentFormat = nullptr;
    currentSource = VertexSource{};
}

void DIVAGfxDevice::ForgetVertexBuffer(uint32_t buffer)
{
    // A name of 0 or a memory source never matches, so nothing is forgotten for them.
    if (buffer == 0 || !currentSource.isBuffer || currentSource.buffer != buffer)
        return;
    if (hasContext) {
        DrawPendingVertices();
        if (currentFormat)
            currentFormat->Unbind();
    }
    ResetBatch();
    currentFormat = nullptr;
    currentSource = VertexSource{};
}

void DIVAGfxDevice::SetupTriangleDrawing()
{
    // The source is the batch memory itself. The type is set directly, without PrimitiveStart;
    // EmitQuad starts each triangle.
    UseVertexFormat(Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_UV_COLOR),
                    VertexSource::FromMemory(batch_.get()));
    if (primitiveType != GL_TRIANGLES) {
        DrawPendingVertices();
        primitiveType = GL_TRIANGLES;
        verticesPerPrimitive = 3;
    }
}

// Texture units ---------------------------------------------------------------

void DIVAGfxDevice::RecomputeUnitMatrix(uint32_t unit)
{
    UvUnit& u = uvUnits[unit];
    // The texture's own transform first, the user's second.
    Matrix4x4::MultiplyInto(u.userMatrix, u.textureMatrix, u.unitMatrix);
    // An identity product leaves needsTransform false, so TransformUv skips the unit.
    u.needsTransform = !u.unitMatrix.CheckIdentity();
}

void DIVAGfxDevice::ResetUvUnit(uint32_t unit)
{
    UvUnit& u = uvUnits[unit];
    u.textureMatrix.MakeIdentity();
    u.userMatrix.MakeIdentity();
    u.unitMatrix.MakeIdentity();
    u.needsTransform = false;
}

void DIVAGfxDevice::UnbindUnitsFrom(uint32_t first)
{
    // Bounded by both boundUnits and the unit count; only the first kUvUnits units have a UV state
    // to reset. Callers set boundUnits afterwards.
    for (uint32_t unit = first; unit < boundUnits && unit < textureUnits.size(); ++unit) {
        if (unit < kUvUnits)
            ResetUvUnit(unit);
        textureUnits[unit] = nullptr;
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        QORVGL_GLES::BindTexture(0);
    }
}

void DIVAGfxDevice::StoreTextureUvMatrix(uint32_t unit, const GpuTexture* texture)
{
    if (unit >= kUvUnits)
        return;
    Matrix4x4 matrix;
    texture->GetUVMatrix(matrix);
    // Compared bytewise, so an unchanged matrix skips the recompute and the hand-off to the
    // shader.
    if (Matrix4x4::CompareBytes(matrix, uvUnits[unit].textureMatrix))
        return;
    uvUnits[unit].textureMatrix = matrix;
    RecomputeUnitMatrix(unit);
    HandUvMatrixToShader(unit);
}

void DIVAGfxDevice::StoreUVMatrix(const Matrix4x4& matrix)
{
    if (Matrix4x4::CompareBytes(matrix, uvUnits[0].userMatrix))
        return;
    uvUnits[0].userMatrix = matrix;
    RecomputeUnitMatrix(0);
    HandUvMatrixToShader(0);
}

bool DIVAGfxDevice::UnbindTextures()
{
    // With nothing bound there is nothing to draw or unbind.
    if (boundUnits == 0)
        return true;
    DrawPendingVertices();
    UnbindUnitsFrom(0);
    boundUnits = 0;
    return true;
}

bool DIVAGfxDevice::UseTexture(GpuTexture* texture)
{
    if (!texture)
        return UnbindTextures();
    bool flushed = false;
    if (boundUnits > 1) {
        DrawPendingVertices();
        flushed = true;
        UnbindUnitsFrom(1);
        boundUnits = 1;
    }
    // Stored before the sharing test, so a texture that shares the bound GL texture still gets its
    // own UV matrix.
    StoreTextureUvMatrix(0, texture);
    GpuTexture* current = textureUnits.empty() ? nullptr : textureUnits[0];
    // Same GL texture already on unit 0: no flush and no rebind.
    if (current && current->SharesTextureWith(texture))
        return true;
    // flushed keeps this from drawing a second time after the unbind above.
    if (!flushed)
        DrawPendingVertices();
    if (textureUnits.empty())
        return texture->Activate();  // no context: logs and fails
    textureUnits[0] = texture;
    boundUnits = 1;
    gl.ActiveTexture(GL_TEXTURE0);
    return texture->Activate();
}

bool DIVAGfxDevice::UseTextureArray(GpuTexture* const* textures, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        // Any null entry unbinds every unit rather than binding only part of the array.
        if (!textures[i])
            return UnbindTextures();
    }
    // Clipped to the unit count: 3 textures on 2 units bind 2.
    uint32_t n = count < textureUnits.size() ? count : uint32_t(textureUnits.size());
    bool flushed = false;
    if (n < boundUnits) {
        DrawPendingVertices();
        flushed = true;
        UnbindUnitsFrom(n);
    }
    for (uint32_t i = 0; i < n; ++i) {
        StoreTextureUvMatrix(i, textures[i]);
        if (textureUnits[i] && textureUnits[i]->SharesTextureWith(textures[i]))
            continue;
        if (!flushed) {
            DrawPendingVertices();
            flushed = true;
        }
        textureUnits[i] = textures[i];
        gl.ActiveTexture(GL_TEXTURE0 + i);
        if (!textures[i]->Activate()) {
            // Keeps boundUnits at least n, so a later unbind also covers the units this call has
            // touched.
            boundUnits = n > boundUnits ? n : boundUnits;
            return false;
        }
    }
    boundUnits = n;
    return true;
}

bool DIVAGfxDevice::UseMultiTexture(const DIVAMultiTexture* multi)
{
    const uint32_t units = uint32_t(textureUnits.size());
    uint32_t count = 0;
    // Stops at the first empty entry: A, B, null, D binds A and B, never D.
    while (count < multi->Count() && count < units && multi->Texture(count))
        ++count;
    if (count == 0)
        return UnbindTextures();
    return UseTextureArray(multi->Textures(), count);
}

void DIVAGfxDevice::ReleaseBinding(const GpuResource* resource)
{
    uint32_t units = boundUnits < textureUnits.size() ? boundUnits : uint32_t(textureUnits.size());
    for (uint32_t unit = 0; unit < units; ++unit) {
        const GpuTexture* bound = textureUnits[unit];
        // A unit matches the resource itself or a texture whose GL object it owns.
        if (!bound || (static_cast<const GpuResource*>(bound) != resource && bound->GlObjectOwner() != resource))
            continue;
        // Pending vertices were written for this texture: draw them while it exists.
        if (verticesPending && hasContext)
            DrawPendingVertices();
        // Only the slot is cleared, not the GL binding, so the next UseTexture finds no match and
        // binds again.
        textureUnits[unit] = nullptr;
    }
    if (currentShader && static_cast<const GpuResource*>(currentShader) == resource) {
        // Pending vertices were written for this program.
        if (verticesPending && hasContext)
            DrawPendingVertices();
        currentShader = nullptr;
    }
}
