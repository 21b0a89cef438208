/*
 * Works out where a 2-D camera should sit and how far it should zoom, then eases it there. Each
 * node pass runs UpdateFit, which takes the anchors' union widened to the viewport's aspect and
 * stores fitLoc_ and fitScale_. UpdateTarget then places that fit as a view, pushes it inside the
 * bounds and stores targetLoc_ and targetScale_. Finally the camera moves 1 - damper of the
 * remaining gap. Scripts may set the fit directly instead, which turns anchor fitting off and
 * recomputes the target at once. Scale is the fitted width over the viewport's unscaled world
 * width, so 2 shows twice as much world.
 */
#include "scene/DIVACameraFitter2D.h"

#include <algorithm>
#include <cmath>

#include "util/AffineMatrix.h"
#include "util/Matrix4x4.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kReachedDistance = 0.000001f;

float Width(const Rect2D& r) { return r.xMax - r.xMin; }
float Height(const Rect2D& r) { return r.yMax - r.yMin; }
float CentreX(const Rect2D& r) { return (r.xMin + r.xMax) * 0.5f; }
float CentreY(const Rect2D& r) { return (r.yMin + r.yMax) * 0.5f; }

bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// A range of length `size` around `centre`.
void CentreRange(float& lo, float& hi, float centre, float size)
{
    lo = centre - size * 0.5f;
    hi = centre + size * 0.5f;
}

// Below first, then above.
void MoveInside(float& lo, float& hi, float boundLo, float boundHi)
{
    // Shifts without resizing: a range at 8..12 in bounds 0..10 moves to 6..10. When the range is
    // longer than the bounds, the second shift wins and the low end ends below boundLo.
    if (lo < boundLo) {
        hi += boundLo - lo;
        lo = boundLo;
    }
    if (hi > boundHi) {
        lo -= hi - boundHi;
        hi = boundHi;
    }
}

// Where the range fits in the bound's: moved to its start or end when it
// sticks out, centred when both have the same length.
void PlaceInside(float& lo, float& hi, float boundLo, float boundHi)
{
    const float size = hi - lo;
    const float boundSize = boundHi - boundLo;
    // A shorter range is moved in from the side it sticks out of, so 3..7 in 4..10 becomes 4..8; a
    // range already inside stays put.
    if (boundSize > size) {
        if (lo < boundLo) {
            lo = boundLo;
            hi = boundLo + size;
        } else if (hi > boundHi) {
            hi = boundHi;
            lo = boundHi - size;
        }
    } else if (boundSize == size) {
        // With equal lengths, centring on the bound's middle makes the range equal to the bound.
        CentreRange(lo, hi, (boundLo + boundHi) * 0.5f, size);
    }
}

}  // namespace

DIVACameraFitter2D::DIVACameraFitter2D()
{
    DeclareTypeRecord<DIVACameraFitter2D, DIVANode, DIVAAction>(this);
}

DIVACameraFitter2D::~DIVACameraFitter2D()
{
    // Drops the held anchors and the camera and viewport refs before the object goes away.
    ReleaseAll();
}

void DIVACameraFitter2D::OnUpdate(float)
{
    // Requests this node's pass, then has each anchor scheduled ahead of it, so WorldRect is
    // current when OnNodeUpdate reads it.
    RequestUpdate();
    for (DIVACameraAnchor2D* anchor : anchors_)
        anchor->ActivateBefore(this);
}

void DIVACameraFitter2D::OnNodeUpdate()
{
    // A failed fit stops the pass before the target or the camera change; a failed target leaves
    // the camera where it is.
    if (!UpdateFit() || !UpdateTarget())
        return;
    DIVATransform* camera = camera_.Get();
    if (!camera)
        return;
    // k is the share of the gap covered this pass. Damper 0.25 gives k = 0.75, so a camera at x 0
    // with target 8 moves to 6. The damper is clamped to 0..1 first.
    const float k = 1.0f - std::fmin(std::fmax(damper, 0.0f), 1.0f);
    Vec3 loc = camera->GetLoc();
    loc.x += (targetLoc_.x - loc.x) * k;
    loc.y += (targetLoc_.y - loc.y) * k;
    // Scale is read from x only and written to x and y alike, with z kept at 1.
    const float scale = camera->GetScl().x;
    const float s = scale + (targetScale_ - scale) * k;
    camera->SetLoc(loc);
    camera->SetScl(Vec3{s, s, 1.0f});
}

