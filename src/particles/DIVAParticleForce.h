/*
 * Declares DIVAParticleForce, virtually derived from DIVALuaObject, as a DIVA_FACTORY_CLASS with
 * only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAParticleForce : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleForce)

    DIVAParticleForce();
};
