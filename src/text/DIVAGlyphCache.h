#pragma once

#include "core/ScriptClassHolder.h"

class DIVAGlyphCache : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAGlyphCache)

    DIVAGlyphCache();
};
