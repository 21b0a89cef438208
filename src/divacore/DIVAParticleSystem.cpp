/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleSystem.h"

DIVAParticleSystem::DIVAParticleSystem()
{
    DeclareTypeRecord<DIVAParticleSystem, DIVALuaObject>(this);
}
