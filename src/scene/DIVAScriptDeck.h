#pragma once

#include "core/ScriptClassHolder.h"

class DIVAScriptDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAScriptDeck)

    DIVAScriptDeck();
};
