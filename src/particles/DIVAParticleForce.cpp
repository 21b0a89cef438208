/*
 * Constructor only: declares DIVAParticleForce's type record with DIVALuaObject as its base.
 */
#include "particles/DIVAParticleForce.h"

DIVAParticleForce::DIVAParticleForce()
{
    DeclareTypeRecord<DIVAParticleForce, DIVALuaObject>(this);
}
