#pragma once
// A rectangle that a camera fitter keeps in view. It follows the world
// location of the node linked into INHERIT_LOC; the rectangle is relative to
// that location and kept as scripts set it, ordered only when it is read.

#include "sim/DIVANode.h"
#include "util/Rect2D.h"
#include "util/Vec3.h"

class DIVACameraAnchor2D : public DIVANode {
    DIVA_FACTORY_CLASS(DIVACameraAnchor2D)

    // A link target only: no attribute operation answers it.
    enum Attr : uint32_t { INHERIT_LOC };

    DIVACameraAnchor2D();

    static uint32_t AttrSpace();
    static AttrId MakeAttrId(uint32_t index) { return PackAttrId(AttrSpace(), index); }

    // Takes the translation of the linked world matrix; without a link the
    // location stays.
    void OnNodeUpdate() override;

    // A null parent removes the link.
    void SetParent(DIVANode* parent);
    void SetRect(float x0, float y0, float x1, float y1);
    // The rectangle moved to the location, each axis ordered.
    Rect2D WorldRect() const;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setParent(lua_State* L);
    static int setRect(lua_State* L);

private:
    Rect2D rect_;
    Vec3 location_;
};
