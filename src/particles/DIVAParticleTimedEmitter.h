#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleTimedEmitter : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleTimedEmitter)

    DIVAParticleTimedEmitter();
};
