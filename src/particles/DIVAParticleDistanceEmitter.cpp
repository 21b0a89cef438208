/*
 * Constructor only: declares DIVAParticleDistanceEmitter's type record with DIVALuaObject as its
 * base.
 */
#include "particles/DIVAParticleDistanceEmitter.h"

DIVAParticleDistanceEmitter::DIVAParticleDistanceEmitter()
{
    DeclareTypeRecord<DIVAParticleDistanceEmitter, DIVALuaObject>(this);
}
