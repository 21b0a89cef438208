/*
 * Draws a collection of other props through an optional camera and viewport, and converts between
 * world and window coordinates. Draw sets the device state in a fixed order: viewport and scissor
 * from the layer's transformed viewport rect, then the world, view and projection matrices,
 * frustum and ambient colour. It then sorts and draws the collection and flushes pending vertices.
 * GetWorldToWndMatrix combines the parallax-scaled view, the projection, the normalised-to-window
 * matrix and the layer's local-to-world transform, and the window-to-world conversions invert it.
 * Without a viewport the layer neither draws nor reports an extent; the script methods read Lua
 * arguments and forward them to these members.
 */
#include "scene/DIVALayer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <utility>

#include "core/QORVProfiler.h"
#include "gfx/DIVADraw.h"
#include "gfx/DIVAGfxDevice.h"
#include "scene/DIVACamera.h"
#include "scene/DIVAViewport.h"
#include "util/Log.h"
#include "util/Rect2D.h"

namespace {

// Passed to the profiler as the source name of each Draw scope.
constexpr const char* kProfileSource = "src\\scene\\DIVALayer.cpp";

// (x, y, z, 1) x m, divided by w.
Vec3 Project(const Matrix4x4& m, float x, float y, float z)
{
    // Only the first row is filled; TransformVec4 transforms it in place.
    float v[4][4] = {{x, y, z, 1.0f}};
    m.TransformVec4(v);
    // Perspective divide; a w of 0 gives infinite or NaN components.
    return Vec3{v[0][0] / v[0][3], v[0][1] / v[0][3], v[0][2] / v[0][3]};
}

Matrix4x4 Identity()
{
    Matrix4x4 m;
    m.MakeIdentity();
    return m;
}

}  // namespace

DIVALayer::DIVALayer()
{
    DeclareTypeRecord<DIVALayer, DIVAProp>(this);
    // The sort matrix starts as identity, so sorting works before SetSortTransform is ever called.
    SetContentMask(3);
    sortMatrix_.MakeIdentity();
}

DIVALayer::~DIVALayer()
{
    // Drops the camera and viewport references and the collection's members before the layer goes
    // away.
    camera_.Set(nullptr);
    viewport_.Set(nullptr);
    collection_.Clear();
}

// Drawing ---------------------------------------------------------------------------

void DIVALayer::Render()
{
    // Switches the device to screen space before drawing; Draw then loads its own matrices.
    Registry<DIVAGfxDevice>()->UseScreenSpace();
    Draw(-1);
}

DIVAProp::Extent DIVALayer::MeasureExtent(AxisAlignedBox& out)
{
    // The extent is the viewport rectangle at z 0, not the bounds of the props.
    if (!viewport_)
        return EXTENT_NONE;
    out.min = Vec3{viewport_->xMin, viewport_->yMin, 0.0f};
    out.max = Vec3{viewport_->xMax, viewport_->yMax, 0.0f};
    return EXTENT_BOX;
}

