#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleEmitter : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleEmitter)

    DIVAParticleEmitter();
};
