#pragma once
// The drawable scene object: a render item, a transform and a colour (one
// node, DIVANode being a virtual base of both) that draws an item of its deck
// with its own drawing state. Its world bounds follow the node update; collections that
// hold it are marked when bounds, priority or shown state change.
//
// A prop is shown only while both visibility bits are set: the one scripts
// set (FLAG_VISIBLE) and the one ATTR_VISIBLE carries (FLAG_ATTR_VISIBLE).
//
// Files: DIVAProp.cpp (state, bounds, attributes, script face),
// DIVAProp_draw.cpp (drawing state and the draw path).

#include <cstdint>
#include <vector>

#include "core/RetainedRef.h"
#include "gfx/BindableState.h"
#include "gfx/BlendFactors.h"
#include "gfx/DIVAScissorRect.h"
#include "gfx/DIVAShader.h"
#include "gfx/QORVShaderUniforms.h"
#include "gfx/RenderItem.h"
#include "scene/DIVAColor.h"
#include "scene/DIVADeckRemapper.h"
#include "scene/DIVAGrid.h"
#include "scene/DIVATransform.h"
#include "scene/Deck.h"
#include "util/AxisAlignedBox.h"
#include "util/Rect2D.h"

struct ViewVolume;
class QORVSortedCollection;

// What PrepareQueryFrame fills: a rectangle and matrix given in a base
// space, seen through a transform.
struct QueryFrame {
    Rect2D baseRect;
    Rect2D currentRect;
    AffineMatrix baseMatrix = AffineMatrix::Identity();
    AffineMatrix currentMatrix = AffineMatrix::Identity();
    DIVATransform* currentTransform = nullptr;

    // Null leaves the base rectangle and matrix as they are.
    void SetTransform(DIVATransform* transform);
};

class DIVAProp : public RenderItem, public DIVATransform, public DIVAColor {
    DIVA_FACTORY_CLASS(DIVAProp)

    enum Attr : uint32_t {
        ATTR_INDEX,
        ATTR_SHADER,
        ATTR_SHADER_UNIFORMS,
        ATTR_BLEND_MODE,
        ATTR_VISIBLE,
        INHERIT_FRAME,
        FRAME_TRAIT,
    };

    enum Flag : uint32_t {
        FLAG_EXPLICIT_BOUNDS = 0x01,
        FLAG_VISIBLE = 0x02,
        FLAG_EXPAND_FOR_SORT = 0x04,
        FLAGS_BILLBOARD = 0x08,
        FLAG_ATTR_VISIBLE = 0x10,
        FLAGS_QUASI_BILLBOARD = 0x20,
        FLAGS_SHOWN = FLAG_VISIBLE | FLAG_ATTR_VISIBLE,
    };

    enum Extent : uint32_t { EXTENT_NONE = 0, EXTENT_UNBOUNDED = 1, EXTENT_BOX = 2 };

    static constexpr int32_t kNoPriority = INT32_MIN;
    static constexpr uint32_t kDebugNameSize = 32;

    // The GL state a prop draws with; the next draw reads it.
    struct DrawState {
        uint32_t cullMode = 0;
        uint32_t depthFunc = 0;
        bool depthMask = false;
        bool stencilTest = false;
        uint32_t stencilFunc = GL_ALWAYS;
        int32_t stencilRef = 0;
        uint32_t stencilFuncMask = 255;
        uint32_t stencilFail = GL_KEEP;
        uint32_t stencilDepthFail = GL_KEEP;
        uint32_t stencilPass = GL_KEEP;
        uint32_t stencilWriteMask = 255;
        BlendFactors blend;
    };

    DIVAProp();
    ~DIVAProp() override;

    static uint32_t AttrSpace();
    static AttrId MakeAttrId(uint32_t index) { return PackAttrId(AttrSpace(), index); }

