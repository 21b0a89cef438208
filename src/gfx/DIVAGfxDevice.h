#pragma once
// The graphics device singleton. The host tells it the size and origin of the
// view it draws into.

#include <cstdint>

#include "core/ScriptBinding.h"

class DIVAGfxDevice : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAGfxDevice)

    DIVAGfxDevice();

    void SetViewRect(int32_t width, int32_t height, int32_t x, int32_t y)
    {
        viewWidth = width;
        viewHeight = height;
        viewX = x;
        viewY = y;
    }

    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t viewX = 0;
    int32_t viewY = 0;
};
