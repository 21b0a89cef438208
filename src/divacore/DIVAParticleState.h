/*
 * Declares a factory-built script class on a virtual DIVALuaObject base.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAParticleState : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleState)

    DIVAParticleState();
};