bool DIVACameraFitter2D::GetViewRect(Rect2D& out) const
{
    const DIVAViewport* viewport = viewport_.Get();
    if (!viewport)
        return false;
    // An identity camera makes the matrix give the world region the viewport shows unscaled and
    // unmoved.
    Matrix4x4 identity;
    identity.MakeIdentity();
    // Starts from the viewport's own rect in window units.
    out = Rect2D{viewport->xMin, viewport->xMax, viewport->yMin, viewport->yMax};
    viewport->GetWndToWorldMatrix(identity).TransformRect(out);
    // A zero width or height would divide by zero in the scale ratios, so such a view fails here.
    return Finite(out.xMin, out.xMax, out.yMin) && std::isfinite(out.yMax) && Width(out) != 0.0f &&
           Height(out) != 0.0f;
}

bool DIVACameraFitter2D::UpdateFit()
{
    // Without anchor mode, anchors or a viewport, the previous fit stays; answering true lets
    // UpdateTarget still run.
    if (!(fitMode & FITTING_MODE_APPLY_ANCHORS) || anchors_.empty() || !viewport_)
        return true;
    Rect2D view;
    if (!GetViewRect(view))
        return false;
    // The anchor rect is widened to the view's aspect so all of it shows: anchors 10 x 2 in a 4:3
    // view become 10 x 7.5.
    const Rect2D fit = FitRectToAspect(GetAnchorRect(), Width(view) / Height(view));
    // fabs keeps the scale positive if either width is negative. A view width of 20 and a fit
    // width of 10 give scale 0.5.
    const float scale = std::fabs(Width(fit)) / std::fabs(Width(view));
    const float x = CentreX(fit), y = CentreY(fit);
    if (!Finite(scale, x, y))
        return false;
    fitScale_ = scale;
    fitLoc_ = Vec3{x, y, 0.0f};
    return true;
}

bool DIVACameraFitter2D::UpdateTarget()
{
    // Without a viewport the target keeps its old value, even after SetFitLoc or SetFitScale.
    if (!viewport_)
        return true;
    Vec3 loc = fitLoc_;
    float scale = fitScale_;
    if (fitMode & FITTING_MODE_APPLY_BOUNDS) {
        Rect2D view;
        if (!GetViewRect(view))
            return false;
        // Uses the camera's z rotation, so the bounds are tested against the view as it will
        // actually be turned.
        const float degrees = camera_ ? camera_->GetRot().z : 0.0f;
        AffineMatrix placement;
        // Scales, rotates and moves the unscaled view to where the fit would put the camera.
        placement.ScaleRotateTranslate(Vec3{fitScale_, fitScale_, 1.0f}, Vec3{0.0f, 0.0f, degrees * kDegreesToRadians},
                                       Vec3{fitLoc_.x, fitLoc_.y, 0.0f});
        Rect2D placed = view;
        placement.TransformRect(placed);
        // The placed view is moved or shrunk inside the bounds, and the target is read back from
        // what remains.
        ConstrainRectToBounds(bounds_, placed);
        // Same ratio as in UpdateFit, now taken from the constrained width.
        scale = std::fabs(Width(placed)) / std::fabs(Width(view));
        loc = Vec3{CentreX(placed), CentreY(placed), 0.0f};
    }
    if (!Finite(scale, loc.x, loc.y) || !std::isfinite(loc.z))
        return false;
    targetLoc_ = loc;
    targetScale_ = scale;
    return true;
}

