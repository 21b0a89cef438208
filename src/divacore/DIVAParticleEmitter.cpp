/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleEmitter.h"

DIVAParticleEmitter::DIVAParticleEmitter()
{
    DeclareTypeRecord<DIVAParticleEmitter, DIVALuaObject>(this);
}
