/*
 * Declares DIVAParticleSystem, virtually derived from DIVALuaObject, as a DIVA_FACTORY_CLASS with
 * only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAParticleSystem : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleSystem)

    DIVAParticleSystem();
};
