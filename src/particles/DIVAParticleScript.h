#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleScript : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleScript)

    DIVAParticleScript();
};