void DIVALayer::Draw(int32_t)
{
    // The argument is unused; a hidden layer, or one without a viewport, draws nothing.
    if (!IsShown() || !viewport_)
        return;
    ProfileScope scope(Profiler(), "DIVALayer::Draw", kProfileSource, __LINE__);
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    device->ResetStateCache();

    Matrix4x4 local;
    // The viewport rectangle is moved by the layer's own transform, so moving the layer moves
    // where it draws on screen.
    local.FromAffine3D(LocalToWorld());
    Rect2D screen{viewport_->xMin, viewport_->xMax, viewport_->yMin, viewport_->yMax};
    local.TransformRect(screen);
    const float rect[4] = {screen.xMin, screen.xMax, screen.yMin, screen.yMax};
    device->ApplyViewport(rect);
    device->ApplyScissor(rect);

    device->StoreVertexMatrix(MATRIX_WORLD, Identity());
    device->StoreVertexMatrix(MATRIX_VIEW, GetViewMatrix());
    // Without a camera, the camera vector is zero and the billboard matrix is identity.
    const Vec3 cameraRot = camera_ ? camera_->GetRot() : Vec3{};
    device->cameraVector[0] = cameraRot.x;
    device->cameraVector[1] = cameraRot.y;
    device->cameraVector[2] = cameraRot.z;
    device->StoreVertexMatrix(MATRIX_PROJECTION, GetProjectionMatrix());
    device->billboardMatrix = camera_ ? camera_->GetBillboardMatrix() : Identity();
    // Placed after the view and projection matrices are stored, and before the sort that reads the
    // device's view volume.
    device->UpdateViewFrustum();

    // The layer's final colour becomes the ambient colour for the props drawn below.
    const float* color = FinalColor();
    device->StoreAmbientColor(color[0], color[1], color[2], color[3]);
    device->RecomputeDrawColor();

    collection_.Sort(sortMode_, device->viewVolume, sortMatrix_);
    collection_.Draw();
    if (showDebugLines_)
        DrawDebugLines();
    // Flushes the queued vertices, debug lines included, so nothing from this layer stays batched.
    device->DrawPendingVertices();
}

void DIVALayer::DrawDebugLines()
{
    // The pen colour and line state are reset first, so the debug lines do not take the last
    // prop's colour.
    Registry<DIVAGfxDevice>()->ResetPenColor();
    DIVADraw::PrepareLineState();
    collection_.DrawDebug();
}

// Matrices and conversions ------------------------------------------------------------

Matrix4x4 DIVALayer::GetViewMatrix() const
{
    if (!camera_)
        return Identity();
    Matrix4x4 view;
    view.FromAffine3D(camera_->WorldToLocal());
    // Elements 12 to 14 are each scaled by the matching parallax factor; a factor of 0.5 turns 100
    // into 50.
    for (int axis = 0; axis < 3; ++axis)
        view.m[12 + axis] *= parallax_[axis];
    return view;
}

Matrix4x4 DIVALayer::GetProjectionMatrix() const
{
    if (!viewport_)
        return Identity();
    // A camera builds its projection from the viewport; without one, the viewport's own projection
    // is used.
    return camera_ ? camera_->GetProjectionMatrix(*viewport_.Get()) : viewport_->GetProjectionMatrix();
}

Matrix4x4 DIVALayer::GetWorldToWndMatrix() const
{
    // Without a viewport, only the layer's own transform remains.
    Matrix4x4 toWnd = Identity();
    if (viewport_)
        toWnd = GetViewMatrix().Then(GetProjectionMatrix()).Then(viewport_->GetNormToWndMatrix());
    Matrix4x4 local;
    local.FromAffine3D(LocalToWorld());
    return toWnd.Then(local);
}

Vec3 DIVALayer::WorldToWnd(const Vec3& world) const
{
    return Project(GetWorldToWndMatrix(), world.x, world.y, world.z);
}

void DIVALayer::WndToWorld(const Vec3& wnd, Vec3& point, Vec3& direction) const
{
    // Two depths at the window point, 0.1 apart, are unprojected, and their difference gives the
    // ray direction. A zero length leaves the direction as the zero vector.
    Matrix4x4 toWorld;
    toWorld.InvertFrom(GetWorldToWndMatrix());
    point = Project(toWorld, wnd.x, wnd.y, wnd.z);
    const Vec3 further = Project(toWorld, wnd.x, wnd.y, wnd.z + 0.1f);
    direction = Vec3{further.x - point.x, further.y - point.y, further.z - point.z};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = Vec3{direction.x / length, direction.y / length, direction.z / length};
}

