#pragma once
// A deck that draws a script-built vertex buffer, optionally indexed, with
// one GL draw call of its own, outside the device's vertex batch. Every item
// number draws the whole mesh. By default it draws with the built-in mesh
// program, which applies only view x projection: positions are world
// positions.
//
// A draw never asks GL for data that was not uploaded: its range is cut to
// the vertices of the last bless (or, indexed, to the index count), and an
// index buffer whose largest index is not below that vertex count draws
// nothing.

#include <cstdint>

#include "core/RetainedRef.h"
#include "gfx/DIVAIndexBuffer.h"
#include "gfx/DIVAVertexBuffer.h"
#include "scene/Deck.h"

class DIVAMesh : public Deck {
    DIVA_FACTORY_CLASS(DIVAMesh)

    // An element offset or count that was never set.
    static constexpr int32_t kUnset = 0x7FFFFFFF;

    // A run of elements (vertices, or indices when indexed).
    struct Range {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    DIVAMesh();

    AxisAlignedBox GetAllItemsBounds() override;
    void DrawItem(uint32_t item, float x, float y, float z, float xScale, float yScale, float zScale) override;
    AxisAlignedBox ComputeItemBounds(uint32_t) override { return GetAllItemsBounds(); }

    void SetVertexBuffer(DIVAVertexBuffer* buffer);
    void SetIndexBuffer(DIVAIndexBuffer* buffer);
    void SetElementOffset(int32_t offset);
    void SetElementCount(int32_t count);
    DIVAVertexBuffer* VertexBuffer() const { return vertexBuffer_.Get(); }
    DIVAIndexBuffer* IndexBuffer() const { return indexBuffer_.Get(); }

    // The element range set (or its defaults: from 0, `whole` elements),
    // cut to the `available` elements; empty when nothing is left.
    Range CutRange(uint32_t whole, uint32_t available) const;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setVertexBuffer(lua_State* L);
    static int setIndexBuffer(lua_State* L);
    static int setPrimType(lua_State* L);
    static int setPenWidth(lua_State* L);
    static int setPointSize(lua_State* L);
    static int setElementOffset(lua_State* L);
    static int setElementCount(lua_State* L);

    uint32_t primType = 0;  // GL_POINTS
    float penWidth = 1.0f;
    float pointSize = 1.0f;  // kept for scripts; drawing does not read it

private:
    void MarkMeshBoundsDirty();

    RetainedRef<DIVAIndexBuffer> indexBuffer_{*this};
    RetainedRef<DIVAVertexBuffer> vertexBuffer_{*this};
    int32_t elementOffset_ = kUnset;
    int32_t elementCount_ = kUnset;
    AxisAlignedBox bounds_{};
    bool boundsDirty_ = true;
};
