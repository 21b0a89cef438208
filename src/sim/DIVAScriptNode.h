#pragma once
// A node whose attributes are a script-sized array of floats, ids 0 to
// count - 1, each readable and writable, and whose update calls a script
// function with the node.

#include "sim/DIVANode.h"
#include "util/DynArray.h"

class DIVAScriptNode : public DIVANode {
    DIVA_FACTORY_CLASS(DIVAScriptNode)

    DIVAScriptNode();

    void OnNodeUpdate() override;
    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    // Frees the attributes and makes `count` new ones, all 0; false, with no
    // attributes left, when they cannot be had.
    bool ReserveAttrs(uint32_t count);
    uint32_t AttrCount() const { return attributes_.Count(); }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveAttrs(lua_State* L);
    static int setCallback(lua_State* L);

private:
    int32_t callbackId_ = kNoValue;
    DynArray<float> attributes_;
};
