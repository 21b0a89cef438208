/*
 * Implements a drawable scene object that shows an item of a deck, chosen by an index word, or a
 * grid, and carries draw state, shader, uniforms and blend factors. Setters mostly only request an
 * update; the node update later recomputes the local-to-world matrix, measures local bounds and
 * maps them to world bounds, and any change to those bounds, to the shown state or to the priority
 * marks every sorted collection holding the prop as dirty. Bounds come from explicit bounds, then
 * the grid, then the deck item. Attribute operations of the prop's own space are handled here and
 * others fall through to the color and then the transform bases. The rest binds these operations
 * to Lua methods and constants and saves the deck and grid by serializer id.
 */
#include "scene/DIVAProp.h"

#include <algorithm>
#include <cstring>

#include "data/DIVADeserializer.h"
#include "data/DIVASerializer.h"
#include "gfx/DIVAGfxDevice.h"
#include "scene/DIVAGrid.h"
#include "scene/QORVSortedCollection.h"
#include "sim/AttrTypeIdCounter.h"
#include "util/Log.h"

DIVAProp::DIVAProp()
{
    DeclareTypeRecord<DIVAProp, DIVATransform, DIVAColor, RenderItem>(this);
}

DIVAProp::~DIVAProp() = default;

// The id of this class's attribute space, compared against the space of each id in HandleAttrOp.
uint32_t DIVAProp::AttrSpace() { return AttrTypeIdCounter::IdOf<DIVAProp>(); }

void DIVAProp::BringUpToDate()
{
    // Requests and then forces the update so the world bounds and matrix are current on return;
    // getWorldBounds relies on this.
    RequestUpdate();
    ForceUpdate();
}

// The old object's node link goes before the old object is released, which
// may destroy it.
template <class T>
void DIVAProp::SetDependentRef(RetainedRef<T>& member, T* object)
{
    // Setting the same object again returns before any unlink, release or update request.
    if (object == member.Get())
        return;
    // Objects that are not nodes are held without a node link.
    if (DIVANode* old = member ? member->template CastTo<DIVANode>() : nullptr)
        UnlinkNode(old);
    member.Set(object);
    if (DIVANode* node = object ? object->template CastTo<DIVANode>() : nullptr)
        LinkNode(node);
    RequestUpdate();
}

// The template is defined in this file, so only these three instantiations can be used elsewhere.
template void DIVAProp::SetDependentRef(RetainedRef<DIVADeckRemapper>&, DIVADeckRemapper*);
template void DIVAProp::SetDependentRef(RetainedRef<DIVATransform>&, DIVATransform*);
template void DIVAProp::SetDependentRef(RetainedRef<DIVAShader>&, DIVAShader*);

// Bounds ---------------------------------------------------------------------------

DIVAProp::Extent DIVAProp::MeasureExtent(AxisAlignedBox& out)
{
    // Explicit bounds win over the grid, and the grid over the deck item.
    if (flags_ & FLAG_EXPLICIT_BOUNDS) {
        out = explicitBounds_;
        return EXTENT_BOX;
    }
    if (grid_) {
        // A grid that repeats on either axis has no finite box.
        if (grid_->Repeat() & (DIVAGridSpace::REPEAT_X | DIVAGridSpace::REPEAT_Y))
            return EXTENT_UNBOUNDED;
        out = AxisAlignedBox::OfRect(grid_->GetFrame());
        return EXTENT_BOX;
    }
    if (deck_) {
        // The deck measures the item of the current index, through the remapper when one is set.
        out = deck_->GetItemBounds(index_, remapper_.Get());
        return EXTENT_BOX;
    }
    return EXTENT_NONE;
}

bool DIVAProp::Inside(float x, float y, float z, float pad)
{
    // The point is taken into model space so it can be compared with the local box.
    const Vec3 p = WorldToModel(Vec3{x, y, z});
    AxisAlignedBox box;
    switch (MeasureExtent(box)) {
    case EXTENT_UNBOUNDED: return true;
    case EXTENT_BOX: break;
    // A prop with no extent contains no point.
    default: return false;
    }
    for (auto axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        // Each axis is re-sorted because explicit bounds may be stored with min above max; the pad
        // widens both sides, so with x from 0 to 10 and a pad of 1, x = 10.5 is inside. The test
        // is negated so a NaN coordinate counts as outside.
        const float lo = std::min(box.min.*axis, box.max.*axis);
        const float hi = std::max(box.min.*axis, box.max.*axis);
        if (!(p.*axis >= lo - pad && p.*axis <= hi + pad))
            return false;
    }
    return true;
}

