#pragma once
// An action that keeps a 2-D camera framed: every step it fits a location
// and a uniform scale around its anchors (or takes the ones scripts set),
// keeps the view inside optional bounds, and moves the camera part of the way
// there, by the damper. As a node it does that work in the node pass, after
// its anchors, which its action update puts in the list right before it.
//
// Invariant: the fit, the target and the camera only ever receive finite
// values; a view the viewport cannot size (no width or height) changes none
// of them.

#include <cstdint>
#include <set>

#include "core/RetainedRef.h"
#include "scene/DIVACameraAnchor2D.h"
#include "scene/DIVATransform.h"
#include "scene/DIVAViewport.h"
#include "sim/DIVAAction.h"
#include "sim/DIVANode.h"
#include "util/Rect2D.h"
#include "util/Vec3.h"

class DIVACameraFitter2D : public DIVANode, public DIVAAction {
    DIVA_FACTORY_CLASS(DIVACameraFitter2D)

    // Seek bits are stored and reported only: location and scale always move.
    enum FitMode : uint32_t {
        FITTING_MODE_SEEK_LOC = 1,
        FITTING_MODE_SEEK_SCALE = 2,
        FITTING_MODE_APPLY_ANCHORS = 4,
        FITTING_MODE_APPLY_BOUNDS = 8,
        FITTING_MODE_DEFAULT = 7,
        FITTING_MODE_MASK = 15,
    };

    DIVACameraFitter2D();
    ~DIVACameraFitter2D() override;

    // Schedules the fitter's node with its idle anchors right before it.
    void OnUpdate(float step) override;
    bool IsDone() override { return false; }
    void OnNodeUpdate() override;

    // Each answers false, writing nothing, when its result would not be finite.
    bool UpdateFit();
    bool UpdateTarget();
    // The anchors' union, clamped into the bounds when they apply, then
    // widened to the minimum size.
    Rect2D GetAnchorRect() const;
    // The rectangle of aspect k (width / height) around `a` that holds it.
    static Rect2D FitRectToAspect(const Rect2D& a, float k);
    // Moves the view inside the bounds, shrinking it at its aspect where it
    // does not fit.
    static void ConstrainRectToBounds(const Rect2D& bounds, Rect2D& view);
    // The world region the viewport shows with an untransformed camera; false
    // without a viewport or when the region is not finite or has no area.
    bool GetViewRect(Rect2D& out) const;

    void SnapLoc(DIVATransform& transform) const;
    void SnapScale(DIVATransform& transform) const;
    // Distance of the camera's location and scale from the target, 0 within
    // 1e-6 and without a camera.
    float GetFitDistance() const;

    void InsertAnchor(DIVACameraAnchor2D* anchor);
    void RemoveAnchor(DIVACameraAnchor2D* anchor);
    // The anchors, then the camera and the viewport.
    void ReleaseAll();
    void SetCamera(DIVATransform* camera) { camera_.Set(camera); }
    void SetViewport(DIVAViewport* viewport) { viewport_.Set(viewport); }
    DIVATransform* Camera() const { return camera_.Get(); }
    DIVAViewport* Viewport() const { return viewport_.Get(); }
    size_t AnchorCount() const { return anchors_.size(); }
    // Bounds as given, unordered, and switched on.
    void SetBounds(float xMin, float yMin, float xMax, float yMax);
    void SetFitLoc(float x, float y, bool snap);
    void SetFitScale(float scale, bool snap);

    Vec3 FitLoc() const { return fitLoc_; }
    float FitScale() const { return fitScale_; }
    Vec3 TargetLoc() const { return targetLoc_; }
    float TargetScale() const { return targetScale_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int clearAnchors(lua_State* L);
    static int clearFitMode(lua_State* L);
    static int getFitDistance(lua_State* L);
    static int getFitLoc(lua_State* L);
    static int getFitMode(lua_State* L);
    static int getFitScale(lua_State* L);
    static int getTargetLoc(lua_State* L);
    static int getTargetScale(lua_State* L);
    static int insertAnchor(lua_State* L);
    static int removeAnchor(lua_State* L);
    static int setBounds(lua_State* L);
    static int setCamera(lua_State* L);
    static int setDamper(lua_State* L);
    static int setFitLoc(lua_State* L);
    static int setFitMode(lua_State* L);
    static int setFitScale(lua_State* L);
    static int setMin(lua_State* L);
    static int setViewport(lua_State* L);
    static int snapToTarget(lua_State* L);

    float damper = 0.0f;  // 0 reaches the target at once, 1 never moves
    float minSize = 0.0f; // smallest width and height of the anchor rectangle
    uint32_t fitMode = FITTING_MODE_DEFAULT;

private:
    RetainedRef<DIVATransform> camera_{*this};
    RetainedRef<DIVAViewport> viewport_{*this};
    std::set<DIVACameraAnchor2D*> anchors_;  // each held
    Vec3 fitLoc_;
    float fitScale_ = 1.0f;
    Vec3 targetLoc_;
    float targetScale_ = 1.0f;
    Rect2D bounds_;
};
