#pragma once

#include "core/ScriptBinding.h"

class DIVAPathFinder : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAPathFinder)

    DIVAPathFinder();
};
