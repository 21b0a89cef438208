/*
 * Constructor only: declares DIVAParticleCallbackPlugin's type record with DIVALuaObject as its
 * base.
 */
#include "particles/DIVAParticleCallbackPlugin.h"

DIVAParticleCallbackPlugin::DIVAParticleCallbackPlugin()
{
    DeclareTypeRecord<DIVAParticleCallbackPlugin, DIVALuaObject>(this);
}
