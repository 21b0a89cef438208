#pragma once
// A node holding an RGBA colour as four attributes. Its update computes the
// final colour: the colour, times the colour linked into INHERIT_COLOR, plus
// the colour linked into ADD_COLOR, unclamped. COLOR_TRAIT lends the final
// colour to readers such as child colours and the graphics device.

#include "sim/DIVANode.h"

class DIVAColor : public virtual DIVANode {
    DIVA_FACTORY_CLASS(DIVAColor)

    enum Attr : uint32_t {
        ATTR_R_COL,
        ATTR_G_COL,
        ATTR_B_COL,
        ATTR_A_COL,
        ADD_COLOR,
        INHERIT_COLOR,
        COLOR_TRAIT,
    };

    DIVAColor();

    static uint32_t AttrSpace();
    static AttrId MakeAttrId(uint32_t index) { return PackAttrId(AttrSpace(), index); }

    void OnNodeUpdate() override;
    // Every operation on a component stores it clamped to [0, 1], a Get or
    // Check included.
    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    const float* Color() const { return color_; }
    const float* FinalColor() const { return final_; }
    // Unclamped; each schedules the node.
    void SetColor(float r, float g, float b, float a);
    void AddColor(float dr, float dg, float db, float da);
    // A null or colourless parent clears the link.
    void SetParent(DIVANode* parent);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int moveColor(lua_State* L);
    static int seekColor(lua_State* L);
    static int setColor(lua_State* L);
    static int setParent(lua_State* L);

private:
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float final_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