Rect2D DIVACameraFitter2D::GetAnchorRect() const
{
    // With no anchors r stays Rect2D's default; UpdateFit returns before calling this in that
    // case.
    Rect2D r;
    bool first = true;
    for (const DIVACameraAnchor2D* anchor : anchors_) {
        const Rect2D a = anchor->WorldRect();
        if (first) {
            r = a;
            first = false;
            continue;
        }
        r.xMin = std::min(r.xMin, a.xMin);
        r.xMax = std::max(r.xMax, a.xMax);
        r.yMin = std::min(r.yMin, a.yMin);
        r.yMax = std::max(r.yMax, a.yMax);
    }
    // Clamping comes before the minimum size, so the grown rect may reach past the bounds again;
    // UpdateTarget constrains the view afterwards under the same mode bit.
    if (fitMode & FITTING_MODE_APPLY_BOUNDS)
        r.ClampInto(bounds_);
    if (minSize > 0.0f) {
        if (Width(r) < minSize) {
            // Grows both ends equally: a width of 2 with minSize 6 grows by 2 on each side.
            const float grow = (minSize - Width(r)) * 0.5f;
            r.xMin -= grow;
            r.xMax += grow;
        }
        if (Height(r) < minSize) {
            const float grow = (minSize - Height(r)) * 0.5f;
            r.yMin -= grow;
            r.yMax += grow;
        }
    }
    return r;
}

Rect2D DIVACameraFitter2D::FitRectToAspect(const Rect2D& a, float k)
{
    const float aw = Width(a), ah = Height(a);
    float w, h;
    // A rect that is flat on one axis takes its size from the other axis. A point, or a zero size
    // paired with a negative one, gives the default rect.
    if (aw == 0.0f || ah == 0.0f) {
        if (aw > 0.0f) {
            w = aw;
            h = aw / k;
        } else if (ah > 0.0f) {
            w = ah * k;
            h = ah;
        } else {
            return Rect2D{};
        }
    } else if (k >= aw / ah) {
        w = ah * k;
        h = ah;
    } else {
        w = aw;
        h = aw / k;
    }
    Rect2D out;
    // The result keeps a's centre.
    CentreRange(out.xMin, out.xMax, CentreX(a), w);
    CentreRange(out.yMin, out.yMax, CentreY(a), h);
    return out;
}

void DIVACameraFitter2D::ConstrainRectToBounds(const Rect2D& b, Rect2D& v)
{
    const float bw = Width(b), bh = Height(b);
    const float vw = Width(v), vh = Height(v);
    // Bounds with no width or no height collapse the view to the default rect.
    if (bw == 0.0f || bh == 0.0f) {
        v = Rect2D{};
        return;
    }
    // A view that fits on both axes keeps its size and is only moved inside.
    if (bw >= vw && bh >= vh) {
        PlaceInside(v.xMin, v.xMax, b.xMin, b.xMax);
        PlaceInside(v.yMin, v.yMax, b.yMin, b.yMax);
        return;
    }
    // A view too large on any axis keeps its aspect and matches the bounds on its limiting axis.
    // For example, a 16 x 9 view in 10 x 10 bounds takes x 0..10 and height 10 / 1.78 ≈ 5.6,
    // centred on its old centre and then moved inside.
    const float aspect = vh != 0.0f ? vw / vh : 0.0f;
    if (aspect >= bw / bh) {
        const float centre = CentreY(v);
        v.xMin = b.xMin;
        v.xMax = b.xMax;
        CentreRange(v.yMin, v.yMax, centre, bw / aspect);
        MoveInside(v.yMin, v.yMax, b.yMin, b.yMax);
    } else {
        const float centre = CentreX(v);
        v.yMin = b.yMin;
        v.yMax = b.yMax;
        CentreRange(v.xMin, v.xMax, centre, aspect * bh);
        MoveInside(v.xMin, v.xMax, b.xMin, b.xMax);
    }
}

void DIVACameraFitter2D::SnapLoc(DIVATransform& transform) const
{
    transform.SetLoc(targetLoc_);
}

void DIVACameraFitter2D::SnapScale(DIVATransform& transform) const
{
    transform.SetScl(Vec3{targetScale_, targetScale_, 1.0f});
}

float DIVACameraFitter2D::GetFitDistance() const
{
    const DIVATransform* camera = camera_.Get();
    if (!camera)
        return 0.0f;
    const Vec3 loc = camera->GetLoc();
    const float dx = targetLoc_.x - loc.x, dy = targetLoc_.y - loc.y, ds = targetScale_ - camera->GetScl().x;
    const float distance = std::sqrt(dx * dx + dy * dy + ds * ds);
    // Location gaps and scale gap are summed into one length; anything under kReachedDistance
    // reports 0.
    return distance < kReachedDistance ? 0.0f : distance;
}