    void Render() override { Draw(-1); }
    // Overridable by the classes that derive from the prop.
    virtual Extent MeasureExtent(AxisAlignedBox& out);
    // -1 draws the whole prop; the item draw ignores the index.
    virtual void Draw(int32_t index);
    virtual void DrawDebug(int32_t index);
    virtual void PrepareQueryFrame(QueryFrame& frame);
    // The point (world space) lies in the model box padded by `pad`.
    virtual bool Inside(float x, float y, float z, float pad);

    void OnNodeUpdate() override;
    // The prop's space, then the colour's, then the transform's.
    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    // The draw path.
    void ApplyDrawState();
    void DrawItem();
    // One cell (its address) or, for -1, every cell the view can see, each
    // through the deck at the cell's tile centre.
    void DrawGrid(int32_t index);
    // The cells DrawGrid(-1) walks under the device's view volume: empty
    // when the view misses the plane z = 0 of the prop. Needs a grid and a deck.
    GridCellRange VisibleCellRange();
    bool IsVisibleInView(const ViewVolume& volume);

    const AxisAlignedBox& GetWorldBounds() const { return worldBounds_; }
    // Each axis ordered; collections are marked only when a value changed.
    void SetWorldBounds(const AxisAlignedBox& box);
    // Updates the node at once, as the script's forceUpdate does.
    void BringUpToDate();

    // Held, with its content mask copied; the prop is brought up to date.
    void SetDeck(Deck* deck);
    Deck* GetDeck() const { return deck_.Get(); }
    void SetIndex(uint32_t word);
    uint32_t Index() const { return index_; }
    // Members the prop also depends on as a node: they update before it.
    void SetRemapper(DIVADeckRemapper* remapper) { SetDependentRef(remapper_, remapper); }
    void SetUVTransform(DIVATransform* transform) { SetDependentRef(uvTransform_, transform); }
    void SetLinkedShader(DIVAShader* shader) { SetDependentRef(linkedShader_, shader); }
    DIVADeckRemapper* Remapper() const { return remapper_.Get(); }
    DIVATransform* UVTransform() const { return uvTransform_.Get(); }
    DIVAShader* LinkedShader() const { return linkedShader_.Get(); }
    void SetShader(DIVAShader* shader) { shader_.Set(shader); }
    DIVAShader* Shader() const { return shader_.Get(); }
    void SetTexture(BindableState* texture) { texture_.Set(texture); }
    BindableState* Texture() const { return texture_.Get(); }
    // Null draws unclipped.
    void SetScissorRect(DIVAScissorRect* rect) { scissorRect_.Set(rect); }
    DIVAScissorRect* ScissorRect() const { return scissorRect_.Get(); }
    // The prop's uniform set, made and held on first request.
    QORVShaderUniforms* GetOrCreateShaderUniforms();
    void SetShaderUniforms(QORVShaderUniforms* uniforms) { uniforms_.Set(uniforms); }
    QORVShaderUniforms* ShaderUniforms() const { return uniforms_.Get(); }

    void SetBlendFactors(const BlendFactors& factors);
    // Null drops the explicit bounds; the prop is scheduled either way.
    void SetBounds(const AxisAlignedBox* box);
    void SetVisible(bool visible);
    bool IsShown() const { return (flags_ & FLAGS_SHOWN) == FLAGS_SHOWN; }
    void SetExpandForSort(bool on);
    // 0 clears both billboard bits, FLAGS_BILLBOARD or FLAGS_QUASI_BILLBOARD
    // sets its bit; other modes do nothing.
    void SetBillboard(uint32_t mode);
    void SetPriority(int32_t priority);
    int32_t Priority() const { return priority_; }
    bool HasPriority() const { return priority_ != kNoPriority; }
    // Links colour, transform, visibility and linked shader from the parent;
    // null clears all four.
    void SetParent(DIVANode* parent);
    void SetGrid(DIVAGrid* grid) { grid_.Set(grid); }
    DIVAGrid* Grid() const { return grid_.Get(); }
    void SetGridScale(float x, float y);
    const float* GridScale() const { return gridScale_; }
    void SetDebugName(const char* name);
    const char* DebugName() const { return debugName_; }

