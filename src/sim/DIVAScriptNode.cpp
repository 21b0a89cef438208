/*
 * Gives a node a script-sized float array as its attributes and, on each update, runs a kept
 * script function with the node as its argument. HandleAttrOp serves get, set and add on those
 * floats and reports read-write access for every index in range. Because of this, links and the
 * base node's attribute script methods work on script nodes without further code.
 */
#include "sim/DIVAScriptNode.h"

#include <new>

#include "core/ScriptRuntime.h"

DIVAScriptNode::DIVAScriptNode()
{
    DeclareTypeRecord<DIVAScriptNode, DIVANode>(this);
}

// A node that scripts dropped while it was scheduled has lost its Lua side,
// the callback with it.
void DIVAScriptNode::OnNodeUpdate()
{
    if (callbackId_ == kNoValue || callbackId_ == LUA_REFNIL || !RegistryHas<ScriptRuntime>())
        return;
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    if (!PushKeptValue(view, callbackId_))
        return;
    PushSelf(view);
    view.CallWithTraceback(1, 0);
}

// Links store ids with their access bits: the index is the id without them.
bool DIVAScriptNode::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    const uint32_t index = id & ATTR_ID_MASK;
    if (index >= attributes_.Count())
        return false;
    float& attribute = attributes_[index];
    // Set for every operation, Check included, which is what CheckAttribute and LinkAttribute
    // read.
    op.accessFlags = ATTR_READ_WRITE;
    switch (code) {
    // Add sums the operation's value onto the attribute; for example, an op holding 1.5 on an
    // attribute of 2 leaves 3.5.
    case ATTR_OP_ADD: attribute = op.GetFloat(attribute) + attribute; break;
    case ATTR_OP_GET: op.SetFloat(attribute); break;
    case ATTR_OP_SET: attribute = op.GetFloat(attribute); break;
    default: break;
    }
    return true;
}

bool DIVAScriptNode::ReserveAttrs(uint32_t count)
{
    // On allocation failure the array is cleared, so HandleAttrOp rejects every id until a later
    // reservation succeeds.
    try {
        attributes_.Init(count);
    } catch (const std::bad_alloc&) {
        attributes_.Clear();
        return false;
    }
    for (float& attribute : attributes_)
        attribute = 0.0f;
    return true;
}

// Script methods ------------------------------------------------------------------

int DIVAScriptNode::reserveAttrs(lua_State* L)
{
    LuaStackView view(L);
    // The result of ReserveAttrs is dropped; a failed reservation shows up to scripts only as a
    // node with no attributes.
    if (DIVAScriptNode* self = ScriptSelf<DIVAScriptNode>(view, "UN"))
        self->ReserveAttrs(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAScriptNode::setCallback(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAScriptNode* self = ScriptSelf<DIVAScriptNode>(view, "UF"))
        self->KeepValue(view, 2, self->callbackId_);
    return 0;
}

void DIVAScriptNode::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveAttrs", &DIVAScriptNode::reserveAttrs},
        {"setCallback", &DIVAScriptNode::setCallback},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
