/*
 * Declares DIVAParticleCallbackPlugin, virtually derived from DIVALuaObject, as a
 * DIVA_FACTORY_CLASS with only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAParticleCallbackPlugin : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleCallbackPlugin)

    DIVAParticleCallbackPlugin();
};
