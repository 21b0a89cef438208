/*
 * Constructor only: declares DIVAParticleSystem's type record with DIVALuaObject as its base.
 */
#include "particles/DIVAParticleSystem.h"

DIVAParticleSystem::DIVAParticleSystem()
{
    DeclareTypeRecord<DIVAParticleSystem, DIVALuaObject>(this);
}
