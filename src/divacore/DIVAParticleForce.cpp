/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleForce.h"

DIVAParticleForce::DIVAParticleForce()
{
    DeclareTypeRecord<DIVAParticleForce, DIVALuaObject>(this);
}
