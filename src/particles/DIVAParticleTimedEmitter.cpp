/*
 * Constructor only: declares DIVAParticleTimedEmitter's type record with DIVALuaObject as its
 * base.
 */
#include "particles/DIVAParticleTimedEmitter.h"

DIVAParticleTimedEmitter::DIVAParticleTimedEmitter()
{
    DeclareTypeRecord<DIVAParticleTimedEmitter, DIVALuaObject>(this);
}