    uint32_t Flags() const { return flags_; }
    uint32_t ContentMask() const { return contentMask_; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override;
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override;

    static int getBounds(lua_State* L);
    static int getDims(lua_State* L);
    static int getGrid(lua_State* L);
    static int getIndex(lua_State* L);
    static int getPriority(lua_State* L);
    static int getShaderUniforms(lua_State* L);
    static int getWorldBounds(lua_State* L);
    static int getVisible(lua_State* L);
    static int shouldDraw(lua_State* L);
    static int inside(lua_State* L);
    static int setBillboard(lua_State* L);
    static int setBlendMode(lua_State* L);
    static int setBounds(lua_State* L);
    static int setWorldBounds(lua_State* L);
    static int setCullMode(lua_State* L);
    static int setDeck(lua_State* L);
    static int setDepthMask(lua_State* L);
    static int setDepthTest(lua_State* L);
    static int setStencilTest(lua_State* L);
    static int setStencilFunc(lua_State* L);
    static int setStencilOp(lua_State* L);
    static int setStencilMask(lua_State* L);
    static int setExpandForSort(lua_State* L);
    static int setGrid(lua_State* L);
    static int setGridScale(lua_State* L);
    static int setIndex(lua_State* L);
    static int setParent(lua_State* L);
    static int setPriority(lua_State* L);
    static int setRemapper(lua_State* L);
    static int setScissorRect(lua_State* L);
    static int setShader(lua_State* L);
    static int setShaderUniforms(lua_State* L);
    static int setTexture(lua_State* L);
    static int setUVTransform(lua_State* L);
    static int setVisible(lua_State* L);
    static int setDebugName(lua_State* L);
    static int getDebugName(lua_State* L);

    DrawState drawState;

protected:
    void SetContentMask(uint32_t mask) { contentMask_ = mask; }

private:
    // Collections add and remove themselves, and write the isometric order's
    // priorities through StoreSortPriority, which marks nothing: a sort must
    // not make the next frame sort again.
    friend class QORVSortedCollection;
    void StoreSortPriority(int32_t priority) { priority_ = priority; }

    template <class T>
    void SetDependentRef(RetainedRef<T>& member, T* object);
    // The collections holding the prop re-cull and re-sort at their next draw.
    void MarkCollections();
    // Stores the matrix the prop's items are drawn with: the billboard turn
    // of the camera when flagged, else local to world.
    void StoreWorldMatrix();
    // The grid's cells whose tiles can reach the model-space rectangle, padded
    // by the deck's largest item. Needs a grid and a deck.
    GridCellRange CellRangeOf(const Rect2D& area);

    uint32_t contentMask_ = 0xFFFFFFFF;
    AxisAlignedBox worldBounds_{};
    int32_t priority_ = kNoPriority;
    uint32_t flags_ = FLAGS_SHOWN;
    RetainedRef<Deck> deck_{*this};
    RetainedRef<DIVADeckRemapper> remapper_{*this};
    uint32_t index_ = 1;
    RetainedRef<DIVAGrid> grid_{*this};
    float gridScale_[2] = {1.0f, 1.0f};
    RetainedRef<DIVAShader> shader_{*this};
    RetainedRef<DIVAShader> linkedShader_{*this};
    RetainedRef<BindableState> texture_{*this};
    RetainedRef<DIVATransform> uvTransform_{*this};
    RetainedRef<DIVAScissorRect> scissorRect_{*this};
    RetainedRef<QORVShaderUniforms> uniforms_{*this};
    AxisAlignedBox explicitBounds_{};
    char debugName_[kDebugNameSize] = {};
    std::vector<QORVSortedCollection*> collections_;
};