void DIVAProp::MarkCollections()
{
    // Marks each collection the prop belongs to so it re-sorts or re-culls.
    for (QORVSortedCollection* collection : collections_)
        collection->MarkDirty();
}

void DIVAProp::SetWorldBounds(const AxisAlignedBox& box)
{
    AxisAlignedBox ordered = box;
    // Ordering first means a box given with swapped corners compares equal to the same box given
    // in order.
    for (auto axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        if (ordered.min.*axis > ordered.max.*axis)
            std::swap(ordered.min.*axis, ordered.max.*axis);
    }
    // Unchanged bounds return without marking; since NaN never compares equal, NaN bounds always
    // mark.
    if (ordered.min.x == worldBounds_.min.x && ordered.min.y == worldBounds_.min.y &&
        ordered.min.z == worldBounds_.min.z && ordered.max.x == worldBounds_.max.x &&
        ordered.max.y == worldBounds_.max.y && ordered.max.z == worldBounds_.max.z)
        return;
    worldBounds_ = ordered;
    MarkCollections();
}

// The result of the measure is not looked at: a prop without bounds, or an
// unbounded one, gets the zero box through its matrix.
void DIVAProp::OnNodeUpdate()
{
    // The matrix is updated before the box is mapped through it, so the world bounds use this
    // update's transform.
    DIVAColor::OnNodeUpdate();
    UpdateLocalToWorld();
    AxisAlignedBox box{};
    MeasureExtent(box);
    box.TransformAffine(localToWorld_);
    SetWorldBounds(box);
}

void QueryFrame::SetTransform(DIVATransform* transform)
{
    // Current values restart from the base on each call, so repeated calls do not compound.
    currentTransform = transform;
    currentRect = baseRect;
    currentMatrix = baseMatrix;
    if (!transform)
        return;
    // The matrix becomes the transform's local-to-world times the base, and the rect is taken into
    // the transform's local space.
    currentMatrix.SetProduct(transform->LocalToWorld(), baseMatrix);
    transform->WorldToLocal().TransformRect(currentRect);
}

void DIVAProp::PrepareQueryFrame(QueryFrame& frame)
{
    // A prop without a deck leaves the frame as it was.
    if (!deck_)
        return;
    frame.SetTransform(this);
}

// Attributes -----------------------------------------------------------------------

bool DIVAProp::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    // Ids of other spaces are offered to the color base first and then to the transform base.
    if (AttrSpaceOf(id) != AttrSpace()) {
        if (DIVAColor::HandleAttrOp(id, op, code))
            return true;
        return DIVATransform::HandleAttrOp(id, op, code);
    }
    switch (id & ATTR_INDEX_MASK) {
    case ATTR_INDEX: {
        // Words above 2^24 lose their low bits on the way through the float.
        const float result = op.ApplyToFloat(float(index_), code, ATTR_READ_WRITE);
        // Only add and set write the index back; a get just reads it, so with index 3 an add of 2
        // stores 5.
        if (code == ATTR_OP_ADD || code == ATTR_OP_SET)
            index_ = DeckIndex::FromFloat(result);
        return true;
    }
    case ATTR_SHADER:
        // The attribute reads and writes the linked shader, the one setShader sets when its third
        // argument is true.
        op.accessFlags = ATTR_READ_WRITE;
        if (code == ATTR_OP_GET)
            op.SetShader(linkedShader_.Get());
        else if (code == ATTR_OP_SET)
            linkedShader_.Set(op.GetShader(linkedShader_.Get()));
        return true;
    case ATTR_SHADER_UNIFORMS:
        op.accessFlags = ATTR_READ_WRITE;
        if (code == ATTR_OP_GET)
            op.SetShaderUniforms(uniforms_.Get());
        else if (code == ATTR_OP_SET)
            uniforms_.Set(op.GetShaderUniforms(uniforms_.Get()));
        return true;
    case ATTR_BLEND_MODE:
        // The blend factors are passed through the operation for every code, as with a float
        // attribute.
        drawState.blend = op.ApplyToBlendFactors(drawState.blend, code);
        return true;
    case ATTR_VISIBLE: {
        // The visibility is seen as 1 or 0; on a set any nonzero value sets the flag, and
        // collections are marked only when the shown state actually changes.
        const float result = op.ApplyToFloat(IsShown() ? 1.0f : 0.0f, code, ATTR_READ_WRITE);
        if (code != ATTR_OP_SET)
            return true;
        const bool wasShown = IsShown();
        if (result != 0.0f)
            flags_ |= FLAG_ATTR_VISIBLE;
        else
            flags_ &= ~FLAG_ATTR_VISIBLE;
        if (IsShown() != wasShown)
            MarkCollections();
        return true;
    }
    // Ids of this space not listed above are reported as unhandled.
    default:
        // The frame ids answer nothing.
        return false;
    }
}