void DIVALayer::WndToWorld2D(float x, float y, float& worldX, float& worldY) const
{
    Matrix4x4 toWorld;
    toWorld.InvertFrom(GetWorldToWndMatrix());
    const Vec3 a = Project(toWorld, x, y, 0.0f);
    const Vec3 b = Project(toWorld, x, y, 0.1f);
    // Intersects that ray with the plane z = 0. With a.z 2 and b.z 1, t is -2, so the result lies
    // at a + 2(b - a), where z reaches 0.
    const float t = a.z / (b.z - a.z);
    worldX = a.x - (b.x - a.x) * t;
    worldY = a.y - (b.y - a.y) * t;
}

void DIVALayer::GetFitting(float x0, float y0, float x1, float y1, float padX, float padY, float& x, float& y,
                           float& scale) const
{
    // Swapped bounds are ordered first. Example: a viewport 800 by 600 and a box 400 by 200 with
    // no padding give scale min(2, 3) = 2; without both camera and viewport the scale stays 1.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    x = (x1 - x0) * 0.5f + x0;
    y = (y1 - y0) * 0.5f + y0;
    scale = 1.0f;
    if (camera_ && viewport_)
        scale = std::min((viewport_->Width() - 2.0f * padX) / (x1 - x0),
                         (viewport_->Height() - 2.0f * padY) / (y1 - y0));
}

bool DIVALayer::IsOnscreen(DIVAProp* prop) const
{
    if (!viewport_)
        return false;
    AxisAlignedBox box = prop->GetWorldBounds();
    // Only the box's min and max corners, in window space, are tested against the viewport
    // rectangle.
    box.TransformMatrix(GetWorldToWndMatrix());
    auto inside = [this](const Vec3& p) {
        return p.x >= viewport_->xMin && p.x <= viewport_->xMax && p.y >= viewport_->yMin && p.y <= viewport_->yMax;
    };
    return inside(box.min) || inside(box.max);
}

// Membership and settings ------------------------------------------------------------

void DIVALayer::InsertProp(DIVAProp* prop)
{
    // The layer is never inserted into itself, and an update is requested after each insertion.
    if (!prop || prop == this)
        return;
    collection_.InsertProp(*this, prop);
    prop->RequestUpdate();
}

bool DIVALayer::RemoveProp(DIVAProp* prop)
{
    if (!prop || prop == this)
        return false;
    const bool removed = collection_.RemoveProp(prop);
    // The update is requested even when the prop was not a member.
    prop->RequestUpdate();
    return removed;
}

void DIVALayer::SetCamera(DIVACamera* camera) { camera_.Set(camera); }

void DIVALayer::SetViewport(DIVAViewport* viewport) { viewport_.Set(viewport); }

void DIVALayer::SetParallax(float x, float y, float z)
{
    parallax_[0] = x;
    parallax_[1] = y;
    parallax_[2] = z;
}

void DIVALayer::SetSortScale(float x, float y, float z, float priority)
{
    sortScale_[0] = x;
    sortScale_[1] = y;
    sortScale_[2] = z;
    sortScale_[3] = priority;
}

void DIVALayer::SetSortTransform(DIVATransform* transform)
{
    // The transform is updated first, so the sort matrix is read from its current state; the
    // pointer must not be null.
    transform->RequestUpdate();
    transform->ForceUpdate();
    sortMatrix_.FromAffine3D(transform->LocalToWorld());
}

// Script methods ------------------------------------------------------------------

namespace {

// Checks self against the given argument signature, which defaults to a single object.
DIVALayer* Self(LuaStackView& view, const char* signature = "U") { return ScriptSelf<DIVALayer>(view, signature); }

int PushProps(LuaStackView& view, const std::vector<DIVAProp*>& props)
{
    // An empty list pushes nothing and returns 0, so the script receives no value instead of an
    // empty table.
    if (props.empty())
        return 0;
    lua_State* L = view.State();
    lua_createtable(L, int(props.size()), 0);
    for (size_t i = 0; i < props.size(); ++i) {
        view.PushObject(props[i]);
        // Lua arrays are 1-based, hence i + 1.
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

}  // namespace

int DIVALayer::clear(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALayer* self = Self(view))
        self->Clear();
    return 0;
}

int DIVALayer::getDebugIso(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view);
    if (!self)
        return 0;
    const std::string& text = self->collection_.DebugText();
    // Pushed with its length, so embedded zero bytes survive.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int DIVALayer::getFitting(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UNNNN");
    if (!self)
        return 0;
    float x, y, scale;
    self->GetFitting(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                     view.ReadFloat(5, 0.0f), view.ReadFloat(6, 0.0f), view.ReadFloat(7, 0.0f), x, y, scale);
    view.PushFloat(x);
    view.PushFloat(y);
    view.PushFloat(scale);
    return 3;
}

