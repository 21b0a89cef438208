#pragma once

#include "core/ScriptClassHolder.h"

class DIVAParticleCallbackPlugin : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAParticleCallbackPlugin)

    DIVAParticleCallbackPlugin();
};
