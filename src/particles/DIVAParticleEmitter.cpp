/*
 * Constructor only: declares DIVAParticleEmitter's type record with DIVALuaObject as its base.
 */
#include "particles/DIVAParticleEmitter.h"

DIVAParticleEmitter::DIVAParticleEmitter()
{
    DeclareTypeRecord<DIVAParticleEmitter, DIVALuaObject>(this);
}
