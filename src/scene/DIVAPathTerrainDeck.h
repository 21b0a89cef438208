#pragma once

#include "core/ScriptClassHolder.h"

class DIVAPathTerrainDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAPathTerrainDeck)

    DIVAPathTerrainDeck();
};