int DIVALayer::getSortMode(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view);
    if (!self)
        return 0;
    view.PushUInt(self->GetSortMode());
    return 1;
}

int DIVALayer::getSortScale(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view);
    if (!self)
        return 0;
    // Pushes x, y and the priority; the z scale is not returned.
    view.PushFloat(self->sortScale_[0]);
    view.PushFloat(self->sortScale_[1]);
    view.PushFloat(self->sortScale_[3]);
    return 3;
}

int DIVALayer::insertProp(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALayer* self = Self(view, "UU"))
        self->InsertProp(view.GetObject<DIVAProp>(2));
    return 0;
}

int DIVALayer::isOnscreen(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UU");
    if (!self)
        return 0;
    DIVAProp* prop = view.GetObject<DIVAProp>(2);
    // Answers 0 or 1 as a number, and 0 for nil or for the layer itself.
    view.PushInt(prop && prop != self && self->IsOnscreen(prop) ? 1 : 0);
    return 1;
}

int DIVALayer::propList(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view);
    return self ? PushProps(view, self->collection_.Members()) : 0;
}

int DIVALayer::propListForPoint(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UNN");
    if (!self)
        return 0;
    std::vector<DIVAProp*> props;
    // The fourth value is passed to the gathering as read, defaulting to 0.
    self->collection_.GatherPropsAtPoint(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                                         view.ReadUInt32(5, 0), props);
    return PushProps(view, props);
}

int DIVALayer::removeProp(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UU");
    if (!self)
        return 0;
    DIVAProp* prop = view.GetObject<DIVAProp>(2);
    if (!prop || prop == self)
        return 0;
    // A prop that was not a member only produces a log message; the script gets no result either
    // way.
    if (!self->RemoveProp(prop)) {
        const int width = int(sizeof(uintptr_t) * 2);
        LogText(L, " RemoveProp() doesn't exist in this collection.. 0x%0*" PRIXPTR " != 0x%0*" PRIxPTR, width,
                uintptr_t(0), width, reinterpret_cast<uintptr_t>(self));
    }
    return 0;
}

// Also setCpSpace: the layer keeps no physics world.
int DIVALayer::setBox2DWorld(lua_State* L)
{
    LuaStackView view(L);
    // Only validates the arguments; nothing is stored.
    Self(view, "UU");
    return 0;
}

int DIVALayer::setCamera(lua_State* L)
{
    LuaStackView view(L);
    // The object at index 2 is passed on as it is.
    if (DIVALayer* self = Self(view))
        self->SetCamera(view.GetObject<DIVACamera>(2));
    return 0;
}

int DIVALayer::setParallax(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALayer* self = Self(view))
        self->SetParallax(view.ReadFloat(2, 1.0f), view.ReadFloat(3, 1.0f), view.ReadFloat(4, 1.0f));
    return 0;
}

int DIVALayer::setSortMode(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALayer* self = Self(view))
        self->SetSortMode(view.ReadUInt32(2, SORT_PRIORITY_ASCENDING));
    return 0;
}

int DIVALayer::setSortScale(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALayer* self = Self(view))
        self->SetSortScale(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                           view.ReadFloat(5, 1.0f));
    return 0;
}

