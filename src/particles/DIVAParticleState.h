#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleState : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleState)

    DIVAParticleState();
};