void DIVACameraFitter2D::InsertAnchor(DIVACameraAnchor2D* anchor)
{
    // Null and duplicates are ignored, so each anchor is held exactly once.
    if (!anchor || !anchors_.insert(anchor).second)
        return;
    HoldObject(anchor);
}

void DIVACameraFitter2D::RemoveAnchor(DIVACameraAnchor2D* anchor)
{
    // Only anchors that were in the set are released, matching that single hold.
    if (anchors_.erase(anchor) == 0)
        return;
    ReleaseHeldObject(anchor);
}

void DIVACameraFitter2D::ReleaseAll()
{
    // Swapping the set out first leaves anchors_ empty before any release runs.
    std::set<DIVACameraAnchor2D*> released;
    released.swap(anchors_);
    for (DIVACameraAnchor2D* anchor : released)
        ReleaseHeldObject(anchor);
    camera_.Set(nullptr);
    viewport_.Set(nullptr);
}

void DIVACameraFitter2D::SetBounds(float xMin, float yMin, float xMax, float yMax)
{
    // Rect2D takes the x range then the y range; the values are stored unsorted.
    bounds_ = Rect2D{xMin, xMax, yMin, yMax};
    fitMode |= FITTING_MODE_APPLY_BOUNDS;
}

void DIVACameraFitter2D::SetFitLoc(float x, float y, bool snap)
{
    // A script-set location switches anchor fitting off; otherwise the next UpdateFit would
    // overwrite it.
    fitMode &= ~uint32_t(FITTING_MODE_APPLY_ANCHORS);
    fitLoc_.x = x;
    fitLoc_.y = y;
    // Recomputes the target now; snap then moves only the camera's location to it.
    UpdateTarget();
    if (snap && camera_)
        SnapLoc(*camera_.Get());
}

void DIVACameraFitter2D::SetFitScale(float scale, bool snap)
{
    fitMode &= ~uint32_t(FITTING_MODE_APPLY_ANCHORS);
    fitScale_ = scale;
    // As in SetFitLoc; snap moves only the camera's scale.
    UpdateTarget();
    if (snap && camera_)
        SnapScale(*camera_.Get());
}

// Script methods ------------------------------------------------------------------

namespace {

DIVACameraFitter2D* Self(LuaStackView& view, const char* signature = "U")
{
    return ScriptSelf<DIVACameraFitter2D>(view, signature);
}

int PushPair(LuaStackView& view, float a, float b)
{
    view.PushFloat(a);
    view.PushFloat(b);
    return 2;
}

}  // namespace

int DIVACameraFitter2D::clearAnchors(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->ReleaseAll();
    return 0;
}

int DIVACameraFitter2D::clearFitMode(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->fitMode &= ~view.ReadUInt32(2, FITTING_MODE_MASK);
    return 0;
}

int DIVACameraFitter2D::getFitDistance(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    if (!self)
        return 0;
    view.PushFloat(self->GetFitDistance());
    return 1;
}

int DIVACameraFitter2D::getFitLoc(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    // Answers x and y as two values.
    return self ? PushPair(view, self->fitLoc_.x, self->fitLoc_.y) : 0;
}

int DIVACameraFitter2D::getFitMode(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    if (!self)
        return 0;
    view.PushUInt(self->fitMode);
    return 1;
}

int DIVACameraFitter2D::getFitScale(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    if (!self)
        return 0;
    view.PushFloat(self->fitScale_);
    return 1;
}

int DIVACameraFitter2D::getTargetLoc(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    return self ? PushPair(view, self->targetLoc_.x, self->targetLoc_.y) : 0;
}

int DIVACameraFitter2D::getTargetScale(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    if (!self)
        return 0;
    view.PushFloat(self->targetScale_);
    return 1;
}

int DIVACameraFitter2D::insertAnchor(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view, "UU"))
        self->InsertAnchor(view.GetObject<DIVACameraAnchor2D>(2));
    return 0;
}

int DIVACameraFitter2D::removeAnchor(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view, "UU"))
        self->RemoveAnchor(view.GetObject<DIVACameraAnchor2D>(2));
    return 0;
}

