#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleForce : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleForce)

    DIVAParticleForce();
};
