/*
 * Ties a transform node and two layers to this transform through weak references and node links.
 * SetBridgeRef swaps one reference at a time: it unlinks the old node, links the new one and
 * requests an update. The script init changes nothing unless all three arguments resolve to
 * objects.
 */
#include "gfx/DIVALayerBridge.h"

#include "scene/DIVALayer.h"

DIVALayerBridge::DIVALayerBridge()
{
    DeclareTypeRecord<DIVALayerBridge, DIVATransform>(this);
}

void DIVALayerBridge::OnNodeUpdate()
{
    // The transform is checked first, then the first and second layers. A dead one ends the loop,
    // and nothing else is computed either way.
    for (const WeakObjectRef* ref : {&transform_, &firstLayer_, &secondLayer_}) {
        if (!ref->IsValid())
            return;
    }
}

void DIVALayerBridge::SetBridgeRef(WeakObjectRef& ref, DIVANode* node)
{
    DIVANode* old = ref.GetAs<DIVANode>();
    if (node == old)
        return;
    // The old node is unlinked before the reference moves, so it stops driving this bridge's
    // updates.
    if (old)
        UnlinkNode(old);
    ref.Set(node);
    LinkNode(node);
    RequestUpdate();
}

void DIVALayerBridge::Init(WorldTransformNode* transform, DIVALayer* first, DIVALayer* second)
{
    SetBridgeRef(transform_, transform);
    SetBridgeRef(firstLayer_, first);
    SetBridgeRef(secondLayer_, second);
}

// Script methods ------------------------------------------------------------------

int DIVALayerBridge::init(lua_State* L)
{
    LuaStackView view(L);
    DIVALayerBridge* self = ScriptSelf<DIVALayerBridge>(view, "UUUU");
    if (!self)
        return 0;
    auto* transform = view.GetObject<WorldTransformNode>(2);
    auto* first = view.GetObject<DIVALayer>(3);
    auto* second = view.GetObject<DIVALayer>(4);
    // If any argument fails to resolve, the bridge keeps all three of its current references.
    if (transform && first && second)
        self->Init(transform, first, second);
    return 0;
}

void DIVALayerBridge::RegisterScriptMethods(LuaStackView& view)
{
    DIVATransform::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"init", &DIVALayerBridge::init},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