int DIVACameraFitter2D::setBounds(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    if (!self)
        return 0;
    // If any of the four bounds is not a number, bounds are switched off instead of being set.
    if (view.VerifyArgTypes(2, "NNNN"))
        self->SetBounds(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                        view.ReadFloat(5, 0.0f));
    else
        self->fitMode &= ~uint32_t(FITTING_MODE_APPLY_BOUNDS);
    return 0;
}

int DIVACameraFitter2D::setCamera(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->SetCamera(view.GetObject<DIVATransform>(2));
    return 0;
}

int DIVACameraFitter2D::setDamper(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->damper = view.ReadFloat(2, 0.0f);
    return 0;
}

int DIVACameraFitter2D::setFitLoc(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->SetFitLoc(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadBool(4, false));
    return 0;
}

int DIVACameraFitter2D::setFitMode(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->fitMode |= view.ReadUInt32(2, FITTING_MODE_DEFAULT);
    return 0;
}

int DIVACameraFitter2D::setFitScale(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->SetFitScale(view.ReadFloat(2, 1.0f), view.ReadBool(3, false));
    return 0;
}

int DIVACameraFitter2D::setMin(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->minSize = view.ReadFloat(2, 0.0f);
    return 0;
}

int DIVACameraFitter2D::setViewport(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraFitter2D* self = Self(view))
        self->SetViewport(view.GetObject<DIVAViewport>(2));
    return 0;
}

int DIVACameraFitter2D::snapToTarget(lua_State* L)
{
    LuaStackView view(L);
    DIVACameraFitter2D* self = Self(view);
    if (!self)
        return 0;
    // With no transform given, the fitter's own camera is snapped.
    DIVATransform* transform = view.GetObject<DIVATransform>(2);
    if (!transform)
        transform = self->camera_.Get();
    if (transform) {
        self->SnapLoc(*transform);
        self->SnapScale(*transform);
    }
    return 0;
}

void DIVACameraFitter2D::RegisterScriptMethods(LuaStackView& view)
{
    // Registers both bases' methods before adding the fitter's own.
    DIVAAction::RegisterScriptMethods(view);
    DIVANode::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"clearAnchors", &DIVACameraFitter2D::clearAnchors},
        {"clearFitMode", &DIVACameraFitter2D::clearFitMode},
        {"getFitDistance", &DIVACameraFitter2D::getFitDistance},
        {"getFitLoc", &DIVACameraFitter2D::getFitLoc},
        {"getFitMode", &DIVACameraFitter2D::getFitMode},
        {"getFitScale", &DIVACameraFitter2D::getFitScale},
        {"getTargetLoc", &DIVACameraFitter2D::getTargetLoc},
        {"getTargetScale", &DIVACameraFitter2D::getTargetScale},
        {"insertAnchor", &DIVACameraFitter2D::insertAnchor},
        {"removeAnchor", &DIVACameraFitter2D::removeAnchor},
        {"setBounds", &DIVACameraFitter2D::setBounds},
        {"setCamera", &DIVACameraFitter2D::setCamera},
        {"setDamper", &DIVACameraFitter2D::setDamper},
        {"setFitLoc", &DIVACameraFitter2D::setFitLoc},
        {"setFitMode", &DIVACameraFitter2D::setFitMode},
        {"setFitScale", &DIVACameraFitter2D::setFitScale},
        {"setMin", &DIVACameraFitter2D::setMin},
        {"setViewport", &DIVACameraFitter2D::setViewport},
        {"snapToTarget", &DIVACameraFitter2D::snapToTarget},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
    // The mode constants live beside the methods, where instances find them.
    PublishConstants(view, {
                               {"FITTING_MODE_SEEK_LOC", FITTING_MODE_SEEK_LOC},
                               {"FITTING_MODE_SEEK_SCALE", FITTING_MODE_SEEK_SCALE},
                               {"FITTING_MODE_APPLY_ANCHORS", FITTING_MODE_APPLY_ANCHORS},
                               {"FITTING_MODE_APPLY_BOUNDS", FITTING_MODE_APPLY_BOUNDS},
                               {"FITTING_MODE_DEFAULT", FITTING_MODE_DEFAULT},
                               {"FITTING_MODE_MASK", FITTING_MODE_MASK},
                           });
}
