#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleDistanceEmitter : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleDistanceEmitter)

    DIVAParticleDistanceEmitter();
};
