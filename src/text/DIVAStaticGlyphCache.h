#pragma once

#include "core/ScriptClassHolder.h"

class DIVAStaticGlyphCache : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAStaticGlyphCache)

    DIVAStaticGlyphCache();
};
