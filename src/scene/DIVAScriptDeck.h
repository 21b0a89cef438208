#pragma once

#include "core/ScriptBinding.h"

class DIVAScriptDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAScriptDeck)

    DIVAScriptDeck();
};