// Setters --------------------------------------------------------------------------

void DIVAProp::SetDeck(Deck* deck)
{
    deck_.Set(deck);
    // The content mask follows the deck, 0 without one, and the prop is brought up to date at
    // once.
    contentMask_ = deck ? deck->contentMask : 0;
    BringUpToDate();
}

void DIVAProp::SetIndex(uint32_t word)
{
    index_ = word;
    RequestUpdate();
}

QORVShaderUniforms* DIVAProp::GetOrCreateShaderUniforms()
{
    // The uniforms are made on first request and the same object is returned on later calls.
    if (!uniforms_) {
        StrongRef<QORVShaderUniforms> made(new QORVShaderUniforms);
        uniforms_.Set(made.Get());
    }
    return uniforms_.Get();
}

void DIVAProp::SetBlendFactors(const BlendFactors& factors)
{
    drawState.blend = factors;
    RequestUpdate();
}

void DIVAProp::SetBounds(const AxisAlignedBox* box)
{
    if (box) {
        // The box is kept as given; a null box returns the prop to measured bounds.
        explicitBounds_ = *box;
        flags_ |= FLAG_EXPLICIT_BOUNDS;
    } else {
        flags_ &= ~FLAG_EXPLICIT_BOUNDS;
    }
    RequestUpdate();
}

void DIVAProp::SetVisible(bool visible)
{
    // Setting the same visibility returns without an update or marking.
    const uint32_t flags = visible ? (flags_ | FLAG_VISIBLE) : (flags_ & ~FLAG_VISIBLE);
    if (flags == flags_)
        return;
    flags_ = flags;
    RequestUpdate();
    MarkCollections();
}

void DIVAProp::SetExpandForSort(bool on)
{
    // Only the flag changes; no update is requested.
    flags_ = on ? (flags_ | FLAG_EXPAND_FOR_SORT) : (flags_ & ~FLAG_EXPAND_FOR_SORT);
}

void DIVAProp::SetBillboard(uint32_t mode)
{
    // Mode 0 clears both billboard kinds, either flag value adds that kind without clearing the
    // other, and any other value is ignored.
    if (mode == 0)
        flags_ &= ~(FLAGS_BILLBOARD | FLAGS_QUASI_BILLBOARD);
    else if (mode == FLAGS_BILLBOARD || mode == FLAGS_QUASI_BILLBOARD)
        flags_ |= mode;
}

// The collections are marked even when the value is the same.
void DIVAProp::SetPriority(int32_t priority)
{
    priority_ = priority;
    MarkCollections();
}

void DIVAProp::SetParent(DIVANode* parent)
{
    // The parent's color, world transform, visibility and shader are linked into this prop's
    // inherit attributes.
    LinkAttribute(DIVAColor::MakeAttrId(INHERIT_COLOR), parent, DIVAColor::MakeAttrId(COLOR_TRAIT));
    LinkAttribute(DIVATransform::MakeAttrId(INHERIT_TRANSFORM), parent,
                  WorldTransformNode::MakeAttrId(TRANSFORM_TRAIT));
    LinkAttribute(MakeAttrId(ATTR_VISIBLE), parent, MakeAttrId(ATTR_VISIBLE));
    LinkAttribute(MakeAttrId(ATTR_SHADER), parent, MakeAttrId(ATTR_SHADER));
}

