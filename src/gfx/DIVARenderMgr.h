#pragma once
// The render manager singleton: renders one frame per host paint.

#include "core/ScriptBinding.h"

class DIVARenderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVARenderMgr)

    DIVARenderMgr();

    // Draws nothing while the render table is not built.
    void RenderFrame() {}

    // Frames rendered so far; resources stamp their last use with it.
    uint32_t frameCounter = 0;
};
