/*
 * Declares DIVABitmapFontReader on a virtual DIVALuaObject base, with just a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVABitmapFontReader : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVABitmapFontReader)

    DIVABitmapFontReader();
};