void DIVAProp::SetGridScale(float x, float y)
{
    // The scale is stored without requesting an update.
    gridScale_[0] = x;
    gridScale_[1] = y;
}

void DIVAProp::SetDebugName(const char* name)
{
    // The copy stops one short of the buffer and the last byte is set to zero, so a long name is
    // cut and still terminated; a null name gives an empty one.
    std::strncpy(debugName_, name ? name : "", kDebugNameSize - 1);
    debugName_[kDebugNameSize - 1] = '\0';
}

// Serialisation --------------------------------------------------------------------

// Deck and grid only: the transform fields are not a prop's.
void DIVAProp::WriteSerialized(LuaStackView& view, DIVASerializer* serializer)
{
    if (!serializer)
        return;
    view.WriteFieldUnsigned("mDeck", serializer->IdForObject(deck_.Get()));
    view.WriteFieldUnsigned("mGrid", serializer->IdForObject(grid_.Get()));
}

// A missing field, or an id that names no object of the class, reads as
// none. The content mask stays and nothing is scheduled.
void DIVAProp::ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer)
{
    auto read = [&](const char* field) {
        // Without a deserializer each field reads as no object.
        return deserializer ? deserializer->ObjectForId(view.ReadUInt32Field(field, 0)) : nullptr;
    };
    DIVALuaObject* deck = read("mDeck");
    // The cast turns an object of another class into none.
    deck_.Set(deck ? deck->CastTo<Deck>() : nullptr);
    DIVALuaObject* grid = read("mGrid");
    grid_.Set(grid ? grid->CastTo<DIVAGrid>() : nullptr);
}

// Script methods ------------------------------------------------------------------

namespace {

DIVAProp* Self(LuaStackView& view) { return ScriptSelf<DIVAProp>(view, "U"); }

int PushBox(LuaStackView& view, const AxisAlignedBox& box)
{
    // The six values are the min corner then the max corner, each as x, y, z.
    for (float v : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
        view.PushFloat(v);
    return 6;
}

// The box of arguments 2-7, ordered per axis; null (with the mismatch
// logged) unless all six are numbers.
bool ReadBoundsArgs(LuaStackView& view, AxisAlignedBox& box)
{
    if (!view.VerifyArgTypes(2, "NNNNNN"))
        return false;
    // Nothing is written to the box when the types do not match.
    const LuaStackView::Box3f b = view.ReadBox3D(2);
    box.min = Vec3{b.xMin, b.yMin, b.zMin};
    box.max = Vec3{b.xMax, b.yMax, b.zMax};
    return true;
}

}  // namespace

int DIVAProp::getBounds(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    AxisAlignedBox box;
    // An unbounded prop, like one without extent, returns nothing.
    if (!self || self->MeasureExtent(box) != EXTENT_BOX)
        return 0;
    return PushBox(view, box);
}

int DIVAProp::getDims(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    AxisAlignedBox box;
    if (!self || self->MeasureExtent(box) != EXTENT_BOX)
        return 0;
    // Sizes come from the local box, not the world one.
    view.PushFloat(box.max.x - box.min.x);
    view.PushFloat(box.max.y - box.min.y);
    view.PushFloat(box.max.z - box.min.z);
    return 3;
}

int DIVAProp::getGrid(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self || !self->Grid())
        return 0;
    view.PushObject(self->Grid());
    return 1;
}

int DIVAProp::getIndex(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    view.PushUInt(self->Index());
    return 1;
}

int DIVAProp::getPriority(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    // With no priority set, nothing is returned.
    if (!self || !self->HasPriority())
        return 0;
    view.PushInt(self->Priority());
    return 1;
}

int DIVAProp::getShaderUniforms(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    // Asking for the uniforms creates them if the prop has none.
    view.PushObject(self->GetOrCreateShaderUniforms());
    return 1;
}

int DIVAProp::getWorldBounds(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    // Pending changes are applied first so the returned box is current.
    self->BringUpToDate();
    return PushBox(view, self->GetWorldBounds());
}

