#pragma once

#include "core/ScriptClassHolder.h"

class DIVABitmapFontReader : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVABitmapFontReader)

    DIVABitmapFontReader();
};
