#pragma once

#include "core/ScriptBinding.h"

class DIVAPathTerrainDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAPathTerrainDeck)

    DIVAPathTerrainDeck();
};