int DIVAProp::getVisible(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    // Only the flag set by setVisible is reported; shouldDraw reports the combined shown state.
    lua_pushboolean(L, (self->Flags() & FLAG_VISIBLE) != 0);
    return 1;
}

int DIVAProp::shouldDraw(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    lua_pushboolean(L, self->IsShown());
    return 1;
}

int DIVAProp::inside(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    // Arguments are x, y, z and the pad, each 0 when absent.
    lua_pushboolean(L, self->Inside(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                                    view.ReadFloat(5, 0.0f)));
    return 1;
}

int DIVAProp::setBillboard(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    // True maps to the full billboard flag and false to 0; a number is passed to SetBillboard as
    // is.
    if (lua_type(L, 2) == LUA_TBOOLEAN)
        self->SetBillboard(lua_toboolean(L, 2) ? uint32_t(FLAGS_BILLBOARD) : 0u);
    else
        self->SetBillboard(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAProp::setBlendMode(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    BlendFactors factors;
    // Two numbers give both factors directly; one number applies that preset to the current
    // factors; otherwise the default-constructed factors are set.
    if (lua_type(L, 2) == LUA_TNUMBER && lua_type(L, 3) == LUA_TNUMBER)
        factors = BlendFactors{view.ReadUInt32(2, 0), view.ReadUInt32(3, 0)};
    else if (lua_type(L, 2) == LUA_TNUMBER) {
        factors = self->drawState.blend;
        factors.SetPreset(view.ReadUInt32(2, 0));
    }
    self->SetBlendFactors(factors);
    return 0;
}

int DIVAProp::setBounds(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    AxisAlignedBox box;
    // Arguments that are not six numbers clear the explicit bounds.
    self->SetBounds(ReadBoundsArgs(view, box) ? &box : nullptr);
    return 0;
}

int DIVAProp::setWorldBounds(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    AxisAlignedBox box;
    const bool valid = ReadBoundsArgs(view, box);
    // The world box is taken into local space with the current world-to-local matrix, since
    // explicit bounds are local and the node update maps them back to world space.
    if (valid)
        box.TransformAffine(self->WorldToLocal());
    self->SetBounds(valid ? &box : nullptr);
    return 0;
}

int DIVAProp::setCullMode(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->drawState.cullMode = uint32_t(view.ReadInt32(2, 0));
    return 0;
}

int DIVAProp::setDeck(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetDeck(view.GetObject<Deck>(2));
    return 0;
}

int DIVAProp::setDepthMask(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->drawState.depthMask = view.ReadBool(2, true);
    return 0;
}

int DIVAProp::setDepthTest(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->drawState.depthFunc = uint32_t(view.ReadInt32(2, 0));
    return 0;
}

int DIVAProp::setStencilTest(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->drawState.stencilTest = view.ReadBool(2, false);
    return 0;
}

int DIVAProp::setStencilFunc(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view)) {
        // Defaults are always passing, reference 0 and mask 255.
        self->drawState.stencilFunc = uint32_t(view.ReadInt32(2, GL_ALWAYS));
        self->drawState.stencilRef = view.ReadInt32(3, 0);
        self->drawState.stencilFuncMask = uint32_t(view.ReadInt32(4, 255));
    }
    return 0;
}

int DIVAProp::setStencilOp(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view)) {
        self->drawState.stencilFail = uint32_t(view.ReadInt32(2, GL_KEEP));
        self->drawState.stencilDepthFail = uint32_t(view.ReadInt32(3, GL_KEEP));
        self->drawState.stencilPass = uint32_t(view.ReadInt32(4, GL_KEEP));
    }
    return 0;
}

int DIVAProp::setStencilMask(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->drawState.stencilWriteMask = uint32_t(view.ReadInt32(2, 255));
    return 0;
}

int DIVAProp::setExpandForSort(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetExpandForSort(view.ReadBool(2, false));
    return 0;
}

int DIVAProp::setGrid(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    // When argument 2 yields no grid, the current grid stays.
    if (DIVAGrid* grid = self ? view.GetObject<DIVAGrid>(2, false) : nullptr)
        self->SetGrid(grid);
    return 0;
}

