#pragma once

#include "core/ScriptClassHolder.h"

class DIVAFreeTypeFontReader : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAFreeTypeFontReader)

    DIVAFreeTypeFontReader();
};
