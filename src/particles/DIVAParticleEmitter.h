/*
 * Declares DIVAParticleEmitter, virtually derived from DIVALuaObject, as a DIVA_FACTORY_CLASS with
 * only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAParticleEmitter : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleEmitter)

    DIVAParticleEmitter();
};
