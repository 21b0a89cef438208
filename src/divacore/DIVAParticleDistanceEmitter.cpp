/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleDistanceEmitter.h"

DIVAParticleDistanceEmitter::DIVAParticleDistanceEmitter()
{
    DeclareTypeRecord<DIVAParticleDistanceEmitter, DIVALuaObject>(this);
}
