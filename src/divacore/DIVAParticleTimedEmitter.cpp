/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleTimedEmitter.h"

DIVAParticleTimedEmitter::DIVAParticleTimedEmitter()
{
    DeclareTypeRecord<DIVAParticleTimedEmitter, DIVALuaObject>(this);
}
