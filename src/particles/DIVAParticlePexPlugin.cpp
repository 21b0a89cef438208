/*
 * Constructor only: declares DIVAParticlePexPlugin's type record with DIVALuaObject as its base.
 */
#include "particles/DIVAParticlePexPlugin.h"

DIVAParticlePexPlugin::DIVAParticlePexPlugin()
{
    DeclareTypeRecord<DIVAParticlePexPlugin, DIVALuaObject>(this);
}
