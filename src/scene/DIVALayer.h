#pragma once
// A prop that draws a sorted collection of other props through its own
// viewport and an optional camera. The layer's own transform moves and
// scales the viewport rectangle on screen; its colour tints every prop.
// Without a viewport a layer draws nothing.

#include <cstdint>
#include <vector>

#include "scene/DIVACamera.h"
#include "scene/DIVAProp.h"
#include "scene/DIVAViewport.h"
#include "scene/QORVSortedCollection.h"
#include "util/Matrix4x4.h"

class DIVALayer : public DIVAProp {
    DIVA_FACTORY_CLASS(DIVALayer)

    DIVALayer();
    ~DIVALayer() override;

    // Switches the device to screen space, then draws.
    void Render() override;
    Extent MeasureExtent(AxisAlignedBox& out) override;
    // The index is ignored.
    void Draw(int32_t index) override;

    // The camera's world-to-local matrix, its translation scaled by the
    // parallax; identity without a camera.
    Matrix4x4 GetViewMatrix() const;
    // The camera's projection for the viewport, else the viewport's own.
    Matrix4x4 GetProjectionMatrix() const;
    // View, projection, normalised-to-window, then the layer's own
    // local-to-world; the layer's own matrix alone without a viewport.
    Matrix4x4 GetWorldToWndMatrix() const;

    Vec3 WorldToWnd(const Vec3& world) const;
    // The world point under the window point and the unit direction into the
    // screen (zero when the two points coincide).
    void WndToWorld(const Vec3& wnd, Vec3& point, Vec3& direction) const;
    // The world point on the plane z = 0 under the window point.
    void WndToWorld2D(float x, float y, float& worldX, float& worldY) const;
    // The centre of the rectangle and the scale at which it fits the viewport
    // less the padding (1 without both a camera and a viewport).
    void GetFitting(float x0, float y0, float x1, float y1, float padX, float padY, float& x, float& y,
                    float& scale) const;
    // Whether the minimum or the maximum corner of the prop's window box lies
    // in the viewport rectangle; false without a viewport.
    bool IsOnscreen(DIVAProp* prop) const;

    // Both ignore a missing prop and the layer itself; RemoveProp answers
    // whether the prop was a member.
    void InsertProp(DIVAProp* prop);
    bool RemoveProp(DIVAProp* prop);
    void Clear() { collection_.Clear(); }

    void SetCamera(DIVACamera* camera);
    void SetViewport(DIVAViewport* viewport);
    DIVACamera* Camera() const { return camera_.Get(); }
    DIVAViewport* Viewport() const { return viewport_.Get(); }
    void SetParallax(float x, float y, float z);
    void SetSortMode(uint32_t mode) { sortMode_ = mode; }
    uint32_t GetSortMode() const { return sortMode_; }
    void SetSortScale(float x, float y, float z, float priority);
    // Brings the transform up to date and copies its matrix; later movements
    // of the transform do not reach the sort.
    void SetSortTransform(DIVATransform* transform);
    void ShowDebugLines(bool show) { showDebugLines_ = show; }

    QORVSortedCollection& Collection() { return collection_; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int clear(lua_State* L);
    static int getDebugIso(lua_State* L);
    static int getFitting(lua_State* L);
    static int getSortMode(lua_State* L);
    static int getSortScale(lua_State* L);
    static int insertProp(lua_State* L);
    static int isOnscreen(lua_State* L);
    static int propList(lua_State* L);
    static int propListForPoint(lua_State* L);
    static int removeProp(lua_State* L);
    static int setBox2DWorld(lua_State* L);
    static int setCamera(lua_State* L);
    static int setParallax(lua_State* L);
    static int setSortMode(lua_State* L);
    static int setSortScale(lua_State* L);
    static int setSortTransform(lua_State* L);
    static int setViewport(lua_State* L);
    static int showDebugLines(lua_State* L);
    static int worldToWnd(lua_State* L);
    static int wndToWorld(lua_State* L);
    static int wndToWorld2D(lua_State* L);

private:
    // The props' debug outlines, after the props.
    void DrawDebugLines();

    RetainedRef<DIVACamera> camera_{*this};
    RetainedRef<DIVAViewport> viewport_{*this};
    float parallax_[3] = {1.0f, 1.0f, 1.0f};
    bool showDebugLines_ = false;
    uint32_t sortMode_ = SORT_PRIORITY_ASCENDING;
    Matrix4x4 sortMatrix_;
    float sortScale_[4] = {};
    QORVSortedCollection collection_;
};
