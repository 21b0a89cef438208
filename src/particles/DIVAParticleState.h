/*
 * Declares DIVAParticleState, virtually derived from DIVALuaObject, as a DIVA_FACTORY_CLASS with
 * only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAParticleState : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleState)

    DIVAParticleState();
};
