/*
 * Declares DIVAParticleDistanceEmitter, virtually derived from DIVALuaObject, as a
 * DIVA_FACTORY_CLASS with only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAParticleDistanceEmitter : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleDistanceEmitter)

    DIVAParticleDistanceEmitter();
};
