#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleSystem : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleSystem)

    DIVAParticleSystem();
};