int DIVALayer::setSortTransform(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UU");
    // The transform is read only when self is valid, and SetSortTransform runs only when there is
    // a transform.
    DIVATransform* transform = self ? view.GetObject<DIVATransform>(2) : nullptr;
    if (transform)
        self->SetSortTransform(transform);
    return 0;
}

int DIVALayer::setViewport(lua_State* L)
{
    LuaStackView view(L);
    if (DIVALayer* self = Self(view, "UU"))
        self->SetViewport(view.GetObject<DIVAViewport>(2));
    return 0;
}

int DIVALayer::showDebugLines(lua_State* L)
{
    LuaStackView view(L);
    // Called without an argument, it turns the lines on.
    if (DIVALayer* self = Self(view))
        self->ShowDebugLines(view.ReadBool(2, true));
    return 0;
}

int DIVALayer::worldToWnd(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UNN");
    if (!self)
        return 0;
    return PushVec3(view, self->WorldToWnd(Vec3{view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f),
                                                view.ReadFloat(4, 0.0f)}));
}

int DIVALayer::wndToWorld(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UNN");
    if (!self)
        return 0;
    Vec3 point, direction;
    self->WndToWorld(Vec3{view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f)}, point,
                     direction);
    PushVec3(view, point);
    // The +3 counts the point's three values, which sit on the stack below the direction's.
    return PushVec3(view, direction) + 3;
}

int DIVALayer::wndToWorld2D(lua_State* L)
{
    LuaStackView view(L);
    DIVALayer* self = Self(view, "UNN");
    if (!self)
        return 0;
    float x, y;
    self->WndToWorld2D(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), x, y);
    view.PushFloat(x);
    view.PushFloat(y);
    return 2;
}

void DIVALayer::PublishScriptConstants(LuaStackView& view)
{
    // The base constants are published first, and these are added alongside them.
    DIVAProp::PublishScriptConstants(view);
    PublishConstants(view, {
                               {"SORT_NONE", SORT_NONE},
                               {"SORT_ISO_SLOW", SORT_ISO_SLOW},
                               {"SORT_ISO", SORT_ISO},
                               {"SORT_ISO_DBG", SORT_ISO_DBG},
                               {"SORT_PRIORITY_ASCENDING", SORT_PRIORITY_ASCENDING},
                               {"SORT_PRIORITY_DESCENDING", SORT_PRIORITY_DESCENDING},
                           });
}

void DIVALayer::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, so any name repeated below replaces the base entry.
    DIVAProp::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"clear", &DIVALayer::clear},
        {"getDebugIso", &DIVALayer::getDebugIso},
        {"getFitting", &DIVALayer::getFitting},
        {"getSortMode", &DIVALayer::getSortMode},
        {"getSortScale", &DIVALayer::getSortScale},
        {"insertProp", &DIVALayer::insertProp},
        {"isOnscreen", &DIVALayer::isOnscreen},
        {"propList", &DIVALayer::propList},
        {"propListForPoint", &DIVALayer::propListForPoint},
        {"removeProp", &DIVALayer::removeProp},
        {"setBox2DWorld", &DIVALayer::setBox2DWorld},
        {"setCamera", &DIVALayer::setCamera},
        {"setCpSpace", &DIVALayer::setBox2DWorld},
        {"setParallax", &DIVALayer::setParallax},
        {"setSortMode", &DIVALayer::setSortMode},
        {"setSortScale", &DIVALayer::setSortScale},
        {"setSortTransform", &DIVALayer::setSortTransform},
        {"setViewport", &DIVALayer::setViewport},
        {"showDebugLines", &DIVALayer::showDebugLines},
        {"worldToWnd", &DIVALayer::worldToWnd},
        {"wndToWorld", &DIVALayer::wndToWorld},
        {"wndToWorld2D", &DIVALayer::wndToWorld2D},
        {nullptr, nullptr},
    };
    // Adds the functions to the table on top of the stack, as the base call did.
    luaL_register(view.State(), nullptr, methods);
}