int DIVAProp::setGridScale(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetGridScale(view.ReadFloat(2, 1.0f), view.ReadFloat(3, 1.0f));
    return 0;
}

int DIVAProp::setIndex(lua_State* L)
{
    LuaStackView view(L);
    // The index defaults to 1.
    if (DIVAProp* self = Self(view))
        self->SetIndex(view.ReadUInt32(2, 1));
    return 0;
}

int DIVAProp::setParent(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetParent(view.GetObject<DIVANode>(2));
    return 0;
}

int DIVAProp::setPriority(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetPriority(lua_type(L, 2) == LUA_TNUMBER ? view.ReadInt32(2, 0) : kNoPriority);
    return 0;
}

int DIVAProp::setRemapper(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetRemapper(view.GetObject<DIVADeckRemapper>(2));
    return 0;
}

int DIVAProp::setScissorRect(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetScissorRect(view.GetObject<DIVAScissorRect>(2));
    return 0;
}

int DIVAProp::setShader(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    DIVAShader* shader = view.GetObject<DIVAShader>(2);
    // A true third argument sets the linked shader, the one behind ATTR_SHADER; otherwise
    // SetShader is used.
    if (view.ReadBool(3, false))
        self->SetLinkedShader(shader);
    else
        self->SetShader(shader);
    return 0;
}

int DIVAProp::setShaderUniforms(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetShaderUniforms(view.GetObject<QORVShaderUniforms>(2));
    return 0;
}

int DIVAProp::setTexture(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    self->SetTexture(TextureFromLuaArg(view, 2));
    // The return values are whatever ReturnTexture pushes for the texture now set.
    return ReturnTexture(view, self->Texture());
}

int DIVAProp::setUVTransform(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetUVTransform(view.GetObject<DIVATransform>(2));
    return 0;
}

int DIVAProp::setVisible(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = Self(view))
        self->SetVisible(view.ReadBool(2, true));
    return 0;
}

int DIVAProp::setDebugName(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAProp* self = ScriptSelf<DIVAProp>(view, "US"))
        self->SetDebugName(view.ReadString(2, ""));
    return 0;
}

int DIVAProp::getDebugName(lua_State* L)
{
    LuaStackView view(L);
    DIVAProp* self = Self(view);
    if (!self)
        return 0;
    view.PushCString(self->DebugName());
    return 1;
}

