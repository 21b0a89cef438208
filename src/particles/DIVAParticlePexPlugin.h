#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticlePexPlugin : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticlePexPlugin)

    DIVAParticlePexPlugin();
};
