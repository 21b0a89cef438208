#pragma once

#include "core/ScriptClassHolder.h"

class DIVAPathFinder : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAPathFinder)

    DIVAPathFinder();
};