void DIVAProp::PublishScriptConstants(LuaStackView& view)
{
    // Base constants are published before the prop's own.
    DIVATransform::PublishScriptConstants(view);
    DIVAColor::PublishScriptConstants(view);
    PublishAttrIds(view, AttrSpace(),
                   {"ATTR_INDEX", "ATTR_SHADER", "ATTR_SHADER_UNIFORMS", "ATTR_BLEND_MODE", "ATTR_VISIBLE",
                    "INHERIT_FRAME", "FRAME_TRAIT"});
    PublishConstants(view, {
                               {"BLEND_ADD", BlendFactors::BLEND_ADD},
                               {"BLEND_MULTIPLY", BlendFactors::BLEND_MULTIPLY},
                               {"BLEND_NORMAL", BlendFactors::BLEND_NORMAL},
                               {"GL_ONE", GL_ONE},
                               {"GL_ZERO", GL_ZERO},
                               {"GL_DST_ALPHA", GL_DST_ALPHA},
                               {"GL_DST_COLOR", GL_DST_COLOR},
                               {"GL_SRC_COLOR", GL_SRC_COLOR},
                               {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
                               {"GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
                               {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
                               {"GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
                               {"GL_SRC_ALPHA", GL_SRC_ALPHA},
                               {"GL_SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
                               {"DEPTH_TEST_DISABLE", 0},
                               {"DEPTH_TEST_NEVER", GL_NEVER},
                               {"DEPTH_TEST_LESS", GL_LESS},
                               {"DEPTH_TEST_EQUAL", GL_EQUAL},
                               {"DEPTH_TEST_LESS_EQUAL", GL_LEQUAL},
                               {"DEPTH_TEST_GREATER", GL_GREATER},
                               {"DEPTH_TEST_NOTEQUAL", GL_NOTEQUAL},
                               {"DEPTH_TEST_GREATER_EQUAL", GL_GEQUAL},
                               {"DEPTH_TEST_ALWAYS", GL_ALWAYS},
                               {"STENCIL_FUNC_ALWAYS", GL_ALWAYS},
                               {"STENCIL_FUNC_NEVER", GL_NEVER},
                               {"STENCIL_FUNC_LESS", GL_LESS},
                               {"STENCIL_FUNC_LEQUAL", GL_LEQUAL},
                               {"STENCIL_FUNC_GREATER", GL_GREATER},
                               {"STENCIL_FUNC_GEQUAL", GL_GEQUAL},
                               {"STENCIL_FUNC_NOTEQUAL", GL_NOTEQUAL},
                               {"STENCIL_OP_KEEP", GL_KEEP},
                               {"STENCIL_OP_ZERO", GL_ZERO},
                               {"STENCIL_OP_REPLACE", GL_REPLACE},
                               {"STENCIL_OP_INCR", GL_INCR},
                               {"STENCIL_OP_INCR_WRAP", GL_INCR_WRAP},
                               {"STENCIL_OP_DECR", GL_DECR},
                               {"STENCIL_OP_DECR_WRAP", GL_DECR_WRAP},
                               {"STENCIL_OP_INVERT", GL_INVERT},
                               {"CULL_NONE", 0},
                               {"CULL_ALL", GL_FRONT_AND_BACK},
                               {"CULL_BACK", GL_BACK},
                               {"CULL_FRONT", GL_FRONT},
                               {"FLAGS_BILLBOARD", FLAGS_BILLBOARD},
                               {"FLAGS_QUASI_BILLBOARD", FLAGS_QUASI_BILLBOARD},
                           });
}

void DIVAProp::RegisterScriptMethods(LuaStackView& view)
{
    // The prop's methods are registered after the bases', so a name shared with a base ends up
    // bound to the prop's version.
    DIVATransform::RegisterScriptMethods(view);
    DIVAColor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getBounds", &DIVAProp::getBounds},
        {"getDims", &DIVAProp::getDims},
        {"getGrid", &DIVAProp::getGrid},
        {"getIndex", &DIVAProp::getIndex},
        {"getPriority", &DIVAProp::getPriority},
        {"getShaderUniforms", &DIVAProp::getShaderUniforms},
        {"getWorldBounds", &DIVAProp::getWorldBounds},
        {"getVisible", &DIVAProp::getVisible},
        {"shouldDraw", &DIVAProp::shouldDraw},
        {"inside", &DIVAProp::inside},
        {"setBillboard", &DIVAProp::setBillboard},
        {"setBlendMode", &DIVAProp::setBlendMode},
        {"setBounds", &DIVAProp::setBounds},
        {"setWorldBounds", &DIVAProp::setWorldBounds},
        {"setCullMode", &DIVAProp::setCullMode},
        {"setDeck", &DIVAProp::setDeck},
        {"setDepthMask", &DIVAProp::setDepthMask},
        {"setDepthTest", &DIVAProp::setDepthTest},
        {"setStencilTest", &DIVAProp::setStencilTest},
        {"setStencilFunc", &DIVAProp::setStencilFunc},
        {"setStencilOp", &DIVAProp::setStencilOp},
        {"setStencilMask", &DIVAProp::setStencilMask},
        {"setExpandForSort", &DIVAProp::setExpandForSort},
        {"setGrid", &DIVAProp::setGrid},
        {"setGridScale", &DIVAProp::setGridScale},
        {"setIndex", &DIVAProp::setIndex},
        {"setParent", &DIVAProp::setParent},
        {"setPriority", &DIVAProp::setPriority},
        {"setRemapper", &DIVAProp::setRemapper},
        {"setScissorRect", &DIVAProp::setScissorRect},
        {"setShader", &DIVAProp::setShader},
        {"setShaderUniforms", &DIVAProp::setShaderUniforms},
        {"setTexture", &DIVAProp::setTexture},
        {"setUVTransform", &DIVAProp::setUVTransform},
        {"setVisible", &DIVAProp::setVisible},
        {"setDebugName", &DIVAProp::setDebugName},
        {"getDebugName", &DIVAProp::getDebugName},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
