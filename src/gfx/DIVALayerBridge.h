#pragma once
// A transform that ties one transform node and two layers together: node
// links from the three make the bridge update whenever any of them does, and
// after them. Its own update only checks that they still live; it computes
// no matrices, so its world matrix stays the identity whatever its local
// placement says.
//
// The three are held weakly: the bridge keeps none of them alive, and their
// links go with them when they die.

#include "core/CountedObject.h"
#include "scene/DIVATransform.h"

class DIVALayer;

class DIVALayerBridge : public DIVATransform {
    DIVA_FACTORY_CLASS(DIVALayerBridge)

    DIVALayerBridge();

    // Checks the transform, then the layers, stopping at the first that died;
    // the check drops that reference.
    void OnNodeUpdate() override;

    // Ties the bridge to the three; the ones already tied stay as they are.
    void Init(WorldTransformNode* transform, DIVALayer* first, DIVALayer* second);
    // Points `ref` at `node` with a node link from it to the bridge, and
    // unlinks the node it held; nothing when it already holds `node`.
    void SetBridgeRef(WeakObjectRef& ref, DIVANode* node);

    const WeakObjectRef& TransformRef() const { return transform_; }
    const WeakObjectRef& SecondLayerRef() const { return secondLayer_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int init(lua_State* L);

private:
    WeakObjectRef transform_;
    WeakObjectRef firstLayer_;
    WeakObjectRef secondLayer_;
};
